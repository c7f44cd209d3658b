// The puzzle solver against small puzzles whose class is known, and against an independent
// count of solutions by enumeration.
#include "tools/nonocheck/NonoSolver.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

using nono::Clues;
using nono::Line;
using nono::Picture;
using nono::PuzzleClass;

// '?' unknown, '#' solid, '.' hole.
std::vector<uint8_t> Cells(const std::string& text)
{
    std::vector<uint8_t> cells;
    for (char c : text)
        cells.push_back(c == '#' ? nono::SOLID : c == '.' ? nono::HOLE : nono::UNKNOWN);
    return cells;
}

std::string Text(const std::vector<uint8_t>& cells)
{
    std::string text;
    for (uint8_t c : cells)
        text += c == nono::SOLID ? '#' : c == nono::HOLE ? '.' : '?';
    return text;
}

// Solutions of the clues by enumeration, stopping at `limit`: each row runs through every
// pattern its clue allows, and the columns are checked at the end.
int CountSolutions(const Clues& clues, int limit)
{
    int w = static_cast<int>(clues.cols.size()), h = static_cast<int>(clues.rows.size());
    auto runsOf = [](const std::vector<bool>& line) {
        Line runs;
        int run = 0;
        for (size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i]) {
                ++run;
            } else if (run) {
                runs.push_back(run);
                run = 0;
            }
        }
        return runs;
    };
    std::vector<std::vector<std::vector<bool>>> options(static_cast<size_t>(h));
    for (int r = 0; r < h; ++r) {
        for (int bits = 0; bits < (1 << w); ++bits) {
            std::vector<bool> row(static_cast<size_t>(w));
            for (int c = 0; c < w; ++c)
                row[static_cast<size_t>(c)] = (bits >> c) & 1;
            if (runsOf(row) == clues.rows[static_cast<size_t>(r)])
                options[static_cast<size_t>(r)].push_back(row);
        }
    }
    std::vector<std::vector<bool>> grid(static_cast<size_t>(h));
    int count = 0;
    std::function<void(int)> place = [&](int r) {
        if (count >= limit)
            return;
        if (r == h) {
            for (int c = 0; c < w; ++c) {
                std::vector<bool> col;
                for (int i = 0; i < h; ++i)
                    col.push_back(grid[static_cast<size_t>(i)][static_cast<size_t>(c)]);
                if (runsOf(col) != clues.cols[static_cast<size_t>(c)])
                    return;
            }
            ++count;
            return;
        }
        for (const auto& row : options[static_cast<size_t>(r)]) {
            grid[static_cast<size_t>(r)] = row;
            place(r + 1);
        }
    };
    place(0);
    return count;
}

TEST(NonoSolver, SolvesHandPickedLines)
{
    struct Case {
        const char* what;
        Line clue;
        const char* in;
        const char* out; // nullptr: no solution
    } cases[] = {
        {"a run longer than half overlaps in the middle", {3}, "?????", "??#??"},
        {"a run as long as the line fills it", {5}, "?????", "#####"},
        {"no runs: all holes", {}, "?????", "....."},
        {"two runs that just fit", {1, 1}, "???", "#.#"},
        {"a known cell pins a run; cells it cannot reach are holes", {2}, "?#???", "?#?.."},
        {"a solid cell at the end pulls the last run onto it", {1, 2}, "????#", "??.##"},
        {"runs split across a known hole", {2, 2}, "??.??", "##.##"},
        {"a known line that matches stays", {1, 1}, "#.#..", "#.#.."},
        {"a run cut short by a hole", {2}, "#.???", nullptr},
        {"too long for the gaps", {3}, "??.??", nullptr},
        {"more solid cells than the runs hold", {1}, "#.#", nullptr},
        {"a solid cell where no runs are", {}, "..#", nullptr},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> cells = Cells(c.in);
        bool ok = nono::SolveLine(c.clue, &cells);
        if (!c.out) {
            EXPECT_FALSE(ok) << c.what;
        } else {
            EXPECT_TRUE(ok) << c.what;
            EXPECT_EQ(Text(cells), c.out) << c.what;
        }
    }
}

