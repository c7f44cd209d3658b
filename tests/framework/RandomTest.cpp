/*
 * Checks RandomGenerator and the free helpers around the global gRandom against the standard
 * library and against a second generator with the same seed. Such a reference shows not just the
 * values but also how many draws an operation used, because one draw too many would put the two
 * out of step. SeedRandom has to come before the helper calls whose exact values are compared.
 */
#include "framework/Random.h"

#include <gtest/gtest.h>
#include <random>

TEST(Random, MatchesStandardMersenneTwisterWithTopBitCleared)
{
    for (uint32_t seed : {4357u, 1u, 123456789u}) {
        RandomGenerator g(seed);
        std::mt19937 reference(seed);
        // The state holds 624 words, so 2000 draws renew it several times. Masking with 0x7fffffff
        // removes the top bit that this generator clears.
        for (int i = 0; i < 2000; ++i) // crosses the regeneration of the state
            ASSERT_EQ(g.Next(), reference() & 0x7fffffffu) << "seed " << seed << " draw " << i;
    }
}

TEST(Random, SeedZeroIsSeed4357)
{
    RandomGenerator a(0), b(4357);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.Next(), b.Next());
    SeedRandom(0);
    uint32_t first = gRandom.Next();
    SeedRandom(4357);
    EXPECT_EQ(gRandom.Next(), first);
}

TEST(Random, RangeHelpers)
{
    SeedRandom(99);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(RandInt(1), 0);
        // The integer range leaves out its upper end, giving 3 to 6, while the float range may
        // reach its end exactly.
        int v = RandIntRange(3, 7);
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 7);
        float f = RandFloatRange(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_EQ(RandIntRange(5, 5), 5);

    // Zero ranges do not draw.
    SeedRandom(7);
    // Stays at its first draw while the zero-range calls run, so the final comparison fails if one
    // of them consumed a number.
    RandomGenerator reference(7);
    EXPECT_EQ(RandInt(0), 0);
    EXPECT_EQ(RandFloat(0.0f), 0.0f);
    EXPECT_EQ(RandFloatD(0.0), 0.0f);
    // As unsigned, -1 is 0xFFFFFFFF, larger than any 31-bit draw, so the remainder is the draw
    // itself.
    EXPECT_EQ(static_cast<uint32_t>(RandInt(-1)), reference.Next()); // negative = huge unsigned
}

TEST(Random, NextFloatReachesTheTopOfItsRange)
{
    RandomGenerator g;
    // The largest 31-bit value maps to exactly the range.
    EXPECT_EQ(static_cast<float>(static_cast<double>(0x7fffffffu) / 2147483647.0 * 1.0f), 1.0f);
    SeedRandom(5);
    RandomGenerator reference(5);
    uint32_t next = reference.Next();
    EXPECT_FLOAT_EQ(RandFloat(2.0f), static_cast<float>(next / 2147483647.0 * 2.0));
}

TEST(Random, GeneratorRangeOperations)
{
    struct Case {
        const char* name;
        int32_t min;
        int32_t max;
    } cases[] = {
        {"positive", 3, 7},
        {"negative to positive", -5, 5},
        {"reversed: the difference as unsigned", 7, 3},
        {"wider than 2^31", -2000000000, 2000000000},
    };
    for (const Case& c : cases) {
        RandomGenerator g(11);
        RandomGenerator reference(11);
        // Unsigned subtraction keeps the odd cases defined: 3 - 7 wraps to 0xFFFFFFFC, and the
        // widest case gives 4000000000, which fits 32 bits unsigned but not signed. Adding min
        // back wraps the same way before the conversion to signed.
        const uint32_t range = static_cast<uint32_t>(c.max) - static_cast<uint32_t>(c.min);
        for (int i = 0; i < 200; ++i) {
            const uint32_t next = reference.Next();
            EXPECT_EQ(g.NextRange(c.min, c.max), static_cast<int32_t>(static_cast<uint32_t>(c.min) + next % range))
                << c.name;
        }
    }
    // Equal ends give min without drawing.
    RandomGenerator g(3);
    RandomGenerator reference(3);
    EXPECT_EQ(g.NextRange(9, 9), 9);
    EXPECT_EQ(g.NextFloatRange(2.5f, 2.5f), 2.5f);
    // This first reference draw must match the generator's next one, which shows that the two
    // equal-ended calls took nothing from the sequence.
    const uint32_t next = reference.Next();
    EXPECT_FLOAT_EQ(g.NextFloatRange(-1.0f, 3.0f), static_cast<float>(-1.0 + next / 2147483647.0 * 4.0));
    for (int i = 0; i < 1000; ++i) {
        const float f = g.NextFloatRange(10.0f, 20.0f);
        EXPECT_GE(f, 10.0f);
        EXPECT_LE(f, 20.0f);
    }
}
