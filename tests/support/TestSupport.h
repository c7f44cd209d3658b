#pragma once
// Helpers shared by the test programs. Every test process runs in a private temporary
// folder (its working folder, HOME and XDG folders), made by the test main.
#include <string>

namespace ovltest {

// The private folder of this test process (no trailing separator).
const std::string& TempRoot();

// A path inside the source tree, e.g. SourcePath("tests/fixtures/a.png").
std::string SourcePath(const std::string& relative);

// Whole-file helpers for fixtures; WriteFile creates missing parent folders.
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

} // namespace ovltest

namespace ovltest {

// Puts the process's mixer in or out of offline mode for a scope and restores the mode it
// found, so a test that mixes by hand leaves the device tests after it a real device.
class ScopedMixerMode {
public:
    explicit ScopedMixerMode(bool offline);
    ~ScopedMixerMode();
    ScopedMixerMode(const ScopedMixerMode&) = delete;
    ScopedMixerMode& operator=(const ScopedMixerMode&) = delete;

private:
    bool wasOffline_;
};

} // namespace ovltest
