/*
 * Draws one chosen cel of a single image in every button state, and remembers the spot it was
 * placed at so that it can return there after being moved.
 */
#include "widgets/ActiveWidget.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"

ActiveWidget::ActiveWidget(int x, int y, Image* image, int anchor) : ButtonWidget(nullptr)
{
    int32_t w = 0, h = 0;
    if (image) {
        // An image without a column or row count is taken as a single cel.
        w = image->numCols > 0 ? image->width / image->numCols : image->width;
        h = image->numRows > 0 ? image->height / image->numRows : image->height;
    }
    Resize(static_cast<float>(x), static_cast<float>(y), w, h);
    // Placed without a further resize: only the anchor moves it.
    this->x -= static_cast<float>(((anchor + 1) * width) / 2);
    // Taken after the shift, so home is the left edge and not the anchor point.
    homeX = static_cast<int32_t>(this->x);
    homeY = static_cast<int32_t>(this->y);
    normalImage = overImage = downImage = image;
    SetVisible(true);
    playSounds = 0;
    clip = 0;
}

void ActiveWidget::Draw(Graphics* g)
{
    if (normalImage)
        g->DrawImageCel(normalImage, cel);
}

void ActiveWidget::OnMouseDown(int mx, int my, int clickCode)
{
    if (bringToFrontOnClick && parent)
        parent->BringToFront(this);
    Widget::OnMouseDown(mx, my, clickCode);
}

void ActiveWidget::ReturnHome() { Move(static_cast<float>(homeX), static_cast<float>(homeY)); }
