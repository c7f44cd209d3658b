/*
 * Plain value types for integer and float rectangles, stored as a corner and a size.
 */
#pragma once
#include <cstdint>

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    Rect() = default;
    Rect(int32_t x_, int32_t y_, int32_t w, int32_t h) : x(x_), y(y_), width(w), height(h) {}

    // Touching rectangles give a zero-width or zero-height rectangle on the shared edge;
    // separate ones give (0, 0, 0, 0).
    Rect Intersection(const Rect& other) const;
    // The right and bottom edges are outside: x 5 with width 10 covers 5 to 14. Neighbours
    // therefore never share a point, and a zero-sized rectangle contains none.
    bool Contains(int32_t px, int32_t py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const Rect& other) const = default;
};

struct FRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    FRect() = default;
    FRect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    // Not explicit, so a Rect can be passed where an FRect is expected; coordinates beyond 2^24
    // may be rounded.
    FRect(const Rect& r)
        : x(static_cast<float>(r.x)), y(static_cast<float>(r.y)), width(static_cast<float>(r.width)),
          height(static_cast<float>(r.height))
    {
    }

    FRect Intersection(const FRect& other) const;
    bool Contains(float px, float py) const;
    // Compares the floats exactly, without a tolerance.
    bool operator==(const FRect& other) const = default;
};
