/*
 * Counts mistakes at once but lets the jar's level catch up through the base class, so the number
 * under the jar can run ahead of the picture. Exploding hands over to a separate animation widget
 * in the same parent, empties the hint jar and takes this jar off the screen.
 */
#include "game/widgets/MistakeMeter.h"

#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "game/data/GameTables.h"
#include "game/widgets/HintMeter.h"
#include "graphics/Graphics.h"
#include "graphics/fonts/Font.h"

#include <algorithm>

MistakeMeter::MistakeMeter(int gridSize, HintMeter* hints)
    : JarMeter(0, 0, gImages[L"jar_front"], 1.0f, StatsFor(gridSize).mistakes), limit(StatsFor(gridSize).mistakes),
      hintMeter(hints)
{
    if (hints)
        Move(hints->x + static_cast<float>(GetIntConstant(L"jar_front_dx")),
             hints->y + static_cast<float>(GetIntConstant(L"jar_front_dy")));
    caption = GetLocalizedText(L"mistakes");
    SetFrame(0);
    SetDisabled(true);
}

int32_t MistakeMeter::FrameForLevel(int32_t value) const
{
    if (full <= 0)
        return 0;
    // The scale starts at cel 0, so an empty jar still shows: with 5 frames and full 3, levels 0
    // to 3 give cels 0, 1, 2 and 4.
    const int64_t f = static_cast<int64_t>(value) * (frames - 1) / full;
    return static_cast<int32_t>(std::clamp<int64_t>(f, 0, frames - 1));
}

void MistakeMeter::AddMistake()
{
    target = std::min(target + step, full);
    ++shown;
    SetNeedsRedraw();
}

std::wstring MistakeMeter::CountText() const { return std::to_wstring(shown) + L"/" + std::to_wstring(limit); }

void MistakeMeter::Draw(Graphics* g)
{
    Font* font = DrawJar(g);
    if (!font)
        return;
    g->DrawTextAligned(caption, 0, height + 10, width, 0, true, 0, -1);
    g->DrawTextAligned(CountText(), 0, height + 10 + font->GetLineSpacing(), width, 0, true, 0, -1);
}

AnimationWidget* MistakeMeter::Explode(AnimationListener* listener)
{
    auto* blast = new AnimationWidget(L"explosion", 0, 0, true);
    // The variables and the listener are set before the add, because a short script can already be
    // over when AddWidget returns.
    blast->SetVariableFloat(L"meter-x", x + width * 0.5);
    blast->SetVariableFloat(L"meter-y", y + height * 0.5);
    blast->zOrder = 2;
    if (listener)
        listener->Listen(blast);
    if (parent) {
        parent->AddWidget(blast);
    } else {
        delete blast;
        blast = nullptr;
    }
    if (!blast) {
        if (hintMeter)
            hintMeter->Reset();
        SetVisible(false);
        return nullptr;
    }
    if (hintMeter)
        hintMeter->Reset();
    SetVisible(false);
    // An explosion whose script ended at once has already left and is queued for deletion.
    const bool ended = !blast->parent;
    // The blast's state was read into a local first; after the removal no member of the jar is
    // used.
    if (parent)
        RemoveFromParent();
    if (ended)
        return nullptr;
    return blast;
}
