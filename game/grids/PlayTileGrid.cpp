// The rules of play: presses, the drag line, applying cells, mistakes, found cells, the clues'
// satisfied flags, hints, trails and their arrival, and the cursor.
#include "game/grids/PlayTileGrid.h"

#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "framework/Random.h"
#include "framework/ZarnAppBase.h"
#include "game/data/GameTables.h"
#include "game/data/ProfileRecord.h"
#include "game/data/PuzzleLookup.h"
#include "game/grids/PlayGridHost.h"
#include "game/widgets/HintMeter.h"
#include "game/widgets/MistakeMeter.h"
#include "game/widgets/TrailWidget.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// A puzzle the tables do not hold gives an empty grid: no cells, no input.
const PuzzleRecord& RecordOrNone(int mode, int set, int puzzle)
{
    // Static because the caller gets a reference, which must stay valid after this function
    // returns.
    static const PuzzleRecord none;
    const PuzzleRecord* record = FindPuzzleRecord(mode, set, puzzle);
    return record ? *record : none;
}

} // namespace

PlayTileGrid::PlayTileGrid(int mode, int set, int puzzle) : TileGrid(RecordOrNone(mode, set, puzzle))
{
    const int32_t n = GetSize();
    const std::wstring prefix = L"Grid" + std::to_wstring(n);
    highlightImage = gImages[prefix + L"Highlight"];
    holeHighlightImage = gImages[prefix + L"HighlightX"];
    numberImage = gImages[L"GridNumbers"];
    highlightColor = gColorConstants[L"highlight_color"];
    // Points into the profile's state, so a changed option counts from the next press; that state
    // must outlive the grid. A null pointer reads as off.
    if (gCurrentProfileState)
        toggleMode = &gCurrentProfileState->toggleMode;
    revealed.assign(n, std::vector<int32_t>(n, 0));
    cellAnimations.assign(n, std::vector<AnimationWidget*>(n, nullptr));
    mistakeLimit = JarMeter::StatsFor(n).mistakes;
    for (const auto& column : solution)
        for (int32_t value : column)
            if (value != 0)
                ++remainingSolid;
    flagsMod.addFlags |= 16;
    mouseVisible = 1;
    // No press starts an action until the grid is enabled.
    SetDisabled(true);
}

PlayTileGrid::~PlayTileGrid() = default;

void PlayTileGrid::SetDisabled(bool on)
{
    TileGrid::SetDisabled(on);
    if (on)
        SetHandCursor(false);
}

void PlayTileGrid::OnRemovedFromManager(WidgetManager* m) { TileGrid::OnRemovedFromManager(m); }

void PlayTileGrid::OnPlayStart() {}

// action is a bit mask: 1 claims that a cell is solid, 2 that it is a hole, 0 does nothing. Once
// it drops to 0, the rest of a line being applied changes no cell.
bool PlayTileGrid::CanApplyAction(int, int, int requested) { return (action & requested) != 0; }

void PlayTileGrid::OnLineStart(int, int, int, int, int, int) {}

void PlayTileGrid::OnLineEnd() {}

// Either meter may be null. Its trails are then not sent, and without a mistake meter IsLost never
// turns true.
void PlayTileGrid::SetTrailTargets(HintMeter* hints, MistakeMeter* mistakeJar)
{
    hintMeter = hints;
    mistakeMeter = mistakeJar;
}

// Divides by cellSize, so callers ask TakesInput first.
CellPoint PlayTileGrid::CellAt(int x, int y) const { return {x / cellSize, y / cellSize}; }

