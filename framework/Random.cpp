/*
 * Generates repeatable pseudo-random numbers and scales them to integer and float ranges. The free
 * functions share gRandom, so every draw shifts what later callers get, and the same seed with the
 * same calls repeats the sequence.
 */
#include "framework/Random.h"

RandomGenerator gRandom(4357);

void RandomGenerator::Seed(uint32_t seed)
{
    if (seed == 0)
        seed = 4357;
    state[0] = seed;
    for (uint32_t i = 1; i < 624; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
    // Marks the block as used up, so the first Next generates a new one.
    index = 624;
}

uint32_t RandomGenerator::Next()
{
    if (index >= 624) {
        // Updated in place in ascending order: later entries read ones already renewed through the
        // wrapped indices, so the order affects the sequence.
        for (int i = 0; i < 624; ++i) {
            uint32_t y = (state[i] & 0x80000000u) | (state[(i + 1) % 624] & 0x7fffffffu);
            state[i] = state[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
        }
        index = 0;
    }
    uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y & 0x7fffffffu;
}

// n must not be 0; RandInt checks this before calling.
uint32_t RandomGenerator::NextBelow(uint32_t n) { return Next() % n; }

float RandomGenerator::NextFloat(float range)
{
    // The divisor is the largest value Next returns, so range itself can come up.
    return static_cast<float>(static_cast<double>(Next()) / 2147483647.0 * range);
}

int32_t RandomGenerator::NextRange(int32_t min, int32_t max)
{
    if (max == min)
        return min;
    // Unsigned arithmetic: a range wider than 2^31 must not overflow.
    const uint32_t range = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
    // max is excluded: for -5 to 5 the range is 10, and a draw of 27 gives -5 + 7 = 2.
    return static_cast<int32_t>(static_cast<uint32_t>(min) + Next() % range);
}

float RandomGenerator::NextFloatRange(float min, float max)
{
    if (max == min)
        return min;
    return static_cast<float>(min + static_cast<double>(Next()) / 2147483647.0 * (static_cast<double>(max) - min));
}

int RandInt(int range)
{
    // An empty range draws nothing and leaves the sequence where it was.
    if (range == 0)
        return 0;
    return static_cast<int>(gRandom.NextBelow(static_cast<uint32_t>(range)));
}

float RandFloat(float range) { return range == 0.0f ? 0.0f : gRandom.NextFloat(range); }

float RandFloatD(double range)
{
    return range == 0.0 ? 0.0f : gRandom.NextFloat(static_cast<float>(range));
}

int RandIntRange(int min, int max) { return min + RandInt(max - min); }

float RandFloatRange(float min, float max) { return min + RandFloat(max - min); }

void SeedRandom(uint32_t seed) { gRandom.Seed(seed); }
