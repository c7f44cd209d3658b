// The jars' scaling and frames, their filling and emptying, the hint award with its one-time
// notice, the frozen hint jar, the mistake count captions, and the hint icons.
#include "tests/game/grids/PlayGridFixture.h"

#include "game/widgets/HintIcon.h"
#include "game/widgets/HintMeter.h"
#include "game/widgets/MistakeMeter.h"

using namespace gridtest;

namespace {

using MetersTest = PlayGridTest;

// Drives the jars and the hint icons by hand and compares their fields with worked values. The jar
// tests write the shared row gGridStats[5], and where frames matter the column counts of the jar
// images, before building a meter, because full, step and levelsPerFrame are checked straight
// after construction. Tiles and mistakes move a jar's target; the level follows as the screen is
// stepped. The helper here lists the frame of every level from 0 to full, so one comparison covers
// a jar's whole mapping.
std::vector<int32_t> Frames(const JarMeter& jar)
{
    std::vector<int32_t> out;
    for (int32_t level = 0; level <= jar.full; ++level)
        out.push_back(jar.FrameForLevel(level));
    return out;
}

TEST_F(MetersTest, JarsScaleToTheirFramesAndUnitsAndNeverOvershootTheirLastFrame)
{
    struct Case {
        const char* what;
        int units, frames;
        // The rows agree with step = frames / units, raised to 1 when the division gives 0, and
        // full = step x units. With 4 units and 8 frames, step is 2 and full 8; with 3 units and 4
        // frames, step is 1 and full stays 3. Without units both are 0.
        int full, step, levelsPerFrame;
        // In whole numbers the hint rows match level x frames / full - 1 and the mistake rows
        // level x (frames - 1) / full. At level 3 of 10 with 5 frames that is 15 / 10 - 1 = 0 and
        // 12 / 10 = 1. A hint jar can therefore give -1, below its first frame.
        std::vector<int32_t> hintFrames, mistakeFrames; // for levels 0 .. full
    } cases[] = {
        {"10 units, 5 frames: two cells a frame", 10, 5, 10, 1, 2,
         {-1, -1, 0, 0, 1, 1, 2, 2, 3, 3, 4}, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4}},
        {"4 units, 8 frames: two frames a cell", 4, 8, 8, 2, 1,
         {-1, 0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 1, 2, 3, 4, 5, 6, 7}},
        {"3 units, 4 frames: full is step x units", 3, 4, 3, 1, 1, {-1, 0, 1, 3}, {0, 1, 2, 3}},
        {"10 units, 4 frames: the full jar is the last cel", 10, 4, 10, 1, 2,
         {-1, -1, -1, 0, 0, 1, 1, 1, 2, 2, 3}, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3}},
        {"no units: nothing to divide", 0, 4, 0, 0, 1, {-1}, {0}},
    };
    for (const Case& c : cases) {
        gGridStats[5] = GridStats{c.units, 1, c.units};
        gImages[L"jar_back"]->numCols = c.frames;
        gImages[L"jar_front"]->numCols = c.frames;
        HintMeter hints(400, 300, 5, false);
        MistakeMeter mistakeJar(5, &hints);
        for (const JarMeter* jar : {static_cast<JarMeter*>(&hints), static_cast<JarMeter*>(&mistakeJar)}) {
            EXPECT_EQ(jar->full, c.full) << c.what;
            EXPECT_EQ(jar->step, c.step) << c.what;
            EXPECT_EQ(jar->levelsPerFrame, c.levelsPerFrame) << c.what;
        }
        EXPECT_EQ(Frames(hints), c.hintFrames) << c.what;
        EXPECT_EQ(Frames(mistakeJar), c.mistakeFrames) << c.what;
    }
}

