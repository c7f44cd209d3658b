#pragma once
// The maker's animated logo on white: five letters fall into place one after another, the ball
// bounces in over the second and fourth letter, uncovering its trail, and lands to end the
// word; the maker's sign then shows at its upper right. Ends on its 501st update or a left
// click and hands on to the next splash step.
#include "engine/Menu.h"

#include <cstdint>
#include <vector>

class LogoBall;
class LogoLetter;

class LogoScreen : public Menu {
public:
    std::vector<LogoLetter*> letters; // children
    LogoBall* ball = nullptr;         // child once the first letter has landed
    Image* trailImage = nullptr;
    Image* signImage = nullptr;
    int32_t updateCount = 0;

    LogoScreen();
    ~LogoScreen() override;

    void Finish();

    void Update() override;
    void UpdateFraction(float frac) override;
    void Draw(Graphics* g) override;
    void OnMouseDown(int x, int y, int clickCount) override;
};
