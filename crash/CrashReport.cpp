// The report text, the map-file annotation and "crash.txt" (run in the crash-window
// process, outside any signal handler).
#include "crash/CrashReport.h"

#include "crash/CrashWindows.h"
#include "framework/CrashHandoff.h"
#include "framework/PathUtils.h"
#include "framework/StringUtils.h"
#include "platform/symbols/Symbols.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Files.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

const ExceptionName gExceptionNames[30] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
    {0xFFFFFFFF, ""},
};

const char* FindExceptionName(uint32_t code)
{
    for (const ExceptionName& row : gExceptionNames) {
        // The end row is tested before the comparison, so looking up 0xFFFFFFFF itself gives null
        // and not the empty name.
        if (row.code == 0xFFFFFFFF)
            break;
        if (row.code == code)
            return row.name;
    }
    return nullptr;
}

std::string FormatExceptionLine(uint32_t code, uint64_t address, uint32_t threadId)
{
    // The format's %llX needs exactly unsigned long long, which uint64_t is not on every platform.
    const unsigned long long wide = address;
    // Code 0xC0000005 at 0x401000 in thread 0x1A2B gives "Exception: Access Violation (code
    // 0xc0000005) at address 0000000000401000 in thread 1A2B".
    if (const char* name = FindExceptionName(code))
        return StrFormat("Exception: %s (code 0x%x) at address %016llX in thread %X\r\n", name, code, wide, threadId);
    return StrFormat("Unknown exception: (code 0x%x) at address %016llX in thread %X\r\n", code, wide, threadId);
}

bool GetLogicalAddress(const CrashHandover& handover, uint64_t address, char* moduleName, int size,
                       uint32_t* section, uint32_t* offset)
{
    // Every output starts empty, so a failed lookup shows "0000:00000000" and no module.
    if (size > 0)
        moduleName[0] = 0;
    *section = 0;
    *offset = 0;
    const platform::LoadedModule* module =
        platform::FindModuleForAddress(handover.modules, handover.moduleCount, address, section, offset);
    if (!module)
        return false;
    if (size > 0)
        platform::FaultCopyText(moduleName, static_cast<size_t>(size), module->path, std::strlen(module->path));
    return true;
}

// Only opens and closes the file of module 0, taken as the program's own; no symbols are read
// here. The result decides in ReportException whether the symbol walk and the map annotation run
// at all.
bool LoadImageHelp(const CrashHandover& handover)
{
    if (handover.moduleCount == 0)
        return false;
    FILE* own = std::fopen(handover.modules[0].path, "rb");
    if (!own)
        return false;
    std::fclose(own);
    return true;
}

// Writes one line for each unwound frame: frame address, pc, then either symbol and displacement
// or, when no symbol is found, section, offset and module file name. With no frames the text is
// empty, which makes BuildCrashReport turn to the frame-pointer walk.
std::string WalkStackWithImageHelp(const CrashHandover& handover)
{
    std::string text;
    for (int i = 0; i < handover.unwoundCount; ++i) {
        const platform::StackFrame& frame = handover.unwound[i];
        const unsigned long long pc = frame.pc;
        const unsigned long long address = frame.frame;
        // A return address may lie past the end of a call's function; look up the call.
        const uint64_t lookup = i == 0 ? frame.pc : frame.pc - 1;
        char module[512];
        uint32_t section = 0;
        uint32_t offset = 0;
        GetLogicalAddress(handover, lookup, module, sizeof(module), &section, &offset);
        std::string name;
        uint64_t displacement = 0;
        const platform::LoadedModule* owner = nullptr;
        uint32_t unusedSection = 0;
        uint32_t unusedOffset = 0;
        // The module is looked up a second time because GetLogicalAddress hands out only its path,
        // while LookupSymbol also needs the address relative to the module's base.
        owner = platform::FindModuleForAddress(handover.modules, handover.moduleCount, lookup, &unusedSection,
                                               &unusedOffset);
        if (owner && platform::LookupSymbol(owner->path, lookup - owner->base, &name, &displacement)) {
            char readable[4096];
            // The raw symbol name stays in use when undecorating yields no characters.
            if (UnDecorateSymbolName(name.c_str(), readable, sizeof(readable), 0x47F8) > 0)
                name = readable;
            // Gives back the byte taken off for the lookup, so that the displacement belongs to
            // the printed pc. With a function at 0x1000 and a return address of 0x1005, the lookup
            // at 0x1004 yields 4 and this makes it 5; for frame 0 it adds nothing.
            displacement += frame.pc - lookup;
            text += StrFormat("%016llX %016llX %s+%llX\r\n", address, pc, name.c_str(),
                              static_cast<unsigned long long>(displacement));
        } else {
            text += StrFormat("%016llX %016llX %04X:%08X %s\r\n", address, pc, section, offset,
                              GetFileName(module).c_str());
        }
    }
    return text;
}

