/*
 * Fills gPuzzles while the constructor parses puzzles.xml. The start handler appends an empty set
 * or puzzle, the text handler adds cells to the last puzzle, and the end handler checks that
 * puzzle and takes it out again if it has a fault. currentMode, currentSet and currentPuzzle carry
 * the position from one call to the next, with -1 turning away whatever lacks its parent.
 */
#include "game/data/PuzzleStats.h"

#include "framework/Debug.h"
#include "game/data/ArtTiles.h"
#include "game/data/CellText.h"

bool gPuzzleFileLoaded = false;

namespace {

bool IsSquareOf(const CellColumns& cells, size_t size)
{
    if (cells.size() != size)
        return false;
    for (const auto& column : cells) {
        if (column.size() != size)
            return false;
    }
    return true;
}

} // namespace

std::wstring ValidatePuzzle(const PuzzleRecord& puzzle)
{
    // The column count becomes the measure for the rest: every column of the grid, and the art in
    // both directions, must match it.
    const size_t size = puzzle.solution.size();
    if (size != 5 && size != 10 && size != 15 && size != 20)
        return L"a grid of " + std::to_wstring(size) + L" columns";
    if (!IsSquareOf(puzzle.solution, size))
        return L"a grid that is not square";
    for (const auto& column : puzzle.solution) {
        for (int32_t value : column) {
            if (value != 0 && value != 1)
                return L"a grid character other than '0' and '1'";
        }
    }
    // A puzzle without art fails here too, since its 0 columns differ from the grid's size.
    if (!IsSquareOf(puzzle.art, size))
        return L"art of another size than its grid";
    for (const auto& column : puzzle.art) {
        for (int32_t value : column) {
            if (!ArtTiles::FitsSheet(value))
                return L"an art tile past the end of the sheet";
        }
    }
    return std::wstring();
}

PuzzleStats::PuzzleStats()
{
    // The handlers run inside this call, so the position fields need their starting values before
    // it; their initializers have already run by then.
    gPuzzleFileLoaded = Load("puzzles.xml") == PARSE_COMPLETE;
    // A puzzle whose end tag never came (a cut file, a puzzle opened inside another) was not
    // checked when it ended.
    refused += RefusePuzzles(L"puzzles.xml", ValidatePuzzle);
}

int32_t RefusePuzzles(const wchar_t* file, const std::function<std::wstring(const PuzzleRecord&)>& faultOf)
{
    int32_t refused = 0;
    for (int mode = 0; mode < kModeCount; ++mode) {
        auto& sets = gPuzzles[static_cast<size_t>(mode)];
        for (size_t set = 0; set < sets.size(); ++set) {
            PuzzleSet& puzzles = sets[set];
            for (auto it = puzzles.begin(); it != puzzles.end();) {
                const std::wstring fault = faultOf(*it);
                if (fault.empty()) {
                    ++it;
                    continue;
                }
                DebugPrint(L"%s: puzzle '%s' (mode %d, set %d) refused: %s\n", file, it->name.c_str(), mode,
                           static_cast<int>(set), fault.c_str());
                // erase gives the iterator to the following puzzle, so only a kept puzzle advances
                // it by hand; doing both would skip one.
                it = puzzles.erase(it);
                ++refused;
            }
        }
    }
    return refused;
}

PuzzleSet* PuzzleStats::CurrentSetList()
{
    if (currentMode < 0 || currentMode >= kModeCount || currentSet < 0)
        return nullptr;
    return &gPuzzles[static_cast<size_t>(currentMode)][static_cast<size_t>(currentSet)];
}

void PuzzleStats::OnElementStart(const std::wstring& name)
{
    lastElement = name;
    if (name == L"mode") {
        // Keeps counting past the last mode: a third one gets 2, which fails the range checks
        // until the file ends.
        ++currentMode;
        currentSet = -1;
        currentPuzzle = -1;
    } else if (name == L"set") {
        currentPuzzle = -1;
        // A set outside the two modes has no place in the table, nor have its puzzles.
        if (currentMode < 0 || currentMode >= kModeCount) {
            // With -1 here CurrentSetList returns null, and the puzzles that follow are dropped.
            currentSet = -1;
            return;
        }
        auto& sets = gPuzzles[static_cast<size_t>(currentMode)];
        sets.emplace_back();
        currentSet = static_cast<int32_t>(sets.size()) - 1;
    } else if (name == L"puzzle") {
        PuzzleSet* set = CurrentSetList();
        if (!set) {
            currentPuzzle = -1;
            return;
        }
        PuzzleRecord record;
        record.name = GetAttribute(L"name");
        record.tested = GetAttributeBool(L"tested");
        record.steps = GetIntAttribute(L"steps");
        record.difficulty = GetIntAttribute(L"difficulty");
        set->push_back(std::move(record));
        // The handlers here only ask whether this is negative; the puzzle itself is reached as the
        // last of its set.
        currentPuzzle = static_cast<int32_t>(set->size()) - 1;
        oddArtWord = false;
    }
}

void PuzzleStats::OnElementEnd(const std::wstring& name)
{
    if (name != L"puzzle" || currentPuzzle < 0)
        return;
    PuzzleSet* set = CurrentSetList();
    // The odd-word flag has to be asked separately, because ValidatePuzzle sees only the cells and
    // not the words they came from.
    std::wstring fault = oddArtWord ? L"an art word of odd length" : ValidatePuzzle(set->back());
    if (!fault.empty()) {
        DebugPrint(L"puzzles.xml: puzzle '%s' (mode %d, set %d) refused: %s\n", set->back().name.c_str(),
                   currentMode, currentSet, fault.c_str());
        set->pop_back();
        ++refused;
    }
    // Closes the puzzle to further text, which would otherwise go to the last puzzle of the set,
    // or to none at all after the pop_back.
    currentPuzzle = -1;
}

void PuzzleStats::OnElementText(const std::wstring& text)
{
    // Text outside a puzzle's child elements has no cells to give.
    if (currentPuzzle < 0 || lastElement == L"puzzle")
        return;
    PuzzleRecord& puzzle = CurrentSetList()->back();
    if (lastElement == L"grid") {
        AppendCellText(text, CellTextKind::Solution, &puzzle.solution);
    } else if (!AppendCellText(text, CellTextKind::Art, &puzzle.art)) {
        oddArtWord = true;
    }
}
