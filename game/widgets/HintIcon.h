#pragma once
// A hint in the HUD box: a button that uncovers from the bottom up once its trail has landed,
// and covers from the top down and leaves once it is used.
#include "engine/content/AnimationListener.h"
#include "widgets/ButtonWidget.h"

class HintIcon : public ButtonWidget, public AnimationListener {
public:
    double coverOffset = 0;
    double revealSpeed = 0;

    HintIcon(int slot, bool covered);

    void UpdateFractionUnpaused(float f) override;
    void Draw(Graphics* g) override;
    void OnAnimationComplete(int id) override;

    void Use();
};
