#pragma once
// A player's profile: its name and its state (play time, progress through both modes, options
// and one-time notices). A fresh state is sized from gPuzzles with only the first main set
// open.
#include "framework/PlayTime.h"
#include "game/data/GameTables.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PuzzleProgress {
    bool completed = false;
    int32_t bestTime = 0; // whole seconds; 0 for none
};

struct SetProgress {
    std::vector<PuzzleProgress> puzzles; // one per puzzle of the set, more when the file held more
    // Open puzzles counted from the first; 0 locked. It may exceed the set's puzzles (a profile
    // made with more of them): readers limit it, and it is written back as read.
    int32_t unlock = 0;
    bool introduced = false;
};

class ProfileState {
public:
    PlayTime playTime;
    std::array<std::vector<SetProgress>, kModeCount> progress; // one entry per set of gPuzzles
    bool madeMistake = false;
    bool seenHint = false;
    bool disableTips = false;
    bool toggleMode = false;
    int32_t currentCountry = 0;
    // Progress the file held for sets the content does not have: kept as read and written
    // back behind the known sets, so a shorter content loses no player's progress.
    std::array<std::vector<SetProgress>, kModeCount> unknownSets;

    ProfileState();
    // currentCountry as a main set of the content. The stored value is kept as read: a
    // profile made with more sets would otherwise lose its place for good.
    int32_t PlayableCountry() const;
    // Appends the state element with its modes, sets and puzzles.
    void WriteXml(std::wstring* out) const;
};

struct ProfileRecord {
    std::wstring name; // empty for a free slot
    ProfileState state;
};

constexpr int kProfileSlots = 8;

extern std::vector<ProfileRecord> gProfiles; // eight slots while the game runs
extern int32_t gSelectedProfile;            // -1 for none
extern ProfileState* gCurrentProfileState;  // the selected slot's state, or null
