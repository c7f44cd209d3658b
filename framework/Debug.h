#pragma once
#include "framework/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

void DebugPrint(const wchar_t* format, ...);

// The debug log: UTF-16LE without a signature, one "\r\n" line per entry. The loading thread
// switches it on while the main thread may be writing lines: the path is written and read
// under the log's own lock, so read it only where no other thread can switch the log on.
extern std::atomic<bool> gLogEnabled;
extern std::string gLogFilePath;
// Switches logging on when loggingFlag is set, with the log named after the product on the
// desktop. The application's argument-less form passes its logging flag and product name.
void EnableLogFile(bool loggingFlag, const std::string& productName);
void DisableLogFile();
void LogLine(const std::wstring& text, bool timeStamp);

struct LeakRecord {
    int32_t size = 0;
    char file[264] = {};
    int32_t line = 0;
};

extern CriticalSection gLeakTrackerLock;
extern std::map<uintptr_t, LeakRecord> gLeakRecords;
extern bool gLeakTrackerAlive;
extern bool gLeakReportEnabled;
void WriteLeakReport();
