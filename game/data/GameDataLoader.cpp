/*
 * The loaders are temporaries built for what their constructors do, and each is gone before its
 * step is counted. Either hook may be empty: its part is skipped and the rest still runs.
 */
#include "game/data/GameDataLoader.h"

#include "game/data/ArtTiles.h"
#include "game/data/GameStats.h"
#include "game/data/ProfileManager.h"
#include "game/data/PuzzleStats.h"
#include "game/data/SetStats.h"

void LoadGameData(const GameDataLoadingHooks& hooks)
{
    auto step = [&hooks]() {
        if (hooks.advanceStep)
            hooks.advanceStep();
    };
    { PuzzleStats puzzles; }
    step();
    { GameStats rules; }
    step();
    { SetStats sets; }
    step();
    { ProfileManager profiles; }
    step();
    if (hooks.loadLocalization)
        hooks.loadLocalization();
    step();
    ArtTiles::Load();
    step();
}
