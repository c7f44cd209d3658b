// The sound file readers (WAV, Ogg Vorbis, AU) and the decoded-sound cache of DSoundManager.
#include "sound/DSoundManager.h"

#include "framework/PakFile.h"
#include "framework/PathUtils.h"

#include "platform/win32/FileMapping.h"
#include "platform/win32/PathMap.h"

#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Closes a file layer handle on every way out.
struct PakFileCloser {
    // May be null: LoadAUFile closes its file early and clears this field, so the destructor does
    // not close it a second time.
    PakFile* file;
    ~PakFileCloser()
    {
        if (file)
            PakFClose(file);
    }
};

// Low byte first, as WAV stores numbers: bytes 22 56 (hex) give 0x5622, which is 22050. A short
// read returns false and leaves *out unset.
bool ReadU16(PakFile* file, uint16_t* out)
{
    uint8_t b[2];
    if (PakFRead(b, 1, 2, file) != 2)
        return false;
    *out = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

// Each byte is widened to uint32_t before its shift, because a top byte of 0x80 or more shifted by
// 24 would not fit a signed int.
bool ReadU32(PakFile* file, uint32_t* out)
{
    uint8_t b[4];
    if (PakFRead(b, 1, 4, file) != 4)
        return false;
    *out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// High byte first, the order of the AU header: bytes 00 00 1F 40 give 8000.
bool ReadU32BE(PakFile* file, uint32_t* out)
{
    uint8_t b[4];
    if (PakFRead(b, 1, 4, file) != 4)
        return false;
    *out = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
    return true;
}

// The four characters get no terminating zero, so callers compare them with memcmp and a length of
// 4, not with string functions.
bool ReadTag(PakFile* file, char tag[4]) { return PakFRead(tag, 1, 4, file) == 4; }

// The file's length, keeping the current position; -1 when it cannot be told.
int64_t FileLength(PakFile* file)
{
    int32_t here = PakFTell(file);
    if (here < 0 || PakFSeek(file, 0, SEEK_END) != 0)
        return -1;
    // A negative position passes straight through as the result, so callers test for length < 0
    // and not for one exact value.
    int32_t end = PakFTell(file);
    PakFSeek(file, here, SEEK_SET);
    return end;
}

// Locks the whole buffer for writing; the pointer and length of its memory.
bool LockWhole(LPDIRECTSOUNDBUFFER buffer, uint32_t size, uint8_t** memory)
{
    LPVOID audio1 = nullptr;
    LPVOID audio2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    // A lock that starts at offset 0 does not wrap around, so the whole buffer must come back as
    // the first region. Anything shorter is refused, as the loaders write size bytes through one
    // pointer.
    if (FAILED(buffer->Lock(0, size, &audio1, &bytes1, &audio2, &bytes2, 0)) || !audio1 || bytes1 < size)
        return false;
    *memory = static_cast<uint8_t*>(audio1);
    return true;
}

bool Unlock(LPDIRECTSOUNDBUFFER buffer, uint8_t* memory, uint32_t size)
{
    // The second region is passed as null and 0 because LockWhole accepts only locks that fit in
    // the first.
    return SUCCEEDED(buffer->Unlock(memory, size, nullptr, 0));
}

// A content name is cached only when it is a plain relative path without "..".
std::string CachePathFor(const std::string& name)
{
    // The length test comes first so that name[1] exists. The empty string returned here means "no
    // cache" to both LoadSound and WriteWAVCache.
    if (name.size() <= 2 || name[0] == '\\' || name[0] == '/' || name[1] == ':')
        return std::string();
    std::string relative = platform::MapSeparators(name);
    size_t start = 0;
    // Tests each part between slashes as a whole: "a/../b" is refused, "a..b/c" is accepted. The
    // last part sets start to size + 1, which ends the loop.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(start, end - start, "..") == 0)
            return std::string();
        start = end + 1;
    }
    // "sfx/hit" becomes "cached/sfx/hit.wav" below the application data folder. Names come without
    // an extension, so an Ogg and an AU source of one name share this cache file.
    return GetAppDataFolder() + "cached/" + relative + ".wav";
}

size_t OggRead(void* ptr, size_t size, size_t count, void* source)
{
    int n = PakFRead(ptr, size, count, static_cast<PakFile*>(source));
    // A negative count must become 0 here, since the cast to size_t would turn it into a huge
    // number of items read.
    return n < 0 ? 0 : static_cast<size_t>(n);
}

int OggSeek(void* source, ogg_int64_t offset, int whence)
{
    if (!source)
        return -1;
    // The file layer seeks in 32 bits: an offset that does not fit fails.
    if (offset < INT32_MIN || offset > INT32_MAX)
        return -1;
    return PakFSeek(static_cast<PakFile*>(source), static_cast<int32_t>(offset), whence);
}

// ov_clear calls this, so after a successful open the decoder owns the file and LoadOGGFile must
// not close it itself.
int OggClose(void* source) { return PakFClose(static_cast<PakFile*>(source)); }

long OggTell(void* source) { return PakFTell(static_cast<PakFile*>(source)); }

// mu-law code to a 16-bit sample, with a bias of 128; codes 0x00 and 0x80 follow the same
// formula as the others (their loudest value), not a special case.
int16_t MuLawToSample(uint8_t b)
{
    // The low seven bits are stored inverted. Code 0xFF gives u = 0 and magnitude (128 << 0) - 128
    // = 0. Code 0x80 gives u = 127, e = 7, m = 15 and (248 << 7) - 128 = 31616, the largest value,
    // so the result fits 16 bits.
    int u = 0x7F - (b & 0x7F);
    int e = u >> 4;
    int m = u & 15;
    int magnitude = ((m * 8 + 128) << e) - 128;
    return static_cast<int16_t>(b >= 0x80 ? magnitude : -magnitude);
}

} // namespace

