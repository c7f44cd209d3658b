#pragma once
// BASS stand-in, Ogg Vorbis streams through libvorbisidec, read from the caller's block.
// Not provided: more than two channels; a chained stream ends where its format changes.
#include "platform/bass/MemoryBlock.h"
#include "platform/bass/StreamDecoder.h"

#include <tremor/ivorbisfile.h>

#include <memory>
#include <vector>

namespace platform::bass {

class OggDecoder : public StreamDecoder {
public:
    static std::unique_ptr<OggDecoder> Open(const uint8_t* data, size_t size);
    ~OggDecoder() override;

    int Channels() const override { return channels_; }
    int Rate() const override { return rate_; }
    size_t Read(float* out, size_t frames) override;
    bool Rewind() override;
    bool SetPosition(uint64_t position) override; // bytes of 16-bit decoded data

private:
    OggDecoder() = default;

    MemoryBlock block_;
    OggVorbis_File file_{};
    bool open_ = false;
    int channels_ = 0;
    int rate_ = 0;
    std::vector<int16_t> pcm_;
};

} // namespace platform::bass
