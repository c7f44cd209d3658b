#pragma once
// The loader of localization.xml: "set" starts the puzzle names of a set in gPuzzleNames and
// the text of each "puzzle" after it is that set's next name; every other element and text
// goes to the engine's rules into gLocalizedTexts. A puzzle name before any set is ignored.
#include "engine/Localization.h"

#include <string>

class MyLocalization : public Localization {
public:
    bool inSet = false;
    std::wstring currentSetName;
    std::wstring lastElement; // the name of the last element started

    MyLocalization();
    void OnElementStart(const std::wstring& name) override;
    void OnElementText(const std::wstring& text) override;
};
