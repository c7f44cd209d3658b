#pragma once
// A yes/no question between the title and two buttons side by side, the yes button on the
// right. Yes calls Confirm (derived dialogs do their work, then call the base, which closes);
// no, and the close button, close the dialog.
#include "engine/menus/DialogMenu.h"

#include <cstdint>
#include <string>

class ConfirmMenu : public DialogMenu {
public:
    ButtonWidget* confirmButton = nullptr; // null when the application makes no buttons
    ButtonWidget* cancelButton = nullptr;
    std::wstring text;
    int32_t textY = 0;

    // The labels are text keys for the application's button factory.
    ConfirmMenu(const std::wstring& title, const std::wstring& text, const std::wstring& confirmKey,
                const std::wstring& cancelKey, Widget* parentDialog);
    ~ConfirmMenu() override;

    void Draw(Graphics* g) override;
    virtual void Confirm();

    void OnButtonClick(int id) override;
};
