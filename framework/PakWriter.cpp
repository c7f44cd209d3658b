/*
 * Builds an archive in memory and writes it in one go. AddFolder walks a disk folder and passes
 * the files it does not exclude to AddFile, which checks the name and keeps the bytes; Write then
 * lays out the directory and the data, both in the order the files were added, because the reader
 * derives each file's place from the sizes before it. A failed step leaves its text in errorText
 * and returns false, and files added before it stay in the list.
 */
#include "framework/PakWriter.h"

#include "framework/PakFormat.h"
#include "platform/win32/Files.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

std::string UpperCase(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Low byte first on any machine: 0xBAC04AC0 becomes C0 4A C0 BA.
void PutLE32(std::string* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void Scramble(char* bytes, size_t length)
{
    XorWithPakKey(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes), length);
}

bool ReadWholeFile(const std::string& path, std::string* out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    out->clear();
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0) {
        out->append(block, got);
        // Stops reading an oversized file early and still reports success; AddFile's size check
        // then refuses it.
        if (out->size() > static_cast<size_t>(INT32_MAX))
            break;
    }
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace

bool PakWriter::Fail(const std::string& text)
{
    errorText = text;
    return false;
}

int64_t PakWriter::GetDataSize() const
{
    int64_t total = 0;
    for (const Entry& entry : entries)
        total += static_cast<int64_t>(entry.data.size());
    return total;
}

bool PakWriter::AddFile(const std::string& name, const std::string& data, FILETIME fileTime)
{
    std::string stored = name;
    std::replace(stored.begin(), stored.end(), '/', '\\');
    if (stored.empty())
        return Fail("empty name");
    if (stored.size() > kPakMaxNameLength)
        return Fail("name longer than 255 bytes: " + name);
    if (stored.front() == '\\' || stored.back() == '\\')
        return Fail("name must be relative and name a file: " + name);
    size_t start = 0;
    while (start <= stored.size()) {
        size_t end = stored.find('\\', start);
        if (end == std::string::npos)
            end = stored.size();
        std::string component = stored.substr(start, end - start);
        // The reader folds doubled separators and resolves ".." in the names it looks up, so a
        // record holding either could not be found.
        if (component.empty())
            return Fail("doubled separator in name: " + name);
        if (component == "." || component == "..")
            return Fail("\".\" or \"..\" in name: " + name);
        start = end + 1;
    }
    if (data.size() > static_cast<size_t>(INT32_MAX))
        return Fail("file too large: " + name);
    // Comes last, so a refused file does not occupy its key. The reader's keys are upper case:
    // Data\a.txt and DATA\A.TXT would be one entry there, and the second would hide the first.
    if (!keys.insert(UpperCase(stored)).second)
        return Fail("two names differ only in letter case: " + name);
    entries.push_back(Entry{stored, fileTime, data});
    return true;
}

bool PakWriter::AddFolder(const std::string& folder, const std::vector<std::string>& excluded)
{
    std::string diskFolder = folder;
    // Keeps a lone "/", the root folder.
    while (diskFolder.size() > 1 && diskFolder.back() == '/')
        diskFolder.pop_back();
    if (diskFolder.empty())
        return Fail("no source folder");
    return AddFolderFiles(diskFolder, "", "", excluded);
}

bool PakWriter::AddFolderFiles(const std::string& diskFolder, const std::string& storedPrefix,
                               const std::string& relativePrefix, const std::vector<std::string>& excluded)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((diskFolder + "/*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return Fail("cannot list folder " + diskFolder);
    struct Item {
        std::string name;
        bool folder;
        FILETIME time;
    };
    std::vector<Item> items;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        items.push_back(Item{name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, data.ftLastWriteTime});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // A directory listing has no guaranteed order; sorting by name makes the same tree give the
    // same archive order.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });

    for (const Item& item : items) {
        std::string relative = relativePrefix + item.name;
        // Tested before the backslash rule, so an excluded name cannot fail the run. Excluding a
        // folder skips everything below it.
        if (std::find(excluded.begin(), excluded.end(), relative) != excluded.end())
            continue;
        std::string diskPath = diskFolder + "/" + item.name;
        // A backslash is a separator inside the archive: such a name cannot be stored.
        if (item.name.find('\\') != std::string::npos)
            return Fail("name holds a backslash: " + diskPath);
        if (item.folder) {
            if (!AddFolderFiles(diskPath, storedPrefix + item.name + "\\", relative + "/", excluded))
                return false;
            continue;
        }
        std::string bytes;
        if (!ReadWholeFile(diskPath, &bytes))
            return Fail("cannot read " + diskPath);
        if (!AddFile(storedPrefix + item.name, bytes, item.time))
            return false;
    }
    return true;
}

bool PakWriter::Write(const std::string& path)
{
    std::string head;
    PutLE32(&head, kPakMagic);
    PutLE32(&head, kPakVersion);
    for (const Entry& entry : entries) {
        head.push_back(0);
        // One byte is enough because AddFile caps names at 255.
        head.push_back(static_cast<char>(entry.name.size()));
        head += entry.name;
        PutLE32(&head, static_cast<uint32_t>(entry.data.size()));
        PutLE32(&head, entry.fileTime.dwLowDateTime);
        PutLE32(&head, entry.fileTime.dwHighDateTime);
    }
    head.push_back(static_cast<char>(kPakEndOfDirectory));
    // The reader addresses the whole file with signed 32-bit offsets.
    if (static_cast<int64_t>(head.size()) + GetDataSize() > INT32_MAX)
        return Fail("archive larger than 2 GiB");
    Scramble(head.data(), head.size());

    // Written beside the target and renamed at the end, so a failed write leaves no half archive
    // under the final name.
    std::string temporary = path + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return Fail("cannot create " + temporary);
    bool ok = std::fwrite(head.data(), 1, head.size(), out) == head.size();
    std::string block;
    for (const Entry& entry : entries) {
        for (size_t at = 0; ok && at < entry.data.size(); at += 65536) {
            // Scrambles a copy, so the entries stay readable for another Write. assign stops at
            // the end of the data: 70000 bytes go out as 65536 and 4464.
            block.assign(entry.data, at, 65536);
            Scramble(block.data(), block.size());
            ok = std::fwrite(block.data(), 1, block.size(), out) == block.size();
        }
        if (!ok)
            break;
    }
    // Buffered bytes may not be written until here, so a failed close counts as a failed write.
    if (std::fclose(out) != 0)
        ok = false;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Fail("cannot write " + path);
    }
    return true;
}
