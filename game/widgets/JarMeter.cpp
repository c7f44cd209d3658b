/*
 * Turns a number of units into a scale of levels and moves the level toward the target by one at a
 * time during unpaused updates. Subclasses set the target and map levels to cels. The hook for a
 * rise runs before the cel is shown, and a target changed in it takes effect from the next update.
 */
#include "game/widgets/JarMeter.h"

#include "engine/content/ContentTables.h"
#include "framework/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

JarMeter::JarMeter(int x, int y, Image* image, float opacity, int units) : DynamicWidget(x, y, image, opacity)
{
    frames = image && image->numCols > 0 ? image->numCols : 1;
    // Sizes of 0 are refused by the data, but a jar must not divide by them.
    const int32_t u = units > 0 ? units : 0;
    if (u == 0) {
        full = 0;
        step = 0;
        levelsPerFrame = 1;
    } else if (frames <= u) {
        step = 1;
        levelsPerFrame = u / frames;
        full = step * u;
    } else {
        // With 8 frames and 3 units, step is 2 and full is 6, not 8, so that full stays a whole
        // multiple of step.
        step = frames / u;
        levelsPerFrame = 1;
        full = step * u;
    }
    fillSpeed = GetIntConstant(L"jar_fill_speed");
    emptySpeed = GetIntConstant(L"jar_empty_speed");
}

void JarMeter::UpdateUnpaused()
{
    DynamicWidget::UpdateUnpaused();
    if (level == target)
        return;
    ++counter;
    if (level < target && counter >= fillSpeed) {
        counter = 0;
        ++level;
        OnLevelRaised();
    } else if (level > target && counter >= emptySpeed) {
        counter = 0;
        --level;
    } else {
        return;
    }
    ShowFrame();
}

void JarMeter::ShowFrame() { SetFrame(FrameForLevel(level)); }

GridStats JarMeter::StatsFor(int gridSize)
{
    auto it = gGridStats.find(gridSize);
    return it == gGridStats.end() ? GridStats{} : it->second;
}

Font* JarMeter::DrawJar(Graphics* g)
{
    DynamicWidget::Draw(g);
    Font* font = gFonts[L"menu"];
    if (!font)
        return nullptr;
    g->SetFont(font);
    g->SetColor(gColorWhite);
    return font;
}
