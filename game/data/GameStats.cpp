#include "game/data/GameStats.h"

#include "framework/Debug.h"
#include "game/data/GameTables.h"

GameStats::GameStats()
{
    Load("game.xml");
    RefusePuzzlesWithoutRules();
}

void GameStats::OnElementStart(const std::wstring& name)
{
    if (name != L"grid")
        return;
    const int32_t size = GetIntAttribute(L"size");
    GridStats stats;
    stats.hints = GetIntAttribute(L"hints");
    stats.hintReward = GetIntAttribute(L"hint-reward");
    stats.mistakes = GetIntAttribute(L"mistakes");
    if (stats.hints < 1 || stats.hintReward < 1 || stats.mistakes < 1) {
        DebugPrint(L"game.xml: grid size %d refused: hints %d, hint-reward %d, mistakes %d (each must be at least 1)\n",
                   size, stats.hints, stats.hintReward, stats.mistakes);
        ++refused;
        return;
    }
    gGridStats[size] = stats;
}

void GameStats::RefusePuzzlesWithoutRules()
{
    for (int mode = 0; mode < kModeCount; ++mode) {
        auto& sets = gPuzzles[static_cast<size_t>(mode)];
        for (size_t set = 0; set < sets.size(); ++set) {
            PuzzleSet& puzzles = sets[set];
            for (auto it = puzzles.begin(); it != puzzles.end();) {
                const int32_t size = static_cast<int32_t>(it->solution.size());
                if (gGridStats.count(size) != 0) {
                    ++it;
                    continue;
                }
                DebugPrint(L"game.xml: puzzle '%s' (mode %d, set %d) refused: no rules for grid size %d\n",
                           it->name.c_str(), mode, static_cast<int>(set), size);
                it = puzzles.erase(it);
                ++refused;
            }
        }
    }
}
