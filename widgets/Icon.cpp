/*
 * Moves the icon by velocity times the elapsed fraction of a step, then snaps it onto the target
 * once both axes have reached or passed it. An axis with zero velocity counts as arrived.
 */
#include "widgets/Icon.h"

#include "widgets/WidgetManager.h"

Icon::Icon(int x, int y, Image* image) : ActiveWidget(x, y, image, 0) {}

void Icon::UpdateFractionUnpaused(float frac)
{
    if ((velocityX != 0 || velocityY != 0) && manager)
        manager->dirty = 1;
    if (velocityX != 0 || velocityY != 0) {
        x += frac * velocityX;
        y += frac * velocityY;
        const bool arrivedX = (velocityX > 0 && x >= targetX) || (velocityX < 0 && x <= targetX) || velocityX == 0;
        const bool arrivedY = (velocityY > 0 && y >= targetY) || (velocityY < 0 && y <= targetY) || velocityY == 0;
        if (arrivedX && arrivedY) {
            x = targetX;
            y = targetY;
            velocityX = velocityY = 0;
        }
    }
    // Also true for an icon that never had a velocity.
    if (removeOnArrival && velocityX == 0 && velocityY == 0)
        RemoveFromParent();
}
