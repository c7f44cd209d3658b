/*
 * Builds WAV files as byte strings from the inside out: each chunk's data is complete before its
 * size is written in front of it, and Riff wraps the finished chunks. The fixture then gives each
 * test a fresh manager, whose output is pulled with Render and whose loaded samples are read back
 * with BufferBytes.
 */
#pragma once
// Shared fixture of the sound tests: the DirectSound stand-in on the offline mixer, and
// builders of small sound files.
#include "sound/DSoundInstance.h"
#include "sound/DSoundManager.h"

#include "platform/audio/Mixer.h"
#include "platform/win32/Modules.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace soundtest {

inline void Put16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// Highest byte first. The shift is signed so that the loop ends when it passes 0.
inline void Put32BE(std::string& s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((v >> shift) & 0xFF);
}

inline std::string Chunk(const char* id, const std::string& data)
{
    std::string s(id, 4);
    Put32(s, static_cast<uint32_t>(data.size()));
    return s + data;
}

// Values wider than their field are cut to its low bits. Mono 16-bit at 44100 Hz gives an align of
// 2 and 88200 bytes per second.
inline std::string FmtChunk(int tag, int channels, uint32_t rate, int bits)
{
    // Wide arithmetic: the tests write formats far outside what a buffer holds.
    const uint64_t align = static_cast<uint64_t>(channels) * static_cast<uint64_t>(bits) / 8;
    std::string d;
    Put16(d, tag);
    Put16(d, channels);
    Put32(d, rate);
    Put32(d, static_cast<uint32_t>(rate * align));
    Put16(d, static_cast<int>(align & 0xFFFF));
    Put16(d, bits);
    return Chunk("fmt ", d);
}

// The size counts "WAVE" and the chunks but not the 8 bytes before them: 100 mono samples make
// chunks of 24 and 208 bytes, so 236 is written in a file of 244.
inline std::string Riff(const std::string& chunks)
{
    std::string s = "RIFF";
    Put32(s, static_cast<uint32_t>(chunks.size() + 4));
    return s + "WAVE" + chunks;
}

// 16-bit mono samples of one constant value.
inline std::string ConstantSamples(int16_t value, int count)
{
    std::string d;
    for (int i = 0; i < count; ++i)
        Put16(d, static_cast<uint16_t>(value));
    return d;
}

inline std::string MonoWav(int rate, int16_t value, int count)
{
    return Riff(FmtChunk(1, 1, rate, 16) + Chunk("data", ConstantSamples(value, count)));
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::audio::Mixer::Instance().SetOffline(true);
        gDSoundModule = LoadLibraryA("dsound.dll");
        ASSERT_NE(gDSoundModule, nullptr);
        window = reinterpret_cast<HWND>(static_cast<intptr_t>(1));
        manager = new DSoundManager(window);
        ASSERT_TRUE(manager->Initialized());
    }
    // Runs even when an assertion in SetUp failed, when the manager may still be null. The module
    // outlives the manager.
    void TearDown() override
    {
        delete manager;
        FreeLibrary(gDSoundModule);
        gDSoundModule = nullptr;
    }

    // Mixes frames through the offline mixer; interleaved stereo.
    std::vector<int16_t> Render(size_t frames)
    {
        std::vector<int16_t> out(frames * 2);
        platform::audio::Mixer::Instance().Render(out.data(), frames);
        return out;
    }

    // The bytes of an id's buffer.
    std::string BufferBytes(int id)
    {
        LPDIRECTSOUNDBUFFER b = manager->buffers[id];
        if (!b)
            return std::string();
        LPVOID p1 = nullptr, p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        uint32_t size = manager->dataLengths[id];
        // A lock from offset 0 that is no longer than the buffer does not wrap, so the first part
        // holds everything. The bytes are copied before the unlock ends access to them.
        if (FAILED(b->Lock(0, size, &p1, &n1, &p2, &n2, 0)))
            return std::string();
        std::string bytes(static_cast<const char*>(p1), n1);
        b->Unlock(p1, n1, p2, n2);
        return bytes;
    }

    HWND window = nullptr;
    DSoundManager* manager = nullptr;
};

} // namespace soundtest
