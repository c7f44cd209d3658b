// What the play grid shows: cell animations and their rest, the holes of lines without clues,
// the clue-number introduction that enables the grid, the clue fade, the line highlight, and
// the explosion with its debris and the grid's spring.
#include "tests/game/grids/PlayGridFixture.h"

#include "game/widgets/HintMeter.h"
#include "game/widgets/MistakeMeter.h"
#include "graphics/Graphics.h"
#include "tests/graphics/RecordingImage.h"

#include <cmath>

using namespace gridtest;

namespace {

class PlayTileGridEffectsTest : public PlayGridTest {
protected:
    // A grid over the rows with both jars on the screen as its trail targets.
    PlayTileGrid* MakeGridWithJars(const std::vector<std::string>& rows, HintMeter** hintsOut = nullptr,
                                   MistakeMeter** jarOut = nullptr)
    {
        // Only the grid comes enabled from MakeGrid; the jars have to be on the screen too, since
        // the explosion later takes the mistake jar off it. Callers that don't need a jar leave
        // its out pointer null.
        PlayTileGrid* grid = MakeGrid(rows);
        auto* hints = new HintMeter(400, 300, 5, false);
        auto* jar = new MistakeMeter(5, hints);
        screen.AddWidget(hints);
        screen.AddWidget(jar);
        grid->SetTrailTargets(hints, jar);
        if (hintsOut)
            *hintsOut = hints;
        if (jarOut)
            *jarOut = jar;
        return grid;
    }
};

TEST_F(PlayTileGridEffectsTest, CellAnimationsRestWhenTheyPersistOrEnd)
{
    PlayTileGrid* grid = MakeGrid({"11111", "00000", "00000", "00000", "00000"});
    // One drag brushes three cells, and each later cell gets a longer delay, so the tiles appear
    // one after another.
    Line(grid, 0, 0, 2, 0);
    AnimationWidget* last = grid->cellAnimations[2][0];
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->parent, grid);
    EXPECT_EQ(last->x, 2 * kCell + kCell / 2);
    EXPECT_EQ(last->y, kCell / 2);
    EXPECT_EQ(last->variables[L"dim"], L"5");
    EXPECT_EQ(grid->pendingCellAnimations.size(), 2u) << "the first had no delay and persisted at once";
    // 23 updates outlast the delays of both the second and the third tile.
    Steps(23);
    EXPECT_TRUE(grid->pendingCellAnimations.empty());
    // Leaving the pending list must not clear the cell's entry: the same widget goes on showing
    // the tile.
    EXPECT_EQ(grid->cellAnimations[2][0], last) << "a persisting animation stays";

    // One that ends instead of persisting is at rest too, and its entry is gone with it.
    gAnimationDefinitions.Set(L"tile_solid",
                              AnimationDefinition{L"tile_solid", {Statement(L"pause", {{L"time", L"delay"}})}});
    // Cell 3 has no delay, so its script ends during the drag and only cell 4 is left pending.
    Line(grid, 3, 0, 4, 0);
    EXPECT_EQ(grid->pendingCellAnimations.size(), 1u);
    Steps(12);
    EXPECT_TRUE(grid->pendingCellAnimations.empty());
    // The entries must be null here, because a script that ends takes its widget away and the grid
    // would otherwise hold a dangling pointer.
    EXPECT_EQ(grid->cellAnimations[3][0], nullptr);
    EXPECT_EQ(grid->cellAnimations[4][0], nullptr);
}

TEST_F(PlayTileGridEffectsTest, LinesWithoutCluesShowTheirHolesAtOnce)
{
    PlayTileGrid* grid = MakeGrid({"11110", "00000", "10110", "11010", "01110"});
    grid->InitGridHoles();
    // The one index serves twice: as the column along empty row 1 and as the row down empty column
    // 4.
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(grid->revealed[x][1], 1) << "the empty row";
        EXPECT_EQ(grid->revealed[4][x], 1) << "the empty column";
        ASSERT_NE(grid->cellAnimations[x][1], nullptr);
        EXPECT_EQ(grid->cellAnimations[x][1]->definition->name, L"init_hole");
        EXPECT_EQ(grid->cellAnimations[x][1]->variables[L"delay"], L"0");
    }
    EXPECT_EQ(grid->revealed[0][0], 0);
    // Revealing these holes costs no mistake and leaves the solid count alone: 4 + 3 + 3 + 3 = 13.
    EXPECT_EQ(grid->mistakes, 0);
    EXPECT_EQ(grid->remainingSolid, 13);
    int animations = 0;
    for (const auto& column : grid->cellAnimations)
        for (AnimationWidget* cell : column)
            animations += cell != nullptr;
    // Five cells in the row and five in the column share (4, 1), so 5 + 5 - 1 = 9. A second
    // animation there would replace the first one's entry.
    EXPECT_EQ(animations, 9) << "the crossing cell once";
}

