/*
 * Turns mouse input along one axis into a value from 0 to 1 and draws the track and thumb from it.
 * The thumb position is not stored but computed from the value, so drawing and hit testing agree.
 * A press on the thumb starts a drag, later drag calls update the value, and the release, which
 * arrives through Widget::OnMouseUp, ends it. A press elsewhere on the track sets the value at
 * once and starts no drag.
 */
#include "widgets/Slider.h"

#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/SliderListener.h"
#include "widgets/WidgetManager.h"

namespace {

constexpr int kCursorPointer = 0;
constexpr int kCursorDragging = 2;

// NaN becomes 0, so a thumb position is always a number.
double Clamp01(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

} // namespace

Slider::Slider(Image* track, Image* thumb, SliderListener* sliderListener)
    : listener(sliderListener), trackImage(track), thumbImage(thumb)
{
}

void Slider::SetValue(double v)
{
    value = Clamp01(v);
    SetNeedsRedraw();
}

bool Slider::AlwaysTrue() { return true; }

int32_t Slider::ThumbLength() const
{
    if (!thumbImage)
        return 0;
    return horizontal ? thumbImage->width : thumbImage->height;
}

int32_t Slider::TrackLength() const { return horizontal ? width : height; }

int32_t Slider::ThumbPosition() const
{
    // The thumb travels over the track length less its own: with a track of 200, a thumb of 20 and
    // a value of 0.5 it starts at 90. The fraction is cut off.
    return static_cast<int32_t>((TrackLength() - ThumbLength()) * value);
}

bool Slider::OverThumb(int mx, int my) const
{
    const int32_t t = ThumbPosition();
    const int along = horizontal ? mx : my;
    return t <= along && along < t + ThumbLength();
}

void Slider::SetAppCursor(int number)
{
    if (manager && manager->app)
        manager->app->SetCursor(number);
}

void Slider::Draw(Graphics* g)
{
    if (trackImage) {
        const GraphicsState saved(*g);
        if (horizontal) {
            const int32_t c = trackImage->width / 3;
            const int32_t h = trackImage->height;
            const int32_t top = (height - h) / 2;
            // A track image narrower than three pixels has no cels to tile.
            if (c > 0) {
                g->DrawImage(trackImage, 0, top, Rect(0, 0, c, h));
                if (width - 2 * c > 0) {
                    // The clip trims the last middle tile where the end cap begins; restoring the
                    // saved state lets that cap be drawn outside it.
                    g->ClipRect(static_cast<float>(c), static_cast<float>(top), width - 2 * c, h);
                    // Rounds the number of tiles up so that they cover the whole middle. Width 95
                    // with cels of 10 gives 84 / 10 = 8 tiles at 10 to 80, the last one cut at 85.
                    const int32_t count = (width - c - 1) / c;
                    for (int32_t i = 1; i <= count; ++i)
                        g->DrawImage(trackImage, i * c, top, Rect(c, 0, c, h));
                    g->CopyState(saved);
                }
                g->DrawImage(trackImage, width - c, top, Rect(2 * c, 0, c, h));
            }
        } else {
            const int32_t h = trackImage->height / 3;
            const int32_t c = trackImage->width;
            if (h > 0) {
                g->DrawImage(trackImage, 0, 0, Rect(0, 0, c, h));
                if (height - 2 * h > 0) {
                    g->ClipRect(0, static_cast<float>(h), c, height - 2 * h);
                    const int32_t count = (height - h - 1) / h;
                    for (int32_t i = 1; i <= count; ++i)
                        g->DrawImage(trackImage, 0, i * h, Rect(0, h, c, h));
                    g->CopyState(saved);
                }
                g->DrawImage(trackImage, 0, height - h, Rect(0, 2 * h, c, h));
            }
        }
    }
    if (thumbImage) {
        const int32_t t = ThumbPosition();
        if (horizontal)
            g->DrawImage(thumbImage, t, (height - thumbImage->height) / 2);
        else
            g->DrawImage(thumbImage, (width - thumbImage->width) / 2, t);
    }
}

void Slider::OnMouseDown(int mx, int my, int)
{
    if (OverThumb(mx, my)) {
        SetAppCursor(kCursorDragging);
        // Remembers where the thumb was gripped so that it does not jump under the pointer: a
        // press at 95 on a thumb at 90 keeps 5.
        if (horizontal)
            dragOffsetX = mx - ThumbPosition();
        else
            dragOffsetY = my - ThumbPosition();
        dragging = 1;
        movedWhileDragging = 0;
        return;
    }
    if (!jumpOnTrackClick)
        return;
    const int32_t length = TrackLength();
    // A click is measured against the full track, not the thumb's room: 50 on a track of 200 gives
    // 0.25.
    const int along = horizontal ? mx : my;
    // An empty track has no position to jump to.
    SetValue(length > 0 ? static_cast<double>(along) / length : 0.0);
    if (listener) {
        // The change and the release are both reported here, since no drag follows that could
        // report them.
        listener->OnSliderChanged(serial, value);
        listener->OnSliderReleased(serial, value);
    }
    movedWhileDragging = 0;
}

void Slider::OnMouseDrag(int mx, int my)
{
    if (!dragging)
        return;
    // A thumb at least as long as the track leaves no room to move: the value stays 0.
    const int32_t room = TrackLength() - ThumbLength();
    const double previous = value;
    if (room > 0) {
        const int along = horizontal ? mx - dragOffsetX : my - dragOffsetY;
        // With a room of 180 and a grip of 5, the pointer at 140 gives 135 / 180 = 0.75. Positions
        // beyond either end are clamped.
        value = Clamp01(static_cast<double>(along) / room);
    } else {
        value = 0;
    }
    if (value != previous) {
        if (listener)
            listener->OnSliderChanged(serial, value);
        movedWhileDragging = 1;
        SetNeedsRedraw();
    }
}

void Slider::OnMouseRelease(int, int)
{
    const bool wasDragging = dragging != 0;
    dragging = 0;
    SetAppCursor(kCursorPointer);
    if (listener) {
        // The change is reported on every release, even if the value stayed the same. The end is
        // reported just for a drag that changed the value, so a track click does not report it
        // twice.
        listener->OnSliderChanged(serial, value);
        if (wasDragging && movedWhileDragging)
            listener->OnSliderReleased(serial, value);
    }
}

void Slider::OnMouseMove(int mx, int my) { SetAppCursor(OverThumb(mx, my) ? kCursorDragging : kCursorPointer); }

void Slider::OnMouseLeave()
{
    // During a drag the pointer may leave the widget without losing the dragging cursor.
    if (!dragging)
        SetAppCursor(kCursorPointer);
}