bool GetFileWriteTime(const std::string& path, FILETIME* time)
{
    // Cleared first so that a file that cannot be opened leaves a zero time. The "dep " check in
    // LoadWAVFile ignores the return value and compares whatever stands here.
    time->dwLowDateTime = 0;
    time->dwHighDateTime = 0;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    GetFileTime(file, nullptr, nullptr, time);
    CloseHandle(file);
    return true;
}

// Returns the buffer's memory still locked. The caller fills it and must then call
// FinishLockedBuffer with the same pointer and size; after a null return there is nothing to
// finish.
uint8_t* DSoundManager::CreateLockedBuffer(int id, int channelCount, int rate, int bits, uint32_t size)
{
    // What a sound buffer holds, checked before the format's arithmetic: a file's channel
    // count would otherwise wrap in the 16-bit field or overflow the block alignment.
    if ((channelCount != 1 && channelCount != 2) || (bits != 8 && bits != 16) || rate < DSBFREQUENCY_MIN ||
        rate > DSBFREQUENCY_MAX)
        return nullptr;
    {
        // The length is kept with the id because WriteWAVCache needs it later to lock the same
        // number of bytes again.
        ScopedLock lock(mTableLock);
        dataLengths[id] = size;
    }
    if (!CreateSoundBuffer(id, channelCount, rate, bits, size))
        return nullptr;
    uint8_t* memory = nullptr;
    if (!LockWhole(buffers[id], size, &memory)) {
        DiscardBuffer(id);
        return nullptr;
    }
    return memory;
}

// Second half of CreateLockedBuffer. Unlock stands first in the condition so that it also runs
// when filled is false; a partly filled buffer is then discarded and the load fails.
bool DSoundManager::FinishLockedBuffer(int id, uint8_t* memory, uint32_t size, bool filled)
{
    if (!Unlock(buffers[id], memory, size) || !filled) {
        DiscardBuffer(id);
        return false;
    }
    return true;
}

