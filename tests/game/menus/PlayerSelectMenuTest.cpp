// The player selection: its slots and buttons, naming a free slot in place by keys, picking a
// named slot, deleting the picked player after the confirmation, and leaving through the
// board. Clicks and keys go through the widget manager.
#include "game/menus/PlayerSelectMenu.h"

#include "game/menus/ConfirmDeleteMenu.h"
#include "game/menus/ProfileNameWidget.h"
#include "tests/game/menus/FrontEndFixture.h"
#include "widgets/ButtonWidget.h"

using namespace frontendtest;

namespace {

// Runs the player selection against two named players and a fake board, then checks the menu's
// fields, the global profiles and the board's request log after clicks and keys. Open makes the
// menu; Slots, ButtonsShown and OkButtonsShown turn its widgets into values that can be compared.
// The profiles are global and SetUp runs once per test, not per case, so a test that loops has to
// put back by itself what a case changed.
class PlayerSelectMenuTest : public FrontEndTest {
protected:
    // "ann" in slot 0 with some progress, "bob" in slot 2, "ann" selected.
    void SetUp() override
    {
        // The base set-up comes first because the lines after it use app and its widget manager.
        FrontEndTest::SetUp();
        ProfileManager::SetProfileName(0, L"ann");
        ProfileManager::SetProfileName(2, L"bob");
        // An unlock of 2 differs from the 1 of a fresh profile, so the tests can tell kept
        // progress from reset progress.
        gProfiles[0].state.progress[0][0].unlock = 2;
        ProfileManager::SelectProfile(0);
        board = new FakeBoard(&requests);
        // The fixture does not delete the board itself; the flag leaves that to its removal from
        // the widget manager.
        board->deleteWhenRemoved = 1;
        app->board = board;
        app->widgetManager->AddWidget(board);
    }

    PlayerSelectMenu* Open()
    {
        // The base class has to be named: this Open() hides the inherited one that takes a menu.
        return GameAppTest::Open(new PlayerSelectMenu());
    }
    // What each slot shows: its label, "*" when it looks picked.
    std::vector<std::string> Slots(PlayerSelectMenu* menu)
    {
        // Entry i of the result is slot i. The star comes from the slot's image and not from
        // workingSlot, so the look and the menu's state are checked separately.
        std::vector<std::string> shown;
        for (ProfileNameWidget* slot : menu->slots)
            shown.push_back(WStringToString(slot->label) +
                            (slot->normalImage == gImages[L"ProfileButtonDown"] ? "*" : ""));
        return shown;
    }
    static bool ButtonsShown(PlayerSelectMenu* menu)
    {
        // The cancel button sets the reference for the other two. A menu that shows only some of
        // the three fails here, even if the returned value is the one the caller wanted.
        const bool shown = menu->cancelButton->visible;
        EXPECT_EQ(menu->deleteButton->visible, shown);
        EXPECT_EQ(menu->playButton->visible, shown);
        return shown;
    }
    int OkButtonsShown(PlayerSelectMenu* menu)
    {
        int shown = 0;
        for (ButtonWidget* ok : menu->okButtons)
            shown += ok->visible ? 1 : 0;
        return shown;
    }