// Every arrangement of the clue's runs over the line that agrees with the known cells, by
// trying each pattern of the line's length; what they all share is what the line fixes.
// Empty text: no arrangement fits.
std::string FixedByEnumeration(const Line& clue, const std::string& known)
{
    size_t n = known.size();
    unsigned solidKnown = 0, holeKnown = 0;
    for (size_t i = 0; i < n; ++i) {
        solidKnown |= unsigned(known[i] == '#') << i;
        holeKnown |= unsigned(known[i] == '.') << i;
    }
    unsigned all = ~0u, any = 0; // bits solid in every arrangement, in some arrangement
    bool found = false;
    for (unsigned bits = 0; bits < (1u << n); ++bits) {
        if ((bits & solidKnown) != solidKnown || (bits & holeKnown) != 0)
            continue;
        Line runs;
        int run = 0;
        for (size_t i = 0; i <= n; ++i) {
            if (i < n && ((bits >> i) & 1)) {
                ++run;
            } else if (run) {
                runs.push_back(run);
                run = 0;
            }
        }
        if (runs != clue)
            continue;
        found = true;
        all &= bits;
        any |= bits;
    }
    if (!found)
        return "";
    std::string fixed;
    for (size_t i = 0; i < n; ++i)
        fixed += (all >> i) & 1 ? '#' : (any >> i) & 1 ? '?' : '.';
    return fixed;
}

TEST(NonoSolver, LinesFixEveryCellAllTheirArrangementsShare)
{
    std::mt19937 random(57);
    int contradictions = 0, narrowed = 0;
    for (int round = 0; round < 4000; ++round) {
        size_t n = 1 + random() % 12;
        // The clue of a random line, so that most lines have arrangements; the known cells
        // come from that line, or (in every fourth round) at random, which may contradict it.
        std::string truth, row;
        for (size_t i = 0; i < n; ++i)
            truth += random() % 2 ? '#' : '.';
        for (char c : truth)
            row += c == '#' ? '1' : '0';
        Clues ofTruth;
        ASSERT_TRUE(nono::CluesFromPicture({row}, &ofTruth));
        const Line& clue = ofTruth.rows[0];
        bool anyValue = round % 4 == 0;
        unsigned knownShare = random() % 70;
        std::string known(n, '?');
        for (size_t i = 0; i < n; ++i) {
            if (random() % 100 < knownShare)
                known[i] = anyValue ? (random() % 2 ? '#' : '.') : truth[i];
        }
        std::string expected = FixedByEnumeration(clue, known);
        std::vector<uint8_t> cells = Cells(known);
        bool ok = nono::SolveLine(clue, &cells);
        std::string what = "clue of " + truth + " over " + known;
        if (expected.empty()) {
            EXPECT_FALSE(ok) << what;
            ++contradictions;
            continue;
        }
        ASSERT_TRUE(ok) << what;
        EXPECT_EQ(Text(cells), expected) << what;
        narrowed += expected != known;
    }
    // The table holds lines without arrangements and lines the clue narrows.
    EXPECT_GT(contradictions, 100);
    EXPECT_GT(narrowed, 1000);
}

TEST(NonoSolver, ClassesSmallPuzzles)
{
    struct Case {
        const char* what;
        Picture picture; // the clues are this picture's, when given
        Clues clues;
        PuzzleClass expected;
    } cases[] = {
        {"a diamond falls to line solving",
         {"00100", "01110", "11111", "01110", "00100"},
         {},
         PuzzleClass::LINE_SOLVABLE},
        {"line solving stalls; probing settles the one picture",
         {"11001", "01110", "10100", "11110", "01101"},
         {},
         PuzzleClass::UNIQUE},
        {"two diagonals satisfy the same clues", {"10", "01"}, {}, PuzzleClass::MULTIPLE},
        {"rows and columns disagree on the count of solid cells",
         {},
         {{{1}, {1}}, {{2}, {2}}},
         PuzzleClass::CONTRADICTORY},
        {"equal counts, but a full row meets an empty column",
         {},
         {{{2}, {0}}, {{2}, {0}}},
         PuzzleClass::CONTRADICTORY},
    };
    for (Case& c : cases) {
        if (!c.picture.empty()) {
            ASSERT_TRUE(nono::CluesFromPicture(c.picture, &c.clues));
        }
        nono::Solver solver;
        nono::Result result = solver.Solve(c.clues);
        EXPECT_EQ(nono::ClassName(result.type), std::string(nono::ClassName(c.expected))) << c.what;
        int count = CountSolutions(c.clues, 3);
        switch (c.expected) {
        case PuzzleClass::LINE_SOLVABLE:
        case PuzzleClass::UNIQUE: EXPECT_EQ(count, 1) << c.what; break;
        case PuzzleClass::MULTIPLE: EXPECT_GE(count, 2) << c.what; break;
        case PuzzleClass::CONTRADICTORY: EXPECT_EQ(count, 0) << c.what; break;
        case PuzzleClass::UNDECIDED: ADD_FAILURE() << c.what; break;
        }
        if (count == 1) {
            EXPECT_EQ(result.solution, c.picture) << c.what;
        }
        if (result.type == PuzzleClass::MULTIPLE) {
            // Both solutions fit the clues and the reported cells are where they differ.
            Clues first, second;
            ASSERT_TRUE(nono::CluesFromPicture(result.solution, &first));
            ASSERT_TRUE(nono::CluesFromPicture(result.other, &second));
            EXPECT_EQ(first.rows, second.rows);
            EXPECT_EQ(first.cols, second.cols);
            EXPECT_EQ(result.ambiguous, (std::vector<int>{0, 1, 2, 3})) << c.what;
        }
    }
}

