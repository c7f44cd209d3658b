/*
 * Update and UpdateFraction share the ball's motion: UpdateFraction moves it, applies gravity and
 * detects landings, while Update counts the squash and then launches the next flight. A landing
 * sets squashTimer to 0, and the end of the squash sets it back to -1. LogoScreen reads and clears
 * justHit.
 */
#include "engine/menus/LogoBall.h"

#include "engine/content/ContentTables.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace {

int AppWidth() { return gZarnApp ? gZarnApp->width : 800; }
int AppHeight() { return gZarnApp ? gZarnApp->height : 600; }

const int32_t kSquashPeriods[3] = {6, 7, 5};

} // namespace

LogoBall::LogoBall() : PassiveWidget(AppWidth() / 2 - 740, AppHeight() / 2 + 350, gImages[L"Ball"], false)
{
    if (image) {
        image->numCols = 3;
        width = image->width / 3;
    }
    const int h = AppHeight();
    floorY[0] = h / 2 - 101;
    floorY[1] = h / 2 - 102;
    floorY[2] = h / 2 + 4;
}

void LogoBall::Update()
{
    PassiveWidget::Update();
    if (squashTimer < 0)
        return;
    ++squashTimer;
    if (squashPeriod > 0 && squashTimer % squashPeriod == 0)
        SetNeedsRedraw();
    // The first period is 6, so that squash ends at 18. bounceCount was already raised on landing:
    // 1 and 2 pick the next flight, 3 leaves the ball at rest.
    if (squashTimer < 3 * squashPeriod)
        return;
    squashTimer = -1;
    if (bounceCount == 1) {
        velocityX = 2.76;
        velocityY = -2.8;
    } else if (bounceCount == 2) {
        velocityX = 1.98;
        velocityY = -3.4;
    }
}

void LogoBall::UpdateFraction(float frac)
{
    PassiveWidget::UpdateFraction(frac);
    if (velocityX == 0.0)
        return;
    SetNeedsRedraw();
    const bool squashing = squashTimer >= 0;
    x = static_cast<float>(x + frac * velocityX * (squashing ? 0.5 : 1.0));
    if (squashing)
        return;
    y = static_cast<float>(y + frac * velocityY);
    velocityY += 0.1 * frac;
    // Only a falling ball can land, and the bounceCount test keeps the floorY index within 0 to 2.
    if (velocityY <= 0.0 || bounceCount > 2 || y < floorY[bounceCount])
        return;
    squashTimer = 0;
    justHit = true;
    squashPeriod = kSquashPeriods[bounceCount];
    if (bounceCount == 2) {
        y = static_cast<float>(floorY[2]);
        velocityX = 0.0;
        velocityY = 0.0;
    }
    if (gZarnApp)
        gZarnApp->PlaySoundEffect(GetSoundId(bounceCount < 2 ? L"bounce" : L"land"));
    ++bounceCount;
}

void LogoBall::Draw(Graphics* g)
{
    if (!image)
        return;
    // With period 6, timer values 0-5 give cel 1, 6-11 cel 2 and 12-17 cel 1 again.
    const int cel = squashTimer < 0 || squashPeriod <= 0 ? 0 : 1 + (squashTimer / squashPeriod) % 2;
    g->DrawImageCel(image, cel);
}
