#pragma once
// The flag words handed down the widget tree walks, their per-container modifiers, and the
// float point the coordinate conversions return.
#include <cstdint>

enum WidgetFlags : int32_t {
    WIDGETFLAGS_UPDATE = 1,
    WIDGETFLAGS_DRAW = 2,
    WIDGETFLAGS_MOUSE = 4,
    WIDGETFLAGS_FOCUS = 8,
    WIDGETFLAGS_BATCHING = 16,
    WIDGETFLAGS_OFFSCREEN_LAYER = 32,
};

struct FlagsMod {
    int32_t addFlags = 0;
    int32_t removeFlags = 0;

    int32_t Apply(int32_t flags) const { return (flags | addFlags) & ~removeFlags; }
};

struct ModalFlags {
    int32_t flagsAboveModal = 0;
    int32_t flagsBelowModal = 0;
    uint8_t aboveModal = 0;

    int32_t GetFlags() const { return aboveModal ? flagsAboveModal : flagsBelowModal; }
};

struct FPoint {
    float x = 0;
    float y = 0;
};
