#pragma once
// The engine's framed dialog: the image "Dialog" centred on the screen, a title line and a
// close button. Without a parent dialog it pops in and out (PopupMenu); opened over a parent
// dialog it cross-fades from a picture of the parent to a picture of itself and back when it
// closes, the parent hidden all the while. Its MenuListener is told once when it leaves the
// widget manager.
//
// The parent is held by its id in the application's dialog registry, so a parent closed
// meanwhile is simply not found.
#include "engine/menus/PopupMenu.h"

#include <cstdint>
#include <string>

class ButtonWidget;
class DynamicWidget;
class Font;
class MenuListener;

class DialogMenu : public PopupMenu {
public:
    // The cross-fade states.
    static constexpr int32_t kNoParent = 0;
    static constexpr int32_t kFadingIn = 1;
    static constexpr int32_t kShown = 2;
    static constexpr int32_t kFadingOut = 3;

    MenuListener* menuListener = nullptr;
    std::wstring title;
    int32_t titleY = 0;
    ButtonWidget* closeButton = nullptr;
    int32_t state = kNoParent;
    int32_t parentDialog = 0; // the parent's widget id; 0 for none
    DynamicWidget* parentPicture = nullptr; // in the dialog's tree
    DynamicWidget* ownPicture = nullptr;

    DialogMenu(const std::wstring& title, Widget* parentDialog);
    ~DialogMenu() override;

    void UpdateUnpaused() override;
    void Draw(Graphics* g) override;
    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    virtual void Close();

    void OnButtonClick(int id) override;

    // The parent dialog while it is registered, else null.
    Widget* GetParentDialog() const;

protected:
    // The top of a text block centred between the title line and the buttons at buttonY: the
    // text wrapped in the dialog's width less the margins "dialog_text_x", in the font's own
    // line spacing. Without a font the block has no height.
    int32_t PlaceTextBlock(Font* font, const std::wstring& text, int32_t buttonY) const;
    // The text in that block at textY; nothing without a font.
    void DrawTextBlock(Graphics* g, Font* font, const std::wstring& text, int32_t textY, int32_t justification);

private:
    bool parentHidden = false; // this dialog took the parent's draw bit away

    void ShowParent();
};
