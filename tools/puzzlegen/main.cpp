// puzzlegen: makes puzzles from pictures. A picture is an SVG (rendered by rsvg-convert) or
// a PNG; a cell is solid where the picture covers it, and its art tile is the nearest tile
// colour. The solver checks each result; when a puzzle has more than one solution the
// threshold is moved step by step, and the cells that stay ambiguous are reported so the
// picture can be mended.
//
//   puzzlegen --tiles ArtTiles.png --cels C --shades S --list puzzles.list --out puzzles.xml
//             [--previews DIR]
//   puzzlegen --tiles ArtTiles.png --cels C --shades S --size N [--threshold T] [--previews DIR] PICTURE
//
// The list names the modes, sets and puzzles in order:
//   mode main | mode extra
//   set NAME
//   puzzle FILE SIZE NAME DIFFICULTY [threshold=T] [need=line] [flip=ROW,COL;...]
// (underscores in NAME stand for spaces; FILE is relative to the list's folder).
#include "graphics/PngFile.h"
#include "tools/nonocheck/NonoSolver.h"
#include "tools/nonocheck/PuzzleFile.h"
#include "tools/puzzlegen/PuzzleArt.h"
#include "tools/puzzlegen/Preview.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program; `posix_spawnp` gets it so that the
// child inherits the environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using puzzlegen::Palette;
using puzzlegen::Puzzle;

// Empty strings and zeros stand for options not given; `main` tests for them after parsing.
struct Options {
    std::string tiles;
    int cels = 0, shades = 0;
    std::string list, out, previews;
    int size = 0;
    double threshold = 0.5;
    std::string picture;
};

// Pixels per cell of the rendered picture.
constexpr int kSamples = 16;

// Returns the picture, or null on failure. An SVG is rendered at `kSamples` pixels per cell, so a
// grid of 10 gives 160 x 160, while any other file is read as a PNG at its own size. The suffix
// test is case-sensitive.
std::unique_ptr<ImageData> LoadPicture(const std::string& path, int n)
{
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".svg") != 0)
        return std::unique_ptr<ImageData>(ReadPNGImage(path));
    // The process id in the name keeps runs at the same time from overwriting each other's
    // rendering.
    fs::path png = fs::temp_directory_path() / ("puzzlegen-" + std::to_string(getpid()) + ".png");
    std::string side = std::to_string(n * kSamples), output = png.string();
    // The argument array needs writable `char*`, so the strings are held in locals that outlive
    // the spawn call.
    std::string input = path;
    char* argv[] = {const_cast<char*>("rsvg-convert"), const_cast<char*>("-w"), side.data(),
                    const_cast<char*>("-h"), side.data(), const_cast<char*>("-o"), output.data(),
                    input.data(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "puzzlegen: cannot run rsvg-convert\n");
        return nullptr;
    }
    int status = 0;
    // The PNG is complete only once the child has ended, so the wait must come before the read.
    waitpid(pid, &status, 0);
    std::unique_ptr<ImageData> image;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        image.reset(ReadPNGImage(output));
    // Runs after a failed conversion too; removing a file that does not exist is not an error.
    fs::remove(png);
    return image;
}

// One puzzle line of the list, or the single picture of the command line; the defaults apply where
// an option is left out.
struct Spec {
    std::string file, name;
    int size = 0, difficulty = 0;
    double threshold = 0.5;
    bool needLine = false;
    std::vector<std::pair<int, int>> flips;
};

// What `MakeOne` arrived at. A null `picture` means the file could not be used and the other
// results are unset; `good` tells whether the puzzle has the kind of solution its spec asks for.
// The picture is kept for the preview sheet.
struct Made {
    Spec spec;
    Puzzle puzzle;
    nono::Result result;
    double threshold = 0;
    std::unique_ptr<ImageData> picture;
    bool good = false;
};

// A line-solvable puzzle has a single solution as well, so it also passes where only uniqueness is
// asked. A puzzle that needs lines alone is not satisfied by `UNIQUE`.
bool Meets(const nono::Result& result, bool needLine)
{
    if (needLine)
        return result.type == nono::PuzzleClass::LINE_SOLVABLE;
    return result.type == nono::PuzzleClass::LINE_SOLVABLE || result.type == nono::PuzzleClass::UNIQUE;
}

