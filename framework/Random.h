#pragma once
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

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
    // min + (next modulo (max - min)), the difference taken as unsigned; min when max equals
    // min, without drawing.
    int32_t NextRange(int32_t min, int32_t max);
    // min + next / 2147483647 x (max - min): min to max, both ends possible; min when max
    // equals min, without drawing.
    float NextFloatRange(float min, float max);
};

extern RandomGenerator gRandom;

int RandInt(int range);
float RandFloat(float range);
float RandFloatD(double range);
int RandIntRange(int min, int max);
float RandFloatRange(float min, float max);
void SeedRandom(uint32_t seed);

// The game's shuffles: each position from the second on is exchanged with one drawn uniformly
// from 0 to it, by the runtime's rand (seeded from the tick count at start-up).
template <typename T>
void ShuffleWithRand(std::vector<T>& items)
{
    for (size_t i = 1; i < items.size(); ++i)
        std::swap(items[i], items[static_cast<size_t>(std::rand()) % (i + 1)]);
}
