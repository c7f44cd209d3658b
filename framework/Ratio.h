#pragma once
#include <cstdint>

// A fraction kept reduced by the greatest common divisor of its two fields.
struct Ratio {
    int32_t numerator = 1;
    int32_t denominator = 1;

    Ratio() = default;
    Ratio(int32_t num, int32_t den) { Set(num, den); }
    void Set(int32_t num, int32_t den);
    bool operator==(const Ratio& other) const = default;
};
