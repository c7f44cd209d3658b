/*
 * Feeds hand-built WAV, AU and Ogg files to the manager's loaders and compares the resulting
 * buffers byte for byte. The WAV and AU tests call their reader directly, with tables of malformed
 * headers that must be refused without leaving a buffer. The Ogg tests go through LoadSound, which
 * picks the format from a name without extension and writes decoded Ogg data as a WAV under the
 * app data folder. That folder therefore has to be set before the first Ogg load.
 */
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/TestSupport.h"

#include "framework/PathUtils.h"

using namespace soundtest;
using soundtest::SoundTest;

TEST_F(SoundTest, WavChunkVariants)
{
    // Every case that loads carries the same eight data bytes, so one comparison serves them all;
    // in the stereo 8-bit case they simply count as four two-byte frames. The oversized data chunk
    // declares 0x7FFFFFFF bytes with two present, and rate 50 lies below the 100 Hz minimum of a
    // DirectSound buffer.
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"plain", MonoWav(22050, 5, 4), true},
        {"other chunk before fmt", Riff(Chunk("LIST", "abcd") + FmtChunk(1, 1, 22050, 16) + Chunk("data", ConstantSamples(5, 4))), true},
        {"odd chunk without pad byte", Riff(Chunk("junk", "abc") + FmtChunk(1, 1, 22050, 16) + Chunk("data", ConstantSamples(5, 4))), true},
        {"float format", Riff(FmtChunk(3, 1, 22050, 32) + Chunk("data", ConstantSamples(5, 4))), false},
        {"no fmt: mono 22050 16-bit", Riff(Chunk("data", ConstantSamples(5, 4))), true},
        {"xor of 0", Riff(Chunk("xor ", std::string(1, '\0')) + FmtChunk(1, 1, 22050, 16) + Chunk("data", ConstantSamples(5, 4))), true},
        {"not RIFF", "RIFX" + MonoWav(22050, 5, 4).substr(4), false},
        {"no data chunk", Riff(FmtChunk(1, 1, 22050, 16)), false},
        {"data larger than the file", Riff(FmtChunk(1, 1, 22050, 16) + "data" + std::string("\xFF\xFF\xFF\x7F", 4) + "ab"), false},
        {"truncated header", "RIFF", false},
        {"zero channels", Riff(FmtChunk(1, 0, 22050, 16) + Chunk("data", ConstantSamples(5, 4))), false},
        // Refused before the format is built: channels x bits would overflow the block alignment.
        {"65535 channels of 65535 bits", Riff(FmtChunk(1, 65535, 22050, 65535) + Chunk("data", ConstantSamples(5, 4))), false},
        {"three channels", Riff(FmtChunk(1, 3, 22050, 16) + Chunk("data", ConstantSamples(6, 4))), false},
        {"24 bits", Riff(FmtChunk(1, 1, 22050, 24) + Chunk("data", ConstantSamples(6, 4))), false},
        {"rate 50", Riff(FmtChunk(1, 1, 50, 16) + Chunk("data", ConstantSamples(5, 4))), false},
        {"stereo 8-bit at 44100", Riff(FmtChunk(1, 2, 44100, 8) + Chunk("data", ConstantSamples(5, 4))), true},
    };
    int id = 0;
    for (const auto& c : cases) {
        // A fresh id per case keeps a buffer from an earlier case from hiding a failed load.
        std::string name = "w" + std::to_string(id);
        ovltest::WriteFile(name + ".wav", c.bytes);
        EXPECT_EQ(manager->LoadWAVFile(id, name + ".wav"), c.loads) << c.what;
        // A failed reader leaves no buffer behind.
        EXPECT_EQ(manager->buffers[id] != nullptr, c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(BufferBytes(id), ConstantSamples(5, 4)) << c.what;
        }
        ++id;
    }
}

