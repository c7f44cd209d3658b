#pragma once
// BASS stand-in: what a channel plays from, one decoder per file format. Decoders read the
// caller's memory block in place and decode as they play; every call comes with the mixer's
// lock held (or before the channel is shared).
#include <cstddef>
#include <cstdint>

namespace platform::bass {

class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;

    virtual int Channels() const = 0; // 1 or 2
    virtual int Rate() const = 0;     // frames per second
    // Up to `frames` frames, interleaved by Channels(), in the 16-bit sample scale. Fewer only
    // at the end; 0 at the end (or on a decoding error, which ends the stream too).
    virtual size_t Read(float* out, size_t frames) = 0;
    virtual bool Rewind() = 0;
    // A position as the library's callers give it (a stream's byte offset in its decoded data,
    // a module's order). False, with the position unchanged, when it is out of range.
    virtual bool SetPosition(uint64_t position) = 0;
};

} // namespace platform::bass
