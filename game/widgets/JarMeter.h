#pragma once
// The jar shared by the hint and mistake meters: a level that moves one step per fill or
// empty period toward its target, shown as a cel of the jar's image. Scaled so that a full
// jar is step x units: with F frames and U units, F <= U gives step 1 and U / F levels per
// frame, otherwise F / U steps per unit and one level per frame.
#include "engine/widgets/DynamicWidget.h"
#include "game/data/GameTables.h"

#include <string>

class Font;
class PlayGridHost;

class JarMeter : public DynamicWidget {
public:
    int32_t level = 0;
    int32_t target = 0;
    int32_t full = 0;
    int32_t step = 1;
    int32_t levelsPerFrame = 1;
    int32_t counter = 0;
    int32_t fillSpeed = 0;
    int32_t emptySpeed = 0;
    int32_t frames = 1; // columns of the image
    std::wstring caption;
    PlayGridHost* host = nullptr; // not owned

    JarMeter(int x, int y, Image* image, float opacity, int units);

    void UpdateUnpaused() override;

    // The cel for a level; the hint jar gives -1 for an empty jar.
    virtual int32_t FrameForLevel(int32_t value) const = 0;
    // A level was reached while rising.
    virtual void OnLevelRaised() {}
    virtual void ShowFrame();

    // The rules of gGridStats for a grid size; all 0 for a size the table lacks.
    static GridStats StatsFor(int gridSize);

protected:
    // The drawing, then the caption font ("menu") set up in white; null without that font.
    Font* DrawJar(Graphics* g);
};