TEST_F(SoundTest, WavXorAndDependency)
{
    std::string samples = ConstantSamples(0x1234, 3);
    std::string scrambled = samples;
    // XOR is its own inverse, so the loader restores the samples with the same key: 0x34 is stored
    // as 0x6E and 0x12 as 0x48.
    for (char& c : scrambled)
        c = static_cast<char>(c ^ 0x5A);
    ovltest::WriteFile("x.wav", Riff(Chunk("xor ", "\x5A") + FmtChunk(1, 1, 22050, 16) + Chunk("data", scrambled)));
    ASSERT_TRUE(manager->LoadWAVFile(0, "x.wav"));
    EXPECT_EQ(BufferBytes(0), samples);

    // Builds a dependency chunk: a 16-bit path length, the path, then the low and high halves of
    // the source file's write time.
    auto dep = [](const std::string& path, uint32_t low, uint32_t high) {
        std::string d;
        Put16(d, static_cast<uint32_t>(path.size()));
        d += path;
        Put32(d, low);
        Put32(d, high);
        return Chunk("dep ", d);
    };
    std::string data = FmtChunk(1, 1, 22050, 16) + Chunk("data", samples);
    // A missing source is accepted with a recorded time of zero and refused with any other
    // recorded time tried here.
    ovltest::WriteFile("d0.wav", Riff(dep("no/such/file", 0, 0) + data));
    EXPECT_TRUE(manager->LoadWAVFile(1, "d0.wav"));
    ovltest::WriteFile("d1.wav", Riff(dep("no/such/file", 1, 0) + data));
    EXPECT_FALSE(manager->LoadWAVFile(2, "d1.wav"));

    ovltest::WriteFile("source.txt", "x");
    FILETIME t;
    ASSERT_TRUE(GetFileWriteTime("source.txt", &t));
    ovltest::WriteFile("d2.wav", Riff(dep("source.txt", t.dwLowDateTime, t.dwHighDateTime) + data));
    EXPECT_TRUE(manager->LoadWAVFile(3, "d2.wav"));
    // One FILETIME unit, 100 ns, is enough to refuse the file, so the recorded time must match
    // exactly and not just roughly.
    ovltest::WriteFile("d3.wav", Riff(dep("source.txt", t.dwLowDateTime + 1, t.dwHighDateTime) + data));
    EXPECT_FALSE(manager->LoadWAVFile(4, "d3.wav"));
}

namespace {
// The AU header is six big-endian 32-bit fields, 24 bytes in all, and the second field gives the
// offset of the data. The declared size is passed separately from the data so that a case can make
// the two disagree.
std::string Au(uint32_t encoding, const std::string& data, uint32_t declaredSize, uint32_t channels = 1,
               uint32_t rate = 8000)
{
    std::string s = ".snd";
    Put32BE(s, 24);
    Put32BE(s, declaredSize);
    Put32BE(s, encoding);
    Put32BE(s, rate);
    Put32BE(s, channels);
    return s + data;
}
int16_t SampleAt(const std::string& bytes, size_t i)
{
    // Going through uint8_t keeps a low byte of 0x80 or more from being sign-extended over the
    // high byte.
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
}
} // namespace

TEST_F(SoundTest, AuMuLawDecoding)
{
    const std::string codes("\xFF\x7F\xF0\xEF\x81\x01\x80\x00", 8);
    // Each code is inverted, then split into sign, exponent e and mantissa m, and the magnitude is
    // ((m × 8 + 128) << e) - 128. Code 0x80 inverts to 0x7F, so e = 7 and m = 15 give (248 << 7) -
    // 128 = 31616. Codes with the top bit clear are negative, and 0xFF and 0x7F both give 0.
    const int16_t expected[] = {0, 0, 120, 128, 30592, -30592, 31616, -31616};
    ovltest::WriteFile("m.au", Au(1, codes, 8));
    ASSERT_TRUE(manager->LoadAUFile(0, "m.au"));
    EXPECT_EQ(manager->dataLengths[0], 16u); // twice the data size
    std::string bytes = BufferBytes(0);
    ASSERT_EQ(bytes.size(), 16u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(SampleAt(bytes, i), expected[i]) << "code " << i;
}

TEST_F(SoundTest, AuLinearAndRefusals)
{
    // Signed 8-bit linear becomes unsigned 8-bit PCM.
    ovltest::WriteFile("l.au", Au(2, std::string("\x00\x7F\x80\xFF", 4), 4));
    ASSERT_TRUE(manager->LoadAUFile(0, "l.au"));
    // Adding 128 modulo 256 moves the zero point: 0x00 becomes 0x80 and 0x80 wraps to 0x00.
    EXPECT_EQ(BufferBytes(0), std::string("\x80\xFF\x00\x7F", 4));

    // A size of all ones means the rest of the file.
    ovltest::WriteFile("r.au", Au(2, "abcdef", 0xFFFFFFFFu));
    ASSERT_TRUE(manager->LoadAUFile(1, "r.au"));
    // Linear data stays at one byte per sample, so the length is not doubled as it is for mu-law.
    EXPECT_EQ(manager->dataLengths[1], 6u);

    struct Case {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"16-bit linear", Au(3, "abcd", 4)},
        {"size beyond the file", Au(1, "abcd", 5)},
        {"huge size", Au(1, "abcd", 0x7FFFFFFF)},
        {"zero channels", Au(1, "abcd", 4, 0)},
        // Would wrap to one channel in a 16-bit field, and overflow the block alignment.
        {"0x10000001 channels", Au(1, "abcd", 4, 0x10000001u)},
        {"three channels", Au(1, "abcdef", 6, 3)},
        {"rate 0", Au(1, "abcd", 4, 1, 0)},
        {"rate above what a buffer plays", Au(1, "abcd", 4, 1, 0xFFFFFFFFu)},
        {"bad magic", "snd." + Au(1, "abcd", 4).substr(4)},
        {"short header", ".snd\0\0"},
    };
    // Ids from 10 up stay clear of slots 0 and 1 filled above, so a null buffer shows that the
    // refused load left nothing.
    int id = 10;
    for (const auto& c : refused) {
        std::string name = "bad" + std::to_string(id) + ".au";
        ovltest::WriteFile(name, c.bytes);
        EXPECT_FALSE(manager->LoadAUFile(id, name)) << c.what;
        EXPECT_EQ(manager->buffers[id], nullptr) << c.what;
        ++id;
    }
}

