#pragma once
// A horizontal or vertical track with a draggable thumb holding a value from 0 to 1. The track
// image holds three cels along the track: start cap, middle (tiled), end cap.
#include "widgets/Widget.h"

#include <cstdint>

class Image;
class SliderListener;

class Slider : public Widget {
public:
    SliderListener* listener = nullptr;
    double value = 0;
    Image* trackImage = nullptr; // not owned; may be missing
    Image* thumbImage = nullptr; // not owned; may be missing
    uint8_t dragging = 0;
    uint8_t movedWhileDragging = 0;
    int32_t dragOffsetX = 0;
    int32_t dragOffsetY = 0;
    uint8_t horizontal = 1;
    uint8_t jumpOnTrackClick = 1;

    Slider(Image* track, Image* thumb, SliderListener* sliderListener);

    // Added after the Widget operations, in this order.
    virtual void SetValue(double v); // clamped to 0..1; tells nobody
    virtual bool AlwaysTrue();

    void Draw(Graphics* g) override;
    void OnMouseDown(int mx, int my, int clickCode) override;
    void OnMouseDrag(int mx, int my) override;
    void OnMouseRelease(int mx, int my) override;
    void OnMouseMove(int mx, int my) override;
    void OnMouseLeave() override;

private:
    int32_t ThumbLength() const; // along the track; 0 without a thumb
    int32_t TrackLength() const; // the widget's size along the track
    int32_t ThumbPosition() const;
    bool OverThumb(int mx, int my) const;
    void SetAppCursor(int number);
};
