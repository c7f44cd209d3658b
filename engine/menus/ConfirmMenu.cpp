/*
 * Lays out a question above two buttons made by the application and turns their clicks into
 * Confirm or Close. The height of the buttons is settled first, because the text is then centred
 * between them and the title.
 */
#include "engine/menus/ConfirmMenu.h"

#include "engine/content/ContentTables.h"
#include "widgets/ButtonWidget.h"

namespace {
constexpr int kButtonOffset = 100;
}

ConfirmMenu::ConfirmMenu(const std::wstring& titleText, const std::wstring& question, const std::wstring& confirmKey,
                         const std::wstring& cancelKey, Widget* parent)
    : DialogMenu(titleText, parent), text(question)
{
    // In a dialog 400 wide the confirm button is centred at 200 + 100 = 300 and the cancel button
    // at 200 - 100 = 100.
    confirmButton = AddAppButton(width / 2 + kButtonOffset, gIntConstants[L"confirm_button_y"], confirmKey);
    // Without a confirm button the cancel button still sits where both would.
    const int32_t buttonY =
        confirmButton ? static_cast<int32_t>(confirmButton->y) : gIntConstants[L"confirm_button_y"];
    cancelButton = AddAppButton(width / 2 - kButtonOffset, buttonY, cancelKey);
    textY = PlaceTextBlock(gFonts[L"menu"], text, buttonY);
}

ConfirmMenu::~ConfirmMenu() = default;

void ConfirmMenu::Draw(Graphics* g)
{
    DialogMenu::Draw(g);
    DrawTextBlock(g, gFonts[L"menu"], text, textY, 0);
}

void ConfirmMenu::Confirm() { Close(); }

void ConfirmMenu::OnButtonClick(int id)
{
    DialogMenu::OnButtonClick(id);
    if (confirmButton && id == confirmButton->serial)
        Confirm();
    else if (cancelButton && id == cancelButton->serial)
        Close();
}
