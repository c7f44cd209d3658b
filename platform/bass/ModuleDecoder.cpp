/*
 * Renders a tracker module to interleaved stereo floats through libopenmpt and turns seek
 * positions into the library's terms. Open creates the library's module and fixes the rate, and
 * the destructor releases it. Later frequency changes on the channel act in its resampler, not
 * here.
 */
#include "platform/bass/ModuleDecoder.h"

#include <libopenmpt/libopenmpt.h>

namespace platform::bass {

std::unique_ptr<ModuleDecoder> ModuleDecoder::Open(const uint8_t* data, size_t size, int rate)
{
    int error = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(data, size, &openmpt_log_func_silent, nullptr,
                                                                &openmpt_error_func_ignore, nullptr, &error,
                                                                nullptr, nullptr);
    if (!module) {
        return nullptr;
    }
    // The constructor is private, so make_unique can't reach it.
    std::unique_ptr<ModuleDecoder> decoder(new ModuleDecoder);
    decoder->module_ = module;
    decoder->rate_ = rate;
    // With no repeats, Read returns 0 at the end of the song, which is how the channel notices it.
    openmpt_module_set_repeat_count(module, 0); // the channel loops by itself
    return decoder;
}

ModuleDecoder::~ModuleDecoder()
{
    if (module_) {
        openmpt_module_destroy(module_);
    }
}

size_t ModuleDecoder::Read(float* out, size_t frames)
{
    const size_t n = openmpt_module_read_interleaved_float_stereo(module_, rate_, frames, out);
    for (size_t i = 0; i < n * 2; ++i) {
        // The library's floats have full scale at 1.0; this brings them to the 16-bit range.
        out[i] *= 32768.0f;
    }
    return n;
}

bool ModuleDecoder::Rewind()
{
    openmpt_module_set_position_seconds(module_, 0.0);
    return true;
}

bool ModuleDecoder::SetPosition(uint64_t position)
{
    const uint32_t low = static_cast<uint32_t>(position);
    const uint32_t high = static_cast<uint32_t>(position >> 32);
    if (low & 0x80000000u) {
        // All ones in the upper half is what sign extension of a 32-bit value with bit 31 set
        // gives. For example, 0x80050003 means order 3, row 5.
        if (high != 0 && high != 0xFFFFFFFFu) {
            return false;
        }
        const int32_t order = static_cast<int32_t>(low & 0xFFFFu);
        const int32_t row = static_cast<int32_t>((low >> 16) & 0x7FFFu);
        if (order >= openmpt_module_get_num_orders(module_)) {
            return false;
        }
        const int32_t pattern = openmpt_module_get_order_pattern(module_, order);
        if (row >= openmpt_module_get_pattern_num_rows(module_, pattern)) {
            return false;
        }
        openmpt_module_set_position_order_row(module_, order, row);
        return true;
    }
    // Four bytes make one 16-bit stereo frame, so at 44100 Hz offset 176400 is one second.
    const double seconds = static_cast<double>(position) / (rate_ * 4.0);
    if (seconds >= openmpt_module_get_duration_seconds(module_)) {
        return false;
    }
    openmpt_module_set_position_seconds(module_, seconds);
    return true;
}

} // namespace platform::bass