// Lists the frame-pointer walk without symbol names, with the pc first and the frame address
// second. The four-digit section, colon and eight-digit offset form the pattern that
// AnnotateReportFromMap searches for, so a change of this format must be matched there.
std::string WalkStackByFramePointers(const CrashHandover& handover)
{
    std::string text;
    for (int i = 0; i < handover.framePointerCount; ++i) {
        const platform::StackFrame& frame = handover.framePointers[i];
        char module[512];
        uint32_t section = 0;
        uint32_t offset = 0;
        GetLogicalAddress(handover, frame.pc, module, sizeof(module), &section, &offset);
        text += StrFormat("%016llX  %016llX  %04X:%08X %s\r\n", static_cast<unsigned long long>(frame.pc),
                          static_cast<unsigned long long>(frame.frame), section, offset, GetFileName(module).c_str());
    }
    return text;
}

// Each label has a character that is no hex digit among the four before its colon, as the R in
// "RAX:" or the S in "CS:". That keeps AnnotateReportFromMap from taking a register value for a
// logical address; a new label must keep to this.
std::string FormatRegisters(const CONTEXT& c)
{
    using U = unsigned long long;
    std::string text;
    text += StrFormat("RAX:%016llX RBX:%016llX RCX:%016llX RDX:%016llX RSI:%016llX RDI:%016llX\r\n", U(c.Rax),
                      U(c.Rbx), U(c.Rcx), U(c.Rdx), U(c.Rsi), U(c.Rdi));
    text += StrFormat("R8:%016llX R9:%016llX R10:%016llX R11:%016llX\r\n", U(c.R8), U(c.R9), U(c.R10), U(c.R11));
    text += StrFormat("R12:%016llX R13:%016llX R14:%016llX R15:%016llX\r\n", U(c.R12), U(c.R13), U(c.R14), U(c.R15));
    text += StrFormat("RIP:%016llX RSP:%016llX  RBP:%016llX\r\n", U(c.Rip), U(c.Rsp), U(c.Rbp));
    text += StrFormat("CS:%04X FS:%04X GS:%04X\r\n", c.SegCs, c.SegFs, c.SegGs);
    text += StrFormat("Flags:%08X\r\n", c.EFlags);
    return text;
}

std::string GetSystemInfoText() { return "System: " + platform::SystemDescription() + "\r\n"; }

// Replaces what both outputs held. The fault's logical address goes into the text in the same form
// as the stack lines, so the map annotation can replace it there, while the title is a separate
// string and keeps the plain numbers, for example "Exception at 0001:00001234".
void BuildCrashReport(const CrashHandover& handover, bool symbolsLoaded, std::string* report, std::string* title)
{
    std::string& text = *report;
    text = FormatExceptionLine(handover.exceptionCode, handover.exceptionAddress, handover.threadId);

    char module[2048];
    uint32_t section = 0;
    uint32_t offset = 0;
    GetLogicalAddress(handover, handover.exceptionAddress, module, sizeof(module), &section, &offset);
    text += "Module: " + GetFileName(module) + "\r\n";
    text += StrFormat("Logical Address: %04X:%08X\r\n", section, offset);
    text += "\r\n";
    *title = StrFormat("Exception at %04X:%08X", section, offset);

    // An unreadable program file and a symbol walk without frames are treated alike: both leave
    // the text empty and lead to the frame-pointer walk. When that is empty too, only a blank line
    // stands here.
    std::string stack = symbolsLoaded ? WalkStackWithImageHelp(handover) : std::string();
    if (stack.empty())
        stack = WalkStackByFramePointers(handover);
    text += stack + "\r\n";
    text += FormatRegisters(handover.context) + "\r\n";
    text += GetSystemInfoText();

    if (handover.hasApp) {
        const std::string header =
            FormatCrashReportHeader(handover.productName, handover.productVersion, handover.secondsLoaded,
                                    handover.windowed != 0, handover.mainThreadId);
        // An empty header adds nothing, not even the blank line that would set it apart.
        if (!header.empty())
            text += "\r\n" + header;
    }
}

