// The device-layer test fixture, built into this test program as well: the engine's widgets
// are checked by reading back what they drew on the software device.
#include "tests/graphics/RenderFixture.cpp"
