/*
 * Assigns a drawing state field by field; the copy constructor in the header runs the same code on
 * members that already hold their defaults.
 */
#include "graphics/GraphicsState.h"

GraphicsState& GraphicsState::operator=(const GraphicsState& other)
{
    if (this == &other)
        return *this;
    transX = other.transX;
    transY = other.transY;
    clip = other.clip;
    drawState.drawMode = other.drawState.drawMode;
    drawState.cullBackFaces = other.drawState.cullBackFaces;
    drawState.effect = other.drawState.effect;
    drawState.hasTransform = other.drawState.hasTransform;
    // Without a source transform, drawState.transform keeps its old value, so hasTransform must be
    // tested before it is read.
    if (other.drawState.hasTransform)
        drawState.transform = other.drawState.transform;
    color = other.color;
    font = other.font;
    colorizeImages = other.colorizeImages;
    hasTint = other.hasTint;
    tint = other.tint;
    batching = other.batching;
    batchLayer = other.batchLayer;
    offscreenLayer = other.offscreenLayer;
    return *this;
}
