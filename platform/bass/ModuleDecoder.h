#pragma once
// BASS stand-in, tracker modules through libopenmpt, rendered in stereo at the channel's rate.
// Positions: an order (bit 31 set, order in the low 16 bits, row in bits 16..30; upper 32 bits
// all zeros or all ones), else a byte offset in the 16-bit stereo rendering.
#include "platform/bass/StreamDecoder.h"

#include <memory>

struct openmpt_module;

namespace platform::bass {

class ModuleDecoder : public StreamDecoder {
public:
    // The module is copied into the library's own form: the block is not needed afterwards.
    static std::unique_ptr<ModuleDecoder> Open(const uint8_t* data, size_t size, int rate);
    ~ModuleDecoder() override;

    int Channels() const override { return 2; }
    int Rate() const override { return rate_; }
    size_t Read(float* out, size_t frames) override;
    bool Rewind() override;
    bool SetPosition(uint64_t position) override;

private:
    ModuleDecoder() = default;

    openmpt_module* module_ = nullptr;
    int rate_ = 0;
};

} // namespace platform::bass
