/*
 * Tests the log file, the debugger output and the leak report by reading back what they write. The
 * log tests switch the log on, write lines, switch it off and compare the file's raw bytes, using
 * Utf16Le to build expected bytes and Narrow to turn them into text for a regular expression.
 * Debugger text is caught by a hook that appends to a local string. The log switch, log path, hook
 * and leak table are global, so the tests put back what they change.
 */
#include "framework/Debug.h"
#include "framework/StringUtils.h"

#include "platform/win32/Debug.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace {
// Low byte first, two bytes per character. Only for characters up to U+FFFF, since higher bits are
// dropped.
std::string Utf16Le(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        out += static_cast<char>(c & 0xff);
        out += static_cast<char>((c >> 8) & 0xff);
    }
    return out;
}

// The log's bytes read back as narrow text (the tests write ASCII only).
std::string Narrow(const std::string& utf16)
{
    std::string out;
    // Takes the low byte of each pair; the bound skips an odd byte at the end.
    for (size_t i = 0; i + 1 < utf16.size(); i += 2)
        out += utf16[i];
    return out;
}
} // namespace

TEST(DebugLog, OffWritesNothing)
{
    EnableLogFile(false, "Ovelindra 3");
    LogLine(L"hello", true);
    EXPECT_FALSE(ovltest::FileExists(ovltest::TempRoot() + "/home/Ovelindra 3.log"));
}

TEST(DebugLog, AppendsUtf16LeLinesWithoutSignature)
{
    EnableLogFile(true, "Ovelindra 3");
    EXPECT_EQ(gLogFilePath, ovltest::TempRoot() + "/home/Ovelindra 3.log");
    LogLine(L"plain", false);
    LogLine(L"Started Ovelindra 3", true);
    DisableLogFile();
    LogLine(L"after disable", false);

    // The path stays set after the log is disabled, so it can still be used here. The next checks
    // compare from byte 0, which needs a log that did not exist before this test.
    std::string bytes = ovltest::ReadFile(gLogFilePath);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_NE(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    // Seven characters, "plain" with CR and LF, make 14 bytes.
    EXPECT_EQ(bytes.substr(0, 14), Utf16Le(L"plain\r\n"));
    std::string text = Narrow(bytes);
    std::regex pattern(R"(plain\r\n\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\] Started Ovelindra 3\r\n)");
    // The whole text must match, so a line written after DisableLogFile would fail here.
    EXPECT_TRUE(std::regex_match(text, pattern)) << text;

    // A second run appends to the same file.
    EnableLogFile(true, "Ovelindra 3");
    LogLine(L"again", false);
    EXPECT_EQ(ovltest::ReadFile(gLogFilePath), bytes + Utf16Le(L"again\r\n"));
    DisableLogFile();
}

TEST(DebugLog, CharactersAboveBmpBecomeSurrogatePairs)
{
    EnableLogFile(true, "Ovelindra 3");
    // The path is known once the log has been enabled, so the old file is removed after that.
    std::remove(gLogFilePath.c_str());
    LogLine(std::wstring(1, static_cast<wchar_t>(0x1F600)), false);
    DisableLogFile();
    // 0x1F600 - 0x10000 = 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
    // give DE00. The length 8 is passed because the text contains zero bytes.
    EXPECT_EQ(ovltest::ReadFile(gLogFilePath), std::string("\x3D\xD8\x00\xDE\r\0\n\0", 8));
}

TEST(DebugLog, SwitchedOnByTheLoaderWhileTheMainThreadWritesLines)
{
    EnableLogFile(true, "Ovelindra 3");
    std::remove(gLogFilePath.c_str());
    DisableLogFile();
    // The loading thread switches the log on while the main thread is already writing.
    std::thread loader([] { EnableLogFile(true, "Ovelindra 3"); });
    for (int i = 0; i < 200; ++i)
        LogLine(L"main", false);
    // After the join the log is certainly on, so "last" must appear. How many "main" lines come
    // before it depends on timing, from none to 200, but each has to be whole.
    loader.join();
    LogLine(L"last", false);
    DisableLogFile();
    const std::string text = Narrow(ovltest::ReadFile(gLogFilePath));
    EXPECT_TRUE(std::regex_match(text, std::regex(R"((main\r\n)*last\r\n)"))) << text;
}

TEST(DebugPrint, SendsFormattedTextToTheDebugger)
{
    std::string seen;
    platform::SetDebugOutputHook([&](const char* text) { seen += text; });
    DebugPrint(L"Mode %dx%d %s\n", 800, 600, L"\u00e9");
    // The hook refers to the local string, so it is removed before that goes out of scope.
    platform::SetDebugOutputHook({});
    EXPECT_EQ(seen, "Mode 800x600 \xC3\xA9\n");
}

TEST(LeakReport, ListsRecordsWithTotals)
{
    std::string seen;
    platform::SetDebugOutputHook([&](const char* text) { seen += text; });
    WriteLeakReport();
    std::string empty = ovltest::ReadFile("mem_leaks.txt");
    // A find limited to position 0 tests how the text begins.
    EXPECT_EQ(empty.rfind("Memory Leak Report for ", 0), 0u);
    EXPECT_NE(empty.find(std::string(59, '-') + "\nTotal Unfreed: 0 bytes\n\n"), std::string::npos) << empty;

    LeakRecord one;
    one.size = 1;
    one.line = 10;
    std::strcpy(one.file, "a.cpp");
    LeakRecord two = one;
    two.size = 2;
    two.line = 20;
    // Added with the higher address first, while the report must list 0x1000 before 0x2000.
    gLeakRecords[0x2000] = two;
    gLeakRecords[0x1000] = one;
    WriteLeakReport();
    platform::SetDebugOutputHook({});
    std::string report = ovltest::ReadFile("mem_leaks.txt");
    EXPECT_NE(report.find("a.cpp(10) : Leak 1 byte\na.cpp(20) : Leak 2 bytes\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Total Unfreed: 3 bytes\n\n"), std::string::npos);
    EXPECT_NE(seen.find("Total Unfreed: 3 bytes"), std::string::npos);
    // The table is global; later reports must not list these records.
    gLeakRecords.clear();
}
