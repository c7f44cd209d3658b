/*
 * Checks the crash report from its parts up to the finished file. Most tests build a small
 * hand-over record by hand, so that addresses and expected lines can be worked out on paper, while
 * the symbol walk and the clipboard test use the modules of the running program. The map tests
 * feed report text and a symbol map to the annotator and compare the whole result. Some tests
 * write crash.txt or map files to the working folder, so a map left there would change what others
 * see.
 */
#include "crash/CrashReport.h"

#include "platform/win32/Clipboard.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// A hand-over with one module: file addresses 0-0xFFF in segment 1, 0x1000-0x5FFF in segment 2.
std::unique_ptr<CrashHandover> MakeHandover()
{
    auto handover = std::make_unique<CrashHandover>();
    // All counts and the application flag start at zero, so a test sets only the fields it wants
    // to see in the report.
    std::memset(static_cast<void*>(handover.get()), 0, sizeof(CrashHandover));
    handover->exceptionCode = EXCEPTION_ACCESS_VIOLATION;
    // Lies 0x1234 above the module base of 0x400000. That falls into the second segment, which
    // starts at 0x1000, so the logical address is 0002:00000234.
    handover->exceptionAddress = 0x401234;
    handover->threadId = 0x4D2;
    handover->moduleCount = 1;
    platform::LoadedModule& module = handover->modules[0];
    std::strcpy(module.path, "/opt/games/ovelindra");
    module.base = 0x400000;
    module.segmentCount = 2;
    // Each pair is a start relative to the base and a size: the second runs from 0x1000 for 0x5000
    // bytes, up to 0x5FFF.
    module.segments[0] = {0x0, 0x1000};
    module.segments[1] = {0x1000, 0x5000};
    return handover;
}

TEST(CrashReportCodes, TableRowsAndLookups)
{
    // 29 rows, then the terminator.
    EXPECT_EQ(gExceptionNames[29].code, 0xFFFFFFFFu);
    EXPECT_STREQ(gExceptionNames[29].name, "");
    EXPECT_EQ(gExceptionNames[28].code, 0xC000013Au);
    struct Case {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0xC0000005, "Access Violation"}, {0x00000000, "Wait 0"},           {0xC00000FD, "Stack Overflow"},
        {0x80000004, "Single step"},      {0xC0000094, "Integer Divide by Zero"},
        {EXCEPTION_PROGRAM_ABORT, nullptr}, {EXCEPTION_UNCAUGHT_CPP, nullptr}, {0xFFFFFFFF, nullptr},
    };
    // The terminator's own code, 0xFFFFFFFF, must give null and not its empty name. The two codes
    // defined by the program itself have no row either.
    for (const Case& c : cases) {
        const char* found = FindExceptionName(c.code);
        if (c.name) {
            ASSERT_NE(found, nullptr) << std::hex << c.code;
            EXPECT_STREQ(found, c.name);
        } else {
            EXPECT_EQ(found, nullptr) << std::hex << c.code;
        }
    }
}

TEST(CrashReportLines, FirstLineNamesCodeAddressAndThread)
{
    // Fixes the number formats: the code in lower case with 0x, the address as 16 upper-case
    // digits, the thread in upper-case hex without padding.
    EXPECT_EQ(FormatExceptionLine(0xC0000005, 0x7F00004011A0ull, 0x4D2),
              "Exception: Access Violation (code 0xc0000005) at address 00007F00004011A0 in thread 4D2\r\n");
    // A code without a table row changes the wording as well: "Unknown exception:" replaces
    // "Exception:" and the name.
    EXPECT_EQ(FormatExceptionLine(0xE0000001, 0x10, 0x1F),
              "Unknown exception: (code 0xe0000001) at address 0000000000000010 in thread 1F\r\n");
}

