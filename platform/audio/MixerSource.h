#pragma once
// Audio stand-in: one thing the mixer plays (a sound buffer's voice, a music channel).
#include <cstddef>

namespace platform::audio {

class MixerSource {
public:
    virtual ~MixerSource() = default;

    // Adds `frames` stereo frames (left, right interleaved, in the 16-bit sample scale) into
    // `mix`. Called with the mixer locked. Returns false once the source has finished; the
    // mixer then drops it.
    virtual bool Mix(float* mix, size_t frames) = 0;
};

} // namespace platform::audio