// Tries the cached WAV, then name.wav, name.ogg and name.au, and stops at the first that loads.
// The name therefore carries no extension. Only decoded formats are written to the cache, as a WAV
// already holds plain samples.
bool DSoundManager::LoadSound(int id, const std::string& name)
{
    if (!IsValidId(id))
        return false;
    // Drops what the id held before, since the loaders below create a new buffer in the same slot.
    ReleaseSound(id);
    // Without a DirectSound object there is nothing to load into, and the call counts as a
    // success.
    if (!directSound)
        return true;
    {
        ScopedLock lock(mTableLock);
        fileNames[id] = name;
    }
    std::string cachePath = CachePathFor(name);
    if (!cachePath.empty()) {
        if (LoadWAVFile(id, cachePath))
            return true;
        // Done before any decoding because fopen in WriteWAVCache does not create missing folders.
        MakeDirectories(GetFileDir(cachePath));
    }
    if (LoadWAVFile(id, name + ".wav"))
        return true;
    if (LoadOGGFile(id, name + ".ogg")) {
        // The result is ignored: a failed cache write costs only another decode next time, and the
        // sound itself is loaded.
        WriteWAVCache(id, cachePath);
        return true;
    }
    if (LoadAUFile(id, name + ".au")) {
        WriteWAVCache(id, cachePath);
        return true;
    }
    return false;
}

// Walks the RIFF chunks in file order until "data". Format, dependency and xor chunks take effect
// only when they come before it, and whatever follows it is not read.
bool DSoundManager::LoadWAVFile(int id, const std::string& path)
{
    if (!IsValidId(id))
        return false;
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return false;
    PakFileCloser closer{file};
    const int64_t length = FileLength(file);

    char tag[4];
    uint32_t riffSize;
    if (!ReadTag(file, tag) || std::memcmp(tag, "RIFF", 4) != 0 || !ReadU32(file, &riffSize) ||
        !ReadTag(file, tag) || std::memcmp(tag, "WAVE", 4) != 0)
        return false;

    // Used when "data" comes before any "fmt " chunk.
    int channelCount = 1;
    int rate = 22050;
    int bits = 16;
    uint8_t xorValue = 0;
    if (PakFEof(file))
        return false;

    for (;;) {
        uint32_t size;
        if (!ReadTag(file, tag) || !ReadU32(file, &size))
            return false;
        // Position just after the 8-byte chunk head. The next chunk is found from here, so a
        // branch below may read less than its chunk holds.
        const int64_t chunkStart = PakFTell(file);

        if (std::memcmp(tag, "fmt ", 4) == 0) {
            uint16_t formatTag, ch, align, bitsPerSample;
            uint32_t sampleRate, bytesPerSecond;
            if (!ReadU16(file, &formatTag) || !ReadU16(file, &ch) || !ReadU32(file, &sampleRate) ||
                !ReadU32(file, &bytesPerSecond) || !ReadU16(file, &align) || !ReadU16(file, &bitsPerSample))
                return false;
            // Format tag 1 is uncompressed PCM, the only kind copied into the buffer as it stands.
            if (formatTag != 1)
                return false;
            if (sampleRate > DSBFREQUENCY_MAX)
                return false; // before the narrowing cast
            channelCount = ch;
            rate = static_cast<int>(sampleRate);
            bits = bitsPerSample;
        } else if (std::memcmp(tag, "dep ", 4) == 0) {
            // This chunk names another file and its write time. When that file's time differs, the
            // WAV is refused, and LoadSound goes on to its next source.
            uint16_t n;
            if (!ReadU16(file, &n))
                return false;
            if (n > 255)
                n = 255;
            char depPath[256];
            if (PakFRead(depPath, 1, n, file) != n)
                return false;
            uint32_t low, high;
            if (!ReadU32(file, &low) || !ReadU32(file, &high))
                return false;
            FILETIME actual;
            // The path has no terminating zero, so its length is passed along.
            GetFileWriteTime(std::string(depPath, n), &actual);
            if (actual.dwLowDateTime != low || actual.dwHighDateTime != high)
                return false;
        } else if (std::memcmp(tag, "xor ", 4) == 0) {
            if (PakFRead(&xorValue, 1, 1, file) != 1)
                return false;
        } else if (std::memcmp(tag, "data", 4) == 0) {
            // The declared size must lie within the file, or the allocation would trust it.
            if (channelCount == 0 || bits == 0 || length < 0 || chunkStart + static_cast<int64_t>(size) > length)
                return false;
            uint8_t* memory = CreateLockedBuffer(id, channelCount, rate, bits, size);
            if (!memory)
                return false;
            int read = PakFRead(memory, 1, size, file);
            // The one-byte key is applied in place while the buffer is still locked. Zero would
            // change nothing and is skipped.
            if (xorValue != 0)
                for (uint32_t i = 0; i < size; ++i)
                    memory[i] ^= xorValue;
            return FinishLockedBuffer(id, memory, size, read == static_cast<int>(size));
        }

        // No pad byte after an odd-sized chunk.
        const int64_t next = chunkStart + static_cast<int64_t>(size);
        // With chunkStart 20 and size 16 the next head is read at 36. The sum is 64-bit, so a huge
        // size cannot wrap, and length comes from a 32-bit position, so a next below it fits the
        // cast.
        if (length < 0 || next >= length || PakFSeek(file, static_cast<int32_t>(next), SEEK_SET) != 0 ||
            PakFEof(file))
            return false;
    }
}

