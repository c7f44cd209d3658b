#pragma once
#include <cstdint>

// One run of consecutive solid cells of a row or a column.
struct Clue {
    int32_t length = 0;
    bool satisfied = false;
};
