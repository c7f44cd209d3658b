// The engine application's services without a window: the menu stack and the active menu,
// closing marked menus, pauses fanned out to the board and the active menu, typed codes, the
// voice volume setting, sound and music requests, system values and the profiles folder.
#include "engine/GameApp.h"

#include "engine/Board.h"
#include "engine/Menu.h"
#include "framework/PathUtils.h"
#include "framework/PlayTime.h"
#include "sound/SoundPlayer.h"
#include "tests/engine/EngineTestSupport.h"
#include "widgets/WidgetManager.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

using namespace enginetest;

namespace {

// A board that logs its requests to open menus instead of opening any. It clears deleteWhenRemoved
// because the test keeps it as a local variable, which the manager must not delete.
class TestBoard : public Board {
public:
    explicit TestBoard(EventLog* log) : events(log) { deleteWhenRemoved = 0; }
    void ShowMainMenu() override { events->push_back("main menu"); }
    void ShowSelectionMenu() override { events->push_back("selection menu"); }
    // The board hands out its own clock, so a test can read the time counted straight from the
    // member. With counting off it returns null instead.
    PlayTime* GetPlayTime() override { return counting ? &time : nullptr; }
    EventLog* events;
    PlayTime time;
    bool counting = true;
};

// Notes whether the application and its sound player were still there when it left.
class NotingMenu : public Menu {
public:
    // The log must outlive the application, because the note is written during the application's
    // destruction.
    explicit NotingMenu(EventLog* log) : Menu(nullptr, false, false), events(log) {}
    void OnRemovedFromManager(WidgetManager* m) override
    {
        // The note is taken before the base handler runs, and gGameApp is tested before it is
        // dereferenced, so a menu leaving too late logs "gone" instead of crashing.
        events->push_back(std::string("menu left, app ") + (gGameApp && gGameApp->soundPlayer ? "there" : "gone"));
        Menu::OnRemovedFromManager(m);
    }
    EventLog* events;
};

class ServicesTest : public ContentTest {
protected:
    void SetUp() override
    {
        // The application has to exist before the rest, since the sound player is built on it.
        // Music and voice get separate track objects, which is why their entries can be told apart
        // in the log.
        app = std::make_unique<TestGameApp>(&events);
        app->musicInterface = app->CreateMusicInterface(nullptr);
        app->voiceInterface = app->CreateMusicInterface(nullptr);
        app->soundPlayer = new SoundPlayer(app.get());
    }
    void TearDown() override
    {
        // A test may already have reset the application; a second reset of an empty pointer does
        // nothing. The application goes before the base fixture cleans up.
        app.reset();
        ContentTest::TearDown();
    }

    // Opens a plain menu through the same static call the engine offers. The test does not own the
    // result, so it must not use the pointer once the menu has been removed and deleted.
    Menu* Open()
    {
        auto* menu = new Menu(nullptr, false, false);
        Menu::Open(menu);
        return menu;
    }

    // Copies the stack, oldest menu first, so that a whole order can be compared in one
    // expectation.
    std::vector<Menu*> Stack() const { return {app->menuStack.begin(), app->menuStack.end()}; }

    std::unique_ptr<TestGameApp> app;
};

} // namespace

// Follows three menus a, b and c. Opening each one pauses the one before; removing c hands the
// focus back to b, the newest left, while a stays paused.
TEST_F(ServicesTest, TheNewestMenuIsActiveAndClosingTheActiveOneFocusesTheNewestLeft)
{
    Menu* a = Open();
    EXPECT_EQ(Stack(), (std::vector<Menu*>{a}));
    EXPECT_EQ(app->activeMenu, a);
    EXPECT_TRUE(a->active);
    EXPECT_FALSE(a->IsPaused());

    Menu* b = Open();
    Menu* c = Open();
    EXPECT_EQ(Stack(), (std::vector<Menu*>{a, b, c}));
    EXPECT_EQ(app->activeMenu, c);
    EXPECT_FALSE(a->active);
    EXPECT_TRUE(a->IsPaused());
    EXPECT_TRUE(a->flagsMod.removeFlags & WIDGETFLAGS_MOUSE); // a paused menu takes no presses
    EXPECT_TRUE(b->IsPaused());

    c->RemoveFromParent();
    EXPECT_EQ(Stack(), (std::vector<Menu*>{a, b}));
    EXPECT_EQ(app->activeMenu, b);
    EXPECT_FALSE(b->IsPaused());
    // The pause had put the mouse flag among the removed ones; resuming must take it out again or
    // the menu would stay deaf to clicks.
    EXPECT_FALSE(b->flagsMod.removeFlags & WIDGETFLAGS_MOUSE);
    EXPECT_TRUE(a->IsPaused());

    // A menu that does not pause while inactive runs.
    EXPECT_TRUE(a->SetPauseWhenInactive(false));
    // The change takes effect at once, not at the next change of focus. The calls on either side
    // return the setting that was in force before: true first, then false.
    EXPECT_FALSE(a->IsPaused());
    EXPECT_FALSE(a->flagsMod.removeFlags & WIDGETFLAGS_MOUSE);
    EXPECT_FALSE(a->SetPauseWhenInactive(true));
    EXPECT_TRUE(a->IsPaused());
}

