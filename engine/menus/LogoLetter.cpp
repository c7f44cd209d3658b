/*
 * Drop and Strike set a target, a speed and a spring rate; UpdateFraction then accelerates the
 * letter down to the target and lets the spring bring it back. A velocityY of 0 means at rest.
 */
#include "engine/menus/LogoLetter.h"

#include "engine/content/ContentTables.h"
#include "engine/menus/LogoBall.h"
#include "framework/ZarnAppBase.h"

LogoLetter::LogoLetter(int x, int y, Image* picture) : PassiveWidget(x, y, picture, false) {}

void LogoLetter::Drop()
{
    falling = true;
    targetY = (gZarnApp ? gZarnApp->height : 600) / 2;
    velocityY = 12.0;
    springRate = 0.4;
    if (gZarnApp)
        gZarnApp->PlaySoundEffect(GetSoundId(L"whoosh"));
}

void LogoLetter::Strike(Image* picture, LogoBall* ball, int dx, int dy, double velocity)
{
    image = picture;
    falling = true;
    rider = ball;
    x += static_cast<float>(dx);
    targetY += dy;
    velocityY = velocity;
    springRate = 0.04;
    // Keeps the ball's height relative to the letter, so that it follows each step of the dip.
    riderOffset = ball ? ball->y - y : 0.0;
}

void LogoLetter::UpdateFraction(float frac)
{
    PassiveWidget::UpdateFraction(frac);
    if (velocityY == 0.0)
        return;
    SetNeedsRedraw();
    double position = y + frac * velocityY;
    if (falling) {
        if (position < targetY)
            velocityY += 0.1 * frac;
        else
            falling = false;
    }
    // The step that reaches the target enters here at once, at or below it, so the spring starts
    // without a false stop.
    if (!falling) {
        if (position < targetY) {
            // Back above its place: the undamped spring stops at the first return.
            position = targetY;
            velocityY = 0.0;
            // A struck letter does not report landing again, which would drop the next letter a
            // second time.
            landed = rider == nullptr;
        } else {
            velocityY += springRate * frac * (targetY - position);
        }
    }
    y = static_cast<float>(position);
    if (rider)
        rider->y = static_cast<float>(y + riderOffset);
}
