/*
 * Turns MP3 data in the caller's memory into interleaved float frames on the 16-bit scale. Open
 * gives libmpg123 callbacks that read and seek block_, settles one output format and stores the
 * rate and channel count the other methods calculate with. Read, Rewind and SetPosition all move
 * the one stream position kept by the handle. The caller's data must outlive the decoder, since it
 * is read during playback.
 */
#include "platform/bass/Mp3Decoder.h"

#include <cstring>
#include <mutex>

namespace platform::bass {

namespace {

mpg123_ssize_t ReadBlock(void* source, void* out, size_t bytes)
{
    return static_cast<mpg123_ssize_t>(static_cast<MemoryBlock*>(source)->Read(out, bytes));
}

// Answers as lseek does, with the new absolute position or -1, which is what mpg123 expects of a
// seek callback.
off_t SeekBlock(void* source, off_t offset, int whence)
{
    MemoryBlock* block = static_cast<MemoryBlock*>(source);
    return block->Seek(offset, whence) ? static_cast<off_t>(block->position) : -1;
}

bool LooksLikeMp3(const uint8_t* data, size_t size)
{
    if (size >= 3 && std::memcmp(data, "ID3", 3) == 0) {
        return true;
    }
    // A frame header starts with eleven set bits: all of byte 0 and the top three of byte 1. FF FB
    // passes, since FB & E0 is E0.
    return size >= 4 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0;
}

} // namespace

std::unique_ptr<Mp3Decoder> Mp3Decoder::Open(const uint8_t* data, size_t size)
{
    if (!LooksLikeMp3(data, size)) {
        return nullptr;
    }
    static std::once_flag initialized;
    // mpg123_init must run before the first mpg123_new, and call_once keeps that true when several
    // threads open streams at once.
    std::call_once(initialized, [] { mpg123_init(); });

    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder);
    decoder->block_ = MemoryBlock{data, size, 0};
    int error = MPG123_OK;
    decoder->handle_ = mpg123_new(nullptr, &error);
    if (!decoder->handle_) {
        return nullptr;
    }
    mpg123_handle* h = decoder->handle_;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Always 16-bit signed output, at the stream's own rate and channel count.
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_replace_reader_handle(h, &ReadBlock, &SeekBlock, nullptr) != MPG123_OK ||
        mpg123_open_handle(h, &decoder->block_) != MPG123_OK) {
        return nullptr;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // Asking for the format makes mpg123 read as far as the first frame, so data without a
    // decodable one is refused here.
    if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || (channels != 1 && channels != 2) ||
        encoding != MPG123_ENC_SIGNED_16) {
        return nullptr;
    }
    // Fix the format, so that the stream cannot switch it while playing.
    mpg123_format_none(h);
    mpg123_format(h, rate, channels, encoding);
    decoder->rate_ = static_cast<int>(rate);
    decoder->channels_ = channels;
    return decoder;
}

Mp3Decoder::~Mp3Decoder()
{
    if (handle_) {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }
}

size_t Mp3Decoder::Read(float* out, size_t frames)
{
    pcm_.resize(frames * static_cast<size_t>(channels_));
    unsigned char* target = reinterpret_cast<unsigned char*>(pcm_.data());
    const size_t wanted = pcm_.size() * sizeof(int16_t);
    size_t got = 0;
    while (got < wanted) {
        size_t done = 0;
        const int result = mpg123_read(handle_, target + got, wanted - got, &done);
        got += done;
        // This result can come with no bytes, so it is handled before the done == 0 test, which
        // would end the stream.
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(handle_, &rate, &channels, &encoding);
            if (rate != rate_ || channels != channels_) {
                break;
            }
            continue;
        }
        if (result != MPG123_OK || done == 0) {
            break; // the end, or an error that ends the stream
        }
    }
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels_);
    const size_t count = got / frameBytes;
    for (size_t i = 0; i < count * static_cast<size_t>(channels_); ++i) {
        out[i] = pcm_[i];
    }
    return count;
}

bool Mp3Decoder::Rewind()
{
    return mpg123_seek(handle_, 0, SEEK_SET) >= 0;
}

bool Mp3Decoder::SetPosition(uint64_t position)
{
    // Bytes to frames: in stereo a frame is 4 bytes, so position 4096 is frame 1024.
    const off_t frame = static_cast<off_t>(position / (sizeof(int16_t) * static_cast<uint64_t>(channels_)));
    const off_t length = mpg123_length(handle_);
    if (length <= 0 || frame >= length) {
        return false;
    }
    return mpg123_seek(handle_, frame, SEEK_SET) >= 0;
}

} // namespace platform::bass
