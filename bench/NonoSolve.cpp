// The puzzle solver's time to class each bundled puzzle, and random 20 x 20 pictures (whose
// clues mostly have many solutions, so the search runs until it finds a second one).
#include "tools/nonocheck/NonoSolver.h"
#include "tools/nonocheck/PuzzleFile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace {

// Times the solver on whole bundled puzzles, on single 20-cell line steps and on random 20 x 20
// pictures. main reads the puzzle file and registers this function once per puzzle with a pointer
// into its vector, so that vector must not change or die before the run ends. The other two are
// registered statically and take their percentages as arguments. Clues are built before the timed
// loops, and fixed seeds give the random cases the same input on every run.
void SolveBundled(benchmark::State& state, const nono::PuzzleEntry* puzzle)
{
    nono::Clues clues;
    nono::CluesFromPicture(puzzle->grid, &clues);
    nono::Solver solver;
    nono::PuzzleClass type{};
    for (auto _ : state) {
        nono::Result result = solver.Solve(clues);
        type = result.type;
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(nono::ClassName(type));
}

// One line step on 20-cell lines: the clue of a random line, with the given percentage of
// its cells known (taken from that line). "fixed" is the share of the open cells it settles.
void SolveLine20(benchmark::State& state)
{
    std::mt19937 random(2027);
    struct Case {
        nono::Line clue;
        std::vector<uint8_t> cells;
    };
    std::vector<Case> cases(1024);
    for (Case& c : cases) {
        std::string truth;
        for (int i = 0; i < 20; ++i)
            truth += random() % 100 < 50 ? '1' : '0';
        nono::Clues clues;
        nono::CluesFromPicture({truth}, &clues);
        c.clue = clues.rows[0];
        for (char solid : truth) {
            // The draw is 0 to 99, so an argument of 0 leaves every cell unknown and 60 reveals a
            // cell on the draws 0 to 59.
            bool known = static_cast<int>(random() % 100) < state.range(0);
            c.cells.push_back(!known ? nono::UNKNOWN : solid == '1' ? nono::SOLID : nono::HOLE);
        }
    }
    long open = 0, settled = 0;
    // The share is worked out in a pass of its own, so the counting stays out of the timed loop.
    // SolveLine writes into the cells it is given, hence the copy.
    for (const Case& c : cases) {
        std::vector<uint8_t> cells = c.cells;
        nono::SolveLine(c.clue, &cells);
        for (size_t i = 0; i < cells.size(); ++i) {
            // Each comparison adds 0 or 1. A line with 14 unknown cells of which 7 get settled
            // adds 14 to open and 7 to settled, a share of 0.5.
            open += c.cells[i] == nono::UNKNOWN;
            settled += c.cells[i] == nono::UNKNOWN && cells[i] != nono::UNKNOWN;
        }
    }
    size_t next = 0;
    std::vector<uint8_t> cells;
    for (auto _ : state) {
        const Case& c = cases[next];
        // Restores the unsolved line, since the last call changed the cells. The vector lives
        // outside the loop, so its storage is reused and the timed copy stays cheap.
        cells = c.cells;
        benchmark::DoNotOptimize(nono::SolveLine(c.clue, &cells));
        next = (next + 1) % cases.size();
    }
    state.counters["fixed"] = open ? static_cast<double>(settled) / static_cast<double>(open) : 0;
}
BENCHMARK(SolveLine20)->Arg(0)->Arg(30)->Arg(60);

// Density in percent of solid cells.
void SolveRandom20(benchmark::State& state)
{
    std::mt19937 random(2026);
    std::vector<nono::Clues> puzzles(64);
    for (nono::Clues& clues : puzzles) {
        nono::Picture picture(20, std::string(20, '0'));
        for (std::string& row : picture) {
            for (char& c : row)
                c = static_cast<int>(random() % 100) < state.range(0) ? '1' : '0';
        }
        nono::CluesFromPicture(picture, &clues);
    }
    nono::Solver solver;
    size_t next = 0;
    // Indexed by the numeric value of the result's class. Only the first three are reported, so
    // the shares add up to less than 1 if the fourth occurs.
    long counts[4] = {};
    for (auto _ : state) {
        nono::Result result = solver.Solve(puzzles[next]);
        ++counts[static_cast<int>(result.type)];
        next = (next + 1) % puzzles.size();
    }
    double total = static_cast<double>(state.iterations());
    state.counters["line"] = static_cast<double>(counts[0]) / total;
    state.counters["unique"] = static_cast<double>(counts[1]) / total;
    state.counters["multiple"] = static_cast<double>(counts[2]) / total;
}
BENCHMARK(SolveRandom20)->Arg(40)->Arg(50)->Arg(60)->Arg(70)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<nono::PuzzleEntry> puzzles;
    std::string error;
    if (!nono::ReadPuzzleFile(std::string(OVL_SOURCE_DIR) + "/content/properties/puzzles.xml", &puzzles, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Taken by reference so that &p is the address of the vector's element and not of a loop copy.
    for (const nono::PuzzleEntry& p : puzzles) {
        std::string name = "Bundled/" + nono::PuzzleLabel(p) + "/" + std::to_string(p.grid.size());
        benchmark::RegisterBenchmark(name.c_str(), SolveBundled, &p)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
