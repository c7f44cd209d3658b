/*
 * Parsing fills gGridStats one grid element at a time, and puzzles are checked against it only
 * after the load, so an entry may stand anywhere in the file. Both kinds of refusal add to
 * refused.
 */
#include "game/data/GameStats.h"

#include "framework/Debug.h"
#include "game/data/GameTables.h"
#include "game/data/PuzzleStats.h"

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
        // A refused entry leaves an earlier one of the same size in place.
        return;
    }
    gGridStats[size] = stats;
}

void GameStats::RefusePuzzlesWithoutRules()
{
    refused += RefusePuzzles(L"game.xml", [](const PuzzleRecord& puzzle) {
        // The column count is the size looked up; an empty text means no objection to the puzzle.
        const int32_t size = static_cast<int32_t>(puzzle.solution.size());
        return gGridStats.count(size) != 0 ? std::wstring() : L"no rules for grid size " + std::to_wstring(size);
    });
}