void PlayTileGrid::OnMouseDown(int x, int y, int clicks)
{
    TileGrid::OnMouseDown(x, y, clicks);
    if (!TakesInput())
        return;
    // A positive clicks value uses the selected tool. A negative one cycles the tool in toggle
    // mode, leaving action at 0, and otherwise marks holes, as zero does; singleTool rules out
    // that marking.
    if (action == 0 && Contains(x, y) && !disabled && mistakes < mistakeLimit) {
        if (clicks > 0) {
            action = shovelSelected ? 2 : 1;
        } else if (clicks < 0) {
            if (toggleMode && *toggleMode) {
                if (host)
                    host->CycleTool();
            } else if (!singleTool) {
                action = 2;
            }
        } else if (!singleTool) {
            action = 2;
        }
    } else {
        // A second button during a drag cancels the line.
        action = 0;
    }
    UpdateCursor();
    lineStart = lineEnd = CellAt(x, y);
}

void PlayTileGrid::OnMouseMove(int x, int y)
{
    TileGrid::OnMouseMove(x, y);
    if (!TakesInput())
        return;
    const CellPoint old = lineEnd;
    // With no drag under way both ends move together, so the line is the single cell under the
    // pointer.
    lineStart = lineEnd = CellAt(x, y);
    if (!(lineEnd == old))
        SetNeedsRedraw();
}

void PlayTileGrid::OnMouseEnter()
{
    TileGrid::OnMouseEnter();
    mouseOver = true;
    UpdateCursor();
}

void PlayTileGrid::OnMouseLeave()
{
    TileGrid::OnMouseLeave();
    mouseOver = false;
    UpdateCursor();
}

void PlayTileGrid::ConstrainDragEnd(int x, int y)
{
    // Keeps the end inside the grid when the pointer leaves it, then holds the line to one row or
    // column, whichever the pointer has moved further along. From (2,3), a pointer at (5,4) gives
    // (5,3); at (4,5) the distances tie and the column wins, giving (2,5).
    const int32_t last = GetSize() - 1;
    const int32_t cx = std::clamp(x / cellSize, 0, last);
    const int32_t cy = std::clamp(y / cellSize, 0, last);
    const CellPoint old = lineEnd;
    if (std::abs(cx - lineStart.x) <= std::abs(cy - lineStart.y))
        lineEnd = {lineStart.x, cy};
    else
        lineEnd = {cx, lineStart.y};
    if (!(lineEnd == old))
        SetNeedsRedraw();
}

void PlayTileGrid::OnMouseDrag(int x, int y)
{
    TileGrid::OnMouseDrag(x, y);
    if (TakesInput())
        ConstrainDragEnd(x, y);
}

void PlayTileGrid::OnMouseRelease(int x, int y)
{
    TileGrid::OnMouseRelease(x, y);
    if (!TakesInput())
        return;
    // Takes the end from the release position itself, which may differ from the last drag
    // position.
    ConstrainDragEnd(x, y);
    // A grid that left play while the button was held (solved by a hint, ended by the screen)
    // takes no line: it would reveal cells of a finished puzzle and count them as mistakes.
    if (disabled && action != 0) {
        action = 0;
        UpdateCursor();
        SetNeedsRedraw();
    }
    if (action == 0)
        return;
    // At most one step is non-zero, as the line is straight. For a single cell both are 0, and the
    // loop below applies it once because it tests for the end only afterwards.
    int stepX = 0;
    int stepY = 0;
    if (lineEnd.x != lineStart.x)
        stepX = Sign(lineEnd.x - lineStart.x);
    else
        stepY = Sign(lineEnd.y - lineStart.y);
    OnLineStart(lineStart.x, lineStart.y, lineEnd.x, lineEnd.y, stepX, stepY);
    int delay = 0;
    for (;;) {
        // May end play in the middle of the line. The loop still walks to the end, but with action
        // at 0 the remaining cells stay closed.
        ApplyAction(lineStart.x, lineStart.y, delay);
        if (lineStart == lineEnd)
            break;
        lineStart.x += stepX;
        lineStart.y += stepY;
    }
    action = 0;
    UpdateCursor();
    SetNeedsRedraw();
    OnLineEnd();
}

