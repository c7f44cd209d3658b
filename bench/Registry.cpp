// The settings store with a large file (15 MB of values besides the application's own): a
// start (the application's twelve reads and its "InProgress" write) and an end (its two
// rounds of twelve writes), as a new process does them.
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Times the registry functions on a store kept in a temporary folder. main sets XDG_CONFIG_HOME
// before the first registry call, then MakeLargeStore writes the bulk values and one value for
// each of kNames. Both benchmarks forget the registry cache in every iteration to act as a new
// process: the start does so on the clock, the end with the clock paused.
const char kKey[] = "SOFTWARE\\Travok\\Bench";
const char* const kNames[] = {"DataVersion", "MusicVolume", "SfxVolume",  "Muted",         "MouseSpeed",   "ScreenMode",
                              "StretchFullscreen", "PreferredX", "PreferredY", "CustomCursors", "InProgress", "WaitForVSync"};

void Write(const char* name, DWORD value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    RegCloseKey(key);
}

DWORD Read(const char* name)
{
    HKEY key = nullptr;
    // The value stays 0 when the key or the name is missing. size goes in as the room available
    // and comes back as the bytes stored.
    DWORD value = 0, size = 4, type = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
    }
    return value;
}

void MakeLargeStore()
{
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Travok\\Bench\\Bulk", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    // 150,000 texts of 90 bytes make 13,500,000 bytes, and their names add 1,538,890, which gives
    // the 15 MB.
    const std::string text(90, 'v');
    for (int i = 0; i < 150000; ++i) {
        std::string name = "Value" + std::to_string(i);
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                       static_cast<DWORD>(text.size()));
    }
    RegCloseKey(key);
    for (const char* name : kNames)
        Write(name, 1);
}

void BM_SettingsStart(benchmark::State& state)
{
    for (auto _ : state) {
        platform::ForgetRegistryCache();
        DWORD sum = 0;
        for (const char* name : kNames)
            sum += Read(name);
        benchmark::DoNotOptimize(sum);
        Write("InProgress", 1);
    }
}

void BM_SettingsEnd(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        platform::ForgetRegistryCache();
        // Touches the store again before the clock restarts and sets the flag to 1, so the first
        // timed round really changes it to 0. The other names already hold 1 and are written with
        // the same value.
        Write("InProgress", 1);
        state.ResumeTiming();
        for (int round = 0; round < 2; ++round)
            for (const char* name : kNames)
                Write(name, std::string(name) == "InProgress" ? 0 : 1);
    }
}

BENCHMARK(BM_SettingsStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/ovl-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);
    MakeLargeStore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing at exit.
    std::filesystem::remove_all(folder, ec);
    return 0;
}
