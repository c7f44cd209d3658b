/*
 * Runs the profile choice around one index, workingSlot: clicks and the Return key change it, and
 * Commit carries its state over to ProfileManager. A click on a slot goes through OnButtonClick to
 * PickSlot, which first ends the edit of the previous slot, then opens the new one for typing or
 * takes its name. FinishEdit closes typing, and DeleteConfirmed empties the slot. Each of these
 * calls Commit while workingSlot still names the slot concerned, because Commit has no other way
 * to know which profile to write.
 */
#include "game/menus/PlayerSelectMenu.h"

#include "engine/Board.h"
#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "game/data/ProfileManager.h"
#include "game/menus/ConfirmDeleteMenu.h"
#include "game/menus/ProfileNameWidget.h"
#include "graphics/Graphics.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace {

constexpr int kButtonsY = 510;
constexpr int kSlotX = 400;
constexpr int kOkX = 580;
constexpr int kFirstSlotY = 140;
constexpr int kSlotSpacing = 42;

} // namespace

PlayerSelectMenu::PlayerSelectMenu() : Menu(gImages[L"TitleBackground"], false, false)
{
    // A stored selection outside the slots selects nothing, and picks no slot here either.
    workingSlot = gSelectedProfile >= 0 && gSelectedProfile < kProfileSlots ? gSelectedProfile : -1;
    cancelButton = AddAppButton(220, kButtonsY, L"player_select_cancel");
    deleteButton = AddAppButton(400, kButtonsY, L"player_select_delete");
    playButton = AddAppButton(580, kButtonsY, L"player_select_play");
    for (int i = 0; i < kProfileSlots; ++i) {
        const int y = kFirstSlotY + kSlotSpacing * i;
        // gProfiles may hold fewer entries than there are slots; the slots past its end start
        // free.
        const std::wstring name = static_cast<size_t>(i) < gProfiles.size() ? gProfiles[static_cast<size_t>(i)].name
                                                                             : std::wstring();
        slots[static_cast<size_t>(i)] = new ProfileNameWidget(kSlotX, y, name, this);
        AddWidget(slots[static_cast<size_t>(i)]);
        ButtonWidget* ok = AddButton(kOkX, y, L"ProfileButtonOk", L"player_select_ok", true);
        ok->SetVisible(false);
        okButtons[static_cast<size_t>(i)] = ok;
    }
    if (workingSlot >= 0)
        slots[static_cast<size_t>(workingSlot)]->Select();
    Commit();
}

void PlayerSelectMenu::Draw(Graphics* g)
{
    Menu::Draw(g);
    if (Font* font = gFonts[L"large"]) {
        g->SetFont(font);
        g->SetColor(gColorWhite);
        g->DrawTextAligned(GetLocalizedText(L"select_profile"), 400, 65, 0, 0, true, 0, -1);
    }
}

void PlayerSelectMenu::ShowButtons(bool shown)
{
    for (ButtonWidget* button : {cancelButton, deleteButton, playButton})
        if (button)
            button->SetVisible(shown);
}

void PlayerSelectMenu::Commit()
{
    int select = -1;
    // While isEmpty is set the label holds a prompt, so it must not be stored as a name. A free
    // working slot writes an empty name instead, and the selection becomes -1.
    if (workingSlot >= 0 && !slots[static_cast<size_t>(workingSlot)]->isEmpty) {
        ProfileManager::SetProfileName(workingSlot, slots[static_cast<size_t>(workingSlot)]->label);
        select = workingSlot;
        ShowButtons(true);
    } else {
        if (workingSlot >= 0)
            ProfileManager::SetProfileName(workingSlot, L"");
        ShowButtons(false);
    }
    ProfileManager::SelectProfile(select);
}

void PlayerSelectMenu::FinishEdit()
{
    if (workingSlot < 0)
        return;
    ProfileNameWidget* slot = slots[static_cast<size_t>(workingSlot)];
    okButtons[static_cast<size_t>(workingSlot)]->SetVisible(false);
    if (manager)
        manager->SetFocus(this);
    Commit();
    if (!slot->isEmpty) {
        if (gGameApp)
            gGameApp->playerName = slot->label;
    } else {
        slot->Deselect();
        workingSlot = -1;
    }
}

void PlayerSelectMenu::PickSlot(int index)
{
    // A second click on the slot being typed into must not end the edit.
    if (index == workingSlot)
        return;
    if (workingSlot >= 0) {
        // FinishEdit deselects a slot that stayed free but leaves a named one pressed, so the old
        // slot is deselected here first. FinishEdit may also set workingSlot to -1, hence the new
        // index is stored after it.
        slots[static_cast<size_t>(workingSlot)]->Deselect();
        FinishEdit();
    }
    workingSlot = index;
    ProfileNameWidget* slot = slots[static_cast<size_t>(index)];
    slot->Select();
    if (slot->isEmpty) {
        if (manager)
            manager->SetFocus(slot);
        okButtons[static_cast<size_t>(index)]->SetVisible(true);
    } else {
        if (gGameApp)
            gGameApp->playerName = slot->label;
        // Keys typed now go to the menu; a named slot with the focus would let OnKeyChar alter its
        // name.
        if (manager)
            manager->SetFocus(this);
    }
    Commit();
}

void PlayerSelectMenu::DeleteConfirmed()
{
    if (workingSlot < 0)
        return;
    // Clear sets isEmpty, which sends Commit down its freeing branch; resetting workingSlot before
    // Commit would leave the stored name in place.
    slots[static_cast<size_t>(workingSlot)]->Clear();
    Commit();
    workingSlot = -1;
}

void PlayerSelectMenu::OnButtonClick(int id)
{
    if (cancelButton && id == cancelButton->serial) {
        if (gGameApp && gGameApp->board)
            gGameApp->board->ShowMainMenu();
        RemoveFromParent();
        return;
    }
    if (deleteButton && id == deleteButton->serial) {
        if (workingSlot >= 0)
            Menu::Open(new ConfirmDeleteMenu(slots[static_cast<size_t>(workingSlot)]->label, this));
        return;
    }
    if (playButton && id == playButton->serial) {
        RemoveFromParent();
        if (gGameApp && gGameApp->board)
            gGameApp->board->ShowSelectionMenu();
        return;
    }
    for (int i = 0; i < kProfileSlots; ++i) {
        if (id == slots[static_cast<size_t>(i)]->serial) {
            PickSlot(i);
            return;
        }
        // An ok button shows just for the working slot, so FinishEdit needs no index.
        if (id == okButtons[static_cast<size_t>(i)]->serial) {
            FinishEdit();
            return;
        }
    }
}
