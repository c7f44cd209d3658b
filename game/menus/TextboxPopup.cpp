#include "game/menus/TextboxPopup.h"

#include "engine/GameApp.h"
#include "widgets/ButtonWidget.h"

namespace {
// The button's top lies this far above the popup's bottom.
constexpr int kOkButtonRise = 80;
}

TextboxPopup::TextboxPopup(int x, int y, Image* picture, ButtonListener* listener) : Menu(picture, true, false)
{
    Move(static_cast<float>(x), static_cast<float>(y));
    okButton = gGameApp ? gGameApp->CreateButton(width / 2, height - kOkButtonRise, L"tutorial_ok") : nullptr;
    if (!okButton)
        return;
    // Set before it joins the popup, which would otherwise become its listener.
    okButton->listener = listener;
    okButton->SetDisabled(true);
    AddWidget(okButton);
}

TextboxPopup::~TextboxPopup() = default;
