/*
 * Fills gSets while the constructor parses sets.xml, adding each set to the mode opened last.
 * currentMode and currentSet carry the position between elements, so a track joins the set most
 * recently started.
 */
#include "game/data/SetStats.h"

#include "game/data/GameTables.h"

SetStats::SetStats() { Load("sets.xml"); }

void SetStats::OnElementStart(const std::wstring& name)
{
    if (name == L"mode") {
        ++currentMode;
        currentSet = -1;
    } else if (name == L"set") {
        if (currentMode < 0 || currentMode >= kModeCount) {
            currentSet = -1;
            return;
        }
        auto& sets = gSets[static_cast<size_t>(currentMode)];
        SetRecord record;
        record.name = GetAttribute(L"name");
        record.x = GetIntAttribute(L"x");
        record.y = GetIntAttribute(L"y");
        sets.push_back(std::move(record));
        currentSet = static_cast<int32_t>(sets.size()) - 1;
    } else if (name == L"music") {
        if (currentSet < 0)
            return;
        // The test above covers the mode too: currentSet is 0 or more only after a set was stored
        // under a valid mode.
        gSets[static_cast<size_t>(currentMode)][static_cast<size_t>(currentSet)].music.push_back(
            GetMusicAttribute(L"name"));
    }
}