// The whole text must be hex digits of either case; a space, sign or "0x" prefix makes it fail,
// and then the output keeps its old value. Empty text succeeds with 0, so callers that need a
// digit must check the length themselves.
bool ParseHexNumber(const std::string& text, uint32_t* value)
{
    uint32_t result = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else
            return false;
        // Each digit moves the earlier ones up by four bits: "1F" gives 1, then 0x1F. Beyond eight
        // digits the top bits are lost without an error.
        result = (result << 4) | digit;
    }
    *value = result;
    return true;
}

namespace {
using MapKey = std::pair<uint32_t, uint32_t>; // (section, offset)
struct LineEntry {
    std::string file;
    int line;
};

// The entry with the greatest key not above (section, offset), when it lies in that section.
template <typename Table>
const typename Table::value_type* FindAtOrBelow(const Table& table, uint32_t section, uint32_t offset)
{
    // The first key above the address is found, then one step back gives the entry that covers it.
    // With keys (1, 0x10) and (1, 0x40), the address (1, 0x3F) finds 0x10 and (1, 0x40) finds 0x40
    // itself.
    auto above = table.upper_bound(MapKey(section, offset));
    if (above == table.begin())
        return nullptr;
    --above;
    // Keys sort by section first, so the entry before a section's first key is the last one of a
    // lower section and has to be refused.
    return above->first.first == section ? &*above : nullptr;
}

// Skips spaces, takes one optional sign and reads digits up to the first other character; text
// without digits gives 0.
int LeadingDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    // The limit stops the loop once the value has nine digits: the largest result is 999999999,
    // which still fits an int.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000)
        value = value * 10 + (text[i++] - '0');
    return static_cast<int>(negative ? -value : value);
}
} // namespace