// Tries the given threshold, then thresholds ever further from it on both sides.
Made MakeOne(const Spec& spec, const std::string& folder, const Palette& palette)
{
    Made made;
    made.spec = spec;
    made.picture = LoadPicture((fs::path(folder) / spec.file).string(), spec.size);
    // Each cell needs at least one pixel a side. The reset turns a picture that is too small into
    // the null that callers take as failure.
    if (!made.picture || made.picture->width < spec.size || made.picture->height < spec.size) {
        std::fprintf(stderr, "puzzlegen: cannot read %s\n", spec.file.c_str());
        made.picture.reset();
        return made;
    }
    nono::Solver solver;
    // A picture whose clues take the solver this long is not one a player can reason out.
    solver.SetTimeLimit(std::chrono::seconds(10));
    // The first attempt is kept even when it fails, so there is a puzzle to write and ambiguous
    // cells to report. Later attempts replace it only if they meet the need. A flag is used rather
    // than step 0 because that step may itself be out of range: from 0.9 the first threshold tried
    // is 0.82.
    bool first = true;
    // From 0.5 the order is 0.50, 0.54, 0.46, 0.58, 0.42 and on to 0.82 and 0.18, so the first
    // success is the one nearest the wanted threshold, with the higher one first on a tie.
    for (int step = 0; step <= 8; ++step) {
        for (int sign : {1, -1}) {
            // At step 0 both signs give the same threshold, so the second would repeat the solve.
            if (step == 0 && sign < 0)
                continue;
            double t = spec.threshold + sign * 0.04 * step;
            if (t < 0.15 || t > 0.85)
                continue;
            Puzzle puzzle = puzzlegen::MakePuzzle(*made.picture, spec.size, t, palette);
            // Flips are applied anew to the grid of each threshold, before solving, so the solver
            // judges the puzzle as it will be written. A flip inverts what the threshold gave: the
            // same entry can fill a cell at one threshold and clear it at another.
            for (auto [row, col] : spec.flips) {
                if (row < 0 || col < 0 || row >= spec.size || col >= spec.size)
                    continue;
                char& cell = puzzle.grid[static_cast<size_t>(row)][static_cast<size_t>(col)];
                cell = cell == '1' ? '0' : '1';
                int& art = puzzle.art[static_cast<size_t>(row)][static_cast<size_t>(col)];
                // A cell made solid by hand takes the colour of a solid neighbour in its row.
                if (cell == '0') {
                    art = -1;
                } else {
                    // Searches outwards, left before right at the same distance. Holes hold -1, so
                    // copying one leaves `art` negative and the search goes on to the next cell.
                    for (int d = 1; d < spec.size && art < 0; ++d) {
                        for (int c : {col - d, col + d}) {
                            if (c >= 0 && c < spec.size && art < 0)
                                art = puzzle.art[static_cast<size_t>(row)][static_cast<size_t>(c)];
                        }
                    }
                }
            }
            nono::Clues clues;
            nono::CluesFromPicture(puzzle.grid, &clues);
            nono::Result result = solver.Solve(clues);
            // Failing attempts after the first are dropped here, so puzzle, result and threshold
            // always belong to the same attempt.
            if (first || Meets(result, spec.needLine)) {
                made.puzzle = puzzle;
                made.result = result;
                made.threshold = t;
                first = false;
            }
            if (Meets(result, spec.needLine)) {
                made.good = true;
                return made;
            }
        }
    }
    // No threshold met the need: `good` is still false and the first attempt is returned.
    return made;
}

void Report(const Made& made)
{
    std::printf("%-18s %2dx%-2d threshold %.2f %-14s", made.spec.file.c_str(), made.spec.size, made.spec.size,
                made.threshold, nono::ClassName(made.result.type));
    if (!made.good) {
        std::printf(" NOT %s;", made.spec.needLine ? "LINE-SOLVABLE" : "UNIQUE");
        if (!made.result.ambiguous.empty()) {
            std::printf(" ambiguous cells (row,col):");
            // Ambiguous cells are flat indices counted row by row: in a grid of 10, index 37
            // prints as 3,7. That is the same zero-based ROW,COL form that `flip=` takes.
            for (int c : made.result.ambiguous)
                std::printf(" %d,%d", c / made.spec.size, c % made.spec.size);
        }
    }
    std::printf("\n");
}

// Makes text fit for a double-quoted XML attribute. It goes character by character into a new
// string, so the ampersands it adds are not escaped again.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Appends one puzzle element. Grid and art rows are each separated by one space, with none before
// the first, so both lists have a word per row in the same order.
void WritePuzzle(std::ostream& out, const Made& made)
{
    out << "      <puzzle name=\"" << Escape(made.spec.name) << "\" difficulty=\"" << made.spec.difficulty << "\">\n";
    out << "        <grid>";
    for (size_t r = 0; r < made.puzzle.grid.size(); ++r)
        out << (r ? " " : "") << made.puzzle.grid[r];
    out << "</grid>\n        <art>";
    for (size_t r = 0; r < made.puzzle.art.size(); ++r)
        out << (r ? " " : "") << nono::EncodeArtWord(made.puzzle.art[r]);
    out << "</art>\n      </puzzle>\n";
}