TEST_F(MetersTest, TheHintJarRisesOneLevelPerFillPeriodAndAwardsAHintWhenFull)
{
    gGridStats[5] = GridStats{4, 1, 3};
    gImages[L"jar_back"]->numCols = 4;
    auto* hints = new HintMeter(400, 300, 5, false);
    hints->host = &screen;
    screen.AddWidget(hints);
    EXPECT_EQ(hints->x, 400 - hints->width / 2);
    EXPECT_EQ(hints->opacity, 0.0f);
    for (int i = 0; i < 4; ++i)
        hints->AddTile(); // four trails landing at once
    EXPECT_EQ(hints->target, 4);
    std::vector<int32_t> levels;
    for (int i = 0; i < 8; ++i) {
        Steps(1);
        levels.push_back(hints->level);
    }
    // The target jumps to 4 at once, but the level rises on every second step and reaches 4 on the
    // eighth. In that same step the award is made and the target falls back to 0.
    EXPECT_EQ(levels, (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(hints->target, 0) << "full: it empties";
    EXPECT_EQ(screen.log, (EventLog{"award hint", "notice hint_intro menu"}));
    EXPECT_TRUE(profile.seenHint);
    EXPECT_EQ(hints->opacity, 1.0f);
    Steps(4); // empties one level a step
    EXPECT_EQ(hints->level, 0);
    EXPECT_EQ(hints->opacity, 0.0f) << "invisible when empty";

    // The second hint of the profile shows no notice.
    screen.log.clear();
    for (int i = 0; i < 4; ++i)
        hints->AddTile();
    Steps(8);
    EXPECT_EQ(screen.log, (EventLog{"award hint"}));

    // Frozen while every slot holds a hint.
    hints->SetEnabled(false);
    // A tile that lands while the jar is disabled is dropped, not saved up: the target does not
    // move.
    hints->AddTile();
    EXPECT_EQ(hints->target, 0);
    hints->SetEnabled(true);

    // With hints off it fills and stays full.
    auto* off = new HintMeter(400, 300, 5, true);
    off->host = &screen;
    screen.AddWidget(off);
    screen.log.clear();
    // Six tiles against a full of 4: the target stops at 4, and the 12 steps are more than the 8 a
    // complete fill takes.
    for (int i = 0; i < 6; ++i)
        off->AddTile();
    Steps(12);
    EXPECT_EQ(off->level, 4);
    EXPECT_EQ(off->target, 4);
    EXPECT_TRUE(screen.log.empty());
}

TEST_F(MetersTest, TheMistakeJarCountsArrivalsOverTheLimitAndIsIdleOnceFull)
{
    gGridStats[5] = GridStats{4, 1, 3};
    gIntConstants.Set(L"jar_front_dx", 7);
    gIntConstants.Set(L"jar_front_dy", -9);
    HintMeter hints(400, 300, 5, false);
    auto* jar = new MistakeMeter(5, &hints);
    screen.AddWidget(jar);
    EXPECT_EQ(jar->x, hints.x + 7);
    EXPECT_EQ(jar->y, hints.y - 9);
    EXPECT_TRUE(jar->disabled);
    EXPECT_EQ(jar->CountText(), L"0/3");
    for (int i = 0; i < 3; ++i)
        jar->AddMistake();
    EXPECT_EQ(jar->CountText(), L"3/3");
    EXPECT_FALSE(jar->IsIdle());
    jar->AddMistake(); // never past full
    EXPECT_EQ(jar->target, jar->full);
    jar->shown = 3;
    // One level takes fillSpeed steps, so this is long enough to rise from empty to full.
    Steps(jar->fillSpeed * jar->full);
    EXPECT_TRUE(jar->IsIdle());
    EXPECT_EQ(jar->frame, 3);
}

TEST_F(MetersTest, AHintIconUncoversWhenItsTrailLandsAndCoversAndLeavesOnceUsed)
{
    AddImage(L"HintUp", 40, 40, 1, 1);
    AddImage(L"hud_box", 200, 100, 1, 1);
    gRealConstants.Set(L"hint_reveal_speed", 10.0f);
    auto* icon = new HintIcon(1, true);
    screen.AddWidget(icon);
    EXPECT_EQ(icon->y, 160);
    EXPECT_EQ(icon->coverOffset, 40);
    EXPECT_TRUE(icon->disabled);
    icon->UpdateFractionUnpaused(1.0f);
    EXPECT_EQ(icon->coverOffset, 40) << "still until its trail lands";
    icon->OnAnimationComplete(0);
    // The cover starts at 40 and moves 10 per update: three updates leave 10, and the fourth
    // brings it to 0 and enables the icon.
    for (int i = 0; i < 3; ++i)
        icon->UpdateFractionUnpaused(1.0f);
    EXPECT_EQ(icon->coverOffset, 10);
    EXPECT_TRUE(icon->disabled);
    icon->UpdateFractionUnpaused(1.0f);
    EXPECT_FALSE(icon->disabled) << "uncovered: it can be clicked";
    EXPECT_EQ(icon->revealSpeed, 0);

    icon->Use();
    EXPECT_TRUE(icon->disabled);
    EXPECT_EQ(icon->coverOffset, 0);
    for (int i = 0; i < 3; ++i)
        icon->UpdateFractionUnpaused(1.0f);
    EXPECT_EQ(icon->parent, &screen);
    // The fourth update of 10 completes the way back to 40. The icon is still read after it has
    // left, so leaving must not free it at once.
    icon->UpdateFractionUnpaused(1.0f);
    EXPECT_EQ(icon->parent, nullptr) << "covered again: it leaves";

    HintIcon next(2, false);
    EXPECT_FALSE(next.disabled);
    EXPECT_EQ(next.coverOffset, 0);
}

} // namespace