TEST_F(SoundTest, OggDecodesAndIsCached)
{
    SetAppDataFolder(ovltest::TempRoot() + "/data/app/");
    // tone.ogg: 0.1 s of a stereo 44100 Hz tone (4410 frames), encoded once with oggenc.
    ovltest::WriteFile("sounds/tone.ogg", ovltest::ReadFile(ovltest::SourcePath("tests/fixtures/sound/tone.ogg")));
    ASSERT_TRUE(manager->LoadSound(2, "sounds/tone"));
    // Four bytes per frame, two channels of 16 bits, make 17640 bytes.
    EXPECT_EQ(manager->dataLengths[2], 4410u * 4);

    std::string cache = ovltest::ReadFile(GetAppDataFolder() + "cached/sounds/tone.wav");
    ASSERT_EQ(cache.size(), 44u + 4410 * 4);
    std::string header;
    header += "RIFF";
    // The RIFF size leaves out its own eight-byte prefix: 44 + 17640 - 8 = 17676.
    Put32(header, 4410 * 4 + 36);
    header += "WAVEfmt ";
    Put32(header, 16);
    Put16(header, 1);
    Put16(header, 2);
    Put32(header, 44100);
    Put32(header, 176400);
    Put16(header, 4);
    Put16(header, 16);
    header += "data";
    Put32(header, 4410 * 4);
    EXPECT_EQ(cache.substr(0, 44), header);
    EXPECT_EQ(cache.substr(44), BufferBytes(2));

    // The next load reads the cache, even without the source.
    std::remove("sounds/tone.ogg");
    // A new id forces a real load, which can only come from the cached WAV now that the source is
    // gone.
    ASSERT_TRUE(manager->LoadSound(3, "sounds/tone"));
    EXPECT_EQ(BufferBytes(3), BufferBytes(2));
}

TEST_F(SoundTest, WavWinsOverOggAndNamesThatAreNeverCached)
{
    SetAppDataFolder(ovltest::TempRoot() + "/data/app/");
    std::string ogg = ovltest::ReadFile(ovltest::SourcePath("tests/fixtures/sound/tone.ogg"));
    ovltest::WriteFile("both.ogg", ogg);
    ovltest::WriteFile("both.wav", MonoWav(22050, 7, 4));
    ASSERT_TRUE(manager->LoadSound(0, "both"));
    // The constant 7 can only come from the WAV, which shows that the Ogg file was not used.
    EXPECT_EQ(BufferBytes(0), ConstantSamples(7, 4));
    EXPECT_FALSE(ovltest::FileExists(GetAppDataFolder() + "cached/both.wav"));

    // Short, absolute and parent-relative names are decoded but not cached.
    ovltest::WriteFile("ab.ogg", ogg);
    ovltest::WriteFile("sub/x.ogg", ogg);
    std::string absolute = ovltest::TempRoot() + "/work/abs";
    ovltest::WriteFile(absolute + ".ogg", ogg);
    ASSERT_TRUE(manager->LoadSound(1, "ab"));
    ASSERT_TRUE(manager->LoadSound(2, absolute));
    // This name resolves to sub/x, but the parent step in it is enough to rule out caching. The
    // checks below cover both the resolved cache path and the app data folder itself.
    ASSERT_TRUE(manager->LoadSound(3, "sub/../sub/x"));
    EXPECT_FALSE(ovltest::FileExists(GetAppDataFolder() + "cached/ab.wav"));
    EXPECT_FALSE(ovltest::FileExists(GetAppDataFolder() + "cached/sub/x.wav"));
    EXPECT_FALSE(ovltest::FileExists(GetAppDataFolder() + "x.wav"));
    // Skipping the cache does not shorten the sound: the full 17640 bytes are still decoded.
    EXPECT_EQ(manager->dataLengths[3], 4410u * 4);
}
