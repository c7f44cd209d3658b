#pragma once
// The name entry that creates the first profile: an edit field under a heading and an ok
// button. A non-empty name creates and selects the profile and finishes the title screen.
#include "engine/Menu.h"
#include "game/data/ProfileName.h"
#include "widgets/EditListener.h"

#include <string>

class EditWidget;
class TitleScreen;

class EnterNameMenu : public Menu, public EditListener {
public:
    static constexpr size_t kMaxNameLength = kMaxProfileNameLength;

    TitleScreen* titleScreen = nullptr; // not owned
    EditWidget* nameEdit = nullptr;
    ButtonWidget* okButton = nullptr;

    explicit EnterNameMenu(TitleScreen* titleScreen);

    // The name filter of the name entry and the player slots: the rules of a profile's name.
    static bool IsNameCharAllowed(const std::wstring& text, wchar_t c);

    void Draw(Graphics* g) override;
    void OnAddedToManager(WidgetManager* manager) override;
    void OnButtonClick(int id) override;

    bool AllowKey(int id, int virtualKey) override;
    bool AllowChar(int id, wchar_t c) override;
};
