/*
 * Holds one copy of the screen and decides whether a later frame can start from it. Keep takes the
 * copy and records the screen pointer, place and key; Fits compares these and the size. Restore
 * checks none of them, so Fits has to be asked first.
 */
#include "widgets/FramePrefix.h"

#include "graphics/DrawState.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

FramePrefix::FramePrefix() = default;
FramePrefix::~FramePrefix() = default;

bool FramePrefix::Fits(const Image* screen, const Key& key) const
{
    return kept && screen && screen == screenOf && picture && picture->width == screen->width &&
           picture->height == screen->height && key == keptKey;
}

bool FramePrefix::Keep(Image* screen, int32_t place, const Key& key)
{
    kept = false;
    if (!screen || screen->width <= 0 || screen->height <= 0)
        return false;
    // The image is reused from call to call; just a change of size allocates a new one.
    if (!picture || picture->width != screen->width || picture->height != screen->height) {
        picture = std::make_unique<Image>(true);
        picture->Create(screen->width, screen->height);
    }
    {
        Graphics g(picture.get());
        g.SetDrawMode(DRAWMODE_OPAQUE);
        g.DrawImage(screen, 0, 0);
    }
    screenOf = screen;
    order = place;
    keptKey = key;
    kept = true;
    return true;
}

void FramePrefix::Restore(Image* screen)
{
    if (!kept || !screen)
        return;
    Graphics g(screen);
    g.SetDrawMode(DRAWMODE_OPAQUE);
    g.DrawImage(picture.get(), 0, 0);
}
