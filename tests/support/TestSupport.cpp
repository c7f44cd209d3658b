/*
 * Gives tests their paths, whole-file reads and writes, and a scoped switch of the mixer's mode.
 */
#include "tests/support/TestSupport.h"

#include "platform/audio/Mixer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ovltest {

// The test main sets this anew before each test, so a copy kept from an earlier test names a
// removed folder.
std::string gTempRoot;

const std::string& TempRoot() { return gTempRoot; }

std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("OVL_SOURCE_DIR");
    std::string base = root ? root : OVL_SOURCE_DIR_DEFAULT;
    return base + "/" + relative;
}

// A folder that cannot be made is not reported by itself: the open then fails and the result is
// false.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::path p(path);
    if (p.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(p.parent_path(), ec);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A missing file reads as an empty string, just like an empty one.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace ovltest

namespace ovltest {

ScopedMixerMode::ScopedMixerMode(bool offline) : wasOffline_(platform::audio::Mixer::Instance().IsOffline())
{
    platform::audio::Mixer::Instance().SetOffline(offline);
}

ScopedMixerMode::~ScopedMixerMode() { platform::audio::Mixer::Instance().SetOffline(wasOffline_); }

} // namespace ovltest
