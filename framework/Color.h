#pragma once
#include <cstdint>

// An RGBA colour with components nominally 0 to 255; packed form is 0xAARRGGBB.
class Color {
public:
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t alpha = 255;
    bool premultiplied = false;

    Color() = default;
    Color(int32_t r, int32_t g, int32_t b) : red(r), green(g), blue(b), alpha(255) {}
    Color(int32_t r, int32_t g, int32_t b, int32_t a) : red(r), green(g), blue(b), alpha(a) {}
    Color(int32_t r, int32_t g, int32_t b, int32_t a, bool premul)
        : red(r), green(g), blue(b), alpha(a), premultiplied(premul) {}
    // An alpha field of 0 reads as 255, so 0xRRGGBB means an opaque colour.
    explicit Color(uint32_t packed);

    uint32_t ToInt() const;
    Color ToPremultiplied() const;
    static Color Multiply(const Color& a, const Color& b);

    bool operator==(const Color& other) const = default;
};

extern const Color gColorBlack;
extern const Color gColorWhite;
