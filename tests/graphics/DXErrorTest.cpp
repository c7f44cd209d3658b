/*
 * Checks how Direct3D and DirectSound result codes become text and how a failed call is recorded
 * in the registry. The first two tests call the conversion alone, first against literal texts,
 * then for distinctness over the whole table. The recording test needs a live application object,
 * whose settings path decides where the text goes, and it reads the value back with plain registry
 * calls. The last test runs the check with no application and looks at its return value.
 */
#include "graphics/DXError.h"

#include "framework/ZarnAppBase.h"
#include "graphics/D3DInterface.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

TEST(DXError, TextsOfResults)
{
    // The codes are uint32_t because values such as 0x80004005 would not fit a signed HRESULT in a
    // braced initializer; the cast at the call keeps the same 32 bits.
    struct Case {
        uint32_t result;
        const char* text;
    } cases[] = {
        {0x00000000, "No error occurred."},
        {0x80004002, "DSERR_NOINTERFACE"},
        {0x80004005, "DSERR_GENERIC"},
        {0x80040110, "DSERR_NOAGGREGATION"},
        {0x8007000E, "Direct3D could not allocate sufficient memory to complete the call."},
        {0x80070057, "An invalid parameter was passed to the returning function "},
        {0x8876017C, "Direct3D does not have enough display memory to perform the operation."},
        {0x88760818, "The pixel format of the texture surface is not valid."},
        {0x88760826, "The current textures cannot be used simultaneously. This generally occurs when a multitexture "
                     "device requires that all palletized textures simultaneously enabled also share the same palette."},
        {0x88760868, "The device is lost and cannot be restored at the current time, so rendering is not possible."},
        {0x8876086C, "The method call is invalid. For example, a method's parameter may have an invalid value."},
        {0x88760B59, "The data is invalid."},
        {0x8878000A, "DSERR_ALLOCATED"},
        {0x88780082, "DSERR_ALREADYINITIALIZED"},
        {0x88780096, "DSERR_BUFFERLOST"},
        {0x887800A0, "DSERR_OTHERAPPHASPRIO"},
        {0x887800AA, "DSERR_UNINITIALIZED"},
        // Not in the table: the 32 bits in lower-case hexadecimal.
        {0x80000001, "80000001"},
        {0x887800AB, "887800ab"},
        {0x00000001, "1"},
        {0xFFFFFFFF, "ffffffff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DXErrorToString(static_cast<HRESULT>(c.result)), c.text) << std::hex << c.result;
}

TEST(DXError, EveryTableEntryHasItsOwnText)
{
    // The 37 results of the table; a code given twice or a wrong value shows up as a
    // repeated text or as a hexadecimal fallback.
    const uint32_t results[] = {
        0x00000000, 0x80004002, 0x80004005, 0x80040110, 0x8007000E, 0x80070057, 0x8876017C, 0x88760818,
        0x88760819, 0x8876081A, 0x8876081B, 0x8876081C, 0x8876081D, 0x8876081E, 0x8876081F, 0x88760821,
        0x88760822, 0x88760826, 0x88760827, 0x88760866, 0x88760867, 0x88760868, 0x88760869, 0x8876086A,
        0x8876086B, 0x8876086C, 0x88760B59, 0x8878000A, 0x8878001E, 0x88780032, 0x88780046, 0x88780064,
        0x88780078, 0x88780082, 0x88780096, 0x887800A0, 0x887800AA,
    };
    std::set<std::string> texts;
    for (uint32_t r : results) {
        std::string text = DXErrorToString(static_cast<HRESULT>(r));
        char hex[16];
        // Same form as the fallback: lower case, no padding. A code without an entry, say
        // 0x8876086C, would give "8876086c" on both sides and fail the next check.
        std::snprintf(hex, sizeof(hex), "%x", r);
        EXPECT_NE(text, hex) << std::hex << r;
        EXPECT_TRUE(texts.insert(text).second) << std::hex << r << " repeats " << text;
    }
}

namespace {

// The text stored under "Test3D\RuntimeError" of the application's key; empty when none.
std::string RecordedError()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Travok\\DXTest\\Test3D", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "";
    char buffer[512] = {};
    DWORD type = 0;
    DWORD size = sizeof(buffer);
    // The size goes in as the buffer's capacity. A longer value makes the query fail, which ends
    // as an empty text like a missing one.
    LONG result = RegQueryValueExA(key, "RuntimeError", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return "";
    return std::string(buffer);
}

} // namespace

TEST(DXError, CheckRecordsTheLastFailureInTheSettings)
{
    // Root and key join into the path that RecordedError opens, followed by "Test3D", so the
    // strings here and there have to change together.
    ZarnAppBase app;
    app.registryRoot = "SOFTWARE\\";
    app.registryKey = "Travok\\DXTest";

    // The rows run in order and build on each other: the fourth is a success and expects the text
    // left by the third. The first two expect nothing, so no value may remain under the key from
    // before.
    struct Step {
        const char* context;
        uint32_t result;
        bool failed;
        const char* recorded; // what the settings hold afterwards
    } steps[] = {
        {"Clear Rect", 0, false, ""},
        {"Clear Rect", 1, false, ""}, // a positive success code
        {"SetTexture NULL", 0x8876086C, true,
         "SetTexture NULL: The method call is invalid. For example, a method's parameter may have an invalid value."},
        {"GetBackBuffer", 0x00000000, false,
         "SetTexture NULL: The method call is invalid. For example, a method's parameter may have an invalid value."},
        {"GetBackBuffer", 0x88760868, true,
         "GetBackBuffer: The device is lost and cannot be restored at the current time, so rendering is not possible."},
        {"SetValue", 0x887800AB, true, "SetValue: 887800ab"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(CheckDXError(s.context, static_cast<HRESULT>(s.result)), s.failed) << s.context << std::hex << s.result;
        EXPECT_EQ(RecordedError(), s.recorded) << s.context << std::hex << s.result;
    }
    // The static member must record in the same place: E_FAIL is 0x80004005, and its text replaces
    // that of the last step.
    EXPECT_EQ(D3DInterface::CheckDXError("Set Scissor Test", E_FAIL), true);
    EXPECT_EQ(RecordedError(), "Set Scissor Test: DSERR_GENERIC");
}

TEST(DXError, CheckWithoutAnApplicationStillReportsTheFailure)
{
    // Precondition: an application object left alive by an earlier test would turn this into
    // another recording test.
    ASSERT_EQ(gZarnApp, nullptr);
    EXPECT_TRUE(CheckDXError("CreatePixelShader", E_OUTOFMEMORY));
    EXPECT_FALSE(CheckDXError("CreatePixelShader", S_OK));
}