TEST(NonoSolver, AgreesWithEnumerationOnRandomPictures)
{
    std::mt19937 random(31);
    int seen[4] = {};
    for (int round = 0; round < 300; ++round) {
        int w = 3 + static_cast<int>(random() % 4), h = 3 + static_cast<int>(random() % 4);
        Picture picture(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '0'));
        for (std::string& row : picture) {
            for (char& c : row)
                c = random() % 100 < 55 ? '1' : '0';
        }
        Clues clues;
        ASSERT_TRUE(nono::CluesFromPicture(picture, &clues));
        nono::Solver solver;
        nono::Result result = solver.Solve(clues);
        int count = CountSolutions(clues, 2);
        bool single = result.type == PuzzleClass::LINE_SOLVABLE || result.type == PuzzleClass::UNIQUE;
        EXPECT_EQ(single, count == 1) << "round " << round;
        EXPECT_EQ(result.type == PuzzleClass::MULTIPLE, count >= 2) << "round " << round;
        if (single) {
            EXPECT_EQ(result.solution, picture) << "round " << round;
        }
        ++seen[static_cast<int>(result.type)];
    }
    // The pictures exercise the line solver alone, the probing and search, and several
    // solutions (a picture always has at least one, so no contradiction).
    EXPECT_GT(seen[static_cast<int>(PuzzleClass::LINE_SOLVABLE)], 0);
    EXPECT_GT(seen[static_cast<int>(PuzzleClass::UNIQUE)], 0);
    EXPECT_GT(seen[static_cast<int>(PuzzleClass::MULTIPLE)], 0);
}

// A random 20 x 20 picture at 40 % solid cells: line solving barely opens it, and its clues
// have many solutions, so the solver searches for a good while (over half a second).
Clues HardRandomClues()
{
    std::mt19937 random(23);
    Picture picture(20, std::string(20, '0'));
    for (std::string& row : picture) {
        for (char& c : row)
            c = random() % 100 < 40 ? '1' : '0';
    }
    Clues clues;
    EXPECT_TRUE(nono::CluesFromPicture(picture, &clues));
    return clues;
}

TEST(NonoSolver, RefutesCluesWhoseTotalsDifferWithoutSearching)
{
    Clues clues = HardRandomClues();
    // One solid cell fewer in the columns than in the rows: no grid can meet both.
    for (Line& col : clues.cols) {
        if (!col.empty() && col.back() > 1) {
            --col.back();
            break;
        }
    }
    nono::Solver solver;
    nono::Result result = solver.Solve(clues);
    EXPECT_EQ(nono::ClassName(result.type), std::string("contradictory"));
    EXPECT_EQ(result.searchNodes, 0);
}

TEST(NonoSolver, GivesUpUndecidedAtTheTimeLimit)
{
    nono::Solver solver;
    solver.SetTimeLimit(std::chrono::milliseconds(1));
    nono::Result result = solver.Solve(HardRandomClues());
    EXPECT_EQ(nono::ClassName(result.type), std::string("undecided"));

    // Line solving runs to its end whatever the limit: a puzzle it finishes is decided.
    Clues diamond;
    ASSERT_TRUE(nono::CluesFromPicture({"00100", "01110", "11111", "01110", "00100"}, &diamond));
    EXPECT_EQ(nono::ClassName(solver.Solve(diamond).type), std::string("line-solvable"));

    // A limit hit once does not carry over: the next puzzle's search runs to its end.
    solver.SetTimeLimit(std::chrono::milliseconds(0));
    Clues searched;
    ASSERT_TRUE(nono::CluesFromPicture({"11001", "01110", "10100", "11110", "01101"}, &searched));
    EXPECT_EQ(nono::ClassName(solver.Solve(searched).type), std::string("unique"));
}

TEST(NonoSolver, RejectsPicturesThatAreNotGrids)
{
    Clues clues;
    EXPECT_FALSE(nono::CluesFromPicture({"01", "1"}, &clues));
    EXPECT_FALSE(nono::CluesFromPicture({"01", "1x"}, &clues));
    ASSERT_TRUE(nono::CluesFromPicture({"0110", "1011"}, &clues));
    EXPECT_EQ(clues.rows, (std::vector<Line>{{2}, {1, 2}}));
    EXPECT_EQ(clues.cols, (std::vector<Line>{{1}, {1}, {2}, {1}}));
}

} // namespace
