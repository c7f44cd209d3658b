#pragma once
// The file-function interface that the archive implements, and the process's published
// archive object.
#include "framework/PakFile.h"
#include "platform/win32/Files.h"

class PakInterfaceBase {
public:
    virtual PakFile* FOpenW(const wchar_t* name, const wchar_t* mode) = 0;
    virtual PakFile* FOpen(const char* name, const char* mode) = 0;
    virtual int FClose(PakFile* file) = 0;
    virtual int FSeek(PakFile* file, int32_t offset, int origin) = 0;
    virtual int32_t FTell(PakFile* file) = 0;
    virtual int FRead(void* buffer, size_t elementSize, size_t count, PakFile* file) = 0;
    virtual int FGetC(PakFile* file) = 0;
    virtual int UnGetC(int c, PakFile* file) = 0;
    virtual wchar_t* FGetWS(wchar_t* buffer, int size, PakFile* file) = 0;
    virtual char* FGetS(char* buffer, int size, PakFile* file) = 0;
    virtual int FEof(PakFile* file) = 0;
    virtual HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATAA* findData) = 0;
    virtual BOOL FindNextFile(HANDLE find, WIN32_FIND_DATAA* findData) = 0;
    virtual BOOL FindClose(HANDLE find) = 0;

protected:
    // Never deleted through this interface.
    ~PakInterfaceBase() = default;
};

// The published archive object of the process, or null.
PakInterfaceBase* GetPakInterface();
// Publishes pak unless an object is published already (the first stays); true when pak is
// the published one afterwards.
bool PublishPakInterface(PakInterfaceBase* pak);
// Clears the published object when it is pak.
void UnpublishPakInterface(PakInterfaceBase* pak);
