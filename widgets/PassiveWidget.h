#pragma once
// A picture shown as one cel of its image, which can also listen to buttons and to animation
// scripts for the classes built on it.
#include "engine/content/AnimationListener.h"
#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

class Image;

class PassiveWidget : public Widget, public ButtonListener, public AnimationListener {
public:
    Image* image = nullptr; // not owned; may be null

    PassiveWidget(int x, int y, Image* picture, bool isMouseVisible);
    ~PassiveWidget() override;

    void Draw(Graphics* g) override;
};
