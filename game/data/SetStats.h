#pragma once
// The loader of sets.xml into gSets: "mode" starts the next of the two modes, "set" a set of
// it with its map position, "music" a track of that set. A set outside the two modes and a
// track without its set are ignored.
#include "framework/Parser.h"

class SetStats : public Parser {
public:
    int32_t currentMode = -1;
    int32_t currentSet = -1; // within the current mode; -1 for none

    SetStats();
    void OnElementStart(const std::wstring& name) override;
};