// Reads what follows the word `puzzle`: four required fields, then options in any order. Returns
// false for a missing field, an unknown option or a malformed flip; the spec may then be partly
// filled and must not be used.
bool ParseSpec(std::istringstream& words, Spec* spec)
{
    if (!(words >> spec->file >> spec->size >> spec->name >> spec->difficulty))
        return false;
    // Fields are split at white space, so a name of several words has to arrive with underscores.
    std::replace(spec->name.begin(), spec->name.end(), '_', ' ');
    std::string option;
    while (words >> option) {
        if (option.rfind("threshold=", 0) == 0) {
            // 10 is the length of `threshold=`, so the number starts there.
            spec->threshold = std::atof(option.c_str() + 10);
        } else if (option == "need=line") {
            spec->needLine = true;
        } else if (option.rfind("flip=", 0) == 0) {
            // `flip=2,3;4,5` yields the cells (2,3) and (4,5). The whole option is one word, so it
            // cannot contain spaces. A semicolon at the end adds no cell, but an empty entry
            // between two semicolons makes the line bad.
            std::istringstream cells(option.substr(5));
            std::string cell;
            while (std::getline(cells, cell, ';')) {
                int row, col;
                if (std::sscanf(cell.c_str(), "%d,%d", &row, &col) != 2)
                    return false;
                spec->flips.emplace_back(row, col);
            }
        } else {
            return false;
        }
    }
    return true;
}

// Works through the list line by line and collects the XML in memory. The output file is opened
// only after the last line, so a bad line or an unreadable picture leaves an existing file
// untouched. Puzzles that miss their need are still written, but make the return value 1.
int RunList(const Options& options, const Palette& palette, const ImageData& tiles)
{
    std::ifstream list(options.list);
    if (!list) {
        std::fprintf(stderr, "puzzlegen: cannot read %s\n", options.list.c_str());
        return 1;
    }
    // Picture names are relative to the list, not to the working directory.
    std::string folder = fs::path(options.list).parent_path().string();
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Made by tools/puzzlegen from content-src/puzzles. -->\n<game>\n";
    // These flags record which elements are open in the XML; they decide which closing tags are
    // due and which words are allowed next.
    bool inMode = false, inSet = false;
    int failures = 0, lineNumber = 0;
    std::string setName;
    std::vector<Made> setPuzzles;
    // Ends the open set, if there is one, and draws its preview. It runs before each new set or
    // mode and once after the last line; without an open set it writes nothing.
    auto closeSet = [&]() {
        if (inSet) {
            xml << "    </set>\n";
            if (!options.previews.empty()) {
                // The items only point into `setPuzzles`, so the vector must stay unchanged until
                // the sheet is written and is cleared afterwards.
                std::vector<puzzlegen::PreviewItem> items;
                for (const Made& m : setPuzzles)
                    items.push_back({m.picture.get(), &m.puzzle});
                std::string path = (fs::path(options.previews) / (setName + ".png")).string();
                // A preview that cannot be written is reported but does not count as a failure of
                // the run.
                if (!puzzlegen::WriteSetPreview(path, items, tiles, palette))
                    std::fprintf(stderr, "puzzlegen: cannot write %s\n", path.c_str());
            }
            setPuzzles.clear();
        }
        // After a mode line this makes a puzzle line an error until a new set has been opened.
        inSet = false;
    };
    std::string line;
    while (std::getline(list, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string word;
        // Skips blank lines and comments, which start with `#`; they still count in the line
        // number of messages.
        if (!(words >> word) || word[0] == '#')
            continue;
        if (word == "mode") {
            // The set has to close before its mode does, or the elements would not nest.
            closeSet();
            if (inMode)
                xml << "  </mode>\n";
            std::string which;
            words >> which;
            xml << "  <!-- " << which << " -->\n  <mode>\n";
            inMode = true;
        } else if (word == "set" && inMode) {
            closeSet();
            words >> setName;
            xml << "    <set name=\"" << Escape(setName) << "\">\n";
            inSet = true;
        } else if (word == "puzzle" && inSet) {
            Spec spec;
            if (!ParseSpec(words, &spec)) {
                std::fprintf(stderr, "puzzlegen: %s:%d: bad puzzle line\n", options.list.c_str(), lineNumber);
                return 1;
            }
            Made made = MakeOne(spec, folder, palette);
            // An unusable picture ends the whole run, as there is no puzzle to write; `MakeOne`
            // has already printed the reason.
            if (!made.picture)
                return 1;
            Report(made);
            failures += !made.good;
            WritePuzzle(xml, made);
            // Moved last, since reporting and writing still read it. The move hands over the
            // picture's ownership without copying its pixels.
            setPuzzles.push_back(std::move(made));
        } else {
            std::fprintf(stderr, "puzzlegen: %s:%d: unexpected line\n", options.list.c_str(), lineNumber);
            return 1;
        }
    }
    closeSet();
    if (inMode)
        xml << "  </mode>\n";
    xml << "</game>\n";
    std::ofstream out(options.out);
    out << xml.str();
    // One test after the write covers both a file that did not open and output the stream refused.
    if (!out) {
        std::fprintf(stderr, "puzzlegen: cannot write %s\n", options.out.c_str());
        return 1;
    }
    if (failures)
        std::fprintf(stderr, "puzzlegen: %d puzzle(s) without the solution they need\n", failures);
    return failures ? 1 : 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: puzzlegen --tiles PNG --cels C --shades S (--list LIST --out XML [--previews DIR]"
                         " | --size N [--threshold T] [--previews DIR] PICTURE)\n");
    return 2;
}

} // namespace

