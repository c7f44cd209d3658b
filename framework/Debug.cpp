/*
 * Writes diagnostics to three places: the debugger output, an optional log file and a leak report.
 * LogLine tests the atomic flag first, then takes a copy of the path under the log's lock and
 * appends to the file. The leak report walks the shared record map under its own lock, and a
 * static object at the end triggers it at exit.
 */
#include "framework/Debug.h"

#include "framework/StringUtils.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Shell.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

std::atomic<bool> gLogEnabled{false};
std::string gLogFilePath;

namespace {
// Guards gLogFilePath. A std::mutex is constant-initialised and has nothing to take down, so
// it serves the lines written at any point of the run.
std::mutex gLogPathLock;
} // namespace

void DebugPrint(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = WStrFormatV(format, args);
    va_end(args);
    OutputDebugStringA(WStringToString(text).c_str());
}

void EnableLogFile(bool loggingFlag, const std::string& productName)
{
    // Switching off leaves the path as it was; LogLine stops at the flag before it looks at the
    // path.
    if (!loggingFlag) {
        gLogEnabled = false;
        return;
    }
    char desktop[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_DESKTOP, nullptr, SHGFP_TYPE_CURRENT, desktop);
    {
        std::lock_guard<std::mutex> hold(gLogPathLock);
        gLogFilePath = std::string(desktop) + "/" + productName + ".log";
    }
    // On only once the path is in place: a line written meanwhile never meets an empty one.
    gLogEnabled = true;
}

void DisableLogFile() { gLogEnabled = false; }

void LogLine(const std::wstring& text, bool timeStamp)
{
    if (!gLogEnabled)
        return;
    // The line end goes on before the stamp is put in front, so stamped and plain lines both end
    // in one "\r\n".
    std::wstring line = text + L"\r\n";
    if (timeStamp) {
        std::time_t now = std::time(nullptr);
        std::tm local;
        localtime_r(&now, &local);
        // Both formats give 8 characters, 9 with the terminator, so 16 are enough.
        char date[16];
        char clock[16];
        std::strftime(date, sizeof date, "%m/%d/%y", &local);
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
        line = WStrFormat(L"[%s %s] %s", StringToWString(date).c_str(), StringToWString(clock).c_str(),
                          line.c_str());
    }
    std::string bytes;
    AppendUtf16Le(bytes, line);
    std::string path;
    {
        // Only the copy is made under the lock; the slow file work runs without it.
        std::lock_guard<std::mutex> hold(gLogPathLock);
        path = gLogFilePath;
    }
    // Binary append: text mode could alter the UTF-16 bytes. Closing after each entry hands the
    // line to the system at once.
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

CriticalSection gLeakTrackerLock;
std::map<uintptr_t, LeakRecord> gLeakRecords;
bool gLeakTrackerAlive = false;
bool gLeakReportEnabled = false;

void WriteLeakReport()
{
    // False before the lifetime object is built and after it is gone, when the lock and the map
    // may not exist.
    if (!gLeakTrackerAlive)
        return;
    ScopedLock lock(gLeakTrackerLock);
    FILE* file = std::fopen("mem_leaks.txt", "w");
    if (!file)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char stamp[64];
    asctime_r(&local, stamp);
    // asctime_r ends its text with a newline, so a blank line follows the header.
    std::string header = StrFormat("Memory Leak Report for %s\n", stamp);
    std::fputs(header.c_str(), file);
    OutputDebugStringA("\n");
    OutputDebugStringA(header.c_str());
    int total = 0;
    // Sorted by address, as the map is. Records of 1 and 24 bytes print "Leak 1 byte" and "Leak 24
    // bytes", and the total is 25.
    for (const auto& [address, record] : gLeakRecords) {
        std::string line = StrFormat("%s(%d) : Leak %d byte%s\n", record.file, record.line, record.size,
                                     record.size > 1 ? "s" : "");
        OutputDebugStringA(line.c_str());
        std::fputs(line.c_str(), file);
        total += record.size;
    }
    std::string dashes = std::string(59, '-') + "\n";
    std::fputs(dashes.c_str(), file);
    OutputDebugStringA(dashes.c_str());
    std::string totals = StrFormat("Total Unfreed: %d bytes\n\n", total);
    OutputDebugStringA(totals.c_str());
    std::fputs(totals.c_str(), file);
    std::fclose(file);
}

namespace {
// Marks the tracker alive for the run and writes the report at exit when it is enabled.
struct LeakTrackerLifetime {
    // Defined after the lock and the map in the same file, so it is built after them and destroyed
    // before them: the report at exit still finds both.
    LeakTrackerLifetime() { gLeakTrackerAlive = true; }
    ~LeakTrackerLifetime()
    {
        if (gLeakReportEnabled)
            WriteLeakReport();
        gLeakTrackerAlive = false;
    }
} gLeakTrackerLifetime;
} // namespace
