/*
 * Plays PCM samples straight from a WAV image in the caller's memory, without copying them. Open
 * walks the chunks until it has a format and then the data, and records where the samples start
 * and how many whole frames there are. Read and the two positioning methods then only move frame_,
 * which never passes frameCount_. The memory must outlive the decoder.
 */
#include "platform/bass/WavDecoder.h"

#include <cstring>

namespace platform::bass {

namespace {

uint32_t Le32(const uint8_t* p)
{
    // The top byte is widened to unsigned first, as shifting a value of 0x80 or more by 24 would
    // overflow an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

std::unique_ptr<WavDecoder> WavDecoder::Open(const uint8_t* data, size_t size)
{
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        return nullptr;
    }
    int channels = 0;
    int rate = 0;
    int bits = 0;
    size_t at = 12;
    // The subtraction cannot wrap: at never passes size, because a chunk larger than what is left
    // is refused before at moves.
    while (size - at >= 8) {
        const uint8_t* header = data + at;
        const uint64_t chunkSize = Le32(header + 4);
        at += 8;
        const size_t available = size - at;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // The fields read below end at byte 16, with the bit depth at bytes 14 and 15.
            if (chunkSize < 16 || chunkSize > available) {
                return nullptr;
            }
            const uint8_t* fmt = data + at;
            if (Le16(fmt) != 1) {
                return nullptr; // PCM only
            }
            const uint32_t fileRate = Le32(fmt + 4);
            channels = Le16(fmt + 2);
            bits = Le16(fmt + 14);
            if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || fileRate < 100 || fileRate > 100000) {
                return nullptr;
            }
            rate = static_cast<int>(fileRate);
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (channels == 0) {
                return nullptr; // no format before the data
            }
            std::unique_ptr<WavDecoder> decoder(new WavDecoder);
            decoder->samples_ = data + at;
            decoder->channels_ = channels;
            decoder->rate_ = rate;
            decoder->bytesPerSample_ = bits / 8;
            const uint64_t bytes = chunkSize < available ? chunkSize : available;
            // A trailing partial frame is dropped: 1001 bytes of 16-bit stereo give 250 frames.
            decoder->frameCount_ = bytes / static_cast<uint64_t>(channels * decoder->bytesPerSample_);
            return decoder;
        }
        // An odd chunk is followed by a pad byte, so 5 bytes take 6. In 64 bits a size of
        // 0xFFFFFFFF does not wrap to 0.
        const uint64_t padded = chunkSize + (chunkSize & 1);
        if (padded > available) {
            return nullptr;
        }
        at += static_cast<size_t>(padded);
    }
    return nullptr;
}

size_t WavDecoder::Read(float* out, size_t frames)
{
    const uint64_t left = frameCount_ - frame_;
    const size_t n = frames < left ? frames : static_cast<size_t>(left);
    const size_t samples = n * static_cast<size_t>(channels_);
    const uint8_t* p = samples_ + frame_ * static_cast<uint64_t>(channels_ * bytesPerSample_);
    for (size_t i = 0; i < samples; ++i) {
        if (bytesPerSample_ == 1) {
            // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            out[i] = static_cast<float>((p[i] - 128) * 256);
        } else {
            out[i] = static_cast<float>(static_cast<int16_t>(Le16(p + 2 * i)));
        }
    }
    frame_ += n;
    return n;
}

bool WavDecoder::Rewind()
{
    frame_ = 0;
    return true;
}

bool WavDecoder::SetPosition(uint64_t position)
{
    // Counted in the file's own sample size: byte 1000 is frame 1000 in 8-bit mono, but frame 250
    // in 16-bit stereo.
    const uint64_t frame = position / static_cast<uint64_t>(channels_ * bytesPerSample_);
    if (frame >= frameCount_) {
        return false;
    }
    frame_ = frame;
    return true;
}

} // namespace platform::bass
