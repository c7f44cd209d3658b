// The puzzle solver's time to class each bundled puzzle, and random 20 x 20 pictures (whose
// clues mostly have many solutions, so the search runs until it finds a second one).
#include "tools/nonocheck/NonoSolver.h"
#include "tools/nonocheck/PuzzleFile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace {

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
    for (const nono::PuzzleEntry& p : puzzles) {
        std::string name = "Bundled/" + nono::PuzzleLabel(p) + "/" + std::to_string(p.grid.size());
        benchmark::RegisterBenchmark(name.c_str(), SolveBundled, &p)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