TEST_F(PlayTileGridEffectsTest, TheLastClueNumberToRestEnablesTheGrid)
{
    gAnimationDefinitions.Set(L"intro_number", AnimationDefinition{L"intro_number",
                                                                   {Statement(L"pause", {{L"time", L"delay"}}),
                                                                    Statement(L"persist")}});
    PlayTileGrid* grid = MakeGrid({"11000", "00000", "00000", "00000", "00001"});
    grid->ShowClueNumbers();
    EXPECT_TRUE(grid->disabled);
    ASSERT_EQ(grid->clueNumberWidgets.size(), 5u); // columns 0, 1, 4 and rows 0, 4
    // The delays vary from number to number within 10 to 159, so the test reads the longest one
    // instead of assuming it.
    int maxDelay = 0;
    for (AnimationWidget* number : grid->clueNumberWidgets) {
        const int delay = std::stoi(number->variables[L"delay"]);
        EXPECT_GE(delay, 10);
        EXPECT_LT(delay, 160);
        maxDelay = std::max(maxDelay, delay);
    }
    AnimationWidget* first = grid->clueNumberWidgets[0]; // column 0's one clue
    // A 20 pixel cel centred in a 30 pixel cell is offset by (30 - 20) / 2 = 5. The clue sits one
    // cell above the grid, so y is -30 + 5 = -25. Frame 0 shows the number 1.
    EXPECT_EQ(first->variables[L"x"], L"5");
    EXPECT_EQ(first->variables[L"y"], L"-25");
    EXPECT_EQ(first->variables[L"frame"], L"0");
    EXPECT_EQ(grid->clueNumberWidgets[1]->variables[L"x"], L"-25") << "row 0's clue, left of the grid";
    // Stops one update short of the longest delay: the grid has to wait for the slowest number,
    // not the first to land.
    Steps(maxDelay - 1);
    EXPECT_TRUE(grid->disabled) << "a number is still moving";
    EXPECT_EQ(grid->clueOpacity, 0.0f);
    // The drawn clues go from hidden to fully opaque in the same step that enables the grid, so
    // there is no gap once the flying numbers are removed.
    Steps(2);
    EXPECT_FALSE(grid->disabled);
    EXPECT_EQ(grid->clueOpacity, 1.0f);
    EXPECT_TRUE(grid->clueNumberWidgets.empty());
    EXPECT_EQ(grid->widgets.size(), 0u) << "the landed numbers give way to the drawn clues";

    // Numbers that end instead of persisting land too.
    gAnimationDefinitions.Set(L"intro_number",
                              AnimationDefinition{L"intro_number", {Statement(L"pause", {{L"time", L"delay"}})}});
    PlayTileGrid* ending = MakeGrid({"10000", "00000", "00000", "00000", "00000"});
    ending->ShowClueNumbers();
    // No delay reaches 160, so 161 updates are enough whatever was drawn.
    Steps(161);
    EXPECT_FALSE(ending->disabled);
    EXPECT_TRUE(ending->pendingClueNumbers.empty());

    // Numbers whose script is missing end at once: the grid is enabled, not left disabled.
    gAnimationDefinitions.Erase(L"intro_number");
    PlayTileGrid* unscripted = MakeGrid({"10000", "00000", "00100", "00000", "00000"});
    // No updates run after this call: every number is finished before it returns, and the grid
    // must already be usable.
    unscripted->ShowClueNumbers();
    EXPECT_FALSE(unscripted->disabled);
    EXPECT_EQ(unscripted->clueOpacity, 1.0f);
    EXPECT_TRUE(unscripted->pendingClueNumbers.empty());
    EXPECT_TRUE(unscripted->clueNumberWidgets.empty());

    // Without clues the grid is enabled at once.
    PlayTileGrid* empty = MakeGrid(std::vector<std::string>(5, "00000"));
    // No number will ever land to enable this grid, so the call has to do it itself.
    empty->ShowClueNumbers();
    EXPECT_FALSE(empty->disabled);
    EXPECT_EQ(empty->clueOpacity, 1.0f);
    EXPECT_TRUE(empty->pendingClueNumbers.empty());
}