TEST(CrashReportLines, ReportWithoutSymbolsInOrder)
{
    auto handover = MakeHandover();
    // Two frames, one inside the module and one outside. Each becomes a stack line of address,
    // frame pointer, logical address and module name.
    handover->framePointerCount = 2;
    handover->framePointers[0] = {0x401234, 0x7FFC0000};
    // Expected as 0000:00000000 with an empty name, which leaves the space before the line end in
    // the text below.
    handover->framePointers[1] = {0x9000000, 0x7FFC0040}; // in no module
    handover->context.Rax = 0x1122334455667788ull;
    handover->context.Rip = 0x401234;
    handover->context.EFlags = 0x246;
    std::string report;
    std::string title;
    BuildCrashReport(*handover, false, &report, &title);

    EXPECT_EQ(title, "Exception at 0002:00000234");
    const std::string expectedStart =
        "Exception: Access Violation (code 0xc0000005) at address 0000000000401234 in thread 4D2\r\n"
        "Module: ovelindra\r\n"
        "Logical Address: 0002:00000234\r\n"
        "\r\n"
        "0000000000401234  000000007FFC0000  0002:00000234 ovelindra\r\n"
        "0000000009000000  000000007FFC0040  0000:00000000 \r\n"
        "\r\n"
        "RAX:1122334455667788 RBX:0000000000000000";
    // Compared only up to the first registers, where the text is fixed. The system line further on
    // depends on the machine, so the rest is searched for in pieces.
    EXPECT_EQ(report.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(report.find("\r\nRIP:0000000000401234 RSP:0000000000000000  RBP:0000000000000000\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nFlags:00000246\r\n\r\nSystem: "), std::string::npos);
    // No application: the system line ends the report.
    EXPECT_EQ(report.find("Product: "), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
}

TEST(CrashReportLines, AddressInNoModuleGivesEmptyModuleAndZeroAddress)
{
    // The address 0x10 lies below the module's base of 0x400000. The lines stay in the report with
    // empty values and are not dropped.
    auto handover = MakeHandover();
    handover->exceptionAddress = 0x10;
    std::string report;
    std::string title;
    BuildCrashReport(*handover, false, &report, &title);
    EXPECT_NE(report.find("\r\nModule: \r\nLogical Address: 0000:00000000\r\n"), std::string::npos);
    EXPECT_EQ(title, "Exception at 0000:00000000");
}

TEST(CrashReportLines, ApplicationLinesCloseTheReport)
{
    auto handover = MakeHandover();
    handover->hasApp = 1;
    handover->windowed = 0;
    // 3725 seconds, expected as 01:02:05.
    handover->secondsLoaded = 3600 + 2 * 60 + 5;
    // Given in decimal and printed in hex: 1234 is 4D2.
    handover->mainThreadId = 1234;
    std::strcpy(handover->productName, "Ovelindra 3");
    std::strcpy(handover->productVersion, "v1.1");
    std::string report;
    std::string title;
    BuildCrashReport(*handover, false, &report, &title);
    const std::string tail = "\r\n\r\nProduct: Ovelindra 3\r\nVersion: v1.1\r\nTime Loaded: 01:02:05\r\n"
                             "Fullscreen: Yes\r\nPrimary ThreadId: 4D2\r\n";
    // Must hold before the substr below, whose start would otherwise wrap below zero.
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    // Searches backwards from where the tail begins, so the system line has to come before the
    // application lines.
    EXPECT_NE(report.rfind("System: ", report.size() - tail.size()), std::string::npos);
}

// Must stay a real function with an address and a symbol of its own; inlined, there would be
// nothing for the walk to name.
__attribute__((noinline)) int NamedFrameForTheSymbolWalk(int value) { return value * 3 + 1; }

TEST(CrashReportLines, SymbolWalkNamesFunctionsOfTheProgram)
{
    // The module list is refreshed before it is copied. It replaces the made-up module, because
    // the walk has to resolve an address of this very program.
    platform::RefreshLoadedModules();
    auto handover = MakeHandover();
    handover->moduleCount = platform::CopyLoadedModules(handover->modules, platform::kMaxModules);
    ASSERT_GT(handover->moduleCount, 0);
    ASSERT_TRUE(LoadImageHelp(*handover));
    const uint64_t function = reinterpret_cast<uint64_t>(&NamedFrameForTheSymbolWalk);
    handover->unwoundCount = 2;
    // Four bytes into the function, so the expected name ends in "+4". This form has no 0x, unlike
    // the suffixes put in from a map file.
    handover->unwound[0] = {function + 4, 0x7FFC0000};
    handover->unwound[1] = {0x10, 0x7FFC0040}; // unknown: section:offset form
    const std::string stack = WalkStackWithImageHelp(*handover);
    EXPECT_NE(stack.find(" (anonymous namespace)::NamedFrameForTheSymbolWalk(int)+4\r\n"), std::string::npos)
        << stack;
    // Here the stack pointer comes first and the address second, the other way round from the
    // report without symbols.
    EXPECT_NE(stack.find("000000007FFC0040 0000000000000010 0000:00000000 \r\n"), std::string::npos) << stack;
}

// The whole text must be hex digits. Empty text counts as 0, while a leading space or a stray
// letter is refused. Eight digits reach the largest 32-bit value.
TEST(CrashReportMap, ParseHexNumber)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"", true, 0}, {"0001", true, 1}, {"00001010", true, 0x1010}, {"aBcD", true, 0xABCD},
        {"12G4", false, 0}, {" 12", false, 0}, {"FFFFFFFF", true, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // A start value that no case expects, so a parser that returned true without storing a
        // result would be noticed.
        uint32_t value = 77;
        EXPECT_EQ(ParseHexNumber(c.text, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(CrashReportMap, AnnotatesFromTheFixtureMap)
{
    const std::string map = ovltest::SourcePath("tests/fixtures/crash/sample.map");
    struct Case {
        const char* name;
        const char* report;
        const char* expected;
    } cases[] = {
        {"inside a symbol with a line entry", "Logical Address: 0001:00001014\r\n",
         "Logical Address: Board::Update(int)+0x14\r\n    c:\\src\\board.cpp line 12 +0x4\r\n"},
        {"exact hit: no suffix, line +0x0", "x 0001:00001000 y",
         "x Board::Update(int)\r\n    c:\\src\\board.cpp line 10 +0x0 y"},
        {"a later symbol, not demangled: the raw name", "at 0001:00002010\r\n",
         "at _main+0x10\r\n    c:\\src\\board.cpp line 14 +0xFF0\r\n"},
        {"below the first symbol of its section", "0001:00000FFF", "0001:00000FFF"},
        {"a section without code symbols before it", "0003:00001000", "0003:00001000"},
        {"register lines never match", "RIP:0000000000401234 Flags:00000246", "RIP:0000000000401234 Flags:00000246"},
        // Fewer than eight characters after the last ':' at the end: only those are replaced.
        {"short offset at the end", "end 0001:2", "end 0001:2"},
        {"short offset that hits", "end 0001:1004", "end Board::Update(int)+0x4\r\n    c:\\src\\board.cpp line 10 +0x4"},
    };
    // The report is changed in place, so each case works on its own copy.
    for (const Case& c : cases) {
        std::string report = c.report;
        AnnotateReportFromMap(report, map);
        EXPECT_EQ(report, c.expected) << c.name;
    }
}

// A replaced address can bring in new text that looks like an address. Scanning that text again
// would annotate the annotation, and for a name holding its own address it would not come to an
// end.
TEST(CrashReportMap, WhatItPutsInIsNeverAnnotatedAgain)
{
    // Names and sources that hold text shaped like an address, one of them their own.
    ASSERT_TRUE(ovltest::WriteFile("shaped.map",
                                   " 0001:00001000       plain                      00402000 f   a.obj\n"
                                   " 0001:00002000       call_0001:00001000         00403000 f   b.obj\n"
                                   " 0001:00003000       self_0001:00003000         00404000 f   c.obj\n"
                                   "Line numbers for c.obj(src/0001:00003000.cpp) segment .text\n"
                                   "\n"
                                   "     7 0001:00003000     8 0001:00003010     9 0001:00003020    10 0001:00003030\n"));
    struct Case {
        const char* name;
        const char* report;
        const char* expected;
    } cases[] = {
        {"a name that holds another symbol's address", "at 0001:00002004\r\n", "at call_0001:00001000+0x4\r\n"},
        {"a name and a source that hold their own address", "at 0001:00003010 and 0001:00001000\r\n",
         "at self_0001:00003000+0x10\r\n    src/0001:00003000.cpp line 8 +0x0 and plain\r\n"},
    };
    for (const Case& c : cases) {
        std::string report = c.report;
        AnnotateReportFromMap(report, "shaped.map");
        EXPECT_EQ(report, c.expected) << c.name;
    }
}

// An absent map is not an error: the report keeps its plain addresses, both with a named map and
// with the search in the working folder.
TEST(CrashReportMap, MissingMapLeavesTheReport)
{
    std::string report = "Logical Address: 0001:00001014\r\n";
    AnnotateReportFromMap(report, "no-such.map");
    EXPECT_EQ(report, "Logical Address: 0001:00001014\r\n");
    AnnotateReportFromMapFile(report); // the test's working folder holds no map
    EXPECT_EQ(report, "Logical Address: 0001:00001014\r\n");
}

TEST(CrashReportFile, WritesTheReportAndOverwritesIt)
{
    // Private to the user whatever the creation mask lets through, also over an older file
    // that was not.
    const mode_t mask = umask(022);
    // Gives only the permission bits, or 0 when the file is missing, which fails the comparison
    // with 0600.
    auto mode = [] {
        struct stat st {};
        return stat("crash.txt", &st) == 0 ? st.st_mode & 0777 : 0;
    };
    WriteCrashFile("first\r\nreport\r\n");
    // The writer adds one line end of its own after the report.
    EXPECT_EQ(ovltest::ReadFile("crash.txt"), "first\r\nreport\r\n\r\n");
    EXPECT_EQ(mode(), 0600u);
    // Opens the permissions of the existing file, as overwriting alone would keep its old mode.
    chmod("crash.txt", 0644);
    WriteCrashFile("second\r\n");
    EXPECT_EQ(ovltest::ReadFile("crash.txt"), "second\r\n\r\n");
    EXPECT_EQ(mode(), 0600u);
    // The mask belongs to the whole process. The checks above are all EXPECT, which do not leave
    // the function, so this line is reached even when one fails.
    umask(mask);
}

} // namespace

namespace {

// Gives the clipboard's text, or an empty string when it cannot be opened or holds no text.
std::string ClipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            // Copied while the memory is locked, because the handle stays the clipboard's property
            // and the pointer must not be used after the unlock.
            text = bytes;
            GlobalUnlock(data);
        }
    }
    // Closed on the path without text too, since an open clipboard blocks other callers.
    CloseClipboard();
    return text;
}

// Runs the complete reporting path once and compares its two results: the clipboard must hold the
// plain address, the file the name found in the map.
TEST(CrashReportFile, ClipboardGetsTheReportBeforeTheMapAnnotation)
{
    platform::RefreshLoadedModules();
    auto handover = MakeHandover();
    handover->moduleCount = platform::CopyLoadedModules(handover->modules, platform::kMaxModules);
    handover->exceptionAddress = 0x10; // in no module: 0000:00000000
    handover->hasApp = 1;
    std::strcpy(handover->productName, "Ovelindra 3");
    // One symbol at exactly 0000:00000000, the address reported for the exception. An exact hit
    // adds no offset, and the mangled name is expected back as Board::Update(int).
    ASSERT_TRUE(ovltest::WriteFile("program.map", " 0000:00000000       _ZN5Board6UpdateEi     00000000 f   board.obj\n"));
    ReportException(*handover);
    // Removed at once, because MissingMapLeavesTheReport expects a working folder without a map.
    std::remove("program.map");

    const std::string clipboard = ClipboardText();
    const std::string file = ovltest::ReadFile("crash.txt");
    EXPECT_NE(clipboard.find("\r\nLogical Address: 0000:00000000\r\n"), std::string::npos) << clipboard;
    EXPECT_NE(file.find("\r\nLogical Address: Board::Update(int)\r\n"), std::string::npos) << file;
    // The file is the clipboard's text with the one annotation, and a closing line end.
    std::string expected = clipboard;
    const size_t at = expected.find("0000:00000000");
    ASSERT_NE(at, std::string::npos);
    // 13 is the length of "0000:00000000". Only this first place is replaced, so the comparison
    // below also fails if the annotator changed anything else.
    expected.replace(at, 13, "Board::Update(int)");
    EXPECT_EQ(file, expected + "\r\n");
    EXPECT_NE(file.find("\r\nProduct: Ovelindra 3\r\n"), std::string::npos);
}

} // namespace
