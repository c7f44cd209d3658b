/*
 * Converts colours between components, packed integers and premultiplied form, and multiplies them
 * component by component. Scaling is integer division by 255, which drops fractions. The
 * premultiplied flag decides whether alpha still has to be applied, so it is applied only once.
 */
#include "framework/Color.h"

const Color gColorBlack(0, 0, 0, 255);
const Color gColorWhite(255, 255, 255, 255);

Color::Color(uint32_t packed)
    : red(static_cast<int32_t>((packed >> 16) & 0xff)),
      green(static_cast<int32_t>((packed >> 8) & 0xff)),
      blue(static_cast<int32_t>(packed & 0xff)),
      alpha(static_cast<int32_t>(packed >> 24))
{
    if (alpha == 0)
        alpha = 255;
}

namespace {
uint32_t Pack(int32_t a, int32_t r, int32_t g, int32_t b)
{
    // No masking: components outside 0..255 spill into their neighbours, as callers expect.
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}
} // namespace

uint32_t Color::ToInt() const
{
    if (alpha == 255 || premultiplied)
        return Pack(alpha, red, green, blue);
    if (alpha == 0)
        return 0;
    // The packed result is premultiplied: red 200 at alpha 128 becomes 100.
    return Pack(alpha, red * alpha / 255, green * alpha / 255, blue * alpha / 255);
}

Color Color::ToPremultiplied() const
{
    if (premultiplied)
        return *this;
    if (alpha == 255)
        return Color(red, green, blue, alpha, true);
    return Color(red * alpha / 255, green * alpha / 255, blue * alpha / 255, alpha, true);
}

Color Color::Multiply(const Color& a, const Color& b)
{
    // Mixed forms are both converted first; the flags then agree, so the call recurses only once.
    if (a.premultiplied != b.premultiplied)
        return Multiply(a.ToPremultiplied(), b.ToPremultiplied());
    return Color(a.red * b.red / 255, a.green * b.green / 255, a.blue * b.blue / 255,
                 a.alpha * b.alpha / 255, a.premultiplied);
}