TEST_F(PlayTileGridEffectsTest, TheCluesFadeOutOverOneSecond)
{
    PlayTileGrid* grid = MakeGrid({"10000", "00000", "00000", "00000", "00000"});
    // Set by hand, as the introduction that normally makes the clues visible is not run here.
    grid->clueOpacity = 1;
    grid->StartClueFade();
    // The fade takes about 100 updates: it is still going after 99 and finished after 101.
    Steps(99);
    EXPECT_GT(grid->clueOpacity, 0.0f);
    EXPECT_TRUE(grid->clueFading);
    Steps(2);
    EXPECT_FALSE(grid->clueFading);
    // What matters is that the opacity stops changing once the fade is over, so it is compared
    // with its own settled value.
    const float settled = grid->clueOpacity;
    Steps(5);
    EXPECT_EQ(grid->clueOpacity, settled);
}

TEST_F(PlayTileGridEffectsTest, HoveringWithTheShovelHighlightsTheRowAndColumnOfTheCell)
{
    PlayTileGrid* grid = MakeGrid({"10000", "00000", "00000", "00000", "00000"});
    gColorConstants.Set(L"highlight_color", Color(1, 2, 3, 100));
    // The grid was made before the constant was set, so its own colour is given directly.
    grid->highlightColor = Color(1, 2, 3, 100);
    grid->shovelSelected = true;
    grid->OnMouseEnter();
    grid->OnMouseMove(Centre(1), Centre(3));
    EXPECT_TRUE(grid->ShowsLineHighlight());
    // Records the drawing calls instead of painting, so the exact rectangles can be compared.
    graphicstest::RecordingImage dest(800, 600);
    Graphics g(&dest);
    grid->DrawOnTop(&g);
    std::vector<Rect> fills;
    for (const auto& call : dest.calls)
        if (call.op == "FillRect") {
            fills.push_back(call.rect);
            EXPECT_EQ(call.colour.alpha, 100);
        }
    // Left, above, right and below of cell (1, 3), whose corner is at 30, 90. The cell itself is
    // left out, and the pieces reach the grid's edges: 60 + 90 = 150 across and 120 + 30 = 150
    // down.
    EXPECT_EQ(fills, (std::vector<Rect>{{0, 90, 30, 30}, {30, 0, 30, 90}, {60, 90, 90, 30}, {30, 120, 30, 30}}));

    grid->SetDisabled(true);
    EXPECT_FALSE(grid->ShowsLineHighlight()) << "not over a disabled grid";
    grid->SetDisabled(false);
    // Action 0 means the press has chosen nothing to do, so there is no line to show even though
    // the grid is enabled again.
    grid->isDown = 1;
    grid->action = 0;
    EXPECT_FALSE(grid->ShowsLineHighlight()) << "pressed without an action";
}

