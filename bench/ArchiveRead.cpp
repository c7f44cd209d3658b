// Reading every entry of a large archive through the Pak file functions against reading the
// same bytes from one plain file.
#include "bench/BenchRatio.h"
#include "framework/PakFile.h"
#include "framework/PakInterface.h"
#include "framework/PakWriter.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Times reading the same generated bytes two ways: entry by entry through the Pak functions, and
// front to back from one plain file. main fills gItems, gTotal and both files from one generator,
// then adds the archive to a PakInterface before the benchmarks run. Both benchmarks walk gItems
// in the same order with the same read sizes into gBuffer, so the printed ratio compares equal
// bytes. The exit code tells whether both were measured, not whether the ratio met its target.
struct Item {
    std::string name;
    size_t size;
};

std::vector<Item> gItems;
std::string gPlainPath;
size_t gTotal = 0;
std::vector<char> gBuffer;

void BM_PakRead(benchmark::State& state)
{
    for (auto _ : state) {
        for (const Item& item : gItems) {
            PakFile* file = PakFOpen(item.name.c_str(), "rb");
            if (!file || !file->entry) {
                state.SkipWithError("entry missing");
                return;
            }
            if (PakFRead(gBuffer.data(), 1, item.size, file) != static_cast<int>(item.size))
                state.SkipWithError("short read");
            PakFClose(file);
        }
        // Makes the compiler treat the buffer as read, so the copies into it cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gTotal));
}

void BM_PlainRead(benchmark::State& state)
{
    for (auto _ : state) {
        // Opened inside the loop so that each pass starts at offset 0; this side pays for one open
        // per pass, the archive side for one per entry.
        FILE* file = std::fopen(gPlainPath.c_str(), "rb");
        if (!file) {
            state.SkipWithError("cannot open");
            return;
        }
        // No seek is needed because main appended the data in gItems order.
        for (const Item& item : gItems) {
            if (std::fread(gBuffer.data(), 1, item.size, file) != item.size)
                state.SkipWithError("short read");
        }
        std::fclose(file);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gTotal));
}

BENCHMARK(BM_PakRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("ovl-bench-pak-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    std::string pakPath = (folder / "large.pak").string();
    gPlainPath = (folder / "large.bin").string();

    // 400 entries from 1 KB to 96 KB, about 20 MB in all.
    std::mt19937 random(4357);
    PakWriter writer;
    std::string plain;
    for (int i = 0; i < 400; ++i) {
        // The remainder is 0 to 97279, so sizes run from 1024 to 98303, one byte below the 98304
        // that gBuffer holds. Raising the limit here means raising the buffer too.
        size_t size = 1024 + random() % (95 * 1024);
        std::string data(size, '\0');
        for (char& c : data)
            c = static_cast<char>(random());
        std::string name = "images\\set" + std::to_string(i % 8) + "\\tile_" + std::to_string(i) + ".png";
        if (!writer.AddFile(name, data, FILETIME{0, 0})) {
            std::fprintf(stderr, "%s\n", writer.errorText.c_str());
            return 1;
        }
        gItems.push_back({name, size});
        plain += data;
        gTotal += size;
    }
    FILE* out = std::fopen(gPlainPath.c_str(), "wb");
    bool written = out && std::fwrite(plain.data(), 1, plain.size(), out) == plain.size();
    if (out)
        std::fclose(out);
    if (!written || !writer.Write(pakPath)) {
        std::fprintf(stderr, "cannot write the test files\n");
        return 1;
    }
    gBuffer.resize(96 * 1024);
    std::printf("archive: %zu entries, %zu bytes\n", gItems.size(), gTotal);

    auto pak = std::make_unique<PakInterface>();
    if (!pak->AddArchive(pakPath)) {
        std::fprintf(stderr, "cannot add the archive\n");
        return 1;
    }
    int result = benchratio::RunAndPrintRatio(argc, argv, "BM_PakRead", "BM_PlainRead",
                                              "archive read time / plain read time", 1.5);
    // Dropped before the folder is removed, so the archive is not deleted while the interface
    // still has it.
    pak.reset();
    std::filesystem::remove_all(folder);
    return result;
}
