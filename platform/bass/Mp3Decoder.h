#pragma once
// BASS stand-in, MP3 streams through libmpg123, read from the caller's block. The block must
// start with an ID3v2 tag or a frame header, so that other data is never taken for MP3.
// Not provided: a format change within the stream (it ends there).
#include "platform/bass/MemoryBlock.h"
#include "platform/bass/StreamDecoder.h"

#include <mpg123.h>

#include <memory>
#include <vector>

namespace platform::bass {

class Mp3Decoder : public StreamDecoder {
public:
    static std::unique_ptr<Mp3Decoder> Open(const uint8_t* data, size_t size);
    ~Mp3Decoder() override;

    int Channels() const override { return channels_; }
    int Rate() const override { return rate_; }
    size_t Read(float* out, size_t frames) override;
    bool Rewind() override;
    bool SetPosition(uint64_t position) override; // bytes of 16-bit decoded data

private:
    Mp3Decoder() = default;

    MemoryBlock block_;
    mpg123_handle* handle_ = nullptr;
    int channels_ = 0;
    int rate_ = 0;
    std::vector<int16_t> pcm_;
};

} // namespace platform::bass
