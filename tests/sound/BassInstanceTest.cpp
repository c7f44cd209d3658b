/*
 * Tests how the game's sound code binds to bass.dll and which library calls it then makes. Each
 * test replaces the built-in module's table of entry points, by leaving some out or putting fakes
 * in, and then acquires the shared instance, which looks its functions up by name. The fakes write
 * their arguments to gCalls as text, so a test can compare a whole sequence of calls at once.
 * Binding failures end the process, so those run as death tests and are recognised by the message
 * box text and exit status. The override must be in place before the first acquire, because later
 * ones share the existing instance.
 */
#include "sound/BassChannelHelpers.h"
#include "sound/BassInstance.h"
#include "sound/BassMusicInterface.h"

#include "platform/audio/Mixer.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Modules.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Turns a function of any signature into a table entry. The type is lost here, so the compiler
// can't tell whether a fake matches the function it replaces; its parameters must be kept the same
// by hand.
template <typename F>
void* Entry(F* function)
{
    return reinterpret_cast<void*>(function);
}

// The stand-in's table without the named entry points.
platform::ProcTable Without(std::initializer_list<const char*> names)
{
    platform::ProcTable table = platform::BassModuleProcs();
    for (const char* name : names)
        table.erase(name);
    return table;
}

// Calls seen by the fake entry points below.
std::vector<std::string> gCalls;

// The parameters are unsigned long long so that they match the ll conversions in every format;
// passing a narrower type straight to snprintf would be undefined. Arguments beyond those the
// format uses are ignored, and a line longer than 159 characters is cut off.
void Record(const char* format, unsigned long long a = 0, unsigned long long b = 0, unsigned long long c = 0,
            unsigned long long d = 0)
{
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c, d);
    gCalls.push_back(line);
}

// The older generation: no BASS_SetConfig, BASS_SetGlobalVolumes, and the shorter forms of
// BASS_Init and BASS_MusicLoad.
BOOL OlderInit(int device, DWORD freq, DWORD flags, HWND window)
{
    // The device is signed, and widening keeps its bits, so with %lld a device of -1 is logged as
    // -1 and not as a huge number.
    Record("Init(%lld, %llu, %llu, %llu)", static_cast<unsigned long long>(device), freq, flags,
           reinterpret_cast<uintptr_t>(window));
    return TRUE;
}
HMUSIC OlderMusicLoad(BOOL mem, const void*, DWORD offset, DWORD length, DWORD flags)
{
    Record("MusicLoad(%llu, %llu, %llu, %llu)", static_cast<unsigned long long>(mem), offset, length, flags);
    // 0 means no music was loaded, which makes LoadMusic return false in the test that uses this
    // fake.
    return 0;
}
BOOL OlderSetGlobalVolumes(int music, int sample, int stream)
{
    Record("SetGlobalVolumes(%llu, %llu, %llu)", static_cast<unsigned long long>(music),
           static_cast<unsigned long long>(sample), static_cast<unsigned long long>(stream));
    return TRUE;
}

platform::ProcTable OlderGeneration()
{
    // BASS_ChannelGetLength stays in the table. The generation test relies on that to show that it
    // is left unbound for an older library even when present.
    platform::ProcTable table = Without({"BASS_SetConfig", "BASS_PluginLoad", "BASS_ChannelPreBuf"});
    table["BASS_Init"] = Entry(&OlderInit);
    table["BASS_MusicLoad"] = Entry(&OlderMusicLoad);
    table["BASS_SetGlobalVolumes"] = Entry(&OlderSetGlobalVolumes);
    return table;
}

// This fake and the four after it log their arguments and report success, so the helpers under
// test run through to their last call.
BOOL RecordStop(DWORD handle)
{
    Record("Stop(%llu)", handle);
    return TRUE;
}
BOOL RecordSetPosition(DWORD handle, QWORD position)
{
    Record("SetPosition(%llu, %llx)", handle, position);
    return TRUE;
}
BOOL RecordSetFlags(DWORD handle, DWORD flags)
{
    Record("SetFlags(%llu, %llx)", handle, flags);
    return TRUE;
}
BOOL RecordPlay(DWORD handle, BOOL restart)
{
    Record("Play(%llu, %llu)", handle, static_cast<unsigned long long>(restart));
    return TRUE;
}
BOOL RecordMusicSetAttribute(HMUSIC handle, DWORD attrib, DWORD value)
{
    Record("MusicSetAttribute(%llu, %llu, %llu)", handle, attrib, value);
    return TRUE;
}

// Takes the instance in a death test's child, reporting its box on stderr.
void AcquireReportingBoxes()
{
    // A death test can only see the child's exit status and its stderr, so the box is written
    // there. The mask keeps just the icon bits of the type; the 16 that the test expects is
    // MB_ICONERROR.
    platform::SetMessageBoxHook([](const std::string& caption, const std::string& text, UINT type) {
        std::fprintf(stderr, "box caption=%s icon=%u text=%s\n", caption.c_str(), type & MB_ICONMASK, text.c_str());
        return 0;
    });
    AcquireBassInstance();
    std::fprintf(stderr, "bound\n");
    std::exit(0);
}

