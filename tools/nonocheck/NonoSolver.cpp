#include "tools/nonocheck/NonoSolver.h"

#include <algorithm>

namespace nono {

namespace {

constexpr size_t kLineCacheLimit = size_t(1) << 17;

} // namespace

const char* ClassName(PuzzleClass c)
{
    switch (c) {
    case PuzzleClass::LINE_SOLVABLE: return "line-solvable";
    case PuzzleClass::UNIQUE: return "unique";
    case PuzzleClass::MULTIPLE: return "multiple";
    case PuzzleClass::CONTRADICTORY: return "contradictory";
    }
    return "?";
}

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

// The leftmost placement of the runs that agrees with the known cells: start[j] for run j.
// False when no placement exists.
bool Leftmost(const Line& clue, const std::vector<uint8_t>& cells, std::vector<int>* start)
{
    int n = static_cast<int>(cells.size());
    int k = static_cast<int>(clue.size());
    // fit[j * (n + 2) + i]: runs j.. can be placed in the cells i.. (i up to n + 1).
    std::vector<char> fit(static_cast<size_t>((k + 1) * (n + 2)), 0);
    auto at = [&](int j, int i) -> char& { return fit[static_cast<size_t>(j * (n + 2) + i)]; };
    auto placeable = [&](int j, int i) {
        int len = clue[static_cast<size_t>(j)];
        if (i + len > n)
            return false;
        for (int c = i; c < i + len; ++c) {
            if (cells[static_cast<size_t>(c)] == HOLE)
                return false;
        }
        return i + len == n || cells[static_cast<size_t>(i + len)] != SOLID;
    };
    at(k, n) = at(k, n + 1) = 1;
    for (int i = n - 1; i >= 0; --i)
        at(k, i) = at(k, i + 1) && cells[static_cast<size_t>(i)] != SOLID;
    for (int j = k - 1; j >= 0; --j) {
        for (int i = n - 1; i >= 0; --i) {
            int len = clue[static_cast<size_t>(j)];
            bool skip = cells[static_cast<size_t>(i)] != SOLID && at(j, i + 1);
            bool place = placeable(j, i) && at(j + 1, std::min(i + len + 1, n));
            at(j, i) = skip || place;
        }
    }
    if (!at(0, 0))
        return false;
    start->assign(static_cast<size_t>(k), 0);
    int i = 0;
    for (int j = 0; j < k; ++j) {
        int len = clue[static_cast<size_t>(j)];
        int p = i;
        // fit(j, i) holds, so some start from i on works without leaving a solid cell behind.
        while (!(placeable(j, p) && at(j + 1, std::min(p + len + 1, n))))
            ++p;
        (*start)[static_cast<size_t>(j)] = p;
        i = p + len + 1;
    }
    return true;
}

} // namespace

bool SolveLine(const Line& clue, std::vector<uint8_t>* cells)
{
    int n = static_cast<int>(cells->size());
    int k = static_cast<int>(clue.size());
    std::vector<int> left, right;
    if (!Leftmost(clue, *cells, &left))
        return false;
    Line reversedClue(clue.rbegin(), clue.rend());
    std::vector<uint8_t> reversed(cells->rbegin(), cells->rend());
    if (!Leftmost(reversedClue, reversed, &right))
        return false;
    std::reverse(right.begin(), right.end());
    for (int j = 0; j < k; ++j)
        right[static_cast<size_t>(j)] = n - right[static_cast<size_t>(j)] - clue[static_cast<size_t>(j)];

    // A cell both placements leave in the same gap between runs is a hole in every
    // solution; a cell one run covers in both is solid in every solution.
    int endedLeft = 0, endedRight = 0;
    for (int i = 0; i < n; ++i) {
        while (endedLeft < k && left[static_cast<size_t>(endedLeft)] + clue[static_cast<size_t>(endedLeft)] <= i)
            ++endedLeft;
        while (endedRight < k && right[static_cast<size_t>(endedRight)] + clue[static_cast<size_t>(endedRight)] <= i)
            ++endedRight;
        bool coveredLeft = endedLeft < k && left[static_cast<size_t>(endedLeft)] <= i;
        bool coveredRight = endedRight < k && right[static_cast<size_t>(endedRight)] <= i;
        uint8_t& cell = (*cells)[static_cast<size_t>(i)];
        if (!coveredLeft && !coveredRight && endedLeft == endedRight)
            cell = HOLE;
        else if (coveredLeft && coveredRight && endedLeft == endedRight)
            cell = SOLID;
    }
    return true;
}

