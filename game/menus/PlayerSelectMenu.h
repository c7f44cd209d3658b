#pragma once
// The player selection: eight player slots, each named in place while free, picked to select
// its profile, or deleted after a confirmation; back to the main menu, or on to the puzzle
// selection. Cancel, delete and play show only while a named slot is picked.
#include "engine/Menu.h"
#include "game/data/ProfileRecord.h"
#include "widgets/EditListener.h"

#include <array>
#include <cstdint>

class ProfileNameWidget;

class PlayerSelectMenu : public Menu, public EditListener {
public:
    ButtonWidget* cancelButton = nullptr;
    ButtonWidget* deleteButton = nullptr;
    ButtonWidget* playButton = nullptr;
    std::array<ProfileNameWidget*, kProfileSlots> slots{};
    std::array<ButtonWidget*, kProfileSlots> okButtons{};
    int32_t workingSlot = -1; // the slot being worked on, -1 for none

    PlayerSelectMenu();

    void Draw(Graphics* g) override;
    void OnButtonClick(int id) override;

    // Enter in the working slot or its ok button: the slot is named, freed or kept.
    void FinishEdit();
    // The confirmed delete of the working slot's profile.
    void DeleteConfirmed();

private:
    // Names or frees the working slot's profile and selects it or none.
    void Commit();
    void ShowButtons(bool shown);
    void PickSlot(int slot);
};
