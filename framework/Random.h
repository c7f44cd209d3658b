#pragma once
#include <cstdint>

// MT19937 with 31-bit outputs; a seed of 0 becomes 4357.
class RandomGenerator {
public:
    uint32_t state[624];
    int32_t index = 624;

    explicit RandomGenerator(uint32_t seed = 4357) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t Next();
    uint32_t NextBelow(uint32_t n);
    float NextFloat(float range);
};

extern RandomGenerator gRandom;

int RandInt(int range);
float RandFloat(float range);
float RandFloatD(double range);
int RandIntRange(int min, int max);
float RandFloatRange(float min, float max);
void SeedRandom(uint32_t seed);
