#pragma once
// Shared by the play grid and jar tests: an application with its widget manager, a fake play
// screen (also the HUD layer) that logs what the grid asks of it, pictures of known sizes in
// gImages, a one-puzzle gPuzzles, the rules of gGridStats, a profile state, and small scripts
// ("tile_*" pause for their "delay" and persist, "revealed_tile" flies for five updates).
// Every table, the profile selection and both random sources are restored afterwards.
#include "engine/content/AnimationDefinition.h"
#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "framework/Random.h"
#include "framework/StringUtils.h"
#include "framework/ZarnAppBase.h"
#include "game/data/GameTables.h"
#include "game/data/ProfileRecord.h"
#include "game/grids/PlayGridHost.h"
#include "game/grids/PlayTileGrid.h"
#include "graphics/Image.h"
#include "tests/engine/ContentTablesReset.h"
#include "tests/game/GameTestSupport.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gridtest {

using EventLog = std::vector<std::string>;

// A play screen over the widget kind Base, also its own HUD layer, noting what the grid asks
// of it; a fixture's member, so the widget manager does not delete it.
template <typename Base> class RecordingPlayHost : public Base, public PlayGridHost {
public:
    EventLog log;
    bool hasHud = true;
    std::vector<Widget*> debris;

    template <typename... Args> explicit RecordingPlayHost(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        this->deleteWhenRemoved = 0;
    }
    void StopInput() override { log.push_back("stop input"); }
    void CycleTool() override { log.push_back("cycle tool"); }
    void AwardHint() override { log.push_back("award hint"); }
    WidgetContainer* GetHudLayer() override { return hasHud ? this : nullptr; }
    void AddDebris(Widget* piece) override
    {
        debris.push_back(piece);
        this->AddWidget(piece);
    }
    void ShowFailPanel() override { log.push_back("fail panel"); }
    void OpenNotice(const std::wstring& keyPrefix, const std::wstring& fontName) override
    {
        log.push_back("notice " + WStringToString(keyPrefix) + " " + WStringToString(fontName));
    }
};

using FakePlayScreen = RecordingPlayHost<Widget>;

// Rows of '0' and '1', top first, as a column-major solution.
inline CellColumns FromRows(const std::vector<std::string>& rows)
{
    CellColumns cells(rows.empty() ? 0 : rows[0].size(), std::vector<int32_t>(rows.size(), 0));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            cells[x][y] = rows[y][x] == '1' ? 1 : 0;
    return cells;
}

// The rows as the only puzzle, (0, 0, 0), of gPuzzles, in a set that gSets holds too.
inline void SetFixturePuzzle(const std::vector<std::string>& rows)
{
    PuzzleRecord record;
    record.solution = FromRows(rows);
    gPuzzles[0] = {PuzzleSet{record}};
    gSets[0] = {SetRecord{}};
}

// The cell size of the fixture pictures, and the centre of a cell in grid coordinates.
constexpr int kFixtureCell = 30;
inline int CellCentre(int cell) { return cell * kFixtureCell + kFixtureCell / 2; }

// A press, drag and release from one cell to another with the button (clicks code).
inline void DragLine(PlayTileGrid* grid, int x0, int y0, int x1, int y1, int clicks = 1)
{
    grid->OnMouseDown(CellCentre(x0), CellCentre(y0), clicks);
    grid->OnMouseDrag(CellCentre(x1), CellCentre(y1));
    grid->OnMouseRelease(CellCentre(x1), CellCentre(y1));
}

using gametest::RunUpdates;
using gametest::Statement;

// The cells' scripts: "tile_*" pause for their "delay" and persist, "revealed_tile" flies for
// five updates.
inline void SetFixtureTileScripts()
{
    const std::vector<AnimationStatement> tile = {Statement(L"pause", {{L"time", L"delay"}}), Statement(L"persist")};
    for (const wchar_t* name : {L"tile_solid", L"tile_hole", L"tile_invalid_hole", L"tile_invalid_solid"})
        gametest::SetScript(name, tile);
    gametest::SetScript(L"revealed_tile", {Statement(L"pause", {{L"time", L"5"}})});
}

class PlayGridTest : public ::testing::Test {
protected:
    static constexpr int kCell = kFixtureCell;

    void SetUp() override
    {
        savedRandom = gRandom;
        app = std::make_unique<ZarnAppBase>();
        app->widgetManager->AddWidget(&screen);
        for (int n : {5, 10, 15, 20}) {
            AddImage(L"Grid" + std::to_wstring(n), n * kCell + 12, n * kCell + 12, 1, 1);
            AddImage(L"Grid" + std::to_wstring(n) + L"Highlight", kCell, kCell, 1, 1);
            AddImage(L"Grid" + std::to_wstring(n) + L"HighlightX", kCell, kCell, 1, 1);
        }
        AddImage(L"GridNumbers", 20 * 20, 12 * 20, 20, 12); // 20 x 20 cels: offsets 5, 5
        AddImage(L"jar_back", 8 * 40, 100, 8, 1);
        AddImage(L"jar_front", 4 * 40, 100, 4, 1);
        gIntConstants.Set(L"jar_fill_speed", 2);
        gIntConstants.Set(L"jar_empty_speed", 1);
        SetFixtureTileScripts();
        gametest::SetScript(L"init_hole", {Statement(L"pause", {{L"time", L"delay"}}), Statement(L"persist")});
        gGridStats[5] = GridStats{4, 1, 3};
        gCurrentProfileState = &profile;
    }

    void TearDown() override
    {
        screen.RemoveAllWidgets(true, true); // as the game removes every widget before it ends
        app->widgetManager->RemoveWidget(&screen);
        app.reset();
        gCurrentProfileState = nullptr;
        ClearGameTables();
        for (Image* image : images)
            delete image;
        enginetest::ClearContentTables();
        gRandom = savedRandom;
        std::srand(1);
    }

    Image* AddImage(const std::wstring& name, int w, int h, int cols, int rows)
    {
        Image* image = gametest::BlankImage(w, h, cols, rows);
        images.push_back(image);
        gImages.Set(name, image);
        return image;
    }

    // A grid over the rows as puzzle (0, 0, 0), on the play screen and enabled.
    PlayTileGrid* MakeGrid(const std::vector<std::string>& rows)
    {
        SetFixturePuzzle(rows);
        auto* grid = new PlayTileGrid(0, 0, 0);
        grid->host = &screen;
        screen.AddWidget(grid);
        grid->SetDisabled(false);
        return grid;
    }

    void Steps(int count) { RunUpdates(app->widgetManager, count); }
    static int Centre(int cell) { return CellCentre(cell); }
    static void Line(PlayTileGrid* grid, int x0, int y0, int x1, int y1, int clicks = 1)
    {
        DragLine(grid, x0, y0, x1, y1, clicks);
    }

    std::unique_ptr<ZarnAppBase> app;
    FakePlayScreen screen;
    ProfileState profile;
    std::vector<Image*> images;
    RandomGenerator savedRandom;
};

} // namespace gridtest
