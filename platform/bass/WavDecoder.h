#pragma once
// BASS stand-in, WAV streams: RIFF/WAVE with PCM data, 1 or 2 channels, 8 or 16 bits. Chunks
// are word-aligned; a data chunk longer than the block is cut to what is there.
// Not provided: compressed WAV formats, the extensible format, more than two channels.
#include "platform/bass/StreamDecoder.h"

#include <memory>

namespace platform::bass {

class WavDecoder : public StreamDecoder {
public:
    // Null when the block is not a playable WAV file.
    static std::unique_ptr<WavDecoder> Open(const uint8_t* data, size_t size);

    int Channels() const override { return channels_; }
    int Rate() const override { return rate_; }
    size_t Read(float* out, size_t frames) override;
    bool Rewind() override;
    bool SetPosition(uint64_t position) override; // bytes of the PCM data

private:
    WavDecoder() = default;

    const uint8_t* samples_ = nullptr;
    uint64_t frameCount_ = 0;
    uint64_t frame_ = 0;
    int channels_ = 0;
    int rate_ = 0;
    int bytesPerSample_ = 0;
};

} // namespace platform::bass
