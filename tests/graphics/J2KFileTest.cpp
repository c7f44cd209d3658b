/*
 * Drives the JPEG 2000 reader through a fake codec made of plain functions. A test puts their
 * table behind j2kcodec.dll, loads that module into gJ2KModule and calls the reader, which hands
 * its callbacks to FakeOpenCustom; FakeDecode later pulls the pixels through the copy kept there.
 * The fake works from globals rather than from its handle, so it can serve one open picture at a
 * time. The fixture restores the version and open counter and unloads the codec after a test.
 */
#include "graphics/J2KFile.h"

#include "graphics/ImageFiles.h"
#include "platform/win32/Modules.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A stand-in codec: the "file" holds a width and a height byte and then 3 bytes per pixel,
// read through the reader's callbacks; it delivers blue, green, red and a zero byte.
struct FakeCallbacks {
    int (*seek)(void*, long);
    long (*read)(void*, long, void*);
    void (*close)(void*);
};

int gVersion = 0x120000;
int gOpenCount = 0;
void* gUserData = nullptr;
FakeCallbacks gCallbacks;
unsigned char gHeader[2];

int FakeGetVersion()
{
    return gVersion;
}
void* FakeOpenCustom(void* userData, FakeCallbacks* callbacks)
{
    ++gOpenCount;
    gUserData = userData;
    gCallbacks = *callbacks;
    // The header is one byte each for width and height, so a picture is at most 255 by 255. A
    // failed seek or a shorter file makes the open fail.
    if (gCallbacks.seek(userData, 0) != 0 || gCallbacks.read(gHeader, 2, userData) != 2)
        return nullptr;
    return &gCallbacks;
}
void* FakeOpenFile(const char*)
{
    return nullptr;
}
void FakeClose(void*) {}
// The zeros reported here cannot pass the pitch and size check in FakeDecode, so a picture loads
// only if the reader takes its dimensions from FakeGetResolutionDimensions.
int FakeGetInfo(void*, int* width, int* height, int* third)
{
    *width = *height = *third = 0;
    return 0;
}
int FakeGetResolutionDimensions(void*, int, int* width, int* height)
{
    *width = gHeader[0];
    *height = gHeader[1];
    return 0;
}
int FakeDecode(void*, unsigned char** buffer, int* size, const char* options, int* pitch)
{
    // Option text, pitch and buffer size must match exactly: kPicture, 2 by 1, needs a pitch of 2
    // * 4 = 8 and a size of 8 * 1 = 8.
    if (std::strcmp(options, "bpp=4,rl=0") != 0 || *pitch != gHeader[0] * 4 || *size != *pitch * gHeader[1])
        return 1;
    for (int i = 0; i < gHeader[0] * gHeader[1]; ++i) {
        unsigned char rgb[3];
        if (gCallbacks.read(rgb, 3, gUserData) != 3)
            return 2;
        unsigned char* p = *buffer + 4 * i;
        p[0] = rgb[2];
        p[1] = rgb[1];
        p[2] = rgb[0];
        p[3] = 0;
    }
    return 0;
}
int FakeGetLastError()
{
    return 0;
}
const char* FakeGetErrorStr(int)
{
    return "";
}

platform::ProcTable FakeCodec()
{
    return {
        {"_J2K_getVersion@0", reinterpret_cast<void*>(FakeGetVersion)},
        {"_J2K_OpenCustom@8", reinterpret_cast<void*>(FakeOpenCustom)},
        {"_J2K_OpenFile@4", reinterpret_cast<void*>(FakeOpenFile)},
        {"_J2K_Close@4", reinterpret_cast<void*>(FakeClose)},
        {"_J2K_GetInfo@16", reinterpret_cast<void*>(FakeGetInfo)},
        {"_J2K_GetResolutionDimensions@16", reinterpret_cast<void*>(FakeGetResolutionDimensions)},
        {"_J2K_Decode@20", reinterpret_cast<void*>(FakeDecode)},
        {"_J2K_getLastError@0", reinterpret_cast<void*>(FakeGetLastError)},
        {"_J2K_getErrorStr@4", reinterpret_cast<void*>(FakeGetErrorStr)},
    };
}

const std::string kPicture = std::string("\x02\x01", 2) + "\x10\x20\x30" + "\xA0\xB0\xC0";

