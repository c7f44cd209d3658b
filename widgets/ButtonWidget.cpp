/*
 * Turns mouse events and timed updates into button state, then draws the image and label that
 * match it. The mouse handlers play sounds, call the listener and let RefreshFontState pick the
 * font, while Update moves overFade and Draw reads the result. Construction runs through
 * ResetDefaults and, for buttons built with a label, through Setup, which also sizes the widget.
 * State fonts are private duplicates, whereas images stay borrowed. Content lookups do not insert,
 * so a missing name yields null or zero.
 */
#include "widgets/ButtonWidget.h"

#include "engine/content/ContentTables.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/SysFont.h"
#include "widgets/ButtonListener.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace {

constexpr int kStateNormal = 0;
constexpr int kStateOver = 1;
constexpr int kStateDown = 2;
constexpr int kStateDisabled = 3;
constexpr int kUnlimitedWrap = 4096;
// One above the largest 8-bit alpha of 255, so it cannot be mistaken for a usable threshold.
constexpr int32_t kThresholdUnread = 256;

// The alpha a pixel must exceed for a pixel hit; kept once the content is fully loaded.
int32_t gOpacityThreshold = kThresholdUnread;

// The tables' value for a name, without inserting it: the loading thread may be filling the
// tables while widgets are built.
template <typename V>
V ContentValue(const ContentTable<V>& table, const wchar_t* name)
{
    V value{};
    table.TryGet(name, &value);
    return value;
}

bool ContentLoaded() { return !gZarnApp || gZarnApp->loaded; }

// Truncates: a fraction of 0.5 gives 127, not 128. The fraction must lie in 0 to 1 for the result
// to fit a byte.
uint8_t ToAlpha(double fraction) { return static_cast<uint8_t>(static_cast<int>(fraction * 255)); }

} // namespace

int32_t OpacityThreshold()
{
    if (gOpacityThreshold != kThresholdUnread)
        return gOpacityThreshold;
    const int32_t value = ContentValue(gIntConstants, L"opacity_threshold");
    // A value read before the constants are in would stay wrong for the whole run.
    if (ContentLoaded())
        gOpacityThreshold = value;
    return value;
}

void ForgetOpacityThreshold() { gOpacityThreshold = kThresholdUnread; }

ButtonWidget::ButtonWidget(ButtonListener* buttonListener)
{
    ResetDefaults();
    listener = buttonListener;
    clip = 0;
    handCursor = 1;
}

ButtonWidget::ButtonWidget(const std::wstring& labelText, int centreX, int y, Image* image) : ButtonWidget(nullptr)
{
    Setup(image, labelText, centreX, y, nullptr, nullptr, nullptr);
}

ButtonWidget::ButtonWidget(int centreX, int y, const std::wstring& imageName, const std::wstring& labelText,
                           bool labelIsTextKey)
    : ButtonWidget(nullptr)
{
    Image* normal = ContentValue(gImages, (imageName + L"Up").c_str());
    Image* over = ContentValue(gImages, (imageName + L"Over").c_str());
    Image* down = ContentValue(gImages, (imageName + L"Down").c_str());
    Image* disabledLook = ContentValue(gImages, (imageName + L"Disabled").c_str());
    std::wstring text = labelText;
    if (labelIsTextKey)
        text = ContentValue(gLocalizedTexts, labelText.c_str());
    Setup(normal, text, centreX, y, down, over, disabledLook);
}

ButtonWidget* ButtonWidget::ButtonWidgetFromImages(int centreX, int y, const std::wstring& imageName,
                                                   const std::wstring& labelText, bool labelIsTextKey)
{
    return new ButtonWidget(centreX, y, imageName, labelText, labelIsTextKey);
}

ButtonWidget* ButtonWidget::ButtonWidgetWithLabel(const std::wstring& labelText, int centreX, int y, Image* normal)
{
    return new ButtonWidget(labelText, centreX, y, normal);
}

