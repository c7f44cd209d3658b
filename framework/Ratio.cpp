#include "framework/Ratio.h"

void Ratio::Set(int32_t num, int32_t den)
{
    int32_t a = num;
    int32_t b = den;
    while (b != 0) {
        int32_t r = a % b;
        a = b;
        b = r;
    }
    if (a == 0) {
        // Both zero: no common divisor; keep the fields as given rather than divide by zero.
        numerator = num;
        denominator = den;
        return;
    }
    numerator = num / a;
    denominator = den / a;
}
