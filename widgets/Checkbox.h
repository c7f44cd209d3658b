#pragma once
// An image-based two-state toggle: any press flips it and tells its CheckboxListener.
#include "widgets/Widget.h"

#include <cstdint>

class CheckboxListener;
class Image;

class Checkbox : public Widget {
public:
    CheckboxListener* listener = nullptr; // may be null
    uint8_t isChecked = 0;
    uint8_t playSounds = 1;
    int32_t highlightSound = 0;
    int32_t pressSound = 0;
    Image* offImage = nullptr; // the images are not owned; any may be missing
    Image* onImage = nullptr;
    Image* offOverImage = nullptr;
    Image* onOverImage = nullptr;
    Image* offDisabledImage = nullptr;
    Image* onDisabledImage = nullptr;

    Checkbox(Image* off, Image* offOver, Image* on, Image* onOver, CheckboxListener* checkboxListener);

    // Added after the Widget operations, in this order.
    virtual void SetChecked(bool on, bool notify);
    virtual bool IsChecked();

    void Draw(Graphics* g) override;
    void OnMouseButtonDown(int mx, int my, int button, int clickCount) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
};