// The menu has to remember which flags its own pause took away, so that resuming gives back those
// and no others.
TEST_F(ServicesTest, AFlagSomebodyElseRemovedStaysRemovedWhenTheMenuResumes)
{
    Menu* a = Open();
    a->flagsMod.removeFlags |= WIDGETFLAGS_MOUSE;
    Menu* b = Open();
    EXPECT_TRUE(a->IsPaused());
    // The mouse flag was already removed when the pause came, so the pause records nothing as its
    // own. That zero is what keeps the later resume from restoring the flag.
    EXPECT_EQ(a->removedFlags, 0);
    b->RemoveFromParent();
    EXPECT_FALSE(a->IsPaused());
    EXPECT_TRUE(a->flagsMod.removeFlags & WIDGETFLAGS_MOUSE);
}

TEST_F(ServicesTest, AMenuAddedWithItsRemovalRequestedDoesNotTakeTheFocus)
{
    Menu* a = Open();
    Menu leaving(nullptr, false, false);
    // The menu is a local variable, so the manager must not delete it when it is removed.
    leaving.deleteWhenRemoved = 0;
    // The request is set before the menu is added, so it is already leaving when it arrives. By
    // the time AddWidget returns it has no manager, and neither the focus nor the stack has
    // changed.
    leaving.removeRequested = 1;
    app->widgetManager->AddWidget(&leaving);
    EXPECT_EQ(app->activeMenu, a);
    EXPECT_EQ(Stack(), (std::vector<Menu*>{a}));
    EXPECT_EQ(leaving.manager, nullptr);
}

TEST_F(ServicesTest, ClosingMarkedMenusLeavesTheNewMenuActiveAndAlone)
{
    Open();
    Open();
    // Marking takes both menus off the stack and puts them in the close list, but does not remove
    // them yet. This lets a successor open before the old ones go.
    app->MarkAllMenusForClosing();
    EXPECT_TRUE(app->menuStack.empty());
    EXPECT_EQ(app->closeList.size(), 2u);
    Menu* next = Open();
    app->CloseMarkedMenus();
    // Removed menus are deleted later from a queue, so the queue is run before the final state is
    // checked.
    app->RunQueuedDeletes();
    EXPECT_EQ(Stack(), (std::vector<Menu*>{next}));
    EXPECT_EQ(app->activeMenu, next);
    EXPECT_TRUE(next->active);
    EXPECT_TRUE(app->closeList.empty());
    // Only the new menu is still registered; an entry for a closed one would point to a deleted
    // object.
    EXPECT_EQ(app->dialogMap.size(), 1u);
}

TEST_F(ServicesTest, ClosingMarkedMenusWithoutASuccessorLeavesNoActiveMenu)
{
    Menu* a = Open();
    Menu* b = Open();
    app->MarkAllMenusForClosing();
    a->RemoveFromParent(); // closed some other way: it leaves the close list
    // A menu that is removed while marked must drop out of the list, or CloseMarkedMenus would
    // reach a menu that has already gone.
    EXPECT_EQ(app->closeList, (std::list<Menu*>{b}));
    app->CloseMarkedMenus();
    app->RunQueuedDeletes();
    EXPECT_EQ(app->activeMenu, nullptr);
    EXPECT_TRUE(app->closeList.empty());
    EXPECT_TRUE(app->dialogMap.empty());
}

