#pragma once
// One letter of the maker's logo: it falls onto its place and settles with a spring; struck by
// the ball, it dips under it with the ball riding on it and springs back.
#include "widgets/PassiveWidget.h"

class LogoBall;

class LogoLetter : public PassiveWidget {
public:
    double velocityY = 0.0;
    double targetY = 0.0;
    double springRate = 0.0;
    bool falling = false;
    bool landed = false;
    LogoBall* rider = nullptr;
    double riderOffset = 0.0;

    LogoLetter(int x, int y, Image* image);

    void Drop();
    void Strike(Image* image, LogoBall* ball, int dx, int dy, double velocity);

    void UpdateFraction(float frac) override;
};
