/*
 * Turns clues into a verdict by ever stronger steps. Solve compares the clue totals, lets
 * PropagateAll run line solving over the whole grid, and hands what stays open to Search, which
 * calls Probe before it guesses. These steps spread their changes through Propagate, which asks
 * SolveCachedLine and, on a cache miss, SolveLine. Grids are copied for each trial, but the clues,
 * line cache, solutions and time flag are shared by the whole run, so Solve resets them first and
 * one Solver handles one Solve at a time.
 */
#include "tools/nonocheck/NonoSolver.h"

#include <algorithm>

namespace nono {

namespace {

// Counted in entries, not bytes. Dropping entries costs only time, since a line can be solved
// again from its clue and cells.
constexpr size_t kLineCacheLimit = size_t(1) << 17;

} // namespace

const char* ClassName(PuzzleClass c)
{
    switch (c) {
    case PuzzleClass::LINE_SOLVABLE: return "line-solvable";
    case PuzzleClass::UNIQUE: return "unique";
    case PuzzleClass::MULTIPLE: return "multiple";
    case PuzzleClass::CONTRADICTORY: return "contradictory";
    case PuzzleClass::UNDECIDED: return "undecided";
    }
    return "?";
}

// Checks the whole picture before building anything, and assigns the output only at the end, so a
// failure leaves the caller's clues as they were.
bool CluesFromPicture(const Picture& picture, Clues* clues)
{
    size_t width = picture.empty() ? 0 : picture[0].size();
    for (const std::string& row : picture) {
        if (row.size() != width || row.find_first_not_of("01") != std::string::npos)
            return false;
    }
    auto runs = [&](auto at, size_t length) {
        Line line;
        int run = 0;
        // Runs one step past the end so that a run touching the border is stored too: "1101" gives
        // 2, 1, and the last 1 is pushed at i == 4.
        for (size_t i = 0; i <= length; ++i) {
            if (i < length && at(i) == '1') {
                ++run;
            } else if (run > 0) {
                line.push_back(run);
                run = 0;
            }
        }
        return line;
    };
    Clues out;
    for (const std::string& row : picture)
        out.rows.push_back(runs([&](size_t i) { return row[i]; }, width));
    for (size_t c = 0; c < width; ++c)
        out.cols.push_back(runs([&](size_t i) { return picture[i][c]; }, picture.size()));
    *clues = std::move(out);
    return true;
}

namespace {

// Scratch space for SolveLine. Each call resizes and refills the vectors it uses, so no values
// carry over, only the allocated memory.
struct LineTables {
    std::vector<int> holes, cover;
    std::vector<char> before, after, canHole;
};

} // namespace

// Works by dynamic programming over runs and positions instead of listing arrangements. Cells
// already known are constraints and keep their value; on false the cells are untouched. The run
// lengths must be positive, which Solve ensures by removing zeros.
bool SolveLine(const Line& clue, std::vector<uint8_t>* cells)
{
    // An alias of the caller's cells, so nothing may be written to them until the tables, which
    // read through it, are finished.
    const std::vector<uint8_t>& line = *cells;
    int n = static_cast<int>(line.size());
    int k = static_cast<int>(clue.size());
    auto cell = [&](int i) { return line[static_cast<size_t>(i)]; };
    auto len = [&](int j) { return clue[static_cast<size_t>(j)]; };
    // The tables live on between calls: the search solves lines by the million.
    thread_local LineTables tables;
    // holes[i]: known holes among the first i cells, so a run's cells are checked at once.
    std::vector<int>& holes = tables.holes;
    holes.assign(static_cast<size_t>(n + 1), 0);
    for (int i = 0; i < n; ++i)
        holes[static_cast<size_t>(i + 1)] = holes[static_cast<size_t>(i)] + (cell(i) == HOLE);
    // Tests range and holes only; the cells next to the run are the callers' concern. It rejects a
    // negative start before they look at cell s - 1.
    auto runFits = [&](int j, int s) {
        int e = s + len(j);
        return s >= 0 && e <= n && holes[static_cast<size_t>(e)] == holes[static_cast<size_t>(s)];
    };
    // before(j, i): runs 0..j-1 fit in the first i cells; after(j, i): runs j.. fit in the
    // cells from i on. A run is followed (or preceded) by a hole unless it meets the line's end.
    size_t stride = static_cast<size_t>(n + 2);
    std::vector<char>& beforeTable = tables.before;
    std::vector<char>& afterTable = tables.after;
    beforeTable.assign(static_cast<size_t>(k + 1) * stride, 0);
    afterTable.assign(beforeTable.size(), 0);
    auto before = [&](int j, int i) -> char& { return beforeTable[static_cast<size_t>(j) * stride + static_cast<size_t>(i)]; };
    auto after = [&](int j, int i) -> char& { return afterTable[static_cast<size_t>(j) * stride + static_cast<size_t>(i)]; };
    for (int j = 0; j <= k; ++j) {
        before(j, 0) = j == 0;
        for (int i = 1; i <= n; ++i) {
            // Either the last of the i cells is a hole, or run j-1 ends exactly there. For clue 2,
            // 1, before(2, 4) by a run means the 1 sits in cell 3, cell 2 is not solid, and
            // before(1, 2) holds.
            bool hole = cell(i - 1) != SOLID && before(j, i - 1);
            int s = j > 0 ? i - len(j - 1) : -1;
            bool run = j > 0 && runFits(j - 1, s) &&
                       (s == 0 ? j == 1 : cell(s - 1) != SOLID && before(j - 1, s - 1));
            before(j, i) = hole || run;
        }
    }
    // The mirror image of the loop above, filled from the right because each entry needs after at
    // larger i. With no runs left, e is only a filler that the j < k test keeps from being used.
    for (int j = k; j >= 0; --j) {
        after(j, n) = j == k;
        for (int i = n - 1; i >= 0; --i) {
            bool hole = cell(i) != SOLID && after(j, i + 1);
            int e = j < k ? i + len(j) : n + 1;
            bool run = j < k && runFits(j, i) && (e == n ? j + 1 == k : cell(e) != SOLID && after(j + 1, e + 1));
            after(j, i) = hole || run;
        }
    }
    if (!after(0, 0))
        return false;

    // A cell is fixed when only one of its values occurs in the arrangements: it can be a
    // hole with runs 0..j-1 before it and j.. after it; it can be solid where some run j has
    // a start whose both sides fit. Runs' covers are summed as ranges.
    std::vector<char>& canHole = tables.canHole;
    std::vector<int>& cover = tables.cover;
    canHole.assign(static_cast<size_t>(n), 0);
    cover.assign(static_cast<size_t>(n + 1), 0);
    for (int i = 0; i < n; ++i) {
        if (cell(i) == SOLID)
            continue;
        for (int j = 0; j <= k && !canHole[static_cast<size_t>(i)]; ++j)
            canHole[static_cast<size_t>(i)] = before(j, i) && after(j, i + 1);
    }
    // Each valid start adds 1 at its first cell and takes it off just past its last. Clue 3 in
    // five open cells has starts 0, 1 and 2, whose running sums are 1, 2, 3, 2, 1. So each cell
    // can be solid, but the middle one cannot be a hole and becomes SOLID.
    for (int j = 0; j < k; ++j) {
        for (int s = 0; s + len(j) <= n; ++s) {
            int e = s + len(j);
            if (!runFits(j, s))
                continue;
            bool left = s == 0 ? j == 0 : cell(s - 1) != SOLID && before(j, s - 1);
            bool right = e == n ? j + 1 == k : cell(e) != SOLID && after(j + 1, e + 1);
            if (left && right) {
                ++cover[static_cast<size_t>(s)];
                --cover[static_cast<size_t>(e)];
            }
        }
    }
    int covered = 0;
    for (int i = 0; i < n; ++i) {
        covered += cover[static_cast<size_t>(i)];
        bool canSolid = covered > 0;
        bool canBeHole = canHole[static_cast<size_t>(i)];
        // When both values are possible the cell stays as it is. Both being impossible cannot
        // happen here, as at least one arrangement exists.
        if (canSolid != canBeHole)
            (*cells)[static_cast<size_t>(i)] = canSolid ? SOLID : HOLE;
    }
    return true;
}

// Same contract as SolveLine, with the clue picked by line index. Results depend only on the clue
// and the cells, so entries stay valid for as long as the clues do; contradictions are cached as
// well.
bool Solver::SolveCachedLine(int index, std::vector<uint8_t>* cells)
{
    // Built before solving, because SolveLine overwrites the cells. Two bytes of index keep lines
    // with equal cells but different clues apart, for indices up to 65535.
    std::string key;
    key.reserve(cells->size() + 2);
    key.push_back(static_cast<char>(index & 0xFF));
    key.push_back(static_cast<char>(index >> 8));
    key.append(cells->begin(), cells->end());
    auto found = lineCache.find(key);
    if (found != lineCache.end()) {
        if (found->second.empty())
            return false;
        cells->assign(found->second.begin(), found->second.end());
        return true;
    }
    int height = static_cast<int>(clues.rows.size());
    const Line& clue = index < height ? clues.rows[static_cast<size_t>(index)]
                                      : clues.cols[static_cast<size_t>(index - height)];
    bool ok = SolveLine(clue, cells);
    // A long search meets ever new lines: the cache starts over rather than grow without end.
    if (lineCache.size() >= kLineCacheLimit)
        lineCache.clear();
    lineCache.emplace(std::move(key), ok ? std::string(cells->begin(), cells->end()) : std::string());
    return ok;
}

// Solves the listed lines, and then the lines crossing any changed cell, until nothing changes. It
// ends because cells only go from UNKNOWN to a value. On false the grid is left partly filled, so
// callers must drop it or give up on it.
bool Solver::Propagate(Grid* grid, std::vector<int> dirty)
{
    int w = grid->width, h = grid->height;
    std::vector<char> queued(static_cast<size_t>(w + h), 0);
    for (int line : dirty)
        queued[static_cast<size_t>(line)] = 1;
    std::vector<uint8_t> cells;
    while (!dirty.empty()) {
        int line = dirty.back();
        dirty.pop_back();
        // Cleared before solving, so that a later change in a crossing line can queue this line
        // again.
        queued[static_cast<size_t>(line)] = 0;
        bool isRow = line < h;
        int length = isRow ? w : h;
        auto cellIndex = [&](int i) { return static_cast<size_t>(isRow ? line * w + i : i * w + (line - h)); };
        cells.resize(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            cells[static_cast<size_t>(i)] = grid->cells[cellIndex(i)];
        if (!SolveCachedLine(line, &cells))
            return false;
        for (int i = 0; i < length; ++i) {
            uint8_t& cell = grid->cells[cellIndex(i)];
            if (cell == cells[static_cast<size_t>(i)])
                continue;
            cell = cells[static_cast<size_t>(i)];
            // Only the crossing line needs another look: the line just solved already accounts for
            // its own new cells.
            int crossing = isRow ? h + i : i;
            if (!queued[static_cast<size_t>(crossing)]) {
                queued[static_cast<size_t>(crossing)] = 1;
                dirty.push_back(crossing);
            }
        }
    }
    return true;
}

// Needed once at the start, when no line has been examined. Later calls can name just the lines
// they touched, as the rest are already settled.
bool Solver::PropagateAll(Grid* grid)
{
    std::vector<int> all(static_cast<size_t>(grid->width + grid->height));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    return Propagate(grid, std::move(all));
}

// Repeats passes over the open cells until one changes nothing. That last pass picks the branch
// from an unchanged grid, so the chosen cell is still open; it is -1 when no cell is. Running out
// of time also returns false, and the outOfTime flag tells that apart from a contradiction.
bool Solver::Probe(Grid* grid, int* branch)
{
    int w = grid->width, h = grid->height;
    bool changed = true;
    while (changed) {
        changed = false;
        // The cell whose two values settle the most cells in the weaker case: the search
        // branches there, as both of its subtrees start well narrowed.
        int bestScore = -1;
        *branch = -1;
        for (int c = 0; c < w * h; ++c) {
            if (grid->cells[static_cast<size_t>(c)] != UNKNOWN)
                continue;
            if (OutOfTime())
                return false;
            int row = c / w, col = c % w;
            // Both trials work on copies, since Propagate writes in place even when it fails.
            Grid solid = *grid, hole = *grid;
            solid.cells[static_cast<size_t>(c)] = SOLID;
            hole.cells[static_cast<size_t>(c)] = HOLE;
            bool solidOk = Propagate(&solid, {row, h + col});
            bool holeOk = Propagate(&hole, {row, h + col});
            if (!solidOk && !holeOk)
                return false;
            // One value is impossible, so the other is forced, and its grid already holds all that
            // follows from it.
            if (!solidOk || !holeOk) {
                *grid = solidOk ? std::move(solid) : std::move(hole);
                changed = true;
                continue;
            }
            std::vector<int> dirty;
            int solidSet = 0, holeSet = 0;
            for (int d = 0; d < w * h; ++d) {
                uint8_t value = solid.cells[static_cast<size_t>(d)];
                if (grid->cells[static_cast<size_t>(d)] != UNKNOWN)
                    continue;
                solidSet += value != UNKNOWN;
                holeSet += hole.cells[static_cast<size_t>(d)] != UNKNOWN;
                // The probed cell has one of the two values in any solution, so what both trials
                // agree on holds regardless of which is right.
                if (value != UNKNOWN && value == hole.cells[static_cast<size_t>(d)]) {
                    grid->cells[static_cast<size_t>(d)] = value;
                    dirty.push_back(d / w);
                    dirty.push_back(h + d % w);
                }
            }
            if (!dirty.empty()) {
                std::sort(dirty.begin(), dirty.end());
                dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
                if (!Propagate(grid, std::move(dirty)))
                    return false;
                changed = true;
            }
            // Trials settling 12 and 3 cells score 3, while 6 and 5 score 5 and win.
            if (std::min(solidSet, holeSet) > bestScore) {
                bestScore = std::min(solidSet, holeSet);
                *branch = c;
            }
        }
    }
    return true;
}

// A full grid is a solution only because Propagate has accepted its lines; this does not check the
// clues.
bool Solver::Complete(const Grid& grid)
{
    return std::find(grid.cells.begin(), grid.cells.end(), UNKNOWN) == grid.cells.end();
}

// Meant for complete grids: an UNKNOWN cell would come out as '0', just like a hole.
Picture Solver::ToPicture(const Grid& grid)
{
    Picture picture(static_cast<size_t>(grid.height), std::string(static_cast<size_t>(grid.width), '0'));
    for (int c = 0; c < grid.width * grid.height; ++c) {
        if (grid.cells[static_cast<size_t>(c)] == SOLID)
            picture[static_cast<size_t>(c / grid.width)][static_cast<size_t>(c % grid.width)] = '1';
    }
    return picture;
}

// Once set, the flag stays set until the next Solve. Probe asks once per open cell, so a run can
// pass the deadline by the work of one cell.
bool Solver::OutOfTime()
{
    if (!outOfTime && timeLimit.count() > 0 && std::chrono::steady_clock::now() >= deadline)
        outOfTime = true;
    return outOfTime;
}

// Depth-first, on its own copy of the grid. A return without a new entry in found means a dead
// end, a timeout or enough solutions, so callers look at found and outOfTime afterwards.
void Solver::Search(Grid grid)
{
    int branch = -1;
    if (found.size() >= 2 || !Probe(&grid, &branch) || outOfTime)
        return;
    if (Complete(grid)) {
        found.push_back(ToPicture(grid));
        return;
    }
    int w = grid.width, h = grid.height;
    // The two subtrees differ in the branch cell, so the same picture is never found twice, and
    // two entries in found prove that the puzzle is ambiguous.
    for (uint8_t value : {SOLID, HOLE}) {
        ++nodes;
        Grid guess = grid;
        guess.cells[static_cast<size_t>(branch)] = value;
        if (Propagate(&guess, {branch / w, h + branch % w}))
            Search(std::move(guess));
        if (found.size() >= 2 || outOfTime)
            return;
    }
}

Result Solver::Solve(const Clues& puzzle)
{
    clues = puzzle;
    for (std::vector<Line>* lines : {&clues.rows, &clues.cols}) {
        // A zero would still be treated as a run needing a gap: 0, 2 in a line of two cells would
        // count as a contradiction.
        for (Line& line : *lines)
            line.erase(std::remove(line.begin(), line.end(), 0), line.end());
    }
    // The cache keys hold no clues, so entries from an earlier puzzle would give wrong lines here.
    lineCache.clear();
    found.clear();
    nodes = 0;
    outOfTime = false;
    deadline = std::chrono::steady_clock::now() + timeLimit;
    Result result;
    // Rows and columns that disagree on the number of solid cells fit no grid; the search
    // would take long to find that out.
    auto total = [](const std::vector<Line>& lines) {
        long sum = 0;
        for (const Line& line : lines) {
            for (int run : line)
                sum += run;
        }
        return sum;
    };
    // Rows adding up to 5 against columns adding up to 4 end here with the default type,
    // CONTRADICTORY. Equal totals prove nothing yet.
    if (total(clues.rows) != total(clues.cols))
        return result;
    Grid grid;
    grid.height = static_cast<int>(puzzle.rows.size());
    grid.width = static_cast<int>(puzzle.cols.size());
    grid.cells.assign(static_cast<size_t>(grid.width * grid.height), UNKNOWN);

    if (!PropagateAll(&grid))
        return result;
    if (Complete(grid)) {
        result.type = PuzzleClass::LINE_SOLVABLE;
        result.solution = ToPicture(grid);
        return result;
    }
    Search(std::move(grid));
    result.searchNodes = nodes;
    // Two solutions settle the matter even if time ran out. A single one does not, as a second
    // might lie in the part not searched, so it is not reported.
    if (outOfTime && found.size() < 2) {
        result.type = PuzzleClass::UNDECIDED;
        return result;
    }
    if (found.empty())
        return result;
    result.solution = found[0];
    if (found.size() == 1) {
        result.type = PuzzleClass::UNIQUE;
        return result;
    }
    result.type = PuzzleClass::MULTIPLE;
    result.other = found[1];
    // Row 2, column 3 of a grid 5 wide is recorded as 2 * 5 + 3 = 13.
    for (size_t r = 0; r < found[0].size(); ++r) {
        for (size_t c = 0; c < found[0][r].size(); ++c) {
            if (found[0][r][c] != found[1][r][c])
                result.ambiguous.push_back(static_cast<int>(r * found[0][r].size() + c));
        }
    }
    return result;
}

} // namespace nono
