#pragma once
// The push button of every menu and screen: up to four images (normal, over, down, disabled)
// with a cross-fade into the over image, an optional word-wrapped label with a font per
// state, the highlight and press sounds, an optional per-pixel hit test, and the calls of
// its ButtonListener. A button without a listener adopts its container when that is one.
#include "widgets/RemovalWidget.h"
#include "widgets/Widget.h"

#include <cstdint>
#include <deque>
#include <string>

class ButtonListener;
class Font;
class Image;

class ButtonWidget : public Widget, public RemovalWidget {
public:
    std::wstring label;
    int32_t labelJustification = 0; // 0 centre, 1 right, other left
    Font* font = nullptr;            // the current state's font or the fallback; not owned here
    Font* stateFonts[4] = {};        // normal, over, down, disabled; owned
    Image* normalImage = nullptr;    // the four images are not owned
    Image* overImage = nullptr;
    Image* downImage = nullptr;
    Image* disabledImage = nullptr;
    ButtonListener* listener = nullptr;
    double overFade = 0;
    double fadeOutStep = 0;
    double fadeInStep = 0;
    uint8_t playSounds = 1;
    int32_t highlightSound = 0;
    int32_t pressSound = 0;
    int32_t labelWrapWidth = 0; // 0: the widget's width; negative: 4096
    int32_t labelOffsetX = 0;
    int32_t labelOffsetY = 0;
    int32_t labelPressOffsetX = 1;
    int32_t labelPressOffsetY = 1;
    int32_t imagePressOffset = 1;
    uint8_t pixelHitTest = 0;
    int32_t fontState = 0;
    std::deque<Widget*> pendingChildren; // owned until handed to the parent

    explicit ButtonWidget(ButtonListener* buttonListener);
    // The image as normal image only; no listener until the button adopts its parent.
    ButtonWidget(const std::wstring& labelText, int centreX, int y, Image* image);
    // The images imageName + "Up", "Over", "Down" and "Disabled" of the image table; with
    // labelIsTextKey the label is the localized text of that key.
    ButtonWidget(int centreX, int y, const std::wstring& imageName, const std::wstring& labelText,
                 bool labelIsTextKey);

    // Named forms of the two constructors above; the caller owns the result.
    static ButtonWidget* ButtonWidgetFromImages(int centreX, int y, const std::wstring& imageName,
                                                const std::wstring& labelText, bool labelIsTextKey);
    static ButtonWidget* ButtonWidgetWithLabel(const std::wstring& labelText, int centreX, int y, Image* normal);

    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool on) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int mx, int my) override;
    void OnMouseButtonDown(int mx, int my, int button, int clickCount) override;
    void OnMouseButtonUp(int mx, int my, int button, int clickCount) override;
    bool HitTest(float px, float py) override;
    void OnAddedToContainer(WidgetContainer* newParent) override;
    void OnRemovedFromContainer(WidgetContainer* oldParent) override;

    // Added after the Widget operations, in this order.
    virtual void SetFont(Font* newFont);
    virtual bool IsButtonDown();

    void Setup(Image* normal, const std::wstring& labelText, int centreX, int y, Image* down, Image* over,
               Image* disabledLook);
    void SetFontForState(Font* newFont, int state);
    void RefreshFontState();

protected:
    // Makes `font` the fallback system font when the button has none (made once, then kept).
    void UseFallbackFont();

private:
    Font* fallbackFont = nullptr; // owned; `font` may point at it

    void ResetDefaults();
    void DeleteOwnedFonts();
    // The normal and over images blended by overFade in an offscreen layer, the over image
    // placed at (overOffset, overOffset).
    void DrawCrossFade(Graphics* g, int overOffset);
};

// The alpha a pixel must exceed for a per-pixel hit (the integer constant "opacity_threshold",
// 0 when missing), read at each call until the content is fully loaded and kept from then on.
// Shared by every widget with a pixel hit test.
int32_t OpacityThreshold();
// Drops the kept value, so the next call reads the constant again (for tests).
void ForgetOpacityThreshold();
