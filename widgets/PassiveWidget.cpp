/*
 * Takes the widget's size from one cel of its image and draws cel 0.
 */
#include "widgets/PassiveWidget.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"

PassiveWidget::PassiveWidget(int x, int y, Image* picture, bool isMouseVisible) : image(picture)
{
    // A 120 by 40 image with 4 columns and 2 rows gives a 30 by 20 widget. Without an image just
    // the position is set.
    if (image && image->numCols > 0 && image->numRows > 0)
        Resize(static_cast<float>(x), static_cast<float>(y), image->width / image->numCols,
               image->height / image->numRows);
    else if (image)
        Resize(static_cast<float>(x), static_cast<float>(y), image->width, image->height);
    else
        Move(static_cast<float>(x), static_cast<float>(y));
    mouseVisible = isMouseVisible;
    clip = 0;
}

PassiveWidget::~PassiveWidget() = default;

void PassiveWidget::Draw(Graphics* g)
{
    if (image)
        g->DrawImageCel(image, 0);
}
