#pragma once
// Shared by the profile tests: a puzzles.xml of two main sets (two puzzles and one) and one
// extra set (one puzzle), the text of a fresh profile state for it, and a fixture that loads it.
#include "framework/StringUtils.h"
#include "game/data/ProfileManager.h"
#include "game/data/PuzzleStats.h"
#include "tests/game/data/GameDataFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace gamedatatest {

inline std::string SmallPuzzlesXml()
{
    const std::string puzzle = "<puzzle name=\"p\"><grid>10000 01000 00100 00010 00001</grid>"
                               "<art>AA00000000 00AB000000 0000AC0000 000000AD00 00000000AE</art></puzzle>";
    return "<game><mode><set>" + puzzle + puzzle + "</set><set>" + puzzle + "</set></mode><mode><set>" + puzzle +
           "</set></mode></game>";
}

inline const std::wstring kFreshPuzzle = L"<puzzle completed=\"0\" best-time=\"0\"/>";

inline std::wstring FreshState()
{
    return L"<state current-country=\"0\" made-mistake=\"0\" seen-hint=\"0\" disable-tips=\"0\" toggle-mode=\"0\" "
           L"started=\"0\" hours=\"0\" minutes=\"0\" centiseconds=\"0\">"
           L"<mode><set unlock=\"1\" introduced=\"0\">" +
           kFreshPuzzle + kFreshPuzzle + L"</set><set unlock=\"0\" introduced=\"0\">" + kFreshPuzzle +
           L"</set></mode><mode><set unlock=\"0\" introduced=\"0\">" + kFreshPuzzle + L"</set></mode></state>";
}

inline std::wstring FreeSlots(int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += L"<profile name=\"\">" + FreshState() + L"</profile>";
    return text;
}

// The bytes of profiles.xml for a text (which starts with the mark U+FEFF): UTF-16LE.
inline std::string ProfileBytes(const std::wstring& text)
{
    std::string bytes;
    AppendUtf16Le(bytes, text);
    return bytes;
}

// Equal bytes, or where they first differ (the files are too long to print whole).
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    auto around = [at](const std::string& s) {
        std::string out;
        for (size_t i = at < 40 ? 0 : at - 40; i < s.size() && i < at + 40; ++i)
            if (s[i] != '\0')
                out += s[i];
        return out;
    };
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << at << ":\n  actual   ..."
                                         << around(actual) << "...\n  expected ..." << around(expected) << "...";
}

class ProfileTest : public GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        WriteProperties("puzzles.xml", PuzzlesXml());
        PuzzleStats puzzles;
        ASSERT_TRUE(gPuzzleFileLoaded);
        ASSERT_EQ(puzzles.refused, 0) << debug;
    }
    virtual std::string PuzzlesXml() const { return SmallPuzzlesXml(); }

    // Reads profiles.xml afresh, as a new start does.
    static void Reload()
    {
        ProfileManager::ClearProfiles();
        ProfileManager reader;
    }
    void WriteProfiles(const std::string& bytes) { ASSERT_TRUE(ovltest::WriteFile(ProfilesPath(), bytes)); }
    std::string ReadProfiles() const { return ovltest::ReadFile(ProfilesPath()); }
};

} // namespace gamedatatest
