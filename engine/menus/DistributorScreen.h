#pragma once
// A distributor's screen: one picture read straight from its file, centred on white, for 400
// updates or until a left click. Its picture is its own. A screen whose picture cannot be read
// is never shown (the splash sequence deletes it and moves on).
#include "engine/Menu.h"

#include <cstdint>
#include <string>

class DistributorScreen : public Menu {
public:
    int32_t updateCount = 0;

    explicit DistributorScreen(const std::string& imageFile);
    ~DistributorScreen() override;

    void Finish();

    void Update() override;
    void Draw(Graphics* g) override;
    void OnMouseDown(int x, int y, int clickCount) override;
};
