#pragma once
// The game's share of the loading thread, in the order the data depends on: puzzles.xml,
// game.xml (which refuses puzzles without rules), sets.xml, the profiles (sized from the
// puzzles), the localized texts, the art tiles; one loading step after each. The application
// object passes how a step is counted and how its localized texts are read, which live with
// the engine's loading.
#include <functional>

constexpr int kGameDataLoadingSteps = 6;

struct GameDataLoadingHooks {
    std::function<void()> advanceStep;
    std::function<void()> loadLocalization;
};

void LoadGameData(const GameDataLoadingHooks& hooks);