// The fake codec's counters and the bound codec belong to one test.
struct J2KReader : ::testing::Test {
    void SetUp() override
    {
        gVersion = 0x120000;
        gOpenCount = 0;
    }
    void TearDown() override
    {
        UnloadJ2KCodec();
        platform::ResetBuiltinModules();
        gVersion = 0x120000;
        gOpenCount = 0;
    }
};

} // namespace

TEST_F(J2KReader, WithoutCodecNothingLoads)
{
    ASSERT_EQ(gJ2KModule, nullptr);
    ovltest::WriteFile("pic.j2k", kPicture);
    ovltest::WriteFile("pic.jp2", kPicture);
    EXPECT_FALSE(ReadJ2KImage("pic.j2k"));
    EXPECT_FALSE(std::unique_ptr<ImageData>(LoadImageData("pic", false)));
    EXPECT_FALSE(std::unique_ptr<ImageData>(LoadImageData("pic.jp2", false)));
}

TEST_F(J2KReader, DecodesThroughABoundCodecWithOpaquePixels)
{
    platform::ProcTable procs = FakeCodec();
    platform::OverrideBuiltinModule("j2kcodec.dll", &procs);
    gJ2KModule = LoadLibraryA("j2kcodec.dll");
    ASSERT_NE(gJ2KModule, nullptr);
    ovltest::WriteFile("pic.jp2", kPicture);

    std::unique_ptr<ImageData> image(LoadImageData("pic", false));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(image->GetHeight(), 1);
    // File bytes 10 20 30 are delivered as 30 20 10 00, which reads as 0x00102030 on a
    // little-endian machine; the reader has to turn the zero top byte into FF.
    EXPECT_EQ(image->GetBits()[0], 0xFF102030u);
    EXPECT_EQ(image->GetBits()[1], 0xFFA0B0C0u);

    // A file the codec cannot decode (too short) gives nothing; the codec stays bound.
    ovltest::WriteFile("short.j2k", kPicture.substr(0, 5));
    // Five bytes hold the header and one whole pixel, so the read for the second pixel falls short
    // and FakeDecode returns 2.
    EXPECT_FALSE(ReadJ2KImage("short.j2k"));
    EXPECT_NE(gJ2KModule, nullptr);
    EXPECT_FALSE(ReadJ2KImage("missing.j2k"));

    UnloadJ2KCodec();
    EXPECT_EQ(gJ2KModule, nullptr);
    platform::ResetBuiltinModules();
}

// Takes the caller's table by reference because the override is given its address. A failed ASSERT
// here ends this helper, not the calling test.
static void LoadFakeCodec(platform::ProcTable& procs)
{
    platform::OverrideBuiltinModule("j2kcodec.dll", &procs);
    gJ2KModule = LoadLibraryA("j2kcodec.dll");
    ASSERT_NE(gJ2KModule, nullptr);
}

TEST_F(J2KReader, OlderCodecIsUnloadedOnFirstUse)
{
    // One below 0x120000, the version the other tests expect to be accepted.
    gVersion = 0x11FFFF;
    platform::ProcTable procs = FakeCodec();
    LoadFakeCodec(procs);
    ovltest::WriteFile("pic.j2k", kPicture);
    EXPECT_FALSE(ReadJ2KImage("pic.j2k"));
    EXPECT_EQ(gJ2KModule, nullptr);
    EXPECT_FALSE(ReadJ2KImage("pic.j2k"));
    EXPECT_EQ(gOpenCount, 0);

    // A codec loaded later is bound afresh, not through the old entry points.
    gVersion = 0x120000;
    LoadFakeCodec(procs);
    std::unique_ptr<ImageData> image(ReadJ2KImage("pic.j2k"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[1], 0xFFA0B0C0u);
    UnloadJ2KCodec();
    platform::ResetBuiltinModules();
}

TEST_F(J2KReader, CodecMissingAnEntryPointIsUnloaded)
{
    platform::ProcTable procs = FakeCodec();
    // The fake decodes a good picture without the error text function, yet the reader must refuse
    // the codec as a whole when it is absent.
    procs.erase("_J2K_getErrorStr@4");
    LoadFakeCodec(procs);
    ovltest::WriteFile("pic.j2k", kPicture);
    EXPECT_FALSE(ReadJ2KImage("pic.j2k"));
    EXPECT_EQ(gJ2KModule, nullptr);
    EXPECT_EQ(gOpenCount, 0);
    platform::ResetBuiltinModules();
}