void PlayTileGrid::ApplyAction(int x, int y, int& delay)
{
    std::wstring outcome;
    std::wstring trail;
    bool toHints = false;
    if (!IsRevealed(x, y) && CanApplyAction(x, y, 1)) {
        revealed[x][y] = 1;
        // Narrows the mask to the one bit used, so the line goes on with the same claim. It has to
        // come before AddMistake and OnSolidFound, which may set action to 0 to stop the line.
        action = 1;
        if (!IsSolid(x, y)) {
            outcome = L"invalid_hole";
            if (mistakeMeter)
                trail = L"incorrectly_revealed_hole";
            AddMistake();
        } else {
            outcome = L"solid";
            if (hintMeter) {
                trail = L"revealed_tile";
                toHints = true;
            }
            OnSolidFound();
        }
    } else if (!IsRevealed(x, y) && CanApplyAction(x, y, 2)) {
        revealed[x][y] = 1;
        action = 2;
        if (!IsSolid(x, y)) {
            outcome = L"hole";
        } else {
            outcome = L"invalid_solid";
            if (mistakeMeter)
                trail = L"incorrectly_revealed_tile";
            AddMistake();
            // A solid cell wrongly marked as a hole is open now and cannot be found again, so it
            // counts as found besides being a mistake; otherwise remainingSolid could never reach
            // 0.
            OnSolidFound();
        }
    } else {
        return;
    }
    StartCellAnimation(x, y, L"tile_" + outcome, delay);
    if (!trail.empty()) {
        // this->x and this->y are the grid's position, since the parameters of the same names are
        // cell indices.
        const int sx = x * cellSize + static_cast<int>(this->x) + cellSize / 2;
        const int sy = y * cellSize + static_cast<int>(this->y) + cellSize / 2;
        if (toHints && hintMeter)
            SendTrail(trail, sx, sy, static_cast<int>(hintMeter->x) + hintMeter->width / 2,
                      static_cast<int>(hintMeter->y), delay, 0, &hintTrails, nullptr);
        else if (!toHints && mistakeMeter)
            SendTrail(trail, sx, sy, static_cast<int>(mistakeMeter->x) + mistakeMeter->width / 2,
                      static_cast<int>(mistakeMeter->y) + mistakeMeter->height / 2, delay, 0, &mistakeTrails,
                      nullptr);
    }
    // Only a cell that was opened adds to the delay: in a line of three whose middle cell was
    // already open, the animations start at 0 and 11.
    delay += 11;
    UpdateClues(x, y);
}

void PlayTileGrid::SendTrail(const std::wstring& script, int sx, int sy, int tx, int ty, int delay, int order,
                             std::set<int32_t>* filed, const CellPoint* reveal)
{
    auto* trail = new TrailWidget(script, sx, sy, tx, ty, delay);
    // Kept apart from the widget, because the id is still needed after the trail is deleted below.
    const int32_t id = trail->serial;
    WidgetContainer* hud = host ? host->GetHudLayer() : nullptr;
    // The id must be filed before Arrive can run, as Arrive finds out what the trail was for by
    // looking in these collections.
    if (filed)
        filed->insert(id);
    if (reveal)
        hintReveals[id] = *reveal;
    // An empty or missing script never runs to an end of its own, and a trail without a
    // layer never flies: either would keep the jar waiting for ever.
    if (!hud || trail->EndedAtOnce()) {
        delete trail;
        Arrive(id);
        return;
    }
    trail->zOrder = order;
    // The layer holds the widget from here on; the grid keeps only the id and hears of the end
    // through OnAnimationComplete.
    Listen(trail);
    hud->AddWidget(trail);
}

void PlayTileGrid::AddMistake()
{
    ++mistakes;
    // With a limit of 3, the first two mistakes leave the grid in play and the third disables it.
    // The notice appears once per profile, and not for a mistake that reaches the limit.
    if (mistakes < mistakeLimit) {
        if (gCurrentProfileState && !gCurrentProfileState->madeMistake) {
            gCurrentProfileState->madeMistake = true;
            if (host)
                host->OpenNotice(L"mistake", L"menu");
        }
    } else {
        action = 0;
        SetDisabled(true);
        if (host)
            host->StopInput();
    }
}