    // The board writes here through the pointer it got in SetUp, so the log has to outlive the
    // board.
    Log requests;
    FakeBoard* board = nullptr; // the widget manager's
};

// The label of a slot without a name, in the same "L-" form as the other texts here, such as
// "L-enter_name".
const std::string kFree = "L-no_profile";

TEST_F(PlayerSelectMenuTest, SlotsAndButtonsFromTheProfiles)
{
    PlayerSelectMenu* menu = Open();
    EXPECT_EQ(menu->workingSlot, 0);
    EXPECT_EQ(Slots(menu), (std::vector<std::string>{"ann*", kFree, "bob", kFree, kFree, kFree, kFree, kFree}));
    for (size_t i = 0; i < menu->slots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu->slots[i]->x, 400 - 120);
        // Slots step down by 42 pixels, so slot 7 stands at 140 + 42 * 7 = 434, above the button
        // row at 510.
        EXPECT_EQ(menu->slots[i]->y, 140 + 42 * static_cast<int>(i));
        EXPECT_EQ(menu->okButtons[i]->x, 580 - 30);
        EXPECT_EQ(menu->okButtons[i]->y, menu->slots[i]->y);
        EXPECT_EQ(menu->okButtons[i]->label, L"L-player_select_ok");
    }
    EXPECT_EQ(OkButtonsShown(menu), 0);
    // Centres are compared instead of left edges, so the check holds whatever width each button
    // has.
    struct Place {
        ButtonWidget* button;
        int centreX;
    };
    for (const Place& p : {Place{menu->cancelButton, 220}, Place{menu->deleteButton, 400}, Place{menu->playButton, 580}}) {
        EXPECT_EQ(p.button->x + p.button->width / 2, p.centreX);
        EXPECT_EQ(p.button->y, 510);
    }
    EXPECT_TRUE(ButtonsShown(menu));
    // Opening changes nothing of the selected player.
    EXPECT_EQ(gSelectedProfile, 0);
    EXPECT_EQ(gProfiles[0].state.progress[0][0].unlock, 2);
}

TEST_F(PlayerSelectMenuTest, WithoutAValidSelectionNoSlotIsPickedAndTheButtonsHide)
{
    // The eight slots are numbered 0 to 7, so -1 and 8 lie just outside them on either side. Both
    // must read as -1 once the menu is open.
    for (int stored : {-1, 8}) {
        SCOPED_TRACE(stored);
        ProfileManager::SelectProfile(stored);
        PlayerSelectMenu* menu = Open();
        EXPECT_EQ(menu->workingSlot, -1);
        EXPECT_EQ(Slots(menu)[0], "ann");
        EXPECT_FALSE(ButtonsShown(menu));
        EXPECT_EQ(gSelectedProfile, -1);
        // Taken off before the next case, so that two selections are not open at once.
        menu->RemoveFromParent();
    }
}

TEST_F(PlayerSelectMenuTest, NamingAFreeSlotMakesAFreshSelectedProfile)
{
    // Enter and the ok button must end the naming in the same way, so both run through the same
    // checks.
    for (bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "Enter" : "ok");
        PlayerSelectMenu* menu = Open();
        ProfileNameWidget* slot = menu->slots[1];
        Click(slot);
        EXPECT_EQ(menu->workingSlot, 1);
        // The keys typed below reach the slot only because it has the focus.
        EXPECT_EQ(app->widgetManager->focusWidget, slot);
        EXPECT_TRUE(menu->okButtons[1]->visible);
        EXPECT_EQ(Slots(menu)[0], "ann");
        EXPECT_EQ(Slots(menu)[1], "L-enter_name*");
        EXPECT_FALSE(ButtonsShown(menu));
        // Starting to name a slot already drops ann as the selected player; nobody is selected
        // until the name is accepted.
        EXPECT_EQ(gSelectedProfile, -1);

        // The leading space, the quote and the backslash are refused, which leaves "Cyd"; the
        // backspace then takes the d.
        Type(L" Cy\"d\\");
        EXPECT_EQ(slot->label, L"Cyd");
        Type(L"\b");
        EXPECT_EQ(slot->label, L"Cy");
        if (byEnter)
            Type(L"\r");
        else
            Click(menu->okButtons[1]);
        EXPECT_EQ(gProfiles[1].name, L"Cy");
        EXPECT_EQ(gProfiles[1].state.progress[0][0].unlock, 1);
        EXPECT_EQ(gSelectedProfile, 1);
        EXPECT_EQ(app->playerName, L"Cy");
        EXPECT_EQ(Slots(menu)[1], "Cy*");
        EXPECT_TRUE(ButtonsShown(menu));
        EXPECT_EQ(OkButtonsShown(menu), 0);
        // The focus goes back to the menu, so further keys no longer edit the name.
        EXPECT_EQ(app->widgetManager->focusWidget, menu);
        // The other players are untouched.
        EXPECT_EQ(gProfiles[0].state.progress[0][0].unlock, 2);
        EXPECT_EQ(gProfiles[2].name, L"bob");

        menu->RemoveFromParent();
        // Slot 1 must be free again for the second pass: with a name in it, the click would pick
        // that player instead of starting to name one.
        ProfileManager::SetProfileName(1, L"");
        ProfileManager::SelectProfile(0);
    }
}