struct BassBindingTest : ::testing::Test {
    void SetUp() override
    {
        platform::audio::Mixer::Instance().SetOffline(true);
        gCalls.clear();
    }
    void TearDown() override
    {
        // Drops every reference a test has left. It ends because the release that brings the count
        // to zero also sets gBassInstance to null.
        while (gBassInstance)
            ReleaseBassInstance();
        platform::ResetBuiltinModules();
    }
};

} // namespace

TEST_F(BassBindingTest, MissingLibraryOrEntryPointEndsWithItsBoxAndAFailureStatus)
{
    struct Case {
        const char* what;
        std::vector<const char*> missing; // "bass.dll" removes the module itself
        const char* box;
    } cases[] = {
        {"no library", {"bass.dll"}, "Can't find bass\\.dll\\."},
        {"a required entry point", {"BASS_ChannelGetLevel"}, "BASS_ChannelGetLevel function not found in bass\\.dll"},
        {"the first required", {"BASS_Init"}, "BASS_Init function not found in bass\\.dll"},
        {"the last required", {"BASS_ErrorGetCode"}, "BASS_ErrorGetCode function not found in bass\\.dll"},
        {"the first missing in binding order is named", {"BASS_SampleStop", "BASS_GetVersion"},
         "BASS_GetVersion function not found in bass\\.dll"},
        {"neither volume entry point", {"BASS_SetVolume"},
         "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass\\.dll"},
    };
    for (const Case& c : cases) {
        platform::ProcTable table = platform::BassModuleProcs();
        for (const char* name : c.missing)
            table.erase(name);
        // "bass.dll" is no entry point, so the erase above removed nothing in that case; passing
        // null instead of the table makes the whole module missing.
        const bool noModule = std::string(c.missing[0]) == "bass.dll";
        platform::OverrideBuiltinModule("bass.dll", noModule ? nullptr : &table);
        // The binding happens in the child process, so the parent has no instance afterwards and
        // every case starts unbound.
        EXPECT_EXIT(AcquireReportingBoxes(), ::testing::ExitedWithCode(1),
                    std::string("box caption=Error icon=16 text=") + c.box)
            << c.what;
        platform::ResetBuiltinModules();
    }
}

TEST_F(BassBindingTest, OptionalEntryPointsMayBeMissing)
{
    const platform::ProcTable table =
        Without({"BASS_GetConfig", "BASS_PluginLoad", "BASS_ChannelGetLength", "BASS_ChannelPreBuf"});
    platform::OverrideBuiltinModule("bass.dll", &table);
    // First shows in a child that binding gets through without ending the process; only then does
    // the test bind in its own process to look at the pointers.
    EXPECT_EXIT(AcquireReportingBoxes(), ::testing::ExitedWithCode(0), "bound");

    AcquireBassInstance();
    ASSERT_NE(gBassInstance, nullptr);
    EXPECT_TRUE(gBassInstance->newerInterface);
    EXPECT_EQ(gBassInstance->BASS_GetConfig, nullptr);
    EXPECT_EQ(gBassInstance->BASS_PluginLoad, nullptr);
    EXPECT_EQ(gBassInstance->BASS_ChannelGetLength, nullptr);
    EXPECT_NE(gBassInstance->BASS_ChannelGetLevel, nullptr);
}

TEST_F(BassBindingTest, TheGenerationDecidesTheFormsOfInitAndMusicLoad)
{
    AcquireBassInstance();
    ASSERT_NE(gBassInstance, nullptr);
    EXPECT_TRUE(gBassInstance->newerInterface);
    // Only one form of each pair is bound, and the other stays null: BASS_Init2 and
    // BASS_MusicLoad2 for the newer signatures, BASS_Init and BASS_MusicLoad for the older ones.
    EXPECT_EQ(gBassInstance->BASS_Init, nullptr);
    EXPECT_EQ(gBassInstance->BASS_Init2, &::BASS_Init);
    EXPECT_EQ(gBassInstance->BASS_MusicLoad, nullptr);
    EXPECT_EQ(gBassInstance->BASS_MusicLoad2, &::BASS_MusicLoad);
    EXPECT_EQ(gBassInstance->BASS_SetGlobalVolumes, nullptr);
    EXPECT_EQ(gBassInstance->BASS_PluginLoad, &::BASS_PluginLoad);
    EXPECT_EQ(gBassInstance->BASS_ChannelGetLength, &::BASS_ChannelGetLength);
    EXPECT_EQ(gBassInstance->BASS_ChannelPreBuf, &::BASS_ChannelPreBuf);
    // The count has to reach zero before the module is swapped; otherwise the next acquire would
    // only add a reference and keep the newer bindings.
    ReleaseBassInstance();

    const platform::ProcTable older = OlderGeneration();
    platform::OverrideBuiltinModule("bass.dll", &older);
    AcquireBassInstance();
    ASSERT_NE(gBassInstance, nullptr);
    EXPECT_FALSE(gBassInstance->newerInterface);
    EXPECT_EQ(gBassInstance->BASS_Init, &OlderInit);
    EXPECT_EQ(gBassInstance->BASS_Init2, nullptr);
    EXPECT_EQ(gBassInstance->BASS_MusicLoad, &OlderMusicLoad);
    EXPECT_EQ(gBassInstance->BASS_MusicLoad2, nullptr);
    EXPECT_EQ(gBassInstance->BASS_SetGlobalVolumes, &OlderSetGlobalVolumes);
    // Bound with the newer generation only, even where the library has them.
    EXPECT_EQ(gBassInstance->BASS_ChannelGetLength, nullptr);
    EXPECT_EQ(gBassInstance->BASS_PluginLoad, nullptr);
    EXPECT_EQ(gBassInstance->BASS_ChannelPreBuf, nullptr);
}

