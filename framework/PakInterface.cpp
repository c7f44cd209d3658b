/*
 * Serves reads from memory-mapped archives and leaves the rest to the disk. AddArchive maps a
 * file, checks its directory and fills the entry table; FOpen looks up the normalised name there
 * and returns a handle that points at the entry, or a loose handle when the name is absent or the
 * mode is not a plain read. For an entry, the read calls unscramble bytes straight from the view
 * and move the handle's own position, so several handles can read one entry independently. The
 * object must outlive its open handles, which point into its table.
 */
#include "framework/PakInterface.h"

#include "framework/PakFormat.h"
#include "platform/win32/FileMapping.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = UpperAscii(c);
    return out;
}

// The current folder with a trailing separator, or empty when it cannot be read.
std::string CurrentFolderPrefix()
{
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (ec || folder.empty())
        return std::string();
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

uint32_t ReadLE32(const uint8_t* bytes)
{
    // Widened before shifting: as an int, a top byte of 0x80 or more would be shifted into the
    // sign bit.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

const uint8_t* EntryData(const PakFile* file)
{
    return file->entry->archive->data + file->entry->start;
}

} // namespace

// Builds the table key in one pass, using the output as a stack of folders: "a/b/../c.txt" grows
// to A\B\, the ".." cuts that back to A\, and the result is A\C.TXT. A ".." with nothing left to
// remove is dropped, while one at the very start, with no separator before it, is kept as text.
std::string NormalizePakPath(const std::string& name)
{
    size_t from = 0;
    // A full path inside the working folder becomes a relative one.
    if (!name.empty() && IsSeparator(name[0])) {
        std::string prefix = CurrentFolderPrefix();
        bool match = !prefix.empty() && name.size() >= prefix.size();
        for (size_t i = 0; match && i < prefix.size(); ++i)
            match = IsSeparator(prefix[i]) ? IsSeparator(name[i]) : prefix[i] == name[i];
        if (match)
            from = prefix.size();
    }

    std::string out;
    out.reserve(name.size() - from);
    bool afterSeparator = false;
    for (size_t i = from; i < name.size(); ++i) {
        char c = name[i];
        if (IsSeparator(c)) {
            if (!afterSeparator)
                out += '\\';
            afterSeparator = true;
        } else if (c == '.' && afterSeparator && i + 1 < name.size() && name[i + 1] == '.') {
            // Up one level; the backslash before the dropped folder stays, and the separator
            // after the ".." is not written again.
            if (!out.empty())
                out.pop_back();
            while (!out.empty() && out.back() != '\\')
                out.pop_back();
            ++i;
        } else {
            out += UpperAscii(c);
            afterSeparator = false;
        }
    }
    return out;
}

// An object published earlier stays, and the Pak functions then keep going to that one.
PakInterface::PakInterface() { PublishPakInterface(this); }

PakInterface::~PakInterface()
{
    // Unpublished first, so that new Pak calls no longer reach the table while it is torn down.
    // The entries go before the archive records they point at.
    UnpublishPakInterface(this);
    entries.clear();
    for (PakArchive& archive : archives) {
        UnmapViewOfFile(archive.data);
        CloseHandle(archive.mappingHandle);
        CloseHandle(archive.fileHandle);
    }
    archives.clear();
}

PakFile* PakInterface::FOpenW(const wchar_t*, const wchar_t*) { return nullptr; }

PakFile* PakInterface::FOpen(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    // A read-only view can serve just these modes; "r+" or "w" goes to the disk even when the name
    // is in an archive.
    if (std::strcmp(mode, "r") == 0 || std::strcmp(mode, "rb") == 0 || std::strcmp(mode, "rt") == 0) {
        // Longer names are never archive entries: they go to the disk.
        std::string key = NormalizePakPath(name);
        if (key.size() <= kPakMaxNameLength) {
            auto it = entries.find(key);
            if (it != entries.end()) {
                PakFile* file = new PakFile;
                // std::map does not move its nodes, so this pointer survives later insertions.
                file->entry = &it->second;
                return file;
            }
        }
    }
    return OpenLoosePakFile(name, mode);
}

int PakInterface::FClose(PakFile* file)
{
    if (!file)
        return EOF;
    if (file->file)
        std::fclose(file->file);
    delete file;
    return 0;
}

int PakInterface::FSeek(PakFile* file, int32_t offset, int origin)
{
    if (!file)
        return -1;
    if (!file->entry)
        return file->file ? std::fseek(file->file, offset, origin) : -1;
    // Summed in 64 bits, since position 2000000000 plus an equal offset does not fit in 32.
    // Targets out of range are clamped, not refused: in a 100-byte entry, SEEK_END with +10 lands
    // on 100. FRead's subtraction relies on the position staying between 0 and the size.
    int64_t position = file->position;
    switch (origin) {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position += offset; break;
    case SEEK_END: position = static_cast<int64_t>(file->entry->size) + offset; break;
    default: break;
    }
    if (position < 0)
        position = 0;
    if (position > file->entry->size)
        position = file->entry->size;
    file->position = static_cast<int32_t>(position);
    return 0;
}

int32_t PakInterface::FTell(PakFile* file)
{
    if (!file)
        return -1;
    if (file->entry)
        return file->position;
    if (!file->file)
        return -1;
    long position = std::ftell(file->file);
    return position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

int PakInterface::FRead(void* buffer, size_t elementSize, size_t count, PakFile* file)
{
    if (!file || !buffer)
        return 0;
    if (!file->entry)
        return file->file ? static_cast<int>(std::fread(buffer, elementSize, count, file->file)) : 0;
    if (elementSize == 0)
        return 0;
    size_t left = static_cast<size_t>(file->entry->size - file->position);
    // With 10 bytes left and elements of 4, a count of 2 copies 8 bytes, while a count of 3 takes
    // all 10 and returns 2: like fread, it passes over the partial element without counting it.
    size_t n = count <= left / elementSize ? elementSize * count : left; // the product cannot overflow
    XorWithPakKey(EntryData(file) + file->position, static_cast<uint8_t*>(buffer), n);
    file->position += static_cast<int32_t>(n);
    return static_cast<int>(n / elementSize);
}

int PakInterface::FGetC(PakFile* file)
{
    if (!file)
        return EOF;
    if (!file->entry)
        return file->file ? std::fgetc(file->file) : EOF;
    // Entries read as text whatever the open mode: every carriage return is dropped, not just one
    // before a line feed. Results run from 0 to 255, so no byte looks like EOF.
    const uint8_t* data = EntryData(file);
    while (file->position < file->entry->size) {
        int c = data[file->position++] ^ kPakScrambleKey;
        if (c != '\r')
            return c;
    }
    return EOF;
}

int PakInterface::UnGetC(int c, PakFile* file)
{
    if (!file)
        return EOF;
    if (!file->entry)
        return file->file ? std::ungetc(c, file->file) : EOF;
    // Steps back one stored byte and does not keep c, so it suits just the character read last.
    // Carriage returns dropped on the way lie before that character and are not met again.
    if (file->position > 0)
        --file->position;
    return c;
}

wchar_t* PakInterface::FGetWS(wchar_t* buffer, int, PakFile*) { return buffer; }

char* PakInterface::FGetS(char* buffer, int size, PakFile* file)
{
    if (!file || !buffer || size <= 0)
        return nullptr;
    if (!file->entry)
        return file->file ? std::fgets(buffer, size, file->file) : nullptr;
    const uint8_t* data = EntryData(file);
    int stored = 0;
    bool ended = false;
    while (stored < size - 1) {
        if (file->position >= file->entry->size) {
            ended = true;
            break;
        }
        char c = static_cast<char>(data[file->position++] ^ kPakScrambleKey);
        if (c == '\r')
            continue;
        buffer[stored++] = c;
        if (c == '\n')
            break;
    }
    // Null means the end came before any character was stored, even if carriage returns were
    // skipped. A size of 1 never enters the loop and gives an empty string instead.
    if (stored == 0 && ended)
        return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

int PakInterface::FEof(PakFile* file)
{
    if (!file)
        return 1;
    if (!file->entry)
        return file->file ? std::feof(file->file) : 1;
    // True as soon as the last byte is consumed, whereas feof on a loose file waits for a read
    // that runs past the end.
    return file->position >= file->entry->size ? 1 : 0;
}

// Compares keys with the text on both sides of the first star; a later star is literal, except in
// the suffix ".*". A pattern without a star finds nothing here and is left to the disk search.
bool PakInterface::MatchNextEntry(PakFindData* find, WIN32_FIND_DATAA* findData)
{
    const std::string& pattern = find->pattern;
    size_t star = pattern.find('*');
    if (star == std::string::npos || pattern.size() > kPakMaxNameLength)
        return false;
    std::string prefix = pattern.substr(0, star);
    std::string suffix = pattern.substr(star + 1);

    // Keys that begin with the prefix lie together in key order.
    auto it = entries.lower_bound(prefix);
    // Resumes by key and not by a kept iterator, so the search needs no state inside the map.
    if (!find->lastMatch.empty()) {
        it = entries.find(find->lastMatch);
        if (it == entries.end())
            return false;
        ++it;
    }
    for (; it != entries.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0)
            break;
        // The suffix ".*" accepts names without a dot too. The length test stops prefix and suffix
        // from sharing letters: AB*BC needs four, so ABC is no match. It also keeps the
        // subtraction from wrapping.
        bool match = suffix.empty() || suffix == ".*" ||
                     (key.size() >= prefix.size() + suffix.size() &&
                      key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0);
        if (!match)
            continue;

        const PakEntry& entry = it->second;
        // Cleared first because strncpy adds no terminator when it fills all MAX_PATH - 1
        // characters; the zero must be there already.
        std::memset(findData, 0, sizeof(*findData));
        size_t slash = entry.fileName.rfind('\\');
        std::string leaf = slash == std::string::npos ? entry.fileName : entry.fileName.substr(slash + 1);
        std::strncpy(findData->cFileName, leaf.c_str(), MAX_PATH - 1);
        findData->nFileSizeLow = static_cast<DWORD>(entry.size);
        findData->ftCreationTime = entry.fileTime;
        findData->ftLastAccessTime = entry.fileTime;
        findData->ftLastWriteTime = entry.fileTime;
        find->lastMatch = key;
        return true;
    }
    return false;
}

// Tries the archive entries first and turns to the disk when none matches. The returned handle is
// a PakFindData, not a system handle, so it must go back to this class's FindClose, which frees
// it.
HANDLE PakInterface::FindFirstFile(const char* pattern, WIN32_FIND_DATAA* findData)
{
    if (!pattern || !findData)
        return INVALID_HANDLE_VALUE;
    PakFindData* find = new PakFindData;
    find->pattern = NormalizePakPath(pattern);
    if (MatchNextEntry(find, findData))
        return find;
    find->diskHandle = ::FindFirstFileA(find->pattern.c_str(), findData);
    if (find->diskHandle == INVALID_HANDLE_VALUE) {
        delete find;
        return INVALID_HANDLE_VALUE;
    }
    return find;
}

BOOL PakInterface::FindNextFile(HANDLE handle, WIN32_FIND_DATAA* findData)
{
    if (!handle || handle == INVALID_HANDLE_VALUE || !findData)
        return FALSE;
    PakFindData* find = static_cast<PakFindData*>(handle);
    if (find->diskHandle != INVALID_HANDLE_VALUE)
        return ::FindNextFileA(find->diskHandle, findData);
    if (MatchNextEntry(find, findData))
        return TRUE;
    // The entries have run out: the disk search opens here and its first hit is this call's
    // result. A file present in both places can be reported twice.
    find->diskHandle = ::FindFirstFileA(find->pattern.c_str(), findData);
    return find->diskHandle != INVALID_HANDLE_VALUE ? TRUE : FALSE;
}

BOOL PakInterface::FindClose(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    PakFindData* find = static_cast<PakFindData*>(handle);
    if (find->diskHandle != INVALID_HANDLE_VALUE)
        ::FindClose(find->diskHandle);
    delete find;
    return TRUE;
}

bool PakInterface::AddArchive(const std::string& path)
{
    HANDLE fileHandle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (fileHandle == INVALID_HANDLE_VALUE)
        return false;
    DWORD sizeHigh = 0;
    DWORD size = GetFileSize(fileHandle, &sizeHigh);
    // Offsets are signed 32-bit: a larger file cannot be addressed.
    if (size == INVALID_FILE_SIZE || sizeHigh != 0 || size > static_cast<DWORD>(INT32_MAX)) {
        CloseHandle(fileHandle);
        return false;
    }
    HANDLE mappingHandle = CreateFileMappingA(fileHandle, nullptr, PAGE_READONLY, 0, size, nullptr);
    if (!mappingHandle) {
        CloseHandle(fileHandle);
        return false;
    }
    void* view = MapViewOfFile(mappingHandle, FILE_MAP_READ, 0, 0, size);
    if (!view) {
        CloseHandle(mappingHandle);
        CloseHandle(fileHandle);
        return false;
    }
    archives.push_back(PakArchive{fileHandle, mappingHandle, static_cast<const uint8_t*>(view)});
    PakArchive* archive = &archives.back();

    // The header and the directory come through the unscrambling read, in blocks: the
    // character read would drop a length or size byte of 13. The whole directory is checked
    // before anything is merged.
    PakEntry self;
    // A temporary entry over the whole file lets FRead unscramble the directory; the reader's
    // final position then tells where the data begins.
    self.archive = archive;
    self.fileName = path;
    self.start = 0;
    self.size = static_cast<int32_t>(size);
    PakFile reader;
    reader.entry = &self;

    struct Record {
        std::string name;
        FILETIME fileTime;
        int32_t size;
        int64_t offset;
    };
    std::vector<Record> records;
    bool valid = false;
    uint8_t header[kPakHeaderSize];
    if (FRead(header, 1, sizeof(header), &reader) == static_cast<int>(sizeof(header)) &&
        ReadLE32(header) == kPakMagic && ReadLE32(header + 4) <= kPakVersion) {
        int64_t running = 0;
        for (;;) {
            uint8_t flags;
            if (FRead(&flags, 1, 1, &reader) != 1)
                break; // no end-of-directory record: truncated
            if (flags & kPakEndOfDirectory) {
                // The sizes must fit in what follows the directory: in a 1000-byte file whose
                // directory ends at 100, sizes of 300 and 500 pass, 300 and 700 do not. This also
                // keeps the 32-bit starts computed below from overflowing.
                valid = running <= static_cast<int64_t>(size) - reader.position;
                break;
            }
            uint8_t length;
            if (FRead(&length, 1, 1, &reader) != 1)
                break;
            Record record;
            record.name.resize(length);
            if (FRead(record.name.data(), 1, length, &reader) != length)
                break;
            uint8_t fixed[12];
            if (FRead(fixed, 1, sizeof(fixed), &reader) != static_cast<int>(sizeof(fixed)))
                break;
            record.size = static_cast<int32_t>(ReadLE32(fixed));
            // A stored size of 2 GiB or more turns negative here; let through, it would lower the
            // running total and defeat the final check.
            if (record.size < 0)
                break;
            record.fileTime.dwLowDateTime = ReadLE32(fixed + 4);
            record.fileTime.dwHighDateTime = ReadLE32(fixed + 8);
            // Offsets are not stored but summed: sizes 10, 20 and 5 give 0, 10 and 30, so
            // directory order must be data order.
            record.offset = running;
            running += record.size;
            records.push_back(std::move(record));
        }
    }
    if (!valid) {
        archives.pop_back();
        UnmapViewOfFile(view);
        CloseHandle(mappingHandle);
        CloseHandle(fileHandle);
        return false;
    }

    // The archive's own entry, keyed like every looked-up name so that it finds itself.
    std::string selfKey = NormalizePakPath(path);
    if (selfKey.size() <= kPakMaxNameLength)
        entries[selfKey] = self;
    int32_t dataStart = reader.position;
    for (Record& record : records) {
        // A key already in the table is overwritten, so the archive added last wins. The stored
        // name is upper-cased but not normalised: lookups find it when it already has single
        // backslashes and no "..", as PakWriter ensures.
        PakEntry& entry = entries[UpperCase(record.name)];
        entry.archive = archive;
        entry.fileName = std::move(record.name);
        entry.fileTime = record.fileTime;
        entry.start = static_cast<int32_t>(dataStart + record.offset);
        entry.size = record.size;
    }
    return true;
}
