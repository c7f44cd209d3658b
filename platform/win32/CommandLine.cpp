#include "platform/win32/CommandLine.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace {

std::mutex gMutex;
bool gBuilt = false;
std::string gLine;

std::string Build(const std::vector<std::string>& args)
{
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool quote = i == 0 || arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        if (i)
            line += ' ';
        line += quote ? "\"" + arg + "\"" : arg;
    }
    return line;
}

std::vector<std::string> ProcessArgs()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

} // namespace

LPSTR GetCommandLineA()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gBuilt) {
        gLine = Build(ProcessArgs());
        gBuilt = true;
    }
    return gLine.data();
}

namespace platform {
void SetCommandLineArgs(const std::vector<std::string>& args)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLine = Build(args);
    gBuilt = true;
}
} // namespace platform
