/*
 * Set and puzzle elements feed gPuzzleNames and the rest goes to the base class; OnElementText
 * gets no element name, so it relies on lastElement.
 */
#include "game/data/MyLocalization.h"

#include "game/data/GameTables.h"

MyLocalization::MyLocalization() { Load("localization.xml"); }

void MyLocalization::OnElementStart(const std::wstring& name)
{
    lastElement = name;
    if (name == L"set") {
        currentSetName = GetAttribute(L"name");
        // A set named twice keeps its entry, and later puzzles continue its list.
        gPuzzleNames[currentSetName].name = currentSetName;
        inSet = true;
    } else if (name != L"puzzle") {
        Localization::OnElementStart(name);
    }
}

void MyLocalization::OnElementText(const std::wstring& text)
{
    if (lastElement != L"puzzle") {
        Localization::OnElementText(text);
        return;
    }
    if (inSet)
        gPuzzleNames[currentSetName].puzzleNames.push_back(ReplaceLineBreaks(text));
}