// Parses the options, builds the palette from the tile sheet, then either runs a list or makes a
// single puzzle and prints it. Returns 2 for wrong usage, 1 for a failure or an unmet puzzle, and
// 0 otherwise.
int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that is the last word matches no branch that needs a value and, as it starts
        // with a dash, ends in the usage text.
        bool hasValue = i + 1 < argc;
        if (arg == "--tiles" && hasValue)
            options.tiles = argv[++i];
        else if (arg == "--cels" && hasValue)
            options.cels = std::atoi(argv[++i]);
        else if (arg == "--shades" && hasValue)
            options.shades = std::atoi(argv[++i]);
        else if (arg == "--list" && hasValue)
            options.list = argv[++i];
        else if (arg == "--out" && hasValue)
            options.out = argv[++i];
        else if (arg == "--previews" && hasValue)
            options.previews = argv[++i];
        else if (arg == "--size" && hasValue)
            options.size = std::atoi(argv[++i]);
        else if (arg == "--threshold" && hasValue)
            options.threshold = std::atof(argv[++i]);
        else if (arg[0] != '-' && options.picture.empty())
            options.picture = arg;
        else
            return Usage();
    }
    if (options.tiles.empty() || options.cels <= 0 || options.shades <= 0)
        return Usage();
    std::unique_ptr<ImageData> tiles(ReadPNGImage(options.tiles));
    if (!tiles) {
        std::fprintf(stderr, "puzzlegen: cannot read %s\n", options.tiles.c_str());
        return 1;
    }
    Palette palette = puzzlegen::PaletteFromTiles(*tiles, options.cels, options.shades);
    // Both modes rely on this test: the preview divides by the number of cels it derives from the
    // palette.
    if (palette.entries.empty()) {
        std::fprintf(stderr, "puzzlegen: %s is not %d cels wide\n", options.tiles.c_str(), options.cels);
        return 1;
    }
    // A list takes precedence: a picture or size given along with it is ignored.
    if (!options.list.empty())
        return options.out.empty() ? Usage() : RunList(options, palette, *tiles);
    if (options.picture.empty() || options.size <= 0)
        return Usage();

    // `needLine` keeps its default, so a single picture only has to give a unique solution.
    Spec spec;
    spec.file = fs::path(options.picture).filename().string();
    spec.size = options.size;
    spec.threshold = options.threshold;
    Made made = MakeOne(spec, fs::path(options.picture).parent_path().string(), palette);
    if (!made.picture)
        return 1;
    Report(made);
    if (!options.previews.empty()) {
        std::string path = (fs::path(options.previews) / (fs::path(spec.file).stem().string() + ".png")).string();
        // The sheet has one row here, and its pointers refer to `made`, which outlives the call.
        if (!puzzlegen::WriteSetPreview(path, {{made.picture.get(), &made.puzzle}}, *tiles, palette))
            std::fprintf(stderr, "puzzlegen: cannot write %s\n", path.c_str());
    }
    // Prints each grid row beside its encoded art row, even when the puzzle missed its need, so it
    // can be inspected.
    for (size_t r = 0; r < made.puzzle.grid.size(); ++r)
        std::printf("%s  %s\n", made.puzzle.grid[r].c_str(), nono::EncodeArtWord(made.puzzle.art[r]).c_str());
    return made.good ? 0 : 1;
}
