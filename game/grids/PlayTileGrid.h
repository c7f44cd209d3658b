#pragma once
// The playable grid of one puzzle: the action chosen from the mouse button and the tool, a
// straight line of cells dragged and applied cell by cell 11 updates apart, the mistakes
// against the limit of the grid size, the solid cells still hidden, the clues' satisfied
// flags, hints revealed when their trails land, and the trails sent to the jars. Revealed
// cells never change again. The presentation (cell animations, the clue-number introduction,
// the line highlight, the clue fade and the explosion) lives in PlayTileGridEffects.cpp.
// The five hook operations are the tutorial's seam. Main thread only.
#include "game/grids/TileGrid.h"

#include "framework/Color.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

class AnimationWidget;
class DynamicWidget;
class HintMeter;
class Image;
class MistakeMeter;
class PlayGridHost;

struct CellPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const CellPoint&) const = default;
};

class PlayTileGrid : public TileGrid {
public:
    std::vector<AnimationWidget*> cursorWidgets; // 0 the brush, 1 the shovel; not owned
    int32_t remainingSolid = 0;
    bool shovelSelected = false;
    int32_t action = 0; // 0 none, 1 solid (brush), 2 hole (shovel)
    bool* toggleMode = nullptr; // the current profile's flag, or none
    bool singleTool = false;
    bool mouseOver = false;
    CellPoint lineStart;
    CellPoint lineEnd;
    Image* highlightImage = nullptr;
    Image* holeHighlightImage = nullptr;
    CellColumns revealed; // 0 hidden, 1 revealed
    std::vector<std::vector<AnimationWidget*>> cellAnimations; // children of the grid
    std::set<int32_t> pendingCellAnimations;
    std::set<int32_t> pendingClueNumbers;
    HintMeter* hintMeter = nullptr;
    MistakeMeter* mistakeMeter = nullptr;
    int32_t mistakes = 0;
    int32_t mistakeLimit = 0;
    bool lost = false;
    std::set<int32_t> hintTrails;
    std::set<int32_t> mistakeTrails;
    std::map<int32_t, CellPoint> hintReveals;
    bool clueFading = false;
    float clueOpacity = 0;
    Image* numberImage = nullptr;
    std::vector<AnimationWidget*> clueNumberWidgets;
    Color highlightColor;
    Widget* explosion = nullptr; // made by the mistake jar, added to the play screen
    bool exploded = false;       // the tiles have flown
    bool springing = false;
    int32_t homeX = 0, homeY = 0;
    double velocityX = 0, velocityY = 0;
    double springX = 0, springY = 0;
    double damping = 0;
    // The play screen's side; not owned, may be null.
    PlayGridHost* host = nullptr;

    PlayTileGrid(int mode, int set, int puzzle);
    ~PlayTileGrid() override;

    // Replaced slots, in slot order.
    void UpdateUnpaused() override;
    void UpdateFractionUnpaused(float f) override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool on) override;
    void DrawOnTop(Graphics* g) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseDown(int x, int y, int clicks) override;
    void OnMouseRelease(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnRemovedFromManager(WidgetManager* m) override;
    void OnAnimationComplete(int id) override;
    void OnAnimationPersist(int id) override;
    void OnAnimationSignal(int id, const std::wstring& text) override;

    // Hooks for the tutorial.
    virtual void OnPlayStart();
    virtual bool CanApplyAction(int x, int y, int requested);
    virtual void OnLineStart(int startX, int startY, int endX, int endY, int stepX, int stepY);
    virtual void OnLineEnd();
    virtual void DrawClueNumber(Graphics* g, int x, int y, int kind, int line, int index, bool highlighted);

    void SetTrailTargets(HintMeter* hints, MistakeMeter* mistakeJar);
    void RevealHint(int x, int y, int count);
    bool IsLost();
    void ConstrainDragEnd(int x, int y);
    void ApplyAction(int x, int y, int& delay);
    void AddMistake();
    void OnSolidFound();
    void UpdateClues(int x, int y);
    void UpdateCursor();
    // The software cursor for the tool and action: the shovel's while digging or idle with the
    // shovel, else the brush's; none when the mouse is away or custom cursors are off.
    AnimationWidget* ChosenCursor() const;
    bool IsSolid(int x, int y) const { return solution[x][y] != 0; }
    bool IsRevealed(int x, int y) const { return revealed[x][y] != 0; }

    // The cel of "GridNumbers" for a clue: column the length - 1, row the variant (0 plain,
    // 1 highlighted, 2 satisfied) in the block of rows of this grid size.
    std::pair<int32_t, int32_t> ClueNumberCel(const Clue& clue, bool highlighted) const;
    // The clue drawing's centring offsets of a number cel within a cell.
    std::pair<int32_t, int32_t> ClueOffsets() const;
    // The line highlight is shown: pressed with an action, or hovered over an enabled grid.
    bool ShowsLineHighlight() const;

    // Presentation (PlayTileGridEffects.cpp).
    void StartCellAnimation(int x, int y, const std::wstring& script, int delay);
    void InitGridHoles();
    void ShowClueNumbers();
    void StartClueFade();
    void StartExplosion();
    void FadeTiles(const CellColumns& revealTimes, int delay);

private:
    bool TakesInput() const { return cellSize > 0 && GetSize() > 0; }
    CellPoint CellAt(int x, int y) const;
    // Sends a trail and files its id, or lands it at once when it cannot fly.
    void SendTrail(const std::wstring& script, int sx, int sy, int tx, int ty, int delay, int order,
                   std::set<int32_t>* filed, const CellPoint* reveal);
    void Arrive(int id);
    void ForgetCellAnimation(int id);
};