TEST_F(PlayTileGridEffectsTest, AFailedPuzzleSendsItsRevealedSolidTilesFlying)
{
    // Well above the one mistake made below, so the explosion starts only where the test asks for
    // it.
    gGridStats[5].mistakes = 10;
    // Persisting keeps the explosion alive after it starts, so its serial and variables can be
    // read and the signal sent by hand.
    gAnimationDefinitions.Set(L"explosion", AnimationDefinition{L"explosion", {Statement(L"persist")}});
    HintMeter* hints = nullptr;
    MistakeMeter* jar = nullptr;
    PlayTileGrid* grid = MakeGridWithJars({"11000", "00000", "00000", "00000", "00001"}, &hints, &jar);
    Line(grid, 0, 0, 2, 0); // two tiles and a hole brushed by mistake
    Line(grid, 0, 1, 0, 1, -1); // a hole dug
    // The fixture's scripts create no objects, so each cell is given a "tile" to throw. Cell 2 is
    // a hole and gets one too, which shows that the solution decides what flies, not the presence
    // of a tile.
    for (int x : {0, 1, 2}) {
        auto* tile = new DynamicWidget(3, 4, images[0], 1.0f);
        grid->cellAnimations[x][0]->RegisterObject(L"tile", tile);
    }

    grid->StartExplosion();
    EXPECT_TRUE(grid->clueFading);
    ASSERT_NE(grid->explosion, nullptr);
    EXPECT_EQ(grid->explosion->parent, &screen);
    auto* blast = dynamic_cast<AnimationWidget*>(grid->explosion);
    ASSERT_NE(blast, nullptr);
    // The variables are text made from floating-point numbers, hence the six decimals.
    EXPECT_EQ(blast->variables[L"meter-x"], L"400.000000"); // the jar's centre: 380 + 40 / 2
    EXPECT_EQ(blast->variables[L"meter-y"], L"350.000000");
    EXPECT_EQ(blast->listener, grid);
    EXPECT_EQ(jar->parent, nullptr) << "the jar leaves";
    EXPECT_EQ(hints->level, 0);

    // These must be in place before the signal, which starts the spring and gives the grid its
    // first push.
    gRealConstants.Set(L"explosion_grid_speed_horiz", 3.0f);
    gRealConstants.Set(L"explosion_grid_spring_horiz", 0.1f);
    gRealConstants.Set(L"explosion_grid_dampening", 0.9f);
    grid->OnAnimationSignal(grid->explosion->serial, L"explode");
    EXPECT_TRUE(grid->springing);
    // The place the grid springs back to, taken before it starts moving.
    EXPECT_EQ(grid->homeX, 209);
    ASSERT_EQ(screen.debris.size(), 2u) << "only the solid tiles fly";
    // Each starts where its tile was on the screen: grid, cell centre, the tile's own place.
    EXPECT_EQ(screen.debris[0]->x, 209 + 15 + 3);
    EXPECT_EQ(screen.debris[0]->y, 209 + 15 + 4);
    // The second tile is from cell 1, whose centre is 30 + 15 = 45 from the grid's edge.
    EXPECT_EQ(screen.debris[1]->x, 209 + 45 + 3);
    for (Widget* piece : screen.debris) {
        auto* tile = dynamic_cast<DynamicWidget*>(piece);
        ASSERT_NE(tile, nullptr);
        // The throw may go to either side, so only its length is bounded, from 100 to 175 pixels;
        // the height aimed for is the bottom of the screen.
        const float dx = tile->targetX - tile->x;
        EXPECT_GE(std::fabs(dx), 100.0f);
        EXPECT_LE(std::fabs(dx), 175.0f);
        EXPECT_EQ(tile->targetY, static_cast<float>(app->height > 0 ? app->height : 600));
    }
    // The thrown tile now belongs to the screen, and its cell's entry is cleared so that the grid
    // no longer refers to the old animation.
    EXPECT_EQ(grid->cellAnimations[0][0], nullptr);
    EXPECT_NE(grid->cellAnimations[2][0], nullptr) << "revealed holes stay";
    EXPECT_NE(grid->cellAnimations[0][1], nullptr);
    EXPECT_EQ(screen.log.back(), "fail panel");
}

TEST_F(PlayTileGridEffectsTest, AnExplosionThatEndsAtOnceStillBringsTheFailPanel)
{
    gGridStats[5].mistakes = 10;
    PlayTileGrid* grid = MakeGridWithJars({"11000", "00000", "00000", "00000", "00001"});
    grid->StartExplosion(); // "explosion" is not defined
    // The missing script ends inside StartExplosion, so the pointer must be null again by the time
    // the call returns, with the spring and the panel already started.
    EXPECT_EQ(grid->explosion, nullptr);
    EXPECT_TRUE(grid->springing);
    EXPECT_EQ(screen.log, (EventLog{"fail panel"}));
}