bool Solver::SolveCachedLine(int index, std::vector<uint8_t>* cells)
{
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
            int crossing = isRow ? h + i : i;
            if (!queued[static_cast<size_t>(crossing)]) {
                queued[static_cast<size_t>(crossing)] = 1;
                dirty.push_back(crossing);
            }
        }
    }
    return true;
}

bool Solver::PropagateAll(Grid* grid)
{
    std::vector<int> all(static_cast<size_t>(grid->width + grid->height));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    return Propagate(grid, std::move(all));
}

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
            int row = c / w, col = c % w;
            Grid solid = *grid, hole = *grid;
            solid.cells[static_cast<size_t>(c)] = SOLID;
            hole.cells[static_cast<size_t>(c)] = HOLE;
            bool solidOk = Propagate(&solid, {row, h + col});
            bool holeOk = Propagate(&hole, {row, h + col});
            if (!solidOk && !holeOk)
                return false;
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
            if (std::min(solidSet, holeSet) > bestScore) {
                bestScore = std::min(solidSet, holeSet);
                *branch = c;
            }
        }
    }
    return true;
}

bool Solver::Complete(const Grid& grid)
{
    return std::find(grid.cells.begin(), grid.cells.end(), UNKNOWN) == grid.cells.end();
}

Picture Solver::ToPicture(const Grid& grid)
{
    Picture picture(static_cast<size_t>(grid.height), std::string(static_cast<size_t>(grid.width), '0'));
    for (int c = 0; c < grid.width * grid.height; ++c) {
        if (grid.cells[static_cast<size_t>(c)] == SOLID)
            picture[static_cast<size_t>(c / grid.width)][static_cast<size_t>(c % grid.width)] = '1';
    }
    return picture;
}

void Solver::Search(Grid grid)
{
    int branch = -1;
    if (found.size() >= 2 || !Probe(&grid, &branch))
        return;
    if (Complete(grid)) {
        found.push_back(ToPicture(grid));
        return;
    }
    int w = grid.width, h = grid.height;
    for (uint8_t value : {SOLID, HOLE}) {
        ++nodes;
        Grid guess = grid;
        guess.cells[static_cast<size_t>(branch)] = value;
        if (Propagate(&guess, {branch / w, h + branch % w}))
            Search(std::move(guess));
        if (found.size() >= 2)
            return;
    }
}

Result Solver::Solve(const Clues& puzzle)
{
    clues = puzzle;
    for (std::vector<Line>* lines : {&clues.rows, &clues.cols}) {
        for (Line& line : *lines)
            line.erase(std::remove(line.begin(), line.end(), 0), line.end());
    }
    lineCache.clear();
    found.clear();
    nodes = 0;
    Result result;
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
    if (found.empty())
        return result;
    result.solution = found[0];
    if (found.size() == 1) {
        result.type = PuzzleClass::UNIQUE;
        return result;
    }
    result.type = PuzzleClass::MULTIPLE;
    result.other = found[1];
    for (size_t r = 0; r < found[0].size(); ++r) {
        for (size_t c = 0; c < found[0][r].size(); ++c) {
            if (found[0][r][c] != found[1][r][c])
                result.ambiguous.push_back(static_cast<int>(r * found[0][r].size() + c));
        }
    }
    return result;
}

} // namespace nono
