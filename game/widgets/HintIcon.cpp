/*
 * Slides a hint button in and out by moving coverOffset between 0, fully shown, and height, fully
 * hidden; the sign of revealSpeed gives the direction. A finished animation starts the reveal, and
 * Use starts the cover-up that ends in removal from the parent.
 */
#include "game/widgets/HintIcon.h"

#include "engine/content/ContentTables.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace {

int HintIconCentreX(int slot)
{
    Image* box = gImages[L"hud_box"];
    const int screenWidth = gZarnApp ? gZarnApp->width : 800;
    // A screen 800 wide and a box 100 wide put slot 0 at 683 and slot 1 at 728.
    return screenWidth - 67 - (box ? box->width : 0) / 2 + 45 * slot;
}

} // namespace

HintIcon::HintIcon(int slot, bool covered) : ButtonWidget(HintIconCentreX(slot), 160, L"Hint", L"", false)
{
    if (covered) {
        coverOffset = height;
        SetDisabled(true);
    }
}

void HintIcon::OnAnimationComplete(int) { revealSpeed = -GetRealConstant(L"hint_reveal_speed"); }

void HintIcon::UpdateFractionUnpaused(float f)
{
    ButtonWidget::UpdateFractionUnpaused(f);
    if (revealSpeed == 0)
        return;
    coverOffset += f * revealSpeed;
    if (revealSpeed < 0 && coverOffset <= 0) {
        revealSpeed = 0;
        SetDisabled(false);
    } else if (revealSpeed > 0 && coverOffset >= height) {
        revealSpeed = 0;
        if (parent)
            RemoveFromParent();
    }
}

void HintIcon::Draw(Graphics* g)
{
    // The icon is disabled while it slides, and then just the part from coverOffset down is drawn:
    // with height 40 and offset 30 the lower 10 rows show.
    if (disabled) {
        const int32_t offset = static_cast<int32_t>(coverOffset);
        g->SetClipRect(0, static_cast<float>(offset), width, height - offset);
    }
    ButtonWidget::Draw(g);
}

void HintIcon::Use()
{
    coverOffset = 0;
    revealSpeed = GetRealConstant(L"hint_reveal_speed");
    SetDisabled(true);
}
