/*
 * Sizes a new player state from gPuzzles, limits the stored country for use and writes the state
 * as XML. The constructor takes gPuzzles as it stands at that moment, so the puzzles must be
 * loaded before a state is made. A set carries no index in the XML, only its place within its
 * mode, so the order of writing is part of the format.
 */
#include "game/data/ProfileRecord.h"

#include "framework/StringUtils.h"

#include <algorithm>

std::vector<ProfileRecord> gProfiles;
int32_t gSelectedProfile = -1;
ProfileState* gCurrentProfileState = nullptr;

ProfileState::ProfileState()
{
    for (int mode = 0; mode < kModeCount; ++mode) {
        const auto& sets = gPuzzles[static_cast<size_t>(mode)];
        auto& progressOfMode = progress[static_cast<size_t>(mode)];
        progressOfMode.resize(sets.size());
        for (size_t set = 0; set < sets.size(); ++set)
            progressOfMode[set].puzzles.resize(sets[set].size());
    }
    if (!progress[0].empty())
        progress[0][0].unlock = 1;
}

int32_t ProfileState::PlayableCountry() const
{
    // Without sets, last is 0 and not -1, which keeps the clamp's bounds in order. With five sets
    // a stored 7 gives 4, and a negative value gives 0.
    const int32_t last = std::max<int32_t>(0, static_cast<int32_t>(progress[0].size()) - 1);
    return std::clamp(currentCountry, 0, last);
}

namespace {

void WriteSets(const std::vector<SetProgress>& sets, std::wstring* out)
{
    for (const SetProgress& set : sets) {
        *out += WStrFormat(L"<set unlock=\"%d\" introduced=\"%d\">", set.unlock, set.introduced ? 1 : 0);
        for (const PuzzleProgress& puzzle : set.puzzles)
            *out += WStrFormat(L"<puzzle completed=\"%d\" best-time=\"%d\"/>", puzzle.completed ? 1 : 0,
                               puzzle.bestTime);
        *out += L"</set>";
    }
}

} // namespace

void ProfileState::WriteXml(std::wstring* out) const
{
    *out += WStrFormat(L"<state current-country=\"%d\" made-mistake=\"%d\" seen-hint=\"%d\" disable-tips=\"%d\" "
                       L"toggle-mode=\"%d\" %s>",
                       currentCountry, madeMistake ? 1 : 0, seenHint ? 1 : 0, disableTips ? 1 : 0,
                       toggleMode ? 1 : 0, playTime.Format().c_str());
    for (int mode = 0; mode < kModeCount; ++mode) {
        *out += L"<mode>";
        WriteSets(progress[static_cast<size_t>(mode)], out);
        // These must follow the known sets: written first, they would shift every known set to a
        // later position.
        WriteSets(unknownSets[static_cast<size_t>(mode)], out);
        *out += L"</mode>";
    }
    *out += L"</state>";
}
