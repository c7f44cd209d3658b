/*
 * Checks how players' profiles travel between profiles.xml and memory, and how slots are created,
 * renamed, selected and cleared. Constructing a ProfileManager reads the file into gProfiles,
 * gSelectedProfile and gCurrentProfileState; the static methods change those globals and
 * SaveProfiles writes them out. Puzzles have to be read first, because they decide the size of a
 * fresh state and which stored sets count as known. Many tests load a file, save it and compare
 * bytes, so data the content does not cover must survive too. The later tests deal with refused
 * saves and damaged files.
 */
#include "game/data/ProfileManager.h"
#include "tests/game/data/ProfileFixture.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

using namespace gamedatatest;

TEST_F(ProfileTest, RoundTripToExactBytes)
{
    // The constructor does the reading. The fixture has emptied the profiles folder, so this is a
    // first start without a file: the slots exist, but none is selected and there is no current
    // state.
    ProfileManager reader;
    EXPECT_EQ(gSelectedProfile, -1);
    EXPECT_EQ(gCurrentProfileState, nullptr);
    ASSERT_EQ(gProfiles.size(), 8u);

    // With no file and no profile: selected -1 and eight free slots, each fresh.
    ProfileManager::SaveProfiles();
    // Fresh is not all zero: the first main set starts with unlock 1, while the second main set
    // and the extra set start with 0.
    EXPECT_TRUE(SameBytes(ReadProfiles(), ProfileBytes(L"\xFEFF<profiles selected=\"-1\">" + FreeSlots(8) + L"</profiles>")));

    // Each call takes the first free slot and selects it, so the players land in slots 0 and 1 and
    // the second is current. The double quote in the second name is accepted here and written as
    // an entity; it is dropped when the file is read again.
    ProfileManager::CreateProfile(L"Zo\U0001F600");
    ProfileManager::CreateProfile(L"A&<b>\"c");
    // This refers into slot 1 of gProfiles. Reload below clears the slots and builds new ones, so
    // the reference must not be used after it; the later checks go through gCurrentProfileState
    // again.
    ProfileState& state = *gCurrentProfileState;
    state.currentCountry = 1;
    state.madeMistake = true;
    state.toggleMode = true;
    state.playTime.started = true;
    state.playTime.hours = 2;
    state.playTime.minutes = 5;
    state.playTime.centiseconds = 1234;
    state.progress[0][0].puzzles[1] = {true, 93};
    state.progress[0][1].unlock = 1;
    state.progress[0][1].introduced = true;
    state.progress[1][0].puzzles[0].bestTime = 7;
    ProfileManager::SaveProfiles();

    const std::wstring second =
        L"<profile name=\"A&amp;&lt;b&gt;&quot;c\"><state current-country=\"1\" made-mistake=\"1\" seen-hint=\"0\" "
        L"disable-tips=\"0\" toggle-mode=\"1\" started=\"1\" hours=\"2\" minutes=\"5\" centiseconds=\"1234\">"
        L"<mode><set unlock=\"1\" introduced=\"0\">" +
        kFreshPuzzle + L"<puzzle completed=\"1\" best-time=\"93\"/></set><set unlock=\"1\" introduced=\"1\">" +
        kFreshPuzzle + L"</set></mode><mode><set unlock=\"0\" introduced=\"0\"><puzzle completed=\"0\" best-time=\"7\"/>"
                       L"</set></mode></state></profile>";
    const std::string expected = ProfileBytes(L"\xFEFF<profiles selected=\"1\"><profile name=\"Zo\U0001F600\">" +
                                              FreshState() + L"</profile>" + second + FreeSlots(6) + L"</profiles>");
    const std::string written = ReadProfiles();
    EXPECT_TRUE(SameBytes(written, expected));
    // The mark, and a character beyond U+FFFF as a surrogate pair.
    EXPECT_EQ(written.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    // U+1F600 is the pair D83D DE00, stored low byte first as 3D D8 00 DE. The length 4 is passed
    // because the bytes include a zero, where a plain C string would end.
    EXPECT_NE(written.find(std::string("\x3D\xD8\x00\xDE", 4)), std::string::npos);

    // Read back, the name keeps what the name entry lets in: not the double quote.
    Reload();
    ASSERT_EQ(gSelectedProfile, 1);
    EXPECT_EQ(gProfiles[0].name, L"Zo\U0001F600");
    EXPECT_EQ(gProfiles[1].name, L"A&<b>c");
    EXPECT_EQ(host.playerName, L"A&<b>c");
    ASSERT_EQ(gCurrentProfileState, &gProfiles[1].state);
    EXPECT_EQ(gCurrentProfileState->playTime.centiseconds, 1234);
    EXPECT_TRUE(gCurrentProfileState->progress[0][0].puzzles[1].completed);
    ProfileManager::SaveProfiles();
    // The second save should differ from the first by the lost quote alone. Its entity occurs once
    // in the text and takes 6 characters, so 12 bytes are cut from the expected file.
    std::string withoutQuote = expected;
    const std::string quote = ProfileBytes(L"&quot;");
    withoutQuote.erase(withoutQuote.find(quote), quote.size());
    EXPECT_TRUE(SameBytes(ReadProfiles(), withoutQuote));
}

TEST_F(ProfileTest, AStoredSelectionOutsideTheSlotsSelectsNone)
{
    // Valid slots are 0 to 7, so 8 is the first index past the end. An index outside them stays in
    // gSelectedProfile as read but yields no current state, which is what lets the save reproduce
    // the file exactly. Code that needs a player has to test the state pointer, not the index.
    struct Case {
        int selected;
        bool selects;
    } cases[] = {{8, false}, {-2, false}, {100, false}, {-1, false}, {3, true}, {0, true}};
    for (const Case& c : cases) {
        std::wstring slots;
        for (int i = 0; i < 8; ++i)
            slots += L"<profile name=\"P" + std::to_wstring(i) + L"\">" + FreshState() + L"</profile>";
        const std::string file =
            ProfileBytes(L"\xFEFF<profiles selected=\"" + std::to_wstring(c.selected) + L"\">" + slots + L"</profiles>");
        WriteProfiles(file);
        // A marker: when nobody is selected the load must leave the host's player name alone, and
        // a leftover name from the previous case would hide a wrong change.
        host.playerName = L"before";
        Reload();
        EXPECT_EQ(gSelectedProfile, c.selected);
        if (c.selects) {
            EXPECT_EQ(gCurrentProfileState, &gProfiles[static_cast<size_t>(c.selected)].state) << c.selected;
            EXPECT_EQ(host.playerName, L"P" + std::to_wstring(c.selected));
        } else {
            EXPECT_EQ(ProfileManager::GetSelectedState(), nullptr) << c.selected;
            EXPECT_EQ(gCurrentProfileState, nullptr) << c.selected;
            EXPECT_EQ(host.playerName, L"before") << c.selected;
        }
        // Written back as it was.
        ProfileManager::SaveProfiles();
        EXPECT_TRUE(SameBytes(ReadProfiles(), file)) << c.selected;
    }
}

TEST_F(ProfileTest, ExtraPuzzlesAndUnknownSetsSurviveTheRoundTrip)
{
    // The content has two puzzles in the first main set, two main sets and one extra set. The
    // three additional puzzles stay in their set's own list, making it 2 + 3 = 5 long, while sets
    // past the known ones go to unknownSets of their mode. Both are written after the known
    // entries, so the order in the file is kept.
    const std::wstring extraPuzzles = L"<puzzle completed=\"1\" best-time=\"40\"/><puzzle completed=\"0\" best-time=\"0\"/>"
                                      L"<puzzle completed=\"1\" best-time=\"41\"/>";
    const std::wstring unknownSet = L"<set unlock=\"9\" introduced=\"1\"><puzzle completed=\"1\" best-time=\"12\"/></set>";
    const std::wstring state =
        L"<state current-country=\"1\" made-mistake=\"0\" seen-hint=\"1\" disable-tips=\"1\" toggle-mode=\"0\" "
        L"started=\"0\" hours=\"0\" minutes=\"0\" centiseconds=\"0\">"
        L"<mode><set unlock=\"2\" introduced=\"1\">" +
        kFreshPuzzle + kFreshPuzzle + extraPuzzles + L"</set><set unlock=\"0\" introduced=\"0\">" + kFreshPuzzle +
        L"</set>" + unknownSet + unknownSet + L"</mode><mode><set unlock=\"0\" introduced=\"0\">" + kFreshPuzzle +
        L"</set>" + unknownSet + L"</mode></state>";
    const std::string file =
        ProfileBytes(L"\xFEFF<profiles selected=\"0\"><profile name=\"Ann\">" + state + L"</profile>" + FreeSlots(7) +
                     L"</profiles>");
    WriteProfiles(file);
    Reload();
    ASSERT_NE(gCurrentProfileState, nullptr);
    EXPECT_EQ(gCurrentProfileState->progress[0][0].puzzles.size(), 5u);
    EXPECT_EQ(gCurrentProfileState->progress[0].size(), 2u); // play progress follows the content
    EXPECT_EQ(gCurrentProfileState->unknownSets[0].size(), 2u);
    EXPECT_EQ(gCurrentProfileState->unknownSets[0][0].unlock, 9); // not clamped: no puzzles to open
    EXPECT_EQ(gCurrentProfileState->unknownSets[1].size(), 1u);
    ProfileManager::SaveProfiles();
    EXPECT_TRUE(SameBytes(ReadProfiles(), file));
}

TEST_F(ProfileTest, ElementsOutOfPlaceAreIgnoredAndNegativeCountsReadAsZero)
{
    // Each misplaced element carries values that would show up if it were applied or if it moved
    // the position counters. The mode before the state of the first player is an example: were it
    // counted, the set with unlock 50 would land in the second mode instead of the first.
    std::string text = "<profiles selected=\"0\">"
                       "<state current-country=\"1\" seen-hint=\"1\"/><mode><set unlock=\"2\"/></mode>" // before any profile
                       "<profile name=\"a\"><mode><set unlock=\"2\" introduced=\"1\"/></mode>"          // before the state
                       "<state current-country=\"-3\" made-mistake=\"1\" started=\"true\" hours=\"4\">"
                       "<set unlock=\"2\"/><puzzle completed=\"1\"/>"                                    // before any mode
                       "<mode><puzzle completed=\"1\"/>"                                                 // before any set
                       "<set unlock=\"50\" introduced=\"1\"><puzzle completed=\"1\" best-time=\"5\"/></set>"
                       "<set unlock=\"-4\"/></mode>"
                       "<mode/><mode><set unlock=\"1\"><puzzle completed=\"1\"/></set></mode>" // a third mode
                       "</state></profile>"
                       "<profile name=\"b\"><state current-country=\"99\"/></profile>";
    for (int i = 2; i < 8; ++i)
        text += "<profile name=\"s" + std::to_string(i) + "\"/>";
    // A ninth profile has no slot. Its completed puzzle must not spill into the slot read last,
    // which the loop over slots 2 to 7 checks.
    text += "<profile name=\"ninth\"><state current-country=\"1\"><mode><set unlock=\"2\"><puzzle completed=\"1\"/>"
            "</set></mode></state></profile></profiles>";
    WriteProfiles(text);
    Reload();
    ASSERT_EQ(gProfiles.size(), 8u);
    EXPECT_EQ(gProfiles[7].name, L"s7");
    for (size_t i = 2; i < 8; ++i)
        EXPECT_EQ(gProfiles[i].state.progress[0][0].puzzles[0].completed, false) << i;

    const ProfileState& a = gProfiles[0].state;
    // The stored -3 becomes 0. A large count is treated differently and is kept, as the 50 below
    // and the 99 of the second player show.
    EXPECT_EQ(a.currentCountry, 0);
    EXPECT_TRUE(a.madeMistake);
    // The only seen-hint in the file sits in a state before the first profile, so it belongs to no
    // player.
    EXPECT_FALSE(a.seenHint);
    EXPECT_TRUE(a.playTime.started);
    EXPECT_EQ(a.playTime.hours, 4);
    EXPECT_EQ(a.progress[0][0].unlock, 50); // kept: limited where it is used
    EXPECT_TRUE(a.progress[0][0].introduced);
    EXPECT_TRUE(a.progress[0][0].puzzles[0].completed);
    EXPECT_EQ(a.progress[0][0].puzzles[0].bestTime, 5);
    // The file lists one puzzle for this set, but the state keeps the content's two, with the
    // second one fresh.
    EXPECT_EQ(a.progress[0][0].puzzles.size(), 2u);
    EXPECT_EQ(a.progress[0][1].unlock, 0);
    EXPECT_EQ(a.progress[1][0].unlock, 0);
    EXPECT_FALSE(a.progress[1][0].puzzles[0].completed);
    // Misplaced sets and those of the third mode are dropped entirely; they are not filed as
    // unknown sets, so a save will not write them back.
    EXPECT_TRUE(a.unknownSets[0].empty());
    EXPECT_TRUE(a.unknownSets[1].empty());
    EXPECT_EQ(gProfiles[1].state.currentCountry, 99);
    EXPECT_EQ(gProfiles[1].state.PlayableCountry(), 1); // the last main set
}

// Progress in content this game does not have (more sets before the current one, more
// puzzles in a set) is used as far as the content goes and written back as it was read.
TEST_F(ProfileTest, CountsPastTheContentAreKeptAsRead)
{
    // Every count here overruns the content: country 6 with two main sets, unlock 7 in a set of
    // two puzzles, and unlocks 3 and 2 in sets of one puzzle each.
    const std::wstring state =
        L"<state current-country=\"6\" made-mistake=\"0\" seen-hint=\"0\" disable-tips=\"0\" toggle-mode=\"0\" "
        L"started=\"1\" hours=\"2\" minutes=\"3\" centiseconds=\"4\"><mode><set unlock=\"7\" introduced=\"1\">" +
        kFreshPuzzle + kFreshPuzzle + L"</set><set unlock=\"3\" introduced=\"0\">" + kFreshPuzzle +
        L"</set></mode><mode><set unlock=\"2\" introduced=\"0\">" + kFreshPuzzle + L"</set></mode></state>";
    const std::string file = ProfileBytes(L"\xFEFF<profiles selected=\"0\"><profile name=\"Ann\">" + state +
                                          L"</profile>" + FreeSlots(7) + L"</profiles>");
    WriteProfiles(file);
    Reload();
    ASSERT_NE(gCurrentProfileState, nullptr);
    // PlayableCountry limits the index to the last main set, 1, when it is asked. The stored field
    // stays 6, otherwise the save below could not give the same bytes.
    EXPECT_EQ(gCurrentProfileState->PlayableCountry(), 1);
    EXPECT_EQ(gCurrentProfileState->progress[0][0].unlock, 7);
    ProfileManager::SaveProfiles();
    EXPECT_TRUE(SameBytes(ReadProfiles(), file));
}

// A stored name is held to the name entry's rules; a name that then meets another player's,
// or is left with nothing, gets a number, so no player is lost or mistaken for another.
TEST_F(ProfileTest, StoredNamesAreHeldToTheNameRules)
{
    // Names are cut to 10 characters after refused ones are dropped. When a changed name then
    // equals another, it gets the lowest free number from 2 on, and its text is shortened to make
    // room: Annabelle with its space is already 10 long, so the number replaces the space. A name
    // that was stored as it stands keeps it even if it comes later, which is why the first Bob
    // becomes the one with the number. Names with nothing left are numbered from 1.
    struct Case {
        const char* name;
        std::vector<std::wstring> stored; // slots from the first, as the file holds them
        std::vector<std::wstring> read;
    } cases[] = {
        {"a million characters", {std::wstring(1000000, L'A')}, {L"AAAAAAAAAA"}},
        {"refused characters dropped", {L"  Bo\t&quot;b\\\x01y\xFFFE!"}, {L"Boby!"}},
        {"equal once cut: the later gets a number", {L"Annabelle Lee", L"Annabelle Lou"}, {L"Annabelle ", L"Annabelle2"}},
        {"a cut name meets one that was not cut", {L"Bob the builder", L"Bob the bu"}, {L"Bob the b2", L"Bob the bu"}},
        {"a number already taken", {L"Ann\x01", L"Ann", L"Ann2"}, {L"Ann3", L"Ann", L"Ann2"}},
        {"nothing left", {L"&quot;&quot;", L"\\"}, {L"1", L"2"}},
        {"names stored equal stay equal", {L"Ann", L"Ann"}, {L"Ann", L"Ann"}},
        {"a free slot stays free", {L"", L"Ann"}, {L"", L"Ann"}},
    };
    // The start and the length: a failure must not print a million characters.
    auto shown = [](const std::wstring& name) {
        return name.substr(0, 20) + L" (" + std::to_wstring(name.size()) + L" characters)";
    };
    for (const Case& c : cases) {
        std::wstring text = L"\xFEFF<profiles selected=\"0\">";
        // Each slot gets a state that differs from a fresh one, so a renamed player who lost or
        // swapped progress would be noticed.
        for (const std::wstring& name : c.stored)
            text += L"<profile name=\"" + name + L"\"><state seen-hint=\"1\"/></profile>";
        WriteProfiles(ProfileBytes(text + L"</profiles>"));
        debug.clear();
        Reload();
        for (size_t i = 0; i < c.read.size(); ++i) {
            EXPECT_EQ(shown(gProfiles[i].name), shown(c.read[i])) << c.name << ", slot " << i;
            EXPECT_TRUE(gProfiles[i].state.seenHint) << c.name << ", slot " << i; // the player's own state
        }
        EXPECT_EQ(shown(host.playerName), shown(c.read[0])) << c.name;
        // The debug text was cleared for this case, so the message must come from this load. Cases
        // whose names are unchanged make no claim about messages.
        if (c.read != c.stored) {
            EXPECT_NE(debug.find("name rules"), std::string::npos) << c.name;
        }
        // Saved and read again, the names are as read.
        ProfileManager::SaveProfiles();
        // The corrected names must be stable: Ann3, Ann and Ann2 now obey the rules and differ
        // from one another, so a second load has no reason to number them again.
        Reload();
        for (size_t i = 0; i < c.read.size(); ++i)
            EXPECT_EQ(shown(gProfiles[i].name), shown(c.read[i])) << c.name << ", slot " << i << " after a save";
    }
}

// A file edited by hand and saved as UTF-8 without a mark reads as UTF-8 and is saved back as
// the same characters.
TEST_F(ProfileTest, AUtf8FileWithoutAMarkKeepsItsCharacters)
{
    // The bytes C3 AB, E2 82 AC and F0 9F 98 80 are U+00EB, U+20AC and U+1F600. The name stays
    // below the length limit, so a difference can only come from the decoding.
    WriteProfiles("<profiles selected=\"0\"><profile name=\"Zo\xC3\xAB \xE2\x82\xAC\xF0\x9F\x98\x80\">"
                  "<state seen-hint=\"1\"/></profile></profiles>");
    Reload();
    EXPECT_EQ(gProfiles[0].name, L"Zo\u00EB \u20AC\U0001F600");
    ProfileManager::SaveProfiles();
    // The search text is encoded as UTF-16LE, so finding it shows that the save changed the file's
    // encoding and kept its characters.
    EXPECT_NE(ReadProfiles().find(ProfileBytes(L"<profile name=\"Zo\u00EB \u20AC\U0001F600\">")), std::string::npos);
    Reload();
    EXPECT_EQ(gProfiles[0].name, L"Zo\u00EB \u20AC\U0001F600");
}

TEST_F(ProfileTest, PlayTimeIsBoundedOnLoad)
{
    // Hours are held to 0 to 99999, minutes to 0 to 59 and centiseconds to 0 to 5999, one minute's
    // worth. 60 and 6000 are the first values past their ranges, and a number too large for the
    // integer ends at the upper bound like any other large value.
    struct Case {
        const char* name;
        std::wstring hours, minutes, centiseconds;
        int expectedHours, expectedMinutes, expectedCentiseconds;
    } cases[] = {
        {"in range", L"12", L"34", L"5678", 12, 34, 5678},
        {"the integer's end", L"2147483647", L"2147483647", L"2147483647", 99999, 59, 5999},
        {"past the integer's end", L"99999999999", L"60", L"6000", 99999, 59, 5999},
        {"negative", L"-1", L"-2147483648", L"-5", 0, 0, 0},
    };
    for (const Case& c : cases) {
        WriteProfiles(ProfileBytes(L"\xFEFF<profiles selected=\"0\"><profile name=\"Ann\"><state started=\"1\" hours=\"" +
                                   c.hours + L"\" minutes=\"" + c.minutes + L"\" centiseconds=\"" + c.centiseconds +
                                   L"\"/></profile></profiles>"));
        Reload();
        ASSERT_NE(gCurrentProfileState, nullptr) << c.name;
        PlayTime& time = gCurrentProfileState->playTime;
        EXPECT_EQ(time.hours, c.expectedHours) << c.name;
        EXPECT_EQ(time.minutes, c.expectedMinutes) << c.name;
        EXPECT_EQ(time.centiseconds, c.expectedCentiseconds) << c.name;
        // Counted on for a minute, it stays a time of the clock.
        for (int i = 0; i < 6000; ++i)
            time.Advance();
        // 6000 steps are one full turn of the centisecond counter, so it ends where it began and
        // one minute is carried. From 34 minutes that leaves the hour alone; from 59 it passes the
        // end of the hour, so the check lets the hours stay or rise by one.
        EXPECT_GE(time.hours, c.expectedHours) << c.name;
        EXPECT_LE(time.hours, c.expectedHours + 1) << c.name;
        EXPECT_TRUE(time.minutes >= 0 && time.minutes < 60) << c.name;
        EXPECT_EQ(time.centiseconds, c.expectedCentiseconds) << c.name;
    }
}

TEST_F(ProfileTest, CreateRenameSelectAndClearWithEightSlotsFull)
{
    ProfileManager reader;
    for (int i = 0; i < 8; ++i) {
        ProfileManager::CreateProfile(L"P" + std::to_wstring(i));
        EXPECT_EQ(gSelectedProfile, i);
    }
    EXPECT_EQ(host.playerName, L"P7");
    // Marks this state: a fresh one has 1 here, so the value tells below whether the slot was kept
    // or started over.
    gProfiles[7].state.progress[0][0].unlock = 2;

    // All named: the last slot is taken, fresh unless the name is the same.
    ProfileManager::SelectProfile(2);
    ProfileManager::CreateProfile(L"P7");
    EXPECT_EQ(gSelectedProfile, 7);
    EXPECT_EQ(gProfiles[7].state.progress[0][0].unlock, 2);
    // A different name starts the last slot over, so the player who held it loses the progress:
    // unlock falls from 2 to the fresh 1.
    ProfileManager::CreateProfile(L"Ninth");
    EXPECT_EQ(gSelectedProfile, 7);
    EXPECT_EQ(gCurrentProfileState, &gProfiles[7].state);
    EXPECT_EQ(gProfiles[7].name, L"Ninth");
    EXPECT_EQ(gProfiles[7].state.progress[0][0].unlock, 1);
    EXPECT_EQ(host.playerName, L"Ninth");

    // Setting the name a slot already has leaves its state alone; a different name means a new
    // player and gives a fresh state. Slot 3 is not selected, so the host must not hear of it.
    gProfiles[3].state.madeMistake = true;
    ProfileManager::SetProfileName(3, L"P3");
    EXPECT_TRUE(gProfiles[3].state.madeMistake);
    ProfileManager::SetProfileName(3, L"Q");
    EXPECT_FALSE(gProfiles[3].state.madeMistake);
    EXPECT_EQ(host.playerName, L"Ninth"); // not the selected slot
    ProfileManager::SetProfileName(7, L"Renamed");
    EXPECT_EQ(host.playerName, L"Renamed");
    // Indexes just outside 0 to 7 are ignored by both methods, and no slot takes the name.
    ProfileManager::SetProfileName(8, L"x");
    ProfileManager::SetProfileName(-1, L"x");
    ProfileManager::RenameProfile(8, L"x");
    for (const ProfileRecord& profile : gProfiles)
        EXPECT_NE(profile.name, L"x");

    // An empty name frees the slot for the next player.
    ProfileManager::SetProfileName(2, L"");
    // Slot 2 is now the only free one, so it is used before the rule about taking over the last
    // slot applies.
    ProfileManager::CreateProfile(L"New");
    EXPECT_EQ(gSelectedProfile, 2);
    EXPECT_EQ(gProfiles[2].name, L"New");

    ProfileManager::SelectProfile(5);
    EXPECT_EQ(gCurrentProfileState, &gProfiles[5].state);
    EXPECT_EQ(host.playerName, L"P5");
    // Selecting -1 clears the current state but does not tell the host, whose player name stays
    // that of slot 5.
    ProfileManager::SelectProfile(-1);
    EXPECT_EQ(gCurrentProfileState, nullptr);
    EXPECT_EQ(host.playerName, L"P5");

    ProfileManager::SelectProfile(4);
    ProfileManager::ClearProfiles();
    EXPECT_TRUE(gProfiles.empty());
    EXPECT_EQ(gSelectedProfile, -1);
    EXPECT_EQ(gCurrentProfileState, nullptr);
    // Once the slots are cleared, creating a profile adds none; only a new read brings them back.
    ProfileManager::CreateProfile(L"late");
    EXPECT_TRUE(gProfiles.empty());
    ProfileManager::SaveProfiles(); // no slots: nothing written
    EXPECT_FALSE(ovltest::FileExists(ProfilesPath()));
}

TEST_F(ProfileTest, SavesThatMustNotHappenLeaveTheFile)
{
    struct Case {
        const char* name;
        void (*arrange)(TestProfileHost* host);
    } cases[] = {
        {"saving switched off", [](TestProfileHost*) { ProfileManager::SetSavingEnabled(false); }},
        {"a screensaver", [](TestProfileHost* h) { h->screenSaver = true; }},
        {"puzzles.xml not loaded", [](TestProfileHost*) { gPuzzleFileLoaded = false; }},
        {"the temporary file cannot be made",
         [](TestProfileHost* h) { std::filesystem::create_directory(h->folder + "profiles.xml.tmp"); }},
    };
    // Each round loads the old file and adds a player, so that a save which went through would
    // change the bytes. Then one obstacle is set up and the save must leave the file alone. After
    // the obstacle is gone the same save must succeed, which shows that the obstacle, and nothing
    // else, held it back.
    for (const Case& c : cases) {
        const std::string old = ProfileBytes(L"\xFEFF<profiles selected=\"0\"><profile name=\"Old\"/></profiles>");
        WriteProfiles(old);
        Reload();
        ProfileManager::CreateProfile(L"New");
        debug.clear();
        // The last case puts a folder where the temporary file belongs. The new text goes there
        // before it replaces the old file, so failing at that point leaves the old one whole.
        c.arrange(&host);
        ProfileManager::SaveProfiles();
        EXPECT_TRUE(SameBytes(ReadProfiles(), old)) << c.name;

        // All obstacles are undone whichever was set, except the saving switch, which is tested
        // once more first. Removing a path that does not exist is no error, and an empty folder is
        // removed like a file.
        host.screenSaver = false;
        gPuzzleFileLoaded = true;
        std::filesystem::remove(host.folder + "profiles.xml.tmp");
        if (!ProfileManager::IsSavingEnabled()) {
            // Off stays off for every later save.
            ProfileManager::SaveProfiles();
            EXPECT_TRUE(SameBytes(ReadProfiles(), old)) << c.name;
            ProfileManager::SetSavingEnabled(true);
        }
        ProfileManager::SaveProfiles();
        EXPECT_NE(ReadProfiles(), old) << c.name;
    }
    // The debug text is cleared in every round, so this message belongs to the last case.
    EXPECT_NE(debug.find("could not write"), std::string::npos) << debug;
}

TEST_F(ProfileTest, ADamagedFileIsKeptAsBakBeforeTheFirstSave)
{
    // The text breaks off inside the second profile's tag, after one complete player, so there is
    // something to keep as well as something to report.
    const std::string damaged =
        ProfileBytes(L"\xFEFF<profiles selected=\"0\"><profile name=\"Ann\"><state seen-hint=\"1\"/></profile><profile <");
    WriteProfiles(damaged);
    Reload();
    EXPECT_NE(debug.find("damaged"), std::string::npos) << debug;
    // What was read before the fault stays in use; nothing is moved until a save.
    EXPECT_EQ(gProfiles[0].name, L"Ann");
    EXPECT_TRUE(gProfiles[0].state.seenHint);
    EXPECT_TRUE(SameBytes(ReadProfiles(), damaged));
    EXPECT_FALSE(ovltest::FileExists(ProfilesPath() + ".bak"));

    // The damaged bytes are set aside before the new file takes their name. From here on
    // profiles.xml holds what could be read, and the backup is the only copy of the rest.
    ProfileManager::SaveProfiles();
    EXPECT_TRUE(SameBytes(ovltest::ReadFile(ProfilesPath() + ".bak"), damaged));
    const std::string saved = ReadProfiles();
    EXPECT_EQ(saved.substr(0, 2), "\xFF\xFE");
    Reload();
    EXPECT_EQ(gProfiles[0].name, L"Ann");

    // A sound file is replaced without touching the backup.
    ASSERT_TRUE(ovltest::WriteFile(ProfilesPath() + ".bak", "kept"));
    // The reload above found a sound file, so the earlier damage no longer counts. The planted
    // text would be overwritten, or joined by the damaged bytes' name, if this save still made a
    // backup.
    ProfileManager::CreateProfile(L"Bo");
    ProfileManager::SaveProfiles();
    EXPECT_EQ(ovltest::ReadFile(ProfilesPath() + ".bak"), "kept");
    EXPECT_NE(ReadProfiles(), saved);
}

TEST_F(ProfileTest, TheFileIsTheUsersAlone)
{
    ProfileManager reader;
    ProfileManager::SaveProfiles();
    ProfileManager::GetProfilesPath();
    // Masking with perms::all leaves the nine access bits, which must be read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(std::filesystem::status(ProfilesPath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(GameDataTest, WithoutPuzzlesProfilesAreKeptAndNotSaved)
{
    const std::string file = "<profiles selected=\"0\"><profile name=\"Ann\"><state current-country=\"2\"><mode>"
                             "<set unlock=\"3\" introduced=\"1\"><puzzle completed=\"1\" best-time=\"9\"/></set>"
                             "</mode></state></profile></profiles>";
    // This test uses the base fixture on purpose, as ProfileTest would supply a puzzles.xml.
    // Without one no set is known, so the stored progress has no place among the played sets.
    ASSERT_TRUE(ovltest::WriteFile(ProfilesPath(), file));
    {
        PuzzleStats puzzles; // no puzzles.xml
    }
    ProfileManager reader;
    ASSERT_NE(gCurrentProfileState, nullptr);
    EXPECT_TRUE(gCurrentProfileState->progress[0].empty());
    EXPECT_EQ(gCurrentProfileState->currentCountry, 2);
    EXPECT_EQ(gCurrentProfileState->PlayableCountry(), 0);
    // The set is held as unknown with its unlock and best time intact. The profile is still
    // selected, and PlayableCountry gives 0 rather than an index below it.
    ASSERT_EQ(gCurrentProfileState->unknownSets[0].size(), 1u);
    EXPECT_EQ(gCurrentProfileState->unknownSets[0][0].unlock, 3);
    EXPECT_EQ(gCurrentProfileState->unknownSets[0][0].puzzles[0].bestTime, 9);
    ProfileManager::CreateProfile(L"Bo"); // a fresh state with no main set
    EXPECT_TRUE(gProfiles[1].state.progress[0].empty());
    // The new player Bo would change the file, so equal bytes show that nothing was written. The
    // debug message is the only sign of it.
    ProfileManager::SaveProfiles();
    EXPECT_EQ(ovltest::ReadFile(ProfilesPath()), file);
    EXPECT_NE(debug.find("not saved"), std::string::npos) << debug;
}

TEST_F(ProfileTest, EachDamagedFileGetsItsOwnBackupAndTheFirstStays)
{
    // Three kinds of damage: a tag that is cut off, elements left open at the end, and an end tag
    // that matches no open element. In each the player's name comes before the fault and is read.
    const std::vector<std::string> damaged = {
        ProfileBytes(L"\xFEFF<profiles selected=\"0\"><profile name=\"Ann\"><"),
        ProfileBytes(L"\xFEFF<profiles selected=\"0\"><profile name=\"Bo\">"),
        ProfileBytes(L"\xFEFF<profiles selected=\"0\"><profile name=\"Cy\"></state>"),
    };
    for (const std::string& file : damaged) {
        // This replaces the sound file saved by the round before, so every load sees new damage.
        // Each backup takes the first name not in use, which protects the older ones.
        WriteProfiles(file);
        Reload();
        ProfileManager::SaveProfiles();
    }
    EXPECT_TRUE(SameBytes(ovltest::ReadFile(ProfilesPath() + ".bak"), damaged[0]));
    EXPECT_TRUE(SameBytes(ovltest::ReadFile(ProfilesPath() + ".bak.1"), damaged[1]));
    EXPECT_TRUE(SameBytes(ovltest::ReadFile(ProfilesPath() + ".bak.2"), damaged[2]));
    EXPECT_FALSE(ovltest::FileExists(ProfilesPath() + ".bak.3"));
    // The last save wrote a sound file, holding the player recovered from the third damaged one.
    Reload();
    EXPECT_EQ(gProfiles[0].name, L"Cy");
}

namespace {

// The game's own puzzles, for profiles the size of a real one.
class BundledPuzzlesProfileTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        // Installed after the base set-up has read the puzzles, so what is collected comes from
        // the profile files. The list is static and shared by the tests of this class, hence the
        // clearing.
        gParserFatalErrorHook = [](const std::wstring& text) { gParserMessages.push_back(text); };
        gParserMessages.clear();
    }
    void TearDown() override
    {
        // The hook is taken out before the base teardown so that it does not stay active for other
        // tests.
        gParserFatalErrorHook = nullptr;
        ProfileTest::TearDown();
    }
    std::string PuzzlesXml() const override
    {
        // The base set-up calls this through the virtual method, so the bundled puzzles are in
        // place before a test body runs.
        return ovltest::ReadFile(ovltest::SourcePath("content/properties/puzzles.xml"));
    }

    // Five players well into the game, saved by the game's own writer.
    static std::wstring SavedByTheGame()
    {
        ProfileManager reader;
        const wchar_t* names[] = {L"Ann", L"Bo & Co", L"Zo\u00EB", L"<Kim>", L"Lee"};
        for (size_t i = 0; i < std::size(names); ++i) {
            ProfileManager::CreateProfile(names[i]);
            ProfileState& state = *gCurrentProfileState;
            // The factors keep every field within its range: the last player, with i = 4, has 12
            // hours, 28 minutes and 1644 centiseconds.
            state.playTime = {true, static_cast<int>(3 * i), static_cast<int>(7 * i), static_cast<int>(411 * i)};
            state.madeMistake = i % 2 == 0;
            state.seenHint = i > 1;
            state.toggleMode = i == 3;
            // Each player has come one set further than the one before, as far as the content
            // goes. All sets but the last of these are complete; in the last, the puzzles at even
            // positions are. Puzzle 2 of set 1 gets the time 60 + 26 + 1 = 87 whether completed or
            // not.
            const size_t setsDone = std::min(i + 1, state.progress[0].size());
            for (size_t set = 0; set < setsDone; ++set) {
                SetProgress& progress = state.progress[0][set];
                progress.unlock = static_cast<int32_t>(progress.puzzles.size());
                progress.introduced = true;
                for (size_t p = 0; p < progress.puzzles.size(); ++p)
                    progress.puzzles[p] = {set + 1 < setsDone || p % 2 == 0, static_cast<int32_t>(60 + 13 * p + set)};
            }
            state.currentCountry = static_cast<int32_t>(setsDone) - 1;
            if (i == 4 && !state.progress[1].empty()) {
                state.progress[1][0].unlock = 2;
                state.progress[1][0].puzzles[0] = {true, 301};
            }
        }
        // Creating the players left the fifth one selected; this makes the stored selection 1.
        ProfileManager::SelectProfile(1);
        ProfileManager::SaveProfiles();
        ProfileManager::ClearProfiles();
        std::wstring text;
        // A static method has no access to the fixture's host member, so the folder comes from the
        // installed host. The file is removed once read, and the caller starts without one.
        const std::string bytes = ovltest::ReadFile(GetProfileHost()->GetProfilesFolder() + "profiles.xml");
        std::filesystem::remove(GetProfileHost()->GetProfilesFolder() + "profiles.xml");
        // Two bytes make one character, low byte first, and the mark stays as the first character.
        // The casts to uint8_t keep a byte above 0x7F from turning negative before it is shifted.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        return text;
    }

    static inline std::vector<std::wstring> gParserMessages;
};

} // namespace

