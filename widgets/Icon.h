#pragma once
// An ActiveWidget that glides toward a target point during the drawn-frame updates, so its
// speed follows elapsed time; it may remove itself on arrival.
#include "widgets/ActiveWidget.h"

#include <cstdint>

class Icon : public ActiveWidget {
public:
    float targetX = 0;
    float targetY = 0;
    float velocityX = 0; // pixels per update step
    float velocityY = 0;
    uint8_t removeOnArrival = 0;

    Icon(int x, int y, Image* image);

    void UpdateFractionUnpaused(float frac) override;
};