TEST_F(PlayerSelectMenuTest, SlotNamesStopAtTenAndAnEmptyNameFreesTheSlot)
{
    PlayerSelectMenu* menu = Open();
    ProfileNameWidget* slot = menu->slots[3];
    Click(slot);
    // Twelve letters are typed and the last two, k and l, are refused.
    Type(L"abcdefghijkl");
    EXPECT_EQ(slot->label, L"abcdefghij");
    // There are more backspaces than letters, so deleting from an empty name is covered too. The
    // slot then shows its prompt as the label, and isEmpty tells that prompt from a typed name.
    Type(L"\b\b\b\b\b\b\b\b\b\b\b");
    EXPECT_TRUE(slot->isEmpty);
    EXPECT_EQ(slot->label, L"L-enter_name");
    Type(L"\r");
    // Accepting an empty name picks nobody. Ann, dropped by the click on the free slot, is not
    // selected again.
    EXPECT_EQ(menu->workingSlot, -1);
    EXPECT_EQ(gProfiles[3].name, L"");
    EXPECT_EQ(gSelectedProfile, -1);
    EXPECT_EQ(Slots(menu)[3], kFree);
    EXPECT_FALSE(ButtonsShown(menu));
    EXPECT_EQ(OkButtonsShown(menu), 0);
}

TEST_F(PlayerSelectMenuTest, PickingANamedSlotSelectsItsPlayer)
{
    PlayerSelectMenu* menu = Open();
    Click(menu->slots[2]);
    EXPECT_EQ(menu->workingSlot, 2);
    EXPECT_EQ(gSelectedProfile, 2);
    EXPECT_EQ(app->playerName, L"bob");
    // A named slot is not opened for editing: the focus ends on the menu and no ok button shows.
    EXPECT_EQ(app->widgetManager->focusWidget, menu);
    EXPECT_EQ(Slots(menu)[0], "ann");
    EXPECT_EQ(Slots(menu)[2], "bob*");
    EXPECT_TRUE(ButtonsShown(menu));
    EXPECT_EQ(OkButtonsShown(menu), 0);
    // Picking it again changes nothing; picking the first player keeps that player's progress.
    Click(menu->slots[2]);
    EXPECT_EQ(gSelectedProfile, 2);
    Click(menu->slots[0]);
    EXPECT_EQ(gSelectedProfile, 0);
    EXPECT_EQ(gCurrentProfileState->progress[0][0].unlock, 2);
    // A slot asked to leave only loses its picked look.
    menu->slots[0]->RemoveFromParent();
    EXPECT_TRUE(menu->HasChild(menu->slots[0]));
    EXPECT_EQ(Slots(menu)[0], "ann");
}