// Works in two passes. The first loads the map's symbols and line numbers into two tables sorted
// by section and offset; the second looks for hex pairs of the form section:offset in the report
// and replaces each one that has a symbol at or below it. The new text grows in a separate string
// and is swapped in at the end.
void AnnotateReportFromMap(std::string& report, const std::string& mapPath)
{
    std::ifstream map(mapPath);
    if (!map)
        return;
    std::map<MapKey, std::string> symbols;
    std::map<MapKey, LineEntry> lines;
    std::string currentSource;
    std::string line;
    while (std::getline(map, line)) {
        if (line.size() > 4095)
            line.resize(4095);
        // With a CR left on, an 80-character row of line numbers would measure 81 and fail the
        // length test below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        uint32_t section = 0;
        uint32_t offset = 0;
        // A symbol row holds the section in columns 1 to 4, a colon in column 5, the offset in
        // columns 6 to 13 and the name from column 21 up to the next space. The length test comes
        // first so that the fixed positions exist.
        if (line.size() > 22 && line[5] == ':') {
            if (ParseHexNumber(line.substr(1, 4), &section) && ParseHexNumber(line.substr(6, 8), &offset) &&
                line[20] == ' ') {
                const size_t end = line.find(' ', 21);
                // A later row with the same address replaces the earlier name.
                if (end != std::string::npos)
                    symbols[MapKey(section, offset)] = line.substr(21, end - 21);
            }
        } else if (line.rfind("Line numbers", 0) == 0) {
            // The source path runs from the first opening to the last closing parenthesis, so
            // parentheses within the path survive: "Line numbers for a.obj(src/a.cpp) segment
            // .text" gives "src/a.cpp". When one is missing, the cut reaches to that end of the
            // line instead.
            const size_t open = line.find('(');
            const size_t close = line.rfind(')');
            const size_t start = open == std::string::npos ? 0 : open + 1;
            const size_t stop = close == std::string::npos || close < start ? line.size() : close;
            currentSource = line.substr(start, stop - start);
        } else if (!currentSource.empty() && line.size() == 80) {
            for (size_t column = 0; column < 80; column += 20) {
                const std::string entry = line.substr(column, 20);
                if (ParseHexNumber(entry.substr(7, 4), &section) && ParseHexNumber(entry.substr(12, 8), &offset))
                    lines[MapKey(section, offset)] = LineEntry{currentSource, LeadingDecimal(entry.substr(0, 6))};
            }
        }
    }

    // Each address of the report is annotated once: the scan never looks into what it has
    // put in, whose names may hold text shaped like an address (it would grow without end).
    std::string annotated;
    size_t copied = 0;
    // Starts at 4 so that four section digits can stand before the colon.
    for (size_t p = 4; p < report.size(); ++p) {
        // The second test also protects the copy further down: its length, p - 4 - copied, is
        // unsigned and would wrap to a huge number if the digits overlapped the last replaced
        // address.
        if (report[p] != ':' || p - 4 < copied)
            continue;
        uint32_t section = 0;
        uint32_t offset = 0;
        // The offset may run short at the report's end: only what is there is replaced.
        const std::string offsetText = report.substr(p + 1, 8);
        if (!ParseHexNumber(report.substr(p - 4, 4), &section) || !ParseHexNumber(offsetText, &offset))
            continue;
        const auto* symbol = FindAtOrBelow(symbols, section, offset);
        if (!symbol)
            continue;
        std::string annotation;
        char readable[4096];
        if (UnDecorateSymbolName(symbol->second.c_str(), readable, sizeof(readable), 0x388) > 0)
            annotation = readable;
        else
            annotation = symbol->second;
        // Cannot go below zero, because the found symbol lies at or below the offset in the same
        // section. An address at 0x134 with its symbol at 0x120 gets "+0x14"; an exact hit gets no
        // suffix.
        const uint32_t distance = offset - symbol->first.second;
        if (distance != 0)
            annotation += StrFormat("+0x%X", distance);
        // The source line is searched apart from the symbol and may be absent. For offset 0x134
        // and a line entry at 0x130, the added line ends in "+0x4".
        if (const auto* source = FindAtOrBelow(lines, section, offset)) {
            annotation += StrFormat("\r\n    %s line %d +0x%X", source->second.file.c_str(), source->second.line,
                                    offset - source->first.second);
        }
        // Copies the untouched text up to the section digits, then moves past the address. With
        // the colon at 20 and eight offset digits, copying stops before 16 and resumes at 29.
        annotated.append(report, copied, p - 4 - copied);
        annotated += annotation;
        copied = p + 1 + offsetText.size();
    }
    // Each replacement sets this to at least 5, so 0 means that no address matched and the report
    // can stay as it is.
    if (copied == 0)
        return;
    annotated.append(report, copied, std::string::npos);
    report.swap(annotated);
}

void AnnotateReportFromMapFile(std::string& report)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("*.map", &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    const std::string name = found.cFileName;
    FindClose(search);
    AnnotateReportFromMap(report, name);
}

void WriteCrashFile(const std::string& report)
{
    // The report already ends its lines with CR LF; written as bytes, so no CR is doubled. It
    // holds paths and addresses, so it is the user's alone, as the program's other files are.
    const std::string text = report + "\r\n";
    platform::FaultWriteFile("crash.txt", text.data(), text.size());
}

namespace {
void CopyReportToClipboard(const std::string& report)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    // The extra byte holds the ending zero, which is how a reader of CF_TEXT finds the end of the
    // text.
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, report.size() + 1)) {
        if (void* bytes = GlobalLock(block)) {
            std::memcpy(bytes, report.c_str(), report.size() + 1);
            GlobalUnlock(block);
            // Once this succeeds the system owns the block, so this path must not free it. The
            // block is freed here only when it could not be locked and was not handed over.
            SetClipboardData(CF_TEXT, block);
        } else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}
} // namespace

void ReportException(const CrashHandover& handover)
{
    const bool symbolsLoaded = LoadImageHelp(handover);
    std::string report;
    std::string title;
    BuildCrashReport(handover, symbolsLoaded, &report, &title);
    // The clipboard gets the report before the map annotation.
    if (handover.hasApp)
        CopyReportToClipboard(report);
    if (symbolsLoaded)
        AnnotateReportFromMapFile(report);
    // Comes before the window, because ShowSEHWindow returns only when the user has finished with
    // the windows or no display exists; the file is then on disk even if this process is ended
    // while they are open.
    WriteCrashFile(report);
    ShowSEHWindow(report, title);
}
