// pakbuild: packs a folder into an archive the program reads (main.pak).
//   pakbuild [--exclude RELATIVE_NAME]... SOURCE_FOLDER OUTPUT_FILE
#include "framework/PakWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: pakbuild [--exclude RELATIVE_NAME]... SOURCE_FOLDER OUTPUT_FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> excluded;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exclude") == 0) {
            // An `--exclude` that is the last word has no name to take, so it ends in the usage
            // text.
            if (i + 1 >= argc)
                return Usage();
            // The increment consumes the name here, so the loop does not see it again as a
            // positional word.
            excluded.push_back(argv[++i]);
        } else {
            positional.push_back(argv[i]);
        }
    }
    // Exactly two words may remain: the source folder first, then the output file.
    if (positional.size() != 2)
        return Usage();

    PakWriter writer;
    // The order matters: `Write` runs only once `AddFolder` has succeeded, and a failure of either
    // is reported from the same `errorText`.
    if (!writer.AddFolder(positional[0], excluded) || !writer.Write(positional[1])) {
        std::fprintf(stderr, "pakbuild: %s\n", writer.errorText.c_str());
        return 1;
    }
    std::printf("pakbuild: %zu files, %lld bytes -> %s\n", writer.entries.size(),
                static_cast<long long>(writer.GetDataSize()), positional[1].c_str());
    return 0;
}