ButtonWidget::~ButtonWidget()
{
    DeleteOwnedFonts();
    for (Widget* w : pendingChildren)
        delete w;
    pendingChildren.clear();
}

// Only overwrites the font pointers, so owned fonts must be deleted beforehand. It also clears the
// listener, which means a later Setup drops one that was assigned earlier.
void ButtonWidget::ResetDefaults()
{
    label.clear();
    labelJustification = 0;
    font = nullptr;
    std::fill(std::begin(stateFonts), std::end(stateFonts), nullptr);
    normalImage = overImage = downImage = disabledImage = nullptr;
    listener = nullptr;
    overFade = 0;
    // A missing constant leaves a step of 0, which makes the change between images immediate.
    fadeOutStep = ContentValue(gRealConstants, L"button_fade_out");
    fadeInStep = ContentValue(gRealConstants, L"button_fade_in");
    playSounds = 1;
    highlightSound = ContentValue(gSounds, L"Highlight");
    pressSound = ContentValue(gSounds, L"Button");
    labelWrapWidth = 0;
    labelOffsetX = labelOffsetY = 0;
    labelPressOffsetX = labelPressOffsetY = 1;
    imagePressOffset = 1;
    pixelHitTest = 0;
    fontState = kStateNormal;
}

void ButtonWidget::DeleteOwnedFonts()
{
    for (Font*& f : stateFonts) {
        delete f;
        f = nullptr;
    }
    delete fallbackFont;
    fallbackFont = nullptr;
    font = nullptr;
}

void ButtonWidget::Setup(Image* normal, const std::wstring& labelText, int centreX, int y, Image* down, Image* over,
                         Image* disabledLook)
{
    // The fonts a second set-up replaces are this button's own; queued children stay queued.
    DeleteOwnedFonts();
    ResetDefaults();
    SetFont(ContentValue(gFonts, L"button"));
    label = labelText;
    normalImage = normal;
    overImage = over;
    downImage = down;
    disabledImage = disabledLook;

    int32_t w = 0, h = 0;
    // The first image present sets the size, in the order normal, over, down, disabled; the label
    // is measured only when there is no image.
    if (Image* first = normal ? normal : over ? over : down ? down : disabledLook) {
        w = first->width;
        h = first->height;
    } else if (font && !label.empty()) {
        w = font->StringWidth(label);
        h = font->GetHeight();
    }
    // centreX is the middle and y the top edge: centre 400 with width 101 gives a left edge of 400
    // - 50 = 350.
    Resize(static_cast<float>(centreX - w / 2), static_cast<float>(y), w, h);
}

void ButtonWidget::SetFont(Font* newFont) { SetFontForState(newFont, kStateNormal); }

// Stores a duplicate, so the font passed in stays with the caller. A null font clears the slot,
// and an out-of-range state is ignored.
void ButtonWidget::SetFontForState(Font* newFont, int state)
{
    if (state < kStateNormal || state > kStateDisabled)
        return;
    delete stateFonts[state];
    stateFonts[state] = newFont ? newFont->Duplicate() : nullptr;
    if (state == fontState) {
        font = stateFonts[state];
        SetNeedsRedraw();
    }
    RefreshFontState();
}

// Disabled outranks pressed, and pressed outranks over. A wanted state without a font changes
// nothing: font and fontState stay as they are, so a button with just a normal font keeps it
// throughout.
void ButtonWidget::RefreshFontState()
{
    int wanted = kStateNormal;
    if (disabled)
        wanted = kStateDisabled;
    else if (isDown && isOver)
        wanted = kStateDown;
    else if (isOver)
        wanted = kStateOver;
    if (wanted != fontState && stateFonts[wanted]) {
        fontState = wanted;
        font = stateFonts[wanted];
        SetNeedsRedraw();
    }
}

bool ButtonWidget::IsButtonDown() { return isDown && isOver && !disabled; }

void ButtonWidget::SetDisabled(bool on)
{
    Widget::SetDisabled(on);
    RefreshFontState();
    if (disabledImage)
        SetNeedsRedraw();
}

