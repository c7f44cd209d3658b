#pragma once
// The copyable part of a drawing context: saved and handed back through Graphics::CopyState
// to restore a context around nested drawing.
#include "framework/Color.h"
#include "framework/Rect.h"
#include "graphics/DrawState.h"

#include <cstdint>

class Font;

class GraphicsState {
public:
    float transX = 0; // added to every coordinate given to a draw
    float transY = 0;
    FRect clip;       // destination pixels, translation applied
    DrawState drawState;
    Color color = gColorBlack;
    Font* font = nullptr; // not owned
    uint8_t colorizeImages = 0;
    uint8_t hasTint = 0;
    Color tint; // premultiplied
    uint8_t batching = 0;
    int32_t batchLayer = 0;
    uint8_t offscreenLayer = 0;

    GraphicsState() = default;
    GraphicsState(const GraphicsState& other) { *this = other; }
    // The transform is copied only when the source has one.
    GraphicsState& operator=(const GraphicsState& other);
};