// Walks the pause count through 0, 1, 2, 1, 0 and checks at each stop what the board, the menu and
// the cursor show. Pausing starts with the first loss of focus and ends only when the count is
// back at 0.
TEST_F(ServicesTest, PausesReachTheBoardAndTheActiveMenuAndNest)
{
    TestBoard board(&events);
    app->board = &board;
    app->widgetManager->AddWidget(&board);
    EXPECT_EQ(events, (EventLog{"main menu"})); // the board opens the start menu
    Menu* menu = Open();
    // A cursor other than 0 is chosen so that the reset on pausing can be seen.
    app->SetCursor(1);

    app->OnAppFocusLost();
    EXPECT_EQ(app->pauseCount, 1);
    EXPECT_TRUE(board.paused);
    EXPECT_EQ(board.priority, INT_MAX);
    EXPECT_EQ(app->widgetManager->widgets.back(), &board); // its picture covers every menu
    EXPECT_TRUE(menu->IsPaused());
    EXPECT_EQ(app->GetCursor(), 0);

    app->OnAppFocusLost();
    app->OnAppFocusGained();
    // Two losses and one gain leave one pause standing, so nothing resumes yet.
    EXPECT_EQ(app->pauseCount, 1);
    EXPECT_TRUE(board.paused);
    EXPECT_TRUE(menu->IsPaused());

    app->OnAppFocusGained();
    app->OnAppFocusGained(); // never below 0
    EXPECT_EQ(app->pauseCount, 0);
    EXPECT_FALSE(board.paused);
    EXPECT_EQ(board.priority, 0);
    // With its priority back at 0 the board returns to the bottom of the widget order, beneath the
    // menus.
    EXPECT_EQ(app->widgetManager->widgets.front(), &board);
    EXPECT_FALSE(menu->IsPaused());
    EXPECT_TRUE(menu->active);

    // Paused, the board's play time stands still; running, it counts.
    app->OnAppFocusLost();
    // Ten ticks pass in both states: paused they add nothing, running they add one centisecond
    // each, so the clock reads 10 and not 20.
    for (int i = 0; i < 10; ++i)
        app->widgetManager->UpdateTick();
    EXPECT_EQ(board.time.centiseconds, 0);
    app->OnAppFocusGained();
    for (int i = 0; i < 10; ++i)
        app->widgetManager->UpdateTick();
    EXPECT_EQ(board.time.centiseconds, 10);

    // Each pass sets one of the two conditions alone, and both are put back at its end, so each is
    // shown to block the pause by itself. The window handle only has to be non-null.
    for (const char* shows : {"screensaver preview", "pausing switched off"}) {
        if (std::string(shows) == "screensaver preview")
            app->previewParent = reinterpret_cast<HWND>(static_cast<intptr_t>(1));
        else
            app->pauseOnFocusLoss = false;
        app->OnAppFocusLost();
        EXPECT_EQ(app->pauseCount, 0) << shows;
        EXPECT_FALSE(board.paused) << shows;
        app->previewParent = nullptr;
        app->pauseOnFocusLoss = true;
    }
    // The board is a local variable and dies before TearDown destroys the application, so the
    // manager and the application must both let go of it here.
    app->widgetManager->RemoveWidget(&board);
    app->board = nullptr;
}

// The buffer keeps the last eight characters and is checked whenever it is full. The eighth key
// gives "abcdefgh"; the ninth pushes out the "a" and gives "bcdefghi". The first seven keys check
// nothing.
TEST_F(ServicesTest, NineTypedCharactersCheckTwoCodes)
{
    Menu* menu = Open();
    for (wchar_t c : std::wstring(L"abcdefghi"))
        menu->OnKeyChar(c);
    EXPECT_EQ(app->typedCodes, (std::vector<std::wstring>{L"abcdefgh", L"bcdefghi"}));
    EXPECT_EQ(menu->typedChars, L"bcdefghi");
    EXPECT_TRUE(Open()->typedChars.empty()); // each menu has its own buffer
}