// Decodes the whole stream into the buffer at load time, always as 16-bit samples.
bool DSoundManager::LoadOGGFile(int id, const std::string& path)
{
    if (!IsValidId(id))
        return false;
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return false;
    ov_callbacks callbacks = {OggRead, OggSeek, OggClose, OggTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(file, &vf, nullptr, 0, callbacks) < 0) {
        // A failed open leaves the file with the caller, so it is closed here. Every later exit
        // uses ov_clear instead, which closes it through OggClose.
        PakFClose(file);
        return false;
    }
    vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels <= 0) {
        ov_clear(&vf);
        return false;
    }
    // Copied out because info belongs to vf and must not be used after ov_clear.
    const int channelCount = info->channels;
    const int rate = static_cast<int>(info->rate);
    const int blockAlign = channelCount * 2;
    // Counts samples per channel, negative on failure. For stereo, 22050 of them times a
    // blockAlign of 4 make 88200 bytes.
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    const int64_t bytes = total < 0 ? -1 : static_cast<int64_t>(total) * blockAlign;
    if (bytes < 0 || bytes > static_cast<int64_t>(UINT32_MAX)) {
        ov_clear(&vf);
        return false;
    }
    const uint32_t size = static_cast<uint32_t>(bytes);
    uint8_t* memory = CreateLockedBuffer(id, channelCount, rate, 16, size);
    if (!memory) {
        ov_clear(&vf);
        return false;
    }
    uint32_t filled = 0;
    // ov_read usually returns less than asked, so the loop goes on from filled. Zero (end of
    // stream) or a negative error stops it early, and FinishLockedBuffer then discards the sound.
    while (filled < size) {
        int bitstream = 0;
        uint32_t missing = size - filled;
        // ov_read takes an int length, so a request above 2 GB is cut to the largest int.
        int ask = missing > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(missing);
        long got = ov_read(&vf, reinterpret_cast<char*>(memory + filled), ask, &bitstream);
        if (got <= 0)
            break;
        filled += static_cast<uint32_t>(got);
    }
    ov_clear(&vf);
    return FinishLockedBuffer(id, memory, size, filled == size);
}

