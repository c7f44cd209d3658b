#pragma once
#include "framework/CriticalSection.h"

#include <cstdint>
#include <map>
#include <string>

void DebugPrint(const wchar_t* format, ...);

// The debug log: UTF-16LE without a signature, one "\r\n" line per entry.
extern bool gLogEnabled;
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