// A file cut at any element boundary is reported as damaged, keeps the players read before the
// cut, and is kept whole as the backup at the next save.
TEST_F(BundledPuzzlesProfileTest, AFileCutAtAnyElementBoundaryIsReportedAndKept)
{
    const std::wstring whole = SavedByTheGame();
    // The file takes two bytes for each character, hence the doubling.
    ASSERT_GT(whole.size() * 2, 30000u) << "not the size of a real profiles.xml";
    std::vector<size_t> boundaries; // characters up to and including each '>', the mark counted
    // The writer escapes '>' inside names, as in the fourth player's, so each one found ends a
    // tag. Stopping before the last character leaves out the end of the root, where a cut would
    // give the whole, sound file.
    for (size_t i = 0; i + 1 < whole.size(); ++i)
        if (whole[i] == L'>')
            boundaries.push_back(i + 1);
    ASSERT_GT(boundaries.size(), 500u);

    for (size_t cut : boundaries) {
        const std::wstring kept = whole.substr(0, cut);
        // A new file each time: truncating the last one waits for its blocks to reach the disk.
        std::filesystem::remove(ProfilesPath());
        WriteProfiles(ProfileBytes(kept));
        debug.clear();
        gParserMessages.clear();
        Reload();
        ASSERT_EQ(gParserMessages.size(), 1u) << "cut after ..." << WStringToString(kept.substr(kept.size() - 40));
        EXPECT_NE(gParserMessages[0].find(L"Unexpected End of File"), std::wstring::npos) << WStringToString(gParserMessages[0]);
        EXPECT_NE(debug.find("is damaged"), std::string::npos) << debug;
        // Each player whose element began before the cut is there, under the name.
        size_t named = 0;
        // Free slots are profile elements too, so the count can pass the number of players; the
        // comparison below limits it to the five that have names.
        for (size_t at = kept.find(L"<profile name=\""); at != std::wstring::npos; at = kept.find(L"<profile name=\"", at + 1))
            if (kept.find(L'>', at) != std::wstring::npos)
                ++named;
        size_t read = 0;
        for (const ProfileRecord& profile : gProfiles)
            read += profile.name.empty() ? 0 : 1;
        EXPECT_EQ(read, std::min<size_t>(named, 5)) << "cut at " << cut;
    }

    struct Case {
        const char* name;
        std::wstring after; // the cut falls after the first '>' that follows this text
        size_t players;     // players the next save writes
    } cases[] = {
        {"after the root", L"<profiles", 0},
        {"after the first player's state", L"<state", 1},
        {"after a set of the second player", L"<profile name=\"Bo &amp; Co\"><state", 2},
        {"after the third player's first puzzle", L"<profile name=\"Zo\u00EB\"><state current-country=\"2\"", 3},
        {"after the fifth player's extra mode", L"<profile name=\"Lee\">", 5},
        {"before the end of the root", L"</profile><profile name=\"\"", 5},
    };
    for (const Case& c : cases) {
        size_t at = whole.find(c.after);
        // The searches rely on the players made above. The third one's country is 2 only if the
        // content has at least three main sets; with fewer, this check stops the test.
        ASSERT_NE(at, std::wstring::npos) << c.name;
        const std::string cutBytes = ProfileBytes(whole.substr(0, whole.find(L'>', at) + 1));
        // With the previous backup still there, the next one would get a numbered name and the
        // comparison would read the wrong file.
        std::filesystem::remove(ProfilesPath() + ".bak");
        WriteProfiles(cutBytes);
        Reload();
        ProfileManager::SaveProfiles();
        EXPECT_TRUE(SameBytes(ovltest::ReadFile(ProfilesPath() + ".bak"), cutBytes)) << c.name;
        // The damaged file has left its message in the list; it is cleared so that the next check
        // speaks for the newly saved file alone.
        gParserMessages.clear();
        Reload();
        EXPECT_TRUE(gParserMessages.empty()) << c.name; // the new file is whole
        size_t players = 0;
        for (const ProfileRecord& profile : gProfiles)
            players += profile.name.empty() ? 0 : 1;
        // Counting after the second load shows that the recovered players were really written, not
        // just held in memory.
        EXPECT_EQ(players, c.players) << c.name;
    }
}
