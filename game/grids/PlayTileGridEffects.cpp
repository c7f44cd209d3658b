// What the play grid shows: the clues and the line highlight, the cell animations, the holes
// of lines without clues, the clue-number introduction, the clue fade, and the explosion with
// its flying tiles and the grid's spring.
#include "game/grids/PlayTileGrid.h"

#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "framework/Random.h"
#include "framework/ZarnAppBase.h"
#include "game/grids/PlayGridHost.h"
#include "game/widgets/MistakeMeter.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace {

// The spring ends when the grid has come to rest this close to its home, even if damping never
// swings it back across from the right.
constexpr double kSpringEpsilon = 0.05;

// Falls back to 600 when there is no application or its height is not positive, so flying tiles
// still get a height to land at.
int ScreenHeight() { return gZarnApp && gZarnApp->height > 0 ? gZarnApp->height : 600; }

} // namespace

std::pair<int32_t, int32_t> PlayTileGrid::ClueOffsets() const
{
    // Without a usable number image the offsets are zero, which also keeps the divisions below
    // away from a zero divisor.
    if (!numberImage || numberImage->numCols <= 0 || numberImage->numRows <= 0)
        return {0, 0};
    // A cel is the sheet divided by its columns and rows. A 20-pixel cel in a 30-pixel cell gets
    // offset 5; a larger cel gets a negative one.
    const int32_t w = numberImage->width / numberImage->numCols;
    const int32_t h = numberImage->height / numberImage->numRows;
    return {(cellSize - w) / 2, (cellSize - h) / 2};
}

std::pair<int32_t, int32_t> PlayTileGrid::ClueNumberCel(const Clue& clue, bool highlighted) const
{
    const int32_t variant = clue.satisfied ? 2 : highlighted ? 1 : 0;
    // Satisfied wins over highlighted, and each grid size owns three rows: a highlighted clue of
    // length 3 in a 10 x 10 grid is column 2, row 1 + 3 * (2 - 1) = 4.
    return {clue.length - 1, variant + 3 * (GetSize() / 5 - 1)};
}

bool PlayTileGrid::ShowsLineHighlight() const
{
    // During a press neither hovering nor the disabled state counts, so a drag that leaves the
    // grid keeps its highlight.
    if (isDown)
        return action != 0;
    return mouseOver && !disabled;
}

void PlayTileGrid::Draw(Graphics* g)
{
    const bool highlight = ShowsLineHighlight();
    if (highlight)
        QueueOnTopDraw(0);
    TileGrid::Draw(g);
    g->FlushBatch();
    if (clueOpacity <= 0)
        return;
    Graphics clues(*g);
    // The clues stay at the grid's home while it springs: with homeX 100 and x at 88 they shift by
    // 12, which cancels the movement.
    if (springing)
        clues.Translate(static_cast<float>(homeX) - x, static_cast<float>(homeY) - y);
    // No line has index -1, so without the highlight no clue is drawn highlighted.
    const int32_t column = highlight ? lineEnd.x : -1;
    const int32_t row = highlight ? lineEnd.y : -1;
    const auto [ox, oy] = ClueOffsets();
    if (clueOpacity < 1) {
        Color tint = gColorWhite;
        tint.alpha = static_cast<int32_t>(clueOpacity * 255);
        clues.SetColor(tint);
        clues.SetTintImages(true);
    }
    const int32_t n = GetSize();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t lc = static_cast<int32_t>(columnClues[i].size());
        // The last clue lies in the cell just outside the grid's edge and the first of three lies
        // three cells out. ShowClueNumbers uses the same positions, so the two must change
        // together.
        for (int32_t k = 0; k < lc; ++k)
            DrawClueNumber(&clues, cellSize * i + ox, oy - (lc - k) * cellSize, 0, i, k, i == column);
        const int32_t lr = static_cast<int32_t>(rowClues[i].size());
        for (int32_t k = 0; k < lr; ++k)
            DrawClueNumber(&clues, ox - (lr - k) * cellSize, cellSize * i + oy, 1, i, k, i == row);
    }
    clues.FlushBatch();
}

void PlayTileGrid::DrawClueNumber(Graphics* g, int x, int y, int kind, int line, int index, bool highlighted)
{
    if (!numberImage)
        return;
    const Clue& clue = kind == 0 ? columnClues[line][index] : rowClues[line][index];
    const auto [column, row] = ClueNumberCel(clue, highlighted);
    g->DrawImageCel(numberImage, x, y, column, row);
}

