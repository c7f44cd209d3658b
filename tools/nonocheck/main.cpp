// nonocheck: classes every puzzle of a puzzle file (line-solvable, unique, multiple,
// contradictory) and prints the time each took. With --strict it fails unless every puzzle
// has a square grid of a game size with an art grid of the same size and a single
// solution, and those of the first main set are line-solvable. A puzzle whose search outruns
// the time limit (--time-limit SECONDS, 10 by default) is undecided, which fails too.
#include "tools/nonocheck/NonoSolver.h"
#include "tools/nonocheck/PuzzleFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: nonocheck [--strict] [--time-limit SECONDS] PUZZLES.xml\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool strict = false;
    double limitSeconds = 10;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strict") == 0) {
            strict = true;
        } else if (std::strcmp(argv[i], "--time-limit") == 0 && i + 1 < argc) {
            char* end = nullptr;
            limitSeconds = std::strtod(argv[++i], &end);
            if (*end || !(limitSeconds > 0 && limitSeconds <= 86400))
                return Usage();
        } else if (argv[i][0] == '-' || path) {
            return Usage();
        } else {
            path = argv[i];
        }
    }
    if (!path)
        return Usage();

    std::vector<nono::PuzzleEntry> puzzles;
    std::string error;
    if (!nono::ReadPuzzleFile(path, &puzzles, &error)) {
        std::fprintf(stderr, "nonocheck: %s\n", error.c_str());
        return 1;
    }
    int failures = 0;
    double slowest = 0;
    nono::Solver solver;
    solver.SetTimeLimit(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(limitSeconds)));
    for (const nono::PuzzleEntry& puzzle : puzzles) {
        std::string label = nono::PuzzleLabel(puzzle);
        std::string problem = nono::CheckShape(puzzle);
        nono::Clues clues;
        if (problem.empty() && !nono::CluesFromPicture(puzzle.grid, &clues))
            problem = "grid is not rows of 0 and 1";
        if (!problem.empty()) {
            std::printf("%-6s %-16s %s\n", label.c_str(), puzzle.name.c_str(), problem.c_str());
            ++failures;
            continue;
        }
        auto start = std::chrono::steady_clock::now();
        nono::Result result = solver.Solve(clues);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, ms);
        std::string verdict = nono::Verdict(puzzle, result);
        std::printf("%-6s %-16s %2zux%-2zu %-14s %8.3f ms %6ld guesses%s%s\n", label.c_str(),
                    puzzle.name.c_str(), puzzle.grid.size(), puzzle.grid.size(),
                    nono::ClassName(result.type), ms, result.searchNodes, verdict.empty() ? "" : "  FAIL: ",
                    verdict.c_str());
        failures += !verdict.empty();
    }
    std::printf("%zu puzzles, slowest %.3f ms, %d failing\n", puzzles.size(), slowest, failures);
    return strict && failures > 0 ? 1 : 0;
}