void PlayTileGrid::OnSolidFound()
{
    // Runs once per solid cell, because ApplyAction passes over cells that are already open.
    --remainingSolid;
    if (remainingSolid == 0) {
        action = 0;
        SetDisabled(true);
        if (host)
            host->StopInput();
    }
}

namespace {

// The satisfied flags of one line from its solution and revealed values.
void SatisfyLine(const std::vector<int32_t>& s, const std::vector<int32_t>& r, std::vector<Clue>& clues)
{
    if (clues.empty())
        return;
    const int32_t n = static_cast<int32_t>(s.size());
    // A line with all its solid cells found satisfies every clue, even while some of its holes are
    // still closed.
    bool allFound = true;
    for (int32_t i = 0; i < n; ++i)
        if (s[i] != 0 && r[i] != 1)
            allFound = false;
    for (Clue& clue : clues)
        clue.satisfied = allFound;
    if (allFound)
        return;
    const int32_t count = static_cast<int32_t>(clues.size());
    auto found = [&](int32_t i) { return s[i] != 0 && r[i] == 1; };
    // Marks clue k if its length equals the run, and reports whether it did; an index outside the
    // clues counts as no match.
    auto close = [&](int32_t k, int32_t run) {
        if (k < 0 || k >= count || clues[k].length != run)
            return false;
        clues[k].satisfied = true;
        return true;
    };

    // The first pass goes forward to the first closed cell and leaves that position in f; the
    // second comes back from the far end, no further than f. Runs between closed cells are not
    // marked, since it is not certain which clue they belong to.
    int32_t f = n;
    int32_t run = 0;
    int32_t k = -1;
    bool stopped = false;
    for (int32_t i = 0; i < n && !stopped; ++i) {
        // A run that touches a closed cell stays unsatisfied. With solid cells 0, 1 and 3 of five
        // and clues 2 and 1, opening cells 0 to 2 satisfies the first clue; without cell 2 it does
        // not.
        if (r[i] == 0) {
            f = i;
            stopped = true;
        } else if (found(i)) {
            if (i == 0 || !found(i - 1))
                ++k;
            ++run;
        } else if (run > 0) {
            if (!close(k, run)) {
                f = i - run;
                stopped = true;
            }
            run = 0;
        }
    }
    if (!stopped && run > 0)
        close(k, run);

    run = 0;
    // Counts clues down from the last. In the same line, opening only cells 2 to 4 satisfies the
    // second clue: cell 3 is a run of 1 closed off by the open hole at 2.
    k = count;
    for (int32_t j = n - 1; j >= f; --j) {
        if (r[j] == 0)
            return;
        if (found(j)) {
            if (j == n - 1 || !found(j + 1))
                --k;
            ++run;
        } else if (run > 0) {
            if (!close(k, run))
                return;
            run = 0;
        }
    }
    if (run > 0)
        close(k, run);
}

} // namespace

void PlayTileGrid::UpdateClues(int x, int y)
{
    const int32_t n = GetSize();
    SatisfyLine(solution[x], revealed[x], columnClues[x]);
    // Columns are stored whole, but a row has to be gathered from all of them. Only the lines
    // through the opened cell can have changed.
    std::vector<int32_t> s(n);
    std::vector<int32_t> r(n);
    for (int32_t i = 0; i < n; ++i) {
        s[i] = solution[i][y];
        r[i] = revealed[i][y];
    }
    SatisfyLine(s, r, rowClues[y]);
}

