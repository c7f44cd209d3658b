#pragma once
// The loader of game.xml into gGridStats: one "grid" element per grid size with its hints,
// hint reward and mistakes; a later entry of a size replaces an earlier one. An entry with a
// value below 1 is refused (no hint could ever be earned, or the first cell would fail the
// puzzle), and afterwards every puzzle whose size has no entry is refused, each with a debug
// line. Runs after puzzles.xml.
#include "framework/Parser.h"

class GameStats : public Parser {
public:
    int32_t refused = 0; // grid entries and puzzles refused

    GameStats();
    void OnElementStart(const std::wstring& name) override;

private:
    void RefusePuzzlesWithoutRules();
};