void PlayTileGrid::DrawOnTop(Graphics* g)
{
    if (!ShowsLineHighlight() || !TakesInput())
        return;
    const int32_t n = GetSize();
    const int32_t cx = lineEnd.x;
    const int32_t cy = lineEnd.y;
    g->SetColor(highlightColor);
    // Four bars cover the row and column of lineEnd but leave out that cell. With 10 cells and cx
    // 3, the left bar spans 3 cells and the right one 6, starting at cell 4.
    if (cx > 0)
        g->FillRect(0, cy * cellSize, cx * cellSize, cellSize);
    if (cy > 0)
        g->FillRect(cx * cellSize, 0, cellSize, cy * cellSize);
    if (cx < n - 1)
        g->FillRect((cx + 1) * cellSize, cy * cellSize, (n - 1 - cx) * cellSize, cellSize);
    if (cy < n - 1)
        g->FillRect(cx * cellSize, (cy + 1) * cellSize, cellSize, (n - 1 - cy) * cellSize);
    Image* cell = highlightImage;
    // A press is marked by its action, a mere hover by the selected tool.
    if (isDown ? action == 2 : shovelSelected)
        cell = holeHighlightImage;
    if (!cell)
        return;
    // The line must be horizontal or vertical: the loop below stops only on reaching lineEnd, and
    // stepY stays 0 whenever stepX is set. A single cell has no step and is drawn once.
    const int32_t stepX = lineEnd.x != lineStart.x ? (lineEnd.x > lineStart.x ? 1 : -1) : 0;
    const int32_t stepY = stepX == 0 && lineEnd.y != lineStart.y ? (lineEnd.y > lineStart.y ? 1 : -1) : 0;
    CellPoint at = lineStart;
    for (;;) {
        g->DrawImage(cell, at.x * cellSize, at.y * cellSize);
        if (at == lineEnd || (stepX == 0 && stepY == 0))
            break;
        at.x += stepX;
        at.y += stepY;
    }
}

void PlayTileGrid::StartCellAnimation(int x, int y, const std::wstring& script, int delay)
{
    auto* cell = new AnimationWidget(script, x * cellSize + cellSize / 2, y * cellSize + cellSize / 2, true);
    cell->SetVariableInt(L"delay", delay);
    cell->SetVariableInt(L"dim", GetSize());
    Listen(cell);
    // The id is filed and the cell stored before AddWidget, so a script that ends at once still
    // finds its entry to erase in OnAnimationPersist.
    pendingCellAnimations.insert(cell->serial);
    cellAnimations[x][y] = cell;
    AddWidget(cell);
}

// Only the id is known here, so the whole grid is searched. The pointer is cleared, not deleted;
// FadeTiles and the explosion skip null cells.
void PlayTileGrid::ForgetCellAnimation(int id)
{
    for (auto& column : cellAnimations)
        for (AnimationWidget*& cell : column)
            if (cell && cell->serial == id)
                cell = nullptr;
}

void PlayTileGrid::InitGridHoles()
{
    const int32_t n = GetSize();
    for (int32_t i = 0; i < n; ++i) {
        if (columnClues[i].empty())
            for (int32_t y = 0; y < n; ++y)
                if (!IsRevealed(i, y)) {
                    // Marking the cell first gives it a single animation: where an empty column 2
                    // crosses an empty row 4, the row pass finds (2, 4) already revealed.
                    revealed[i][y] = 1;
                    StartCellAnimation(i, y, L"init_hole", 0);
                }
        if (rowClues[i].empty())
            for (int32_t x = 0; x < n; ++x)
                if (!IsRevealed(x, i)) {
                    revealed[x][i] = 1;
                    StartCellAnimation(x, i, L"init_hole", 0);
                }
    }
}

