#pragma once
#include <cstdint>
#include <vector>

// One loaded track of a BassMusicInterface. Its handle is hMusic when that is not 0, else
// hStream.
struct MusicInfo {
    uint32_t hMusic = 0;   // module handle, 0 for a stream
    uint32_t hStream = 0;  // stream handle, 0 for a module
    double volume = 0.0;   // the current volume
    double volumeAdd = 0.0; // change per update; 0 = no fade
    double volumeCap = 1.0; // where a fade-in ends and where PlayMusic starts
    bool stopOnFade = false;
    // The whole file: the library plays from it, so it lives exactly as long as the handle.
    std::vector<uint8_t> data;

    uint32_t Handle() const { return hMusic != 0 ? hMusic : hStream; }
};
