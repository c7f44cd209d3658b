#include "platform/win32/CommandLine.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace {

std::mutex gMutex;
bool gBuilt = false;
std::string gLine;

// One argument with the platform's quoting rules, so that a reader of the command line gets
// it back exactly: inside quotes, backslashes before a quote (or before the closing quote)
// are doubled and a quote is escaped with a backslash; elsewhere backslashes are literal.
std::string Quote(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos)
        return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            out.append(backslashes * 2 + 1, '\\');
        else
            out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string Build(const std::vector<std::string>& args)
{
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            line += ' ';
        // The program name is always quoted and has no escapes of its own.
        line += i == 0 ? "\"" + args[i] + "\"" : Quote(args[i]);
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
