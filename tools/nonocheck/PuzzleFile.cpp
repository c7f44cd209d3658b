/*
 * Loads puzzles from XML and judges them against a solver result. ReadPuzzleFile turns the element
 * stream into entries, using DecodeArtWord for the art rows and PuzzleLabel for its error text. It
 * does not check sizes, which CheckShape does on a finished entry, while Verdict compares the
 * entry with the Result of a solve.
 */
#include "tools/nonocheck/PuzzleFile.h"

#include "framework/StringUtils.h"
#include "framework/XMLParser.h"

#include <sstream>

namespace nono {

// An odd length leaves the values untouched, but a bad character leaves the cells decoded before
// it.
bool DecodeArtWord(const std::string& word, std::vector<int>* values)
{
    if (word.size() % 2 != 0)
        return false;
    values->clear();
    for (size_t i = 0; i < word.size(); i += 2) {
        // The second character is not looked at, so any pair starting with '0' gives -1.
        if (word[i] == '0') {
            values->push_back(-1);
            continue;
        }
        if (word[i] < 'A' || word[i] > 'Z' || word[i + 1] < 'A' || word[i + 1] > 'Z')
            return false;
        // 1755 is 26 * 'A' + 'A' in ASCII, which brings "AA" to 0; "BC" gives 26 * 66 + 67 - 1755
        // = 28.
        values->push_back(26 * word[i] + word[i + 1] - 1755);
    }
    return true;
}

// 28 splits into 1 and 2 and gives "BC". Any negative value becomes "00", and from 676 on the
// first character falls outside 'A'..'Z', which DecodeArtWord refuses.
std::string EncodeArtWord(const std::vector<int>& values)
{
    std::string word;
    for (int v : values) {
        if (v < 0) {
            word += "00";
        } else {
            word.push_back(static_cast<char>('A' + v / 26));
            word.push_back(static_cast<char>('A' + v % 26));
        }
    }
    return word;
}

// Set and index count from 0: set 2, index 1 in mode 0 is "3-B". Indices 0 to 25 map to the
// letters.
std::string PuzzleLabel(const PuzzleEntry& puzzle)
{
    std::string label = puzzle.mode == 1 ? "X" : "";
    return label + std::to_string(puzzle.set + 1) + "-" + static_cast<char>('A' + puzzle.index);
}

// Reports the first mismatch only. The row count sets the size that everything else is measured
// against.
std::string CheckShape(const PuzzleEntry& puzzle)
{
    size_t n = puzzle.grid.size();
    if (n != 5 && n != 10 && n != 15 && n != 20)
        return "grid has " + std::to_string(n) + " rows";
    for (const std::string& row : puzzle.grid) {
        if (row.size() != n)
            return "grid row of " + std::to_string(row.size()) + " cells";
    }
    if (puzzle.art.size() != n)
        return "art has " + std::to_string(puzzle.art.size()) + " rows";
    for (const std::vector<int>& row : puzzle.art) {
        if (row.size() != n)
            return "art row of " + std::to_string(row.size()) + " cells";
    }
    return "";
}

// The order matters: an undecided result would otherwise be reported as not unique, and the
// solution is only worth comparing once it is known to be the single one.
std::string Verdict(const PuzzleEntry& puzzle, const Result& result)
{
    if (result.type == PuzzleClass::UNDECIDED)
        return "undecided within the time limit";
    bool single = result.type == PuzzleClass::LINE_SOLVABLE || result.type == PuzzleClass::UNIQUE;
    if (!single)
        return std::string("not unique: ") + ClassName(result.type);
    if (result.solution != puzzle.grid)
        return "the single solution is not the stored grid";
    if (puzzle.mode == 0 && puzzle.set == 0 && result.type != PuzzleClass::LINE_SOLVABLE)
        return "first set puzzle is not line-solvable";
    return "";
}

// Tracks its place with counters that go up at each start tag. If the file cannot be opened the
// puzzles are left alone; after a later failure they hold what was read so far.
bool ReadPuzzleFile(const std::string& path, std::vector<PuzzleEntry>* puzzles, std::string* error)
{
    XMLParser parser;
    if (!parser.OpenFile(path)) {
        *error = "cannot open " + path;
        return false;
    }
    puzzles->clear();
    int mode = -1, set = -1;
    bool inPuzzle = false;
    std::wstring lastStarted;
    XMLElement element;
    while (parser.NextElement(&element)) {
        if (element.type == XMLElement::TYPE_START) {
            lastStarted = element.value;
            if (element.value == L"mode") {
                ++mode;
                // Sets are numbered anew in each mode, and closing the current puzzle keeps stray
                // text from being added to it.
                set = -1;
                inPuzzle = false;
            } else if (element.value == L"set" && mode >= 0) {
                ++set;
                inPuzzle = false;
            } else if (element.value == L"puzzle" && set >= 0) {
                PuzzleEntry entry;
                entry.mode = mode;
                entry.set = set;
                entry.index = 0;
                // Counts the puzzles already read in this mode and set, so the index starts from 0
                // in each set.
                for (const PuzzleEntry& p : *puzzles)
                    entry.index += p.mode == mode && p.set == set;
                auto name = element.attributes.find(L"name");
                if (name != element.attributes.end())
                    entry.name = WStringToString(name->second);
                puzzles->push_back(std::move(entry));
                inPuzzle = true;
            }
        } else if (element.type == XMLElement::TYPE_TEXT && inPuzzle) {
            std::istringstream words(WStringToString(element.value));
            std::string word;
            PuzzleEntry& entry = puzzles->back();
            while (words >> word) {
                // Goes by the latest start tag, which end tags do not reset. Inside a puzzle,
                // words under any tag but grid are decoded as art; text of whitespace alone yields
                // no words.
                if (lastStarted == L"grid") {
                    entry.grid.push_back(word);
                } else {
                    std::vector<int> row;
                    if (!DecodeArtWord(word, &row)) {
                        *error = PuzzleLabel(entry) + ": bad art word " + word;
                        return false;
                    }
                    entry.art.push_back(std::move(row));
                }
            }
        }
    }
    // The loop also stops when parsing breaks off, so its end alone does not mean the file was
    // read whole.
    if (parser.HasFailed()) {
        *error = path + ": " + WStringToString(parser.GetErrorText()) + " on line " +
                 std::to_string(parser.GetCurrentLineNum());
        return false;
    }
    return true;
}

} // namespace nono
