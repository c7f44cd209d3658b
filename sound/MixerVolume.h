#pragma once

// The system's wave-out volume through the multimedia mixer (device 0, the wave-out source
// line, its volume control), 0 to 1. Shared by the sound-effect manager and the music
// interface.
double GetWaveOutVolume();
void SetWaveOutVolume(double volume);
