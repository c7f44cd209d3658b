/*
 * Sends each file call to the published archive object when there is one, and otherwise runs the
 * same operation on the C runtime stream inside the handle. The choice is made anew on every call
 * and not stored in the handle, so a handle may be opened by one route and closed by the other;
 * both free it with delete.
 */
#include "framework/PakFile.h"

#include "framework/PakInterfaceBase.h"
#include "platform/win32/PathMap.h"

#include <climits>

PakFile* OpenLoosePakFile(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    FILE* stream = platform::OpenStream(platform::MapPath(name), mode);
    if (!stream)
        return nullptr;
    PakFile* file = new PakFile;
    file->file = stream;
    return file;
}

PakFile* PakFOpen(const char* name, const char* mode)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FOpen(name, mode);
    return OpenLoosePakFile(name, mode);
}

int PakFClose(PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FClose(file);
    if (!file)
        return EOF;
    // A handle without a stream, such as an archive entry's, closes with 0; the record is freed
    // even when fclose reports an error.
    int result = file->file ? std::fclose(file->file) : 0;
    delete file;
    return result;
}

int PakFSeek(PakFile* file, int32_t offset, int origin)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FSeek(file, offset, origin);
    return file && file->file ? std::fseek(file->file, offset, origin) : -1;
}

int32_t PakFTell(PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FTell(file);
    if (!file || !file->file)
        return -1;
    long position = std::ftell(file->file);
    // Where long has 64 bits, a position past 2147483647 gives -1 instead of a wrapped number; an
    // ftell error is -1 already.
    return position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

int PakFRead(void* buffer, size_t elementSize, size_t count, PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FRead(buffer, elementSize, count, file);
    if (!file || !file->file)
        return 0;
    return static_cast<int>(std::fread(buffer, elementSize, count, file->file));
}

int PakFGetC(PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FGetC(file);
    return file && file->file ? std::fgetc(file->file) : EOF;
}

int PakUnGetC(int c, PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->UnGetC(c, file);
    return file && file->file ? std::ungetc(c, file->file) : EOF;
}

char* PakFGetS(char* buffer, int size, PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FGetS(buffer, size, file);
    return file && file->file ? std::fgets(buffer, size, file->file) : nullptr;
}

int PakFEof(PakFile* file)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FEof(file);
    // A handle without a stream counts as at its end, so a loop that reads until the end stops.
    return file && file->file ? std::feof(file->file) : 1;
}