TEST_F(ServicesTest, VoiceVolumeIsStoredInPercentRoundedAndClampedWhenRead)
{
    struct Case {
        double written;
        int stored;
    };
    // 0.375 is 37.5 percent and rounds up to 38. 0.29 times 100 comes out just below 29 in a
    // double, so cutting off the fraction would store 28.
    for (const Case& c : {Case{0.37, 37}, Case{0.375, 38}, Case{0.29, 29}, Case{1.0, 100}}) {
        app->voiceVolume = c.written;
        app->WriteToRegistry();
        // Starts at a value no case expects, so a read that leaves it untouched cannot pass.
        int stored = -1;
        EXPECT_TRUE(app->RegistryReadInteger("VoiceVolume", &stored));
        EXPECT_EQ(stored, c.stored) << c.written;
    }
    struct ReadCase {
        int stored;
        double read;
    };
    // Stored values may lie outside the range: 250 percent is read as 1.0 and -5 as 0.0.
    for (const ReadCase& c : {ReadCase{37, 0.37}, ReadCase{250, 1.0}, ReadCase{-5, 0.0}}) {
        app->RegistryWriteInteger("VoiceVolume", c.stored);
        app->ReadFromRegistry();
        EXPECT_DOUBLE_EQ(app->voiceVolume, c.read) << c.stored;
    }
}

TEST_F(ServicesTest, VoicesFollowTheMuteAndMusicCrossfades)
{
    // The cast is unchecked and relies on the test application creating RecordingTracks for its
    // music interfaces.
    auto* voices = static_cast<RecordingTracks*>(app->voiceInterface);
    app->SetVoiceVolume(0.5);
    EXPECT_DOUBLE_EQ(voices->volume, 0.5);
    events.clear();
    app->Mute(false);
    EXPECT_DOUBLE_EQ(voices->volume, 0.0);
    // A volume set while muted is remembered but not passed to the tracks; they stay at 0 until
    // Unmute applies the 0.6.
    app->SetVoiceVolume(0.6);
    EXPECT_DOUBLE_EQ(voices->volume, 0.0);
    app->Unmute(false);
    EXPECT_DOUBLE_EQ(voices->volume, 0.6);
    app->PlayVoice(3);
    app->CrossfadeMusic(2);
    // Muting pauses the music first and then the voices, and unmuting resumes them in the same
    // order. In the crossfade the old music fades out in steps of 0.004 and stops, while track 2
    // fades in looped at half that step.
    EXPECT_EQ(events, (EventLog{"music pause all", "voice pause all", "music resume all", "voice resume all",
                                "voice play 3 0 once", "music fade out all stop 0.004000",
                                "music fade in 2 -1 0.002000 looped"}));
}

TEST_F(ServicesTest, SystemValuesAreComparedExactly)
{
    EXPECT_EQ(app->GetSystemValue(L"support-shader"), L"0"); // the software device has no shaders
    EXPECT_EQ(app->GetSystemValue(L"debug"), L"0");
    EXPECT_EQ(app->GetSystemValue(L"mac"), L"0");
    // Only the capital letter differs from the name above, which is enough to make it unknown.
    EXPECT_EQ(app->GetSystemValue(L"Debug"), L"");
    EXPECT_EQ(app->GetSystemValue(L"other"), L"");
}

TEST_F(ServicesTest, ProfilesFolderFallsBackToTheUsersPrivateDataFolder)
{
    // The folder is a global setting, so it is saved here and put back at the end for the tests
    // that follow.
    const std::string saved = gAppDataFolder;
    SetAppDataFolder("");
    const std::string folder = app->GetProfilesFolder();
    EXPECT_EQ(folder, std::string(std::getenv("XDG_DATA_HOME")) + "/Travok/EngineTest/");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask keeps just the permission bits; 0700 gives access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    SetAppDataFolder("/elsewhere/");
    EXPECT_EQ(app->GetProfilesFolder(), folder); // kept once found
    SetAppDataFolder(saved);
}

TEST_F(ServicesTest, TheDestructorRemovesTheMenusWhileTheApplicationIsThere)
{
    Menu::Open(new NotingMenu(&events));
    Menu::Open(new NotingMenu(&events));
    // Forgets whatever opening the menus logged, so that the comparison below sees the destruction
    // only.
    events.clear();
    app.reset();
    EXPECT_EQ(events, (EventLog{"menu left, app there", "menu left, app there"}));
    EXPECT_EQ(gGameApp, nullptr);
    // With no application left, the count must be read as 0 and not through a dangling pointer.
    EXPECT_EQ(GetAppPauseCount(), 0);
}
