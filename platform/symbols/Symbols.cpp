/*
 * Turns addresses and decorated names into readable text. LookupSymbol gets the sorted function
 * symbols of an object file from ReadFunctionSymbols, keeps them in a cache under a lock, and
 * searches them for the function around a file address. The name it gives is still decorated;
 * UnDecorateSymbolName is the separate step that demangles it.
 */
#include "platform/symbols/Symbols.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

DWORD UnDecorateSymbolName(const char* decorated, char* buffer, DWORD size, DWORD)
{
    if (!decorated || !buffer || size == 0)
        return 0;
    int status = 0;
    char* readable = abi::__cxa_demangle(decorated, nullptr, nullptr, &status);
    if (!readable || status != 0) {
        std::free(readable);
        return 0;
    }
    const size_t length = std::strlen(readable);
    DWORD written = 0;
    // The terminator needs room as well: a 9-character name fits from size 10 up. A name that does
    // not fit leaves the buffer untouched and gives 0.
    if (length < size) {
        std::memcpy(buffer, readable, length + 1);
        written = static_cast<DWORD>(length);
    }
    std::free(readable);
    return written;
}

namespace platform {

namespace {
struct FunctionSymbol {
    uint64_t start;
    uint64_t size;
    std::string name;
};

// The function symbols of one file, sorted by start; empty when the file is not a
// readable 64-bit ELF object.
std::vector<FunctionSymbol> ReadFunctionSymbols(const std::string& path)
{
    std::vector<FunctionSymbol> symbols;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return symbols;
    struct stat info{};
    // The header fields are read straight from the mapping, so a file shorter than the header has
    // to be turned away first.
    if (fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(sizeof(Elf64_Ehdr))) {
        close(fd);
        return symbols;
    }
    const size_t fileSize = static_cast<size_t>(info.st_size);
    void* mapped = mmap(nullptr, fileSize, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED)
        return symbols;
    const auto* bytes = static_cast<const uint8_t*>(mapped);
    const auto* header = static_cast<const Elf64_Ehdr*>(mapped);
    // Compares by subtraction because offset + length could wrap around in a damaged file and seem
    // to fit.
    auto inFile = [&](uint64_t offset, uint64_t length) { return offset <= fileSize && length <= fileSize - offset; };

    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_ident[EI_CLASS] == ELFCLASS64 &&
        header->e_shentsize == sizeof(Elf64_Shdr) &&
        inFile(header->e_shoff, static_cast<uint64_t>(header->e_shnum) * sizeof(Elf64_Shdr))) {
        const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes + header->e_shoff);
        // The full table when the file has one, else the dynamic one (stripped libraries).
        for (uint32_t wanted : {static_cast<uint32_t>(SHT_SYMTAB), static_cast<uint32_t>(SHT_DYNSYM)}) {
            for (int i = 0; i < header->e_shnum; ++i) {
                const Elf64_Shdr& table = sections[i];
                if (table.sh_type != wanted || table.sh_link >= header->e_shnum ||
                    table.sh_entsize != sizeof(Elf64_Sym) || !inFile(table.sh_offset, table.sh_size))
                    continue;
                const Elf64_Shdr& strings = sections[table.sh_link];
                if (!inFile(strings.sh_offset, strings.sh_size))
                    continue;
                const char* names = reinterpret_cast<const char*>(bytes + strings.sh_offset);
                const auto* entries = reinterpret_cast<const Elf64_Sym*>(bytes + table.sh_offset);
                const size_t count = table.sh_size / sizeof(Elf64_Sym);
                for (size_t s = 0; s < count; ++s) {
                    const Elf64_Sym& symbol = entries[s];
                    // Functions that the file merely imports normally have the value 0 and no code
                    // here.
                    if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0 ||
                        symbol.st_name >= strings.sh_size)
                        continue;
                    const char* name = names + symbol.st_name;
                    // Bounded by the rest of the string table, so a name without a terminator
                    // cannot run past it. The text is copied because the mapping is gone before
                    // the symbols are used.
                    const size_t length = strnlen(name, strings.sh_size - symbol.st_name);
                    symbols.push_back({symbol.st_value, symbol.st_size, std::string(name, length)});
                }
            }
            // The dynamic table is tried only when the full one gave no function at all.
            if (!symbols.empty())
                break;
        }
    }
    munmap(mapped, fileSize);
    // LookupSymbol's binary search depends on this order. Symbols that share a start have no fixed
    // order among themselves.
    std::sort(symbols.begin(), symbols.end(),
              [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.start < b.start; });
    return symbols;
}
} // namespace

bool LookupSymbol(const std::string& objectPath, uint64_t fileAddress, std::string* name, uint64_t* displacement)
{
    static std::mutex lock;
    // Filled once per path and kept, empty results included, so a file that appears or changes
    // later is not read again.
    static std::map<std::string, std::vector<FunctionSymbol>> files;
    std::lock_guard<std::mutex> guard(lock);
    auto found = files.find(objectPath);
    if (found == files.end())
        found = files.emplace(objectPath, ReadFunctionSymbols(objectPath)).first;
    const std::vector<FunctionSymbol>& symbols = found->second;
    auto after = std::upper_bound(symbols.begin(), symbols.end(), fileAddress,
                                  [](uint64_t address, const FunctionSymbol& s) { return address < s.start; });
    // Among the symbols starting at or below the address, the nearest that covers it.
    while (after != symbols.begin()) {
        --after;
        // A symbol without a size counts as one byte long, so it matches just its own start.
        if (fileAddress < after->start + std::max<uint64_t>(after->size, 1)) {
            *name = after->name;
            *displacement = fileAddress - after->start;
            return true;
        }
        // Unsized symbols are passed over, while a sized one that misses ends the search. With one
        // symbol at 0x1000 of size 0x40 and an unsized one at 0x1020, address 0x1030 misses the
        // second, reaches the first and gives displacement 0x30.
        if (after->size != 0)
            break;
    }
    return false;
}

std::string SystemDescription()
{
    struct utsname names{};
    if (uname(&names) != 0)
        return std::string();
    return std::string(names.sysname) + " " + names.release + " " + names.version + " " + names.machine;
}

} // namespace platform
