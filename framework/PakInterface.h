#pragma once
// The archive file system: maps archive files into memory, keeps a table of their entries
// and serves every file opened for reading from them before the disk.
#include "framework/PakInterfaceBase.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

struct PakArchive {
    HANDLE fileHandle = nullptr;
    HANDLE mappingHandle = nullptr;
    const uint8_t* data = nullptr; // the mapped view of the whole file
};

struct PakEntry {
    PakArchive* archive = nullptr;
    std::string fileName; // as stored in the directory
    FILETIME fileTime = {0, 0};
    int32_t start = 0; // from the start of the mapped view
    int32_t size = 0;
};

// The state of one search, handed out as its handle.
struct PakFindData {
    HANDLE diskHandle = INVALID_HANDLE_VALUE; // invalid while the archive part still runs
    std::string lastMatch;                    // key of the last entry reported
    std::string pattern;                      // normalised
};

// Upper case, backslash separators, no doubled separators, ".." resolved; a path below the
// current folder becomes relative to it.
std::string NormalizePakPath(const std::string& name);

class PakInterface final : public PakInterfaceBase {
public:
    std::list<PakArchive> archives; // a list: entries point at its records
    std::map<std::string, PakEntry> entries; // keyed by the upper-cased name

    PakInterface();
    ~PakInterface();
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    PakFile* FOpenW(const wchar_t* name, const wchar_t* mode) override;
    PakFile* FOpen(const char* name, const char* mode) override;
    int FClose(PakFile* file) override;
    int FSeek(PakFile* file, int32_t offset, int origin) override;
    int32_t FTell(PakFile* file) override;
    int FRead(void* buffer, size_t elementSize, size_t count, PakFile* file) override;
    int FGetC(PakFile* file) override;
    int UnGetC(int c, PakFile* file) override;
    wchar_t* FGetWS(wchar_t* buffer, int size, PakFile* file) override;
    char* FGetS(char* buffer, int size, PakFile* file) override;
    int FEof(PakFile* file) override;
    HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATAA* findData) override;
    BOOL FindNextFile(HANDLE find, WIN32_FIND_DATAA* findData) override;
    BOOL FindClose(HANDLE find) override;

    // Maps the archive and merges its directory into entries. The whole directory is checked
    // first; an archive that fails any check adds nothing.
    bool AddArchive(const std::string& path);
    // The next archive entry after findData->lastMatch that matches its pattern.
    bool MatchNextEntry(PakFindData* find, WIN32_FIND_DATAA* findData);
};