TEST_F(PlayerSelectMenuTest, DeletingAfterTheConfirmationLeavesNoPlayerSelected)
{
    struct Case {
        const char* name;
        bool confirm;
    };
    for (const Case& c : {Case{"confirmed", true}, Case{"cancelled", false}}) {
        SCOPED_TRACE(c.name);
        // The confirmed case empties slot 0, so the name and the selection are set again for each
        // case.
        ProfileManager::SetProfileName(0, L"ann");
        ProfileManager::SelectProfile(0);
        PlayerSelectMenu* menu = Open();
        Click(menu->deleteButton);
        ConfirmDeleteMenu* confirm = OpenMenuOf<ConfirmDeleteMenu>();
        // Stops the test here if no confirmation opened, since the lines below read through the
        // pointer.
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->title, L"L-delete_title");
        EXPECT_EQ(confirm->text, L"Tear out ann?");
        EXPECT_EQ(confirm->playerSelect, menu);
        // Its close button must not take the player selection with it.
        EXPECT_EQ(confirm->GetParentDialog(), nullptr);
        Tick();
        Click(c.confirm ? confirm->confirmButton : confirm->cancelButton);
        Tick();
        EXPECT_FALSE(IsOpen(confirm));
        EXPECT_TRUE(IsOpen(menu));
        if (c.confirm) {
            EXPECT_EQ(gProfiles[0].name, L"");
            // The unlock falls from ann's 2 to the fresh 1, so the next player in this slot does
            // not inherit the progress.
            EXPECT_EQ(gProfiles[0].state.progress[0][0].unlock, 1);
            EXPECT_EQ(gSelectedProfile, -1);
            // With nobody selected there is no current state at all, so code that reads it has to
            // allow for null.
            EXPECT_EQ(gCurrentProfileState, nullptr);
            EXPECT_EQ(menu->workingSlot, -1);
            EXPECT_EQ(Slots(menu)[0], kFree);
            EXPECT_FALSE(ButtonsShown(menu));
        } else {
            EXPECT_EQ(gProfiles[0].name, L"ann");
            EXPECT_EQ(gSelectedProfile, 0);
            EXPECT_EQ(Slots(menu)[0], "ann*");
            EXPECT_TRUE(ButtonsShown(menu));
        }
        EXPECT_EQ(gProfiles[2].name, L"bob");
        menu->RemoveFromParent();
    }
}

TEST_F(PlayerSelectMenuTest, DeleteTextIsFilledSafely)
{
    // The format is stored as the localized text, the name goes to the dialog, and text is the
    // expected result. Only the first format has exactly one %s; the others have a %d, two %s or
    // no placeholder.
    struct Case {
        const wchar_t* format;
        const wchar_t* name;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"Tear out %s?", L"%s%n%d", L"Tear out %s%n%d?"}, // the name is never a format
        {L"Tear out %d?", L"ann", L""},                    // a format that does not fit gives nothing
        {L"Tear out %s and %s?", L"ann", L""},
        {L"Tear out?", L"ann", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.format));
        gLocalizedTexts.Set(L"delete_text", c.format);
        // The dialog is built on the stack and never opened, with no player selection behind it:
        // the text is ready after the constructor.
        ConfirmDeleteMenu confirm(c.name, nullptr);
        EXPECT_EQ(confirm.text, c.text);
    }
}

TEST_F(PlayerSelectMenuTest, PlayAndCancelLeaveThroughTheBoard)
{
    struct Case {
        const char* name;
        std::string request;
    };
    for (const Case& c : {Case{"play", "board selection"}, Case{"cancel", "board main menu"}}) {
        SCOPED_TRACE(c.name);
        // The log keeps growing over the cases, so it is emptied to let the check below demand
        // exactly one request.
        requests.clear();
        PlayerSelectMenu* menu = Open();
        Click(c.request == "board selection" ? menu->playButton : menu->cancelButton);
        EXPECT_EQ(requests, Log{c.request});
        EXPECT_FALSE(IsOpen(menu));
    }
}

TEST_F(PlayerSelectMenuTest, TheScreensTableMakesIt)
{
    InstallGameScreens();
    ASSERT_TRUE(gGameScreens.playerSelect);
    // The table's maker returns a raw pointer that the caller owns, hence the unique_ptr. The cast
    // then proves which menu was made.
    std::unique_ptr<Menu> made(gGameScreens.playerSelect());
    EXPECT_NE(dynamic_cast<PlayerSelectMenu*>(made.get()), nullptr);
}

} // namespace