void ButtonWidget::UseFallbackFont()
{
    if (font)
        return;
    if (!fallbackFont)
        fallbackFont = new SysFont(gZarnApp, "Arial Unicode MS", 10);
    font = fallbackFont;
}

void ButtonWidget::OnMouseEnter()
{
    if (playSounds && !disabled && gZarnApp)
        gZarnApp->PlaySoundEffect(highlightSound);
    // Without a fade-in step, a remainder from an interrupted fade-out would keep Draw in the
    // cross-fade; at 0 it shows the over image at once.
    if (fadeInStep == 0 && overFade > 0)
        overFade = 0;
    RefreshFontState();
    if (isDown || overImage)
        SetNeedsRedraw();
    if (listener)
        listener->OnButtonEnter(serial);
}

void ButtonWidget::OnMouseLeave()
{
    if (fadeOutStep == 0 && overFade > 0)
        overFade = 0;
    RefreshFontState();
    if (isDown || overImage)
        SetNeedsRedraw();
    if (listener)
        listener->OnButtonLeave(serial);
}

void ButtonWidget::OnMouseMove(int mx, int my)
{
    if (listener)
        listener->OnButtonMouseMove(serial, mx, my);
}

void ButtonWidget::OnMouseButtonDown(int, int, int button, int clickCount)
{
    if (button != 0) {
        isDown = 0;
        return;
    }
    if (playSounds && !disabled && gZarnApp)
        gZarnApp->PlaySoundEffect(pressSound);
    if (listener)
        listener->OnButtonPressClicks(serial, clickCount);
    RefreshFontState();
    SetNeedsRedraw();
}

void ButtonWidget::OnMouseButtonUp(int, int, int button, int)
{
    if (button != 0)
        return;
    // Releasing outside the button, or while the application lacks focus, gives no click.
    if (isOver && manager && manager->hasAppFocus && listener)
        listener->OnButtonClick(serial);
    RefreshFontState();
    SetNeedsRedraw();
}

void ButtonWidget::Update()
{
    Widget::Update();
    if (isDown && isOver && listener)
        listener->OnButtonHeld(serial);

    if (isOver) {
        // A step of 0.25 reaches 1 in four updates, and min stops any overshoot.
        if (fadeInStep > 0 && overFade < 1) {
            overFade = std::min(1.0, overFade + fadeInStep);
            SetNeedsRedraw();
        }
    } else if (!isDown && overFade > 0) {
        // While the button is held the fade-out waits, so dragging off it keeps the over look
        // until release.
        overFade = fadeOutStep > 0 ? std::max(0.0, overFade - fadeOutStep) : 0.0;
        SetNeedsRedraw();
    }
}

// overImage must be set; normalImage may be null. At an overFade of 0.25 the normal image gets
// alpha 191 and the over image 63. The saved state is copied back so later drawing does not
// inherit these settings.
void ButtonWidget::DrawCrossFade(Graphics* g, int overOffset)
{
    const GraphicsState saved(*g);
    g->SetTintImages(true);
    g->SetOffscreenLayer(true);
    if (normalImage) {
        g->SetColor(Color(255, 255, 255, ToAlpha(1 - overFade)));
        g->DrawImage(normalImage, 0, 0);
    }
    g->SetColor(Color(255, 255, 255, ToAlpha(overFade)));
    g->DrawImage(overImage, overOffset, overOffset);
    g->CopyState(saved);
}

