#pragma once
// Writes archives in the format PakInterface reads (see PakFormat.h): used by the archive
// builder tool and by the tests.
#include "platform/win32/WinTypes.h"

#include <set>
#include <string>
#include <vector>

class PakWriter {
public:
    struct Entry {
        std::string name; // as stored: backslash separators
        FILETIME fileTime;
        std::string data;
    };

    std::vector<Entry> entries; // in directory order
    std::string errorText;

    // name uses '/' or '\\' between folders; it must be relative, without "." or ".."
    // components or doubled separators, at most 255 bytes, and differ from every name added
    // before in more than letter case. False (with errorText) otherwise.
    bool AddFile(const std::string& name, const std::string& data, FILETIME fileTime);
    // Every file below folder, named relative to it, each folder's names in byte order, with
    // its modification time. Names in excluded (relative, '/' separators) are left out.
    bool AddFolder(const std::string& folder, const std::vector<std::string>& excluded = {});
    // Writes a temporary file next to path and renames it over path.
    bool Write(const std::string& path);

    int64_t GetDataSize() const;

private:
    std::set<std::string> keys; // upper-cased names, for the duplicate check

    bool Fail(const std::string& text);
    bool AddFolderFiles(const std::string& diskFolder, const std::string& storedPrefix,
                        const std::string& relativePrefix, const std::vector<std::string>& excluded);
};
