#pragma once
// The loader of puzzles.xml into gPuzzles: "mode" starts the next of the two modes, "set" a
// set of it, "puzzle" a puzzle of that set; inside a puzzle the text of "grid" is the solution
// and the text of any other element the art. A puzzle that cannot be played (see
// ValidatePuzzle) is refused with a debug line, when it ends and once more when the file is
// read; elements without their parent, and a third mode with its sets, are ignored.
#include "framework/Parser.h"
#include "game/data/GameTables.h"

#include <functional>
#include <string>

// True once puzzles.xml was read whole; the profiles are not saved otherwise, since they
// would be sized from missing puzzles.
extern bool gPuzzleFileLoaded;

// Why the puzzle cannot be played, or an empty text: the grid is 5, 10, 15 or 20 cells
// square of '0' and '1', the art has the grid's shape and every tile lies on the art sheet.
std::wstring ValidatePuzzle(const PuzzleRecord& puzzle);

// Takes out of gPuzzles every puzzle for which faultOf gives a text, with a debug line that
// names the file; the count taken out.
int32_t RefusePuzzles(const wchar_t* file, const std::function<std::wstring(const PuzzleRecord&)>& faultOf);

class PuzzleStats : public Parser {
public:
    int32_t currentMode = -1;
    int32_t currentSet = -1;    // within the current mode; -1 for none
    int32_t currentPuzzle = -1; // within the current set; -1 for none
    std::wstring lastElement;
    bool oddArtWord = false; // the current puzzle has an art word of odd length
    int32_t refused = 0;     // puzzles refused in this file

    PuzzleStats();
    void OnElementStart(const std::wstring& name) override;
    void OnElementEnd(const std::wstring& name) override;
    void OnElementText(const std::wstring& text) override;

private:
    PuzzleSet* CurrentSetList();
};
