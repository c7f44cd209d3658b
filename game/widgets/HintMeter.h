#pragma once
// The hint jar: fills one step per correct solid cell; when full it empties and the play
// screen awards a hint (the first of a profile shows the "hint_intro" notice). Invisible while
// empty. With hints off it fills and stays full; disabled (every hint slot taken) it ignores
// new cells.
#include "game/widgets/JarMeter.h"

class HintMeter : public JarMeter {
public:
    int32_t reward = 0;
    bool hintsOff = false;
    bool enabled = true;

    HintMeter(int x, int y, int gridSize, bool hintsAreOff);

    void Draw(Graphics* g) override;

    int32_t FrameForLevel(int32_t value) const override;
    void OnLevelRaised() override;
    void ShowFrame() override;

    void AddTile();
    void SetEnabled(bool on) { enabled = on; }
    void Reset();
};