bool DSoundManager::LoadAUFile(int id, const std::string& path)
{
    if (!IsValidId(id))
        return false;
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return false;
    PakFileCloser closer{file};
    const int64_t length = FileLength(file);
    char tag[4];
    uint32_t dataOffset, dataSize, encoding, rate, channelCount;
    if (!ReadTag(file, tag) || std::memcmp(tag, ".snd", 4) != 0)
        return false;
    if (!ReadU32BE(file, &dataOffset) || !ReadU32BE(file, &dataSize) || !ReadU32BE(file, &encoding) ||
        !ReadU32BE(file, &rate) || !ReadU32BE(file, &channelCount))
        return false;
    if (length < 0 || dataOffset > length || dataOffset > INT32_MAX ||
        PakFSeek(file, static_cast<int32_t>(dataOffset), SEEK_SET) != 0)
        return false;
    // For a file of 1024 bytes with its data at 24 this is 1000.
    const int64_t remaining = length - dataOffset;
    // All ones means "size not stated": the rest of the file.
    int64_t declared = dataSize == 0xFFFFFFFFu ? remaining : static_cast<int64_t>(dataSize);
    if (declared > remaining)
        return false;

    int bits;
    if (encoding == 1)
        bits = 16;
    else if (encoding == 2)
        bits = 8;
    else
        return false;
    if (channelCount == 0)
        return false;
    // Both encodings store one byte per sample. 1000 mu-law bytes become 16 * 1000 / 8 = 2000
    // buffer bytes; 1000 linear bytes stay 1000.
    const int64_t bytes = bits * declared / 8;
    if (bytes > static_cast<int64_t>(UINT32_MAX))
        return false;
    const uint32_t size = static_cast<uint32_t>(bytes);
    if (channelCount > 2 || rate > DSBFREQUENCY_MAX)
        return false; // before the narrowing casts below
    uint8_t* memory = CreateLockedBuffer(id, static_cast<int>(channelCount), static_cast<int>(rate), bits, size);
    if (!memory)
        return false;
    // The file's bytes go through a separate block because mu-law doubles in size when decoded and
    // cannot be expanded in place.
    std::vector<uint8_t> block(static_cast<size_t>(declared));
    int read = PakFRead(block.data(), 1, block.size(), file);
    PakFClose(file);
    closer.file = nullptr;
    if (encoding == 2) {
        // AU linear 8-bit is signed; the buffer's 8-bit PCM is unsigned.
        for (size_t i = 0; i < block.size(); ++i)
            memory[i] = static_cast<uint8_t>(block[i] ^ 0x80);
    } else {
        // Code i fills bytes 2i and 2i + 1, low byte first, as 16-bit PCM expects.
        for (size_t i = 0; i < block.size(); ++i) {
            int16_t sample = MuLawToSample(block[i]);
            memory[2 * i] = static_cast<uint8_t>(sample & 0xFF);
            memory[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(sample) >> 8) & 0xFF);
        }
    }
    return FinishLockedBuffer(id, memory, size, read == static_cast<int>(block.size()));
}

// Saves the decoded samples by reading them back from the sound buffer, so it works only after a
// loader has finished the id.
bool DSoundManager::WriteWAVCache(int id, const std::string& cachePath)
{
    if (cachePath.empty() || !IsValidId(id))
        return false;
    LPDIRECTSOUNDBUFFER buffer;
    uint32_t size;
    {
        // Pointer and length are taken together under the lock, which is released before the slow
        // file work.
        ScopedLock lock(mTableLock);
        buffer = buffers[id];
        size = dataLengths[id];
    }
    if (!buffer)
        return false;
    uint8_t* memory = nullptr;
    if (!LockWhole(buffer, size, &memory))
        return false;
    FILE* out = std::fopen(cachePath.c_str(), "wb");
    if (!out) {
        // From LockWhole on, each way out has to unlock the buffer.
        Unlock(buffer, memory, size);
        return false;
    }
    WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    // The format is asked from the buffer, not the source file, so the header describes the bytes
    // really written.
    buffer->GetFormat(&format, sizeof format, nullptr);
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes per frame, and at 22050 Hz 88200 bytes per second.
    const uint16_t blockAlign = static_cast<uint16_t>(format.nChannels * format.wBitsPerSample / 8);
    const uint32_t bytesPerSecond = blockAlign * format.nSamplesPerSec;

    uint8_t header[44];
    auto put16 = [&header](int at, uint32_t v) {
        header[at] = static_cast<uint8_t>(v & 0xFF);
        header[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    auto put32 = [&](int at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the samples,
    // so 1000 sample bytes give 1036.
    put32(4, size + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, format.nChannels);
    put32(24, format.nSamplesPerSec);
    put32(28, bytesPerSecond);
    put16(32, blockAlign);
    put16(34, format.wBitsPerSample);
    std::memcpy(header + 36, "data", 4);
    put32(40, size);
    std::fwrite(header, 1, sizeof header, out);
    std::fwrite(memory, 1, size, out);
    std::fclose(out);
    return Unlock(buffer, memory, size);
}
