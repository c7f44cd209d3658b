#pragma once
// One player slot of the player selection: a button showing the slot's name, or a prompt
// when the slot is free. A picked slot stays pressed; a free picked slot takes a name typed
// into it while it has the keyboard focus.
#include "widgets/ButtonWidget.h"

#include <string>

class PlayerSelectMenu;

class ProfileNameWidget : public ButtonWidget {
public:
    bool isEmpty = false; // the label shows a prompt, not a name
    PlayerSelectMenu* owner = nullptr; // not owned

    ProfileNameWidget(int centreX, int y, const std::wstring& name, PlayerSelectMenu* owner);

    void Select();
    void Deselect();
    // Frees the slot's look: empty, deselected.
    void Clear();

    // Asking a slot to leave only takes its picked look away; the slot stays in the menu.
    void RemoveFromParent() override;
    void OnKeyChar(wchar_t c) override;
};