void ButtonWidget::Draw(Graphics* g)
{
    if (!label.empty())
        UseFallbackFont();
    g->SetFont(font);
    const bool pressed = isDown && isOver && !disabled;

    // The wrap band may differ from the button's width. On a width of 200, a centred band of 300
    // starts at -50 and a right-aligned one at -100, so middles or right edges coincide.
    const int32_t wrap = labelWrapWidth == 0 ? width : labelWrapWidth < 0 ? kUnlimitedWrap : labelWrapWidth;
    int32_t labelX = labelJustification == 0 ? (width - wrap) / 2 : labelJustification == 1 ? width - wrap : 0;
    int32_t labelY = 0;
    if (font && !label.empty()) {
        const int32_t textHeight = Graphics::GetWordWrappedHeight(g, wrap, label, -1, nullptr);
        const int32_t ascent = font->GetAscent();
        // Baseline of the first line, raised by half the height of any further lines. With ascent
        // 12, height 40, no offset or padding, text height 30 and font height 15: (12 + 40 - 2 -
        // 1) / 2 = 24, less 15 / 2 = 7, gives 17.
        labelY = (ascent + height - ascent / 6 - 1) / 2 + labelOffsetY -
                 (textHeight - font->GetHeight() + font->GetAscentPadding()) / 2;
    }
    labelX += labelOffsetX;

    if (!pressed) {
        if (disabled && disabledImage) {
            g->DrawImage(disabledImage, 0, 0);
        } else if (overFade > 0 && overImage) {
            if (overFade >= 1)
                g->DrawImage(overImage, 0, 0);
            else
                DrawCrossFade(g, 0);
        } else if ((isOver || isDown) && overImage) {
            g->DrawImage(overImage, 0, 0);
        } else if (normalImage) {
            g->DrawImage(normalImage, 0, 0);
        }
    } else {
        // A down image carries its own pressed look and stays in place; a substitute is shifted by
        // imagePressOffset to show the press. The label shifts in both cases.
        if (downImage) {
            g->DrawImage(downImage, 0, 0);
        } else if (overImage) {
            if (overFade > 0 && overFade < 1 && normalImage)
                DrawCrossFade(g, imagePressOffset);
            else
                g->DrawImage(overImage, imagePressOffset, imagePressOffset);
        } else if (normalImage) {
            g->DrawImage(normalImage, imagePressOffset, imagePressOffset);
        }
        labelX += labelPressOffsetX;
        labelY += labelPressOffsetY;
    }

    if (!label.empty()) {
        g->SetColor(gColorWhite);
        g->WriteWordWrappedAtBaseline(label, labelX, labelY, wrap, labelJustification);
    }
}

bool ButtonWidget::HitTest(float px, float py)
{
    if (!Widget::HitTest(px, py))
        return false;
    if (!pixelHitTest)
        return true;
    Image* image = normalImage ? normalImage : overImage ? overImage : downImage ? downImage : disabledImage;
    if (!image)
        return true;
    const int32_t column = static_cast<int32_t>(px);
    const int32_t row = static_cast<int32_t>(py);
    if (column < 0 || row < 0 || column >= image->width || row >= image->height)
        return false;
    // Single-frame and device-only images keep no pixels to test: the rectangle decides.
    const uint32_t* pixels = image->GetBits();
    if (!pixels)
        return true;
    // Alpha is the top byte of the pixel, and the comparison is strict: with a threshold of 128,
    // alpha 128 misses and 129 hits.
    const uint32_t alpha = pixels[static_cast<size_t>(row) * image->width + column] >> 24;
    return static_cast<int32_t>(alpha) > OpacityThreshold();
}

void ButtonWidget::OnAddedToContainer(WidgetContainer* newParent)
{
    Widget::OnAddedToContainer(newParent);
    // The cast gives null for a container that is no ButtonListener, and a listener given earlier
    // is kept.
    if (!listener)
        listener = dynamic_cast<ButtonListener*>(newParent);
    while (!pendingChildren.empty()) {
        Widget* child = pendingChildren.front();
        // Leaves the queue before the container takes it, so the destructor cannot delete a child
        // that was handed over.
        pendingChildren.pop_front();
        newParent->AddWidget(child);
    }
}

void ButtonWidget::OnRemovedFromContainer(WidgetContainer* oldParent)
{
    NotifyRemoved(serial);
    // Cleared even when it was passed in explicitly, so the button adopts its next container if
    // that is a listener.
    listener = nullptr;
    Widget::OnRemovedFromContainer(oldParent);
}