TEST_F(BassBindingTest, MusicInterfaceUsesTheOlderGenerationsCalls)
{
    const platform::ProcTable older = OlderGeneration();
    platform::OverrideBuiltinModule("bass.dll", &older);
    const std::string module(1234, 'm');
    ASSERT_TRUE(ovltest::WriteFile("song.mod", module));
    {
        // The inner scope ends the object's life before the checks, which is how the test sees
        // that its destructor gives the instance back. The window value 9 is only there to turn up
        // in the logged Init call.
        BassMusicInterface music(reinterpret_cast<HWND>(static_cast<intptr_t>(9)));
        EXPECT_EQ(music.moduleLoadFlags, 4u);
        EXPECT_FALSE(music.LoadMusic(1, "song.mod"));
    }
    // The module goes with its size: from memory the library cannot know it.
    const std::vector<std::string> expected = {
        "Init(-1, 44100, 0, 9)",
        "SetGlobalVolumes(40, 40, 40)",
        "MusicLoad(1, 0, 1234, 4)",
    };
    EXPECT_EQ(gCalls, expected);
    EXPECT_EQ(gBassInstance, nullptr);
}

TEST_F(BassBindingTest, TheInstanceIsSharedByReferenceCount)
{
    // A release too many must not take the count below zero, or the next acquire would start from
    // the wrong number.
    ReleaseBassInstance(); // without an instance: nothing
    EXPECT_EQ(gBassRefCount, 0);

    AcquireBassInstance();
    BASS_INSTANCE* first = gBassInstance;
    ASSERT_NE(first, nullptr);
    AcquireBassInstance();
    EXPECT_EQ(gBassInstance, first);
    EXPECT_EQ(gBassRefCount, 2);
    ReleaseBassInstance();
    EXPECT_EQ(gBassInstance, first);
    EXPECT_EQ(gBassRefCount, 1);
    ReleaseBassInstance();
    EXPECT_EQ(gBassInstance, nullptr);
    EXPECT_EQ(gBassRefCount, 0);
}

TEST_F(BassBindingTest, ChannelHelpersMakeTheLibraryCalls)
{
    platform::ProcTable table = platform::BassModuleProcs();
    table["BASS_ChannelStop"] = Entry(&RecordStop);
    table["BASS_ChannelSetPosition"] = Entry(&RecordSetPosition);
    table["BASS_ChannelSetFlags"] = Entry(&RecordSetFlags);
    table["BASS_ChannelPlay"] = Entry(&RecordPlay);
    table["BASS_MusicSetAttribute"] = Entry(&RecordMusicSetAttribute);
    platform::OverrideBuiltinModule("bass.dll", &table);
    AcquireBassInstance();

    // Stops the channel, sets position and flags, then plays with restart 0; a restart would go
    // back to the beginning and lose the position just set.
    BassPlayModuleFromOrder(7, 3, 0x8204);
    BassPlayModuleFromOrder(7, -1, 0); // the order's low 16 bits: 65535
    BassPlayModuleFromOrder(7, 0x12345, 0);
    BassPlayStream(8, 4, true);
    BassPlayStream(8, 0, false);
    BassRestartChannel(9);
    BassResumeChannel(9);
    BassSetMusicAmplify(10, 25);
    // The low 16 bits of a position are the order: 3 gives 0003, -1 gives ffff and 0x12345 is cut
    // to 2345. Bit 31 is set to mark it as an order, and the upper half is all ones, as when a
    // negative 32-bit value is widened to QWORD. Streams pass their bool on as the restart
    // argument without a stop first, and restarting and resuming a channel differ only in that
    // argument.
    const std::vector<std::string> expected = {
        "Stop(7)", "SetPosition(7, ffffffff80000003)", "SetFlags(7, 8204)", "Play(7, 0)",
        "Stop(7)", "SetPosition(7, ffffffff8000ffff)", "SetFlags(7, 0)",    "Play(7, 0)",
        "Stop(7)", "SetPosition(7, ffffffff80002345)", "SetFlags(7, 0)",    "Play(7, 0)",
        "SetFlags(8, 4)", "Play(8, 1)", "SetFlags(8, 0)", "Play(8, 0)",
        "Play(9, 1)", "Play(9, 0)", "MusicSetAttribute(10, 0, 25)",
    };
    EXPECT_EQ(gCalls, expected);
}
