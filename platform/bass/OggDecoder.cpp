/*
 * Turns Ogg Vorbis data in the caller's memory into interleaved float frames on the 16-bit scale.
 * Open connects the Vorbis library to block_ through callbacks and stores the channel count and
 * rate, against which Read checks each decoded piece. Read, Rewind and SetPosition share the
 * position held in file_, and the caller's data must outlive the decoder.
 */
#include "platform/bass/OggDecoder.h"

#include <cstring>

namespace platform::bass {

namespace {

// Follows fread: the result counts whole items, not bytes. The zero test guards the division.
size_t ReadBlock(void* out, size_t size, size_t count, void* source)
{
    if (size == 0) {
        return 0;
    }
    return static_cast<MemoryBlock*>(source)->Read(out, size * count) / size;
}

int SeekBlock(void* source, ogg_int64_t offset, int whence)
{
    return static_cast<MemoryBlock*>(source)->Seek(offset, whence) ? 0 : -1;
}

long TellBlock(void* source)
{
    return static_cast<long>(static_cast<MemoryBlock*>(source)->position);
}

} // namespace

std::unique_ptr<OggDecoder> OggDecoder::Open(const uint8_t* data, size_t size)
{
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0) {
        return nullptr;
    }
    std::unique_ptr<OggDecoder> decoder(new OggDecoder);
    decoder->block_ = MemoryBlock{data, size, 0};
    // No close callback: the block belongs to the caller.
    const ov_callbacks callbacks = {&ReadBlock, &SeekBlock, nullptr, &TellBlock};
    if (ov_open_callbacks(&decoder->block_, &decoder->file_, nullptr, 0, callbacks) < 0) {
        return nullptr;
    }
    // Set only after a successful open, so the destructor clears file_ on later failures but not
    // after a failed open.
    decoder->open_ = true;
    const vorbis_info* info = ov_info(&decoder->file_, -1);
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate < 100 || info->rate > 200000) {
        return nullptr;
    }
    decoder->channels_ = info->channels;
    decoder->rate_ = static_cast<int>(info->rate);
    return decoder;
}

OggDecoder::~OggDecoder()
{
    if (open_) {
        ov_clear(&file_);
    }
}

size_t OggDecoder::Read(float* out, size_t frames)
{
    pcm_.resize(frames * static_cast<size_t>(channels_));
    char* target = reinterpret_cast<char*>(pcm_.data());
    const size_t wanted = pcm_.size() * sizeof(int16_t);
    size_t got = 0;
    while (got < wanted) {
        int section = 0;
        // ov_read takes an int length, so each request is capped at 65536 bytes; the loop collects
        // the rest.
        const size_t ask = wanted - got < 0x10000 ? wanted - got : 0x10000;
        const long n = ov_read(&file_, target + got, static_cast<int>(ask), &section);
        if (n == OV_HOLE) {
            continue; // a gap in the data: go on after it
        }
        if (n <= 0) {
            break;
        }
        const vorbis_info* info = ov_info(&file_, section);
        // The piece just decoded is already in pcm_, but got has not grown, so samples in another
        // format are not returned.
        if (!info || info->channels != channels_ || info->rate != rate_) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels_);
    const size_t done = got / frameBytes;
    for (size_t i = 0; i < done * static_cast<size_t>(channels_); ++i) {
        out[i] = pcm_[i];
    }
    return done;
}

bool OggDecoder::Rewind()
{
    return ov_pcm_seek(&file_, 0) == 0;
}

bool OggDecoder::SetPosition(uint64_t position)
{
    // Bytes to frames, rounding down: in stereo, position 4098 / 4 gives frame 1024.
    const ogg_int64_t frame = static_cast<ogg_int64_t>(position / (sizeof(int16_t) * static_cast<uint64_t>(channels_)));
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    if (total < 0 || frame >= total) {
        return false;
    }
    return ov_pcm_seek(&file_, frame) == 0;
}

} // namespace platform::bass