void PlayTileGrid::ShowClueNumbers()
{
    const auto [ox, oy] = ClueOffsets();
    const int32_t n = GetSize();
    auto add = [&](int px, int py, const Clue& clue) {
        auto* number = new AnimationWidget(L"intro_number", 0, 0, true);
        number->SetVariableInt(L"x", px);
        number->SetVariableInt(L"y", py);
        // The frame is a single index here, not a column and row: length 3 in a 10 x 10 grid gives
        // 2 + 60 * (2 - 1) = 62.
        number->SetVariableInt(L"frame", (clue.length - 1) + 60 * (n / 5 - 1));
        number->SetVariableInt(L"delay", RandInt(150) + 10);
        Listen(number);
        clueNumberWidgets.push_back(number);
        pendingClueNumbers.insert(number->serial);
    };
    for (int32_t i = 0; i < n; ++i) {
        const int32_t lc = static_cast<int32_t>(columnClues[i].size());
        for (int32_t k = 0; k < lc; ++k)
            add(cellSize * i + ox, oy - (lc - k) * cellSize, columnClues[i][k]);
        const int32_t lr = static_cast<int32_t>(rowClues[i].size());
        for (int32_t k = 0; k < lr; ++k)
            add(ox - (lr - k) * cellSize, cellSize * i + oy, rowClues[i][k]);
    }
    SetDisabled(true);
    if (clueNumberWidgets.empty()) {
        // With no clues no number would ever report back and the grid would stay disabled, so a
        // made-up id goes through the normal ending.
        pendingClueNumbers.insert(-1);
        OnAnimationPersist(-1);
        return;
    }
    // Added only once all are pending and the grid is disabled: a number whose script ends
    // at once (an empty or missing one) must not enable the grid early, nor be disabled after
    // the last one enabled it.
    const std::vector<AnimationWidget*> numbers = clueNumberWidgets;
    // Walks a copy, because OnAnimationPersist may empty clueNumberWidgets while numbers are still
    // being added.
    for (AnimationWidget* number : numbers)
        AddWidget(number);
}

void PlayTileGrid::OnAnimationPersist(int id)
{
    // Cell animations and clue numbers report through the same callback; a cell's id is dropped
    // here and never touches the introduction.
    if (pendingCellAnimations.erase(id))
        return;
    // Unknown or repeated ids stop here, as does each number but the last one pending.
    if (!pendingClueNumbers.erase(id) || !pendingClueNumbers.empty())
        return;
    // The member is emptied before any widget is removed, so nothing reached from the removal can
    // find the old pointers in it.
    const std::vector<AnimationWidget*> landed = std::move(clueNumberWidgets);
    clueNumberWidgets.clear();
    for (AnimationWidget* number : landed)
        if (number->parent)
            number->RemoveFromParent();
    // Up to now Draw has skipped the clues at opacity 0; from here it draws them in place of the
    // removed widgets.
    clueOpacity = 1;
    SetDisabled(false);
}

void PlayTileGrid::StartClueFade() { clueFading = true; }

void PlayTileGrid::UpdateUnpaused()
{
    TileGrid::UpdateUnpaused();
    if (!clueFading)
        return;
    // A full fade takes about 100 updates from opacity 1. The value may end slightly below 0,
    // which Draw treats as invisible.
    clueOpacity -= 0.01f;
    if (clueOpacity <= 0)
        clueFading = false;
}

void PlayTileGrid::StartExplosion()
{
    StartClueFade();
    // A repeated call ends here, since the meter is forgotten after its first explosion.
    if (!mistakeMeter)
        return;
    explosion = mistakeMeter->Explode(this);
    mistakeMeter = nullptr; // it has left the screen
    // An explosion that ended at once never signals: the tiles fly now, or the lost puzzle
    // would wait for its fail panel for ever.
    if (!explosion)
        OnAnimationSignal(-1, L"explode");
}

