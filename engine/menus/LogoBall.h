#pragma once
// The ball of the maker's logo: it flies in from the lower left, lands three times (squashing
// for three periods each time) and rests in its place at the end of the word.
#include "widgets/PassiveWidget.h"

#include <cstdint>

class LogoBall : public PassiveWidget {
public:
    double velocityX = 4.41;
    double velocityY = -9.6;
    int32_t bounceCount = 0;
    bool justHit = false;
    int32_t squashTimer = -1; // -1: not squashing
    int32_t squashPeriod = 0;
    int32_t floorY[3] = {};

    LogoBall();

    void Update() override;
    void UpdateFraction(float frac) override;
    void Draw(Graphics* g) override;
};
