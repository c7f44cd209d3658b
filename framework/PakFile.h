#pragma once
// The Pak file functions: every reader opens, reads and closes its files through these, so
// that a file may come from the archive or from the disk. With an archive object published
// (GetPakInterface) each call goes to it; otherwise to the runtime's streams.
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct PakEntry;

// One open file: an archive entry (entry set, position counted inside it) or a loose file
// (file set).
struct PakFile {
    PakEntry* entry = nullptr;
    int32_t position = 0;
    FILE* file = nullptr;
};

PakFile* PakFOpen(const char* name, const char* mode);
int PakFClose(PakFile* file);
int PakFSeek(PakFile* file, int32_t offset, int origin);
int32_t PakFTell(PakFile* file);
int PakFRead(void* buffer, size_t elementSize, size_t count, PakFile* file);
int PakFGetC(PakFile* file);
int PakUnGetC(int c, PakFile* file);
char* PakFGetS(char* buffer, int size, PakFile* file);
int PakFEof(PakFile* file);

// A loose file opened with the runtime (the path mapped to the disk's separators and letter
// case); null when it cannot be opened.
PakFile* OpenLoosePakFile(const char* name, const char* mode);