void PlayTileGrid::OnAnimationSignal(int, const std::wstring& text)
{
    // A second signal would throw tiles that are gone and ask for the panel again.
    if (text != L"explode" || exploded)
        return;
    exploded = true;
    springing = true;
    // Home is taken before the first spring step moves the grid; Draw and the spring both measure
    // from it.
    homeX = static_cast<int32_t>(x);
    homeY = static_cast<int32_t>(y);
    // Positive speed constants throw the grid left and up.
    velocityX = -GetRealConstant(L"explosion_grid_speed_horiz");
    velocityY = -GetRealConstant(L"explosion_grid_speed_vert");
    springX = GetRealConstant(L"explosion_grid_spring_horiz");
    springY = GetRealConstant(L"explosion_grid_spring_vert");
    damping = GetRealConstant(L"explosion_grid_dampening");
    const int32_t n = GetSize();
    const int screenHeight = ScreenHeight();
    for (int32_t cx = 0; cx < n; ++cx)
        for (int32_t cy = 0; cy < n; ++cy) {
            AnimationWidget* cell = cellAnimations[cx][cy];
            // Only solid cells that still have an animation fly; holes stay in the grid.
            if (!cell || solution[cx][cy] == 0)
                continue;
            auto tile = cell->objectsByName.find(L"tile");
            if (tile != cell->objectsByName.end() && tile->second) {
                DynamicWidget* object = tile->second;
                // The debris is handed to the host instead of the grid, so it needs the tile's
                // screen position.
                const FPoint at = object->GetScreenPosition(0, 0);
                auto* debris = new DynamicWidget(static_cast<int>(at.x), static_cast<int>(at.y), object->image, 1.0f);
                debris->SetFrame(object->frame);
                const int r = RandInt(4);
                // Tiles higher up fall longer: at y 200 on a 600-pixel screen, 40 is added to the
                // random part.
                const int duration = RandIntRange(25, 40) + (screenHeight - static_cast<int>(debris->y)) / 10;
                // r = 0 gives a sideways distance of 100 pixels and r = 3 gives 175, to either
                // side.
                int dx = (r + 4) * 25;
                if (RandInt(2) == 0)
                    dx = -dx;
                debris->MoveInArc(static_cast<int>(debris->x) + dx, screenHeight, -50, -150, duration, kKeepValue,
                                  false);
                debris->removeWhenDone = 1;
                // Without a host nothing takes the debris, so it is deleted here.
                if (host)
                    host->AddDebris(debris);
                else
                    delete debris;
            }
            // The pointer is cleared before the widget is removed, so the grid never holds a
            // removed cell.
            cellAnimations[cx][cy] = nullptr;
            if (cell->parent)
                cell->RemoveFromParent();
        }
    if (host)
        host->ShowFailPanel();
}

void PlayTileGrid::UpdateFractionUnpaused(float f)
{
    TileGrid::UpdateFractionUnpaused(f);
    if (!springing)
        return;
    const int32_t old = static_cast<int32_t>(x);
    const double nx = x + f * velocityX;
    const double ny = y + f * velocityY;
    Move(static_cast<float>(nx), static_cast<float>(ny));
    // The position has moved with the old velocity; now the spring pulls towards home and damping
    // shrinks the result. With home 100, nx 80, velocity -20, spring 0.1, f 1 and damping 0.9, it
    // becomes (2 - 20) * 0.9 = -16.2.
    velocityX = ((homeX - nx) * springX * f + velocityX) * damping;
    velocityY = ((homeY - ny) * springY * f + velocityY) * damping;
    // The opening kick to the left does not count, as the grid must first have been right of home.
    // Only the horizontal return is tested; any vertical distance left is closed by the jump home.
    const bool swungBack = old > homeX && nx <= homeX && velocityX < 0;
    const bool atRest = std::abs(velocityX) < kSpringEpsilon && std::abs(velocityY) < kSpringEpsilon &&
                        std::abs(homeX - nx) < kSpringEpsilon && std::abs(homeY - ny) < kSpringEpsilon;
    if (swungBack || atRest) {
        springing = false;
        // Landing exactly on home removes the remaining fraction, so the clues do not jump when
        // Draw stops shifting them.
        Move(static_cast<float>(homeX), static_cast<float>(homeY));
    }
}

void PlayTileGrid::FadeTiles(const CellColumns& revealTimes, int delay)
{
    const int32_t n = GetSize();
    // Both sizes bound the loops, so a smaller or ragged table of times leaves the remaining tiles
    // unfaded.
    for (int32_t cx = 0; cx < n && cx < static_cast<int32_t>(revealTimes.size()); ++cx)
        for (int32_t cy = 0; cy < n && cy < static_cast<int32_t>(revealTimes[cx].size()); ++cy)
            if (AnimationWidget* cell = cellAnimations[cx][cy]) {
                // The delay is set before the script starts, and is relative: a reveal time of 250
                // with delay 40 gives 210.
                cell->SetVariableInt(L"fade-delay", revealTimes[cx][cy] - delay);
                cell->StartByName(L"fade_tile");
            }
}