void PlayTileGrid::RevealHint(int x, int y, int count)
{
    std::vector<CellPoint> candidates;
    const int32_t n = GetSize();
    for (int32_t cx = 0; cx < n; ++cx)
        for (int32_t cy = 0; cy < n; ++cy)
            if (solution[cx][cy] == 1 && !IsRevealed(cx, cy))
                candidates.push_back({cx, cy});
    ShuffleWithRand(candidates);
    // A negative count gives 0, and a count above the cells left takes them all: 3 asked with 2
    // candidates gives 2.
    const size_t chosen = std::min(static_cast<size_t>(std::max(count, 0)), candidates.size());
    int delay = 0;
    for (size_t i = 0; i < chosen; ++i) {
        const CellPoint cell = candidates[i];
        // Turns 1 into 3, so a further hint cannot choose this cell while its trail is in flight.
        // The value stays non-zero, and SatisfyLine still treats the cell as solid.
        solution[cell.x][cell.y] += 2;
        SendTrail(L"revealed_tile", x, y, cell.x * cellSize + static_cast<int>(this->x) + cellSize / 2,
                  cell.y * cellSize + static_cast<int>(this->y) + cellSize / 2, delay, 1, nullptr, &cell);
        delay += 11;
    }
}

void PlayTileGrid::OnAnimationComplete(int id)
{
    if (hintTrails.count(id) || mistakeTrails.count(id) || hintReveals.count(id)) {
        Arrive(id);
        return;
    }
    if (explosion && explosion->serial == id) {
        // Cleared before the signal is raised, so that nothing called from there reaches the
        // finished widget through this pointer.
        explosion = nullptr;
        // An explosion that ended without its signal still ends the lost puzzle.
        if (!exploded)
            OnAnimationSignal(id, L"explode");
    }
    // A cell or number animation that ended instead of persisting is at rest, and gone.
    if (pendingCellAnimations.count(id) || pendingClueNumbers.count(id)) {
        OnAnimationPersist(id);
    }
    ForgetCellAnimation(id);
    auto number = std::find_if(clueNumberWidgets.begin(), clueNumberWidgets.end(),
                               [id](AnimationWidget* w) { return w->serial == id; });
    if (number != clueNumberWidgets.end())
        clueNumberWidgets.erase(number);
}

void PlayTileGrid::Arrive(int id)
{
    // Each id leaves its collection before it takes effect, so a trail counts once. IsLost also
    // relies on this, as it waits for mistakeTrails to be empty.
    if (hintTrails.erase(id)) {
        if (hintMeter)
            hintMeter->AddTile();
    } else if (mistakeTrails.erase(id)) {
        if (mistakeMeter)
            mistakeMeter->AddMistake();
    } else if (auto it = hintReveals.find(id); it != hintReveals.end()) {
        const CellPoint cell = it->second;
        hintReveals.erase(it);
        // The hint is applied as an ordinary claim of solid, whatever the player is doing at the
        // time. hintMeter is null meanwhile, so a cell given by a hint sends no tile towards the
        // next one.
        const int32_t savedAction = action;
        HintMeter* savedMeter = hintMeter;
        action = 1;
        hintMeter = nullptr;
        int delay = 0;
        // Does nothing if the player opened the cell while the trail was flying.
        ApplyAction(cell.x, cell.y, delay);
        // The line being dragged goes on only while the grid is still in play.
        action = disabled ? 0 : savedAction;
        hintMeter = savedMeter;
    }
}

bool PlayTileGrid::IsLost()
{
    // Waits until the last mistake has reached the jar and the jar has come to rest. The result is
    // kept, so later movement in the jar cannot take the loss back.
    if (!lost)
        lost = mistakes >= mistakeLimit && mistakeTrails.empty() && mistakeMeter && mistakeMeter->IsIdle();
    return lost;
}

AnimationWidget* PlayTileGrid::ChosenCursor() const
{
    if (!mouseOver || !gZarnApp || !gZarnApp->customCursors)
        return nullptr;
    // An action under way decides the cursor; the selected tool counts only while action is 0.
    const size_t index = (action == 2 || (action == 0 && shovelSelected)) ? 1 : 0;
    return index < cursorWidgets.size() ? cursorWidgets[index] : nullptr;
}

void PlayTileGrid::UpdateCursor()
{
    // The choice depends on action and mouseOver, so those must be set before this call.
    if (gZarnApp)
        gZarnApp->SetSoftwareCursor(ChosenCursor());
}
