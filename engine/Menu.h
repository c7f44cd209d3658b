#pragma once
// The base of every screen, panel and dialog. While in the widget manager a menu is on the
// application's menu stack; the menu with the keyboard focus is the active menu, and a menu
// that is not active is paused (its subtree takes no mouse presses) unless told otherwise.
// Typed characters are collected for the hidden codes; a menu can keep a picture of the screen.
#include "engine/content/AnimationListener.h"
#include "widgets/ButtonListener.h"
#include "widgets/Dialog.h"

#include <cstdint>
#include <string>

class ButtonWidget;
class Icon;
class Image;

class Menu : public Dialog, public ButtonListener, public AnimationListener {
public:
    bool openWithTransition = false;
    Image* background = nullptr; // belongs to the content tables
    bool active = false;
    int32_t removedFlags = 0;
    std::wstring typedChars; // the last 8 at most
    Image* capturedImage = nullptr; // owned
    bool pauseWhenInactive = true;

    Menu(Image* background, bool raised, bool centred);
    ~Menu() override;

    static void Open(Menu* menu);

    ButtonWidget* AddButton(int centreX, int y, const std::wstring& imageName, const std::wstring& label,
                            bool labelIsTextKey);
    Icon* AddIcon(int x, int y, Image* image);
    ButtonWidget* AddAppButton(int centreX, int y, const std::wstring& label);

    virtual Widget* GetShownWidget();

    void SetActive(bool value);
    bool SetPauseWhenInactive(bool value);
    void UpdatePauseState();
    bool IsPaused() override;
    void CaptureScreen(bool drawWidgets);

    void Draw(Graphics* g) override;
    void OnGotFocus() override;
    void OnKeyChar(wchar_t c) override;
    void OnMouseButtonDown(int x, int y, int button, int clickCount) override;
    void OnMouseDown(int x, int y, int clickCount) override;
    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    void RemoveFromParent() override;
};
