/*
 * Adding a tile only raises the target; the base class then walks the level after it and calls
 * back on each rise. When the level reaches full, the target drops to 0, so the jar drains by the
 * same route while the host awards the hint. The cel follows the level, so the display lags behind
 * the tiles.
 */
#include "game/widgets/HintMeter.h"

#include "engine/content/ContentTables.h"
#include "game/data/GameTables.h"
#include "game/data/ProfileRecord.h"
#include "game/grids/PlayGridHost.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>

HintMeter::HintMeter(int x, int y, int gridSize, bool hintsAreOff)
    : JarMeter(x, y, gImages[L"jar_back"], 0.0f, StatsFor(gridSize).hints), hintsOff(hintsAreOff)
{
    Move(static_cast<float>(x - width / 2), static_cast<float>(y));
    reward = StatsFor(gridSize).hintReward;
    caption = GetLocalizedText(L"hints");
    FadeTo(0, 0, false);
}

int32_t HintMeter::FrameForLevel(int32_t value) const
{
    if (full <= 0)
        return -1;
    // With 8 frames and full 6, level 1 gives 8 / 6 - 1 = 0 and level 6 gives 7; level 0 gives -1,
    // which hides the jar.
    const int64_t f = static_cast<int64_t>(value) * frames / full - 1;
    return static_cast<int32_t>(std::clamp<int64_t>(f, -1, frames - 1));
}

void HintMeter::OnLevelRaised()
{
    if (level != full || hintsOff)
        return;
    target = 0;
    if (host)
        host->AwardHint();
    if (gCurrentProfileState && !gCurrentProfileState->seenHint) {
        gCurrentProfileState->seenHint = true;
        if (host)
            host->OpenNotice(L"hint_intro", L"menu");
    }
}

void HintMeter::ShowFrame()
{
    const int32_t cel = FrameForLevel(level);
    if (cel >= 0)
        SetFrame(cel);
    FadeTo(cel >= 0 ? 1.0f : 0.0f, 0, false);
}

void HintMeter::AddTile()
{
    if (enabled)
        target = std::min(target + step, full);
}

void HintMeter::Reset()
{
    level = target = 0;
    FadeTo(0, 0, false);
}

void HintMeter::Draw(Graphics* g)
{
    if (DrawJar(g))
        g->DrawTextAligned(caption, 0, -68, width, 0, true, 0, -1);
}