TEST_F(PlayTileGridEffectsTest, TheTilesFlyOnceWhetherTheExplosionSignalsNeverOrTwice)
{
    struct Case {
        const char* what;
        std::vector<AnimationStatement> script;
    } cases[] = {
        {"ends without the signal", {Statement(L"pause", {{L"time", L"3"}})}},
        {"signals twice", {Statement(L"signal", {{L"message", L"explode"}}), Statement(L"signal", {{L"message", L"explode"}})}},
    };
    // Both scripts must lead to one burst: the end of the animation stands in for a signal that
    // never came, and a second signal finds the grid already exploded.
    gGridStats[5].mistakes = 10;
    for (const Case& c : cases) {
        gAnimationDefinitions.Set(L"explosion", AnimationDefinition{L"explosion", c.script});
        // The screen serves both cases, so the first one's fail panel must not count for the
        // second.
        screen.log.clear();
        HintMeter* hints = nullptr;
        PlayTileGrid* grid = MakeGridWithJars({"11000", "00000", "00000", "00000", "00001"}, &hints);
        grid->StartExplosion();
        Steps(10);
        EXPECT_TRUE(grid->exploded) << c.what;
        EXPECT_EQ(screen.log, (EventLog{"fail panel"})) << c.what;
        // Clears the screen for the next case. The mistake jar needs no removal, as the explosion
        // has already taken it away.
        grid->RemoveFromParent();
        hints->RemoveFromParent();
    }
}

TEST_F(PlayTileGridEffectsTest, TheSpringComesToRestAtHome)
{
    struct Case {
        const char* what;
        double speed, spring, damping;
    } cases[] = {
        {"swings back across its home from the right", 3.0, 0.1, 0.9},
        {"damped so hard it never swings back", 3.0, 0.01, 0.5},
    };
    for (const Case& c : cases) {
        PlayTileGrid* grid = MakeGrid({"10000", "00000", "00000", "00000", "00000"});
        gRealConstants.Set(L"explosion_grid_speed_horiz", static_cast<float>(c.speed));
        gRealConstants.Set(L"explosion_grid_spring_horiz", static_cast<float>(c.spring));
        gRealConstants.Set(L"explosion_grid_dampening", static_cast<float>(c.damping));
        // No explosion widget exists here; the message alone starts the spring, which keeps the
        // test to the grid's motion.
        grid->OnAnimationSignal(0, L"explode");
        EXPECT_LT(grid->velocityX, 0);
        int steps = 0;
        bool movedAway = false;
        // The limit turns a spring that never settles into a failed check instead of an endless
        // loop.
        while (grid->springing && steps < 100000) {
            // Updates the grid directly, one whole step at a time, without running the screen's
            // other widgets.
            grid->UpdateFractionUnpaused(1.0f);
            // Without this, a spring that stopped on its first step would pass the checks for rest
            // and position.
            movedAway = movedAway || grid->x != 209;
            ++steps;
        }
        EXPECT_TRUE(movedAway) << c.what;
        EXPECT_FALSE(grid->springing) << c.what;
        // The position has to be exactly home, not merely close, or the grid would stay shifted
        // after the explosion.
        EXPECT_EQ(grid->x, 209) << c.what;
        EXPECT_EQ(grid->y, 209) << c.what;
        grid->RemoveFromParent();
    }
}

TEST_F(PlayTileGridEffectsTest, FadingTilesStartTheirFadeScriptWithTheirOwnDelay)
{
    gAnimationDefinitions.Set(L"fade_tile", AnimationDefinition{L"fade_tile", {Statement(L"persist")}});
    PlayTileGrid* grid = MakeGrid({"11000", "00000", "00000", "00000", "00000"});
    Line(grid, 0, 0, 1, 0);
    CellColumns times(5, std::vector<int32_t>(5, 0));
    // Times are indexed column first. Each delay is the cell's time less the second argument: 40 -
    // 30 = 10 and 75 - 30 = 45.
    times[0][0] = 40;
    times[1][0] = 75;
    grid->FadeTiles(times, 30);
    EXPECT_EQ(grid->cellAnimations[0][0]->variables[L"fade-delay"], L"10");
    EXPECT_EQ(grid->cellAnimations[1][0]->variables[L"fade-delay"], L"45");
    EXPECT_EQ(grid->cellAnimations[1][0]->definition->name, L"fade_tile");
}

} // namespace
