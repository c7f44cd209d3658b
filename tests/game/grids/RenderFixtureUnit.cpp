// The device-layer test fixture, built into this test program as well: the play grid's
// drawing is checked by reading back what it drew on the software device.
#include "tests/graphics/RenderFixture.cpp"
