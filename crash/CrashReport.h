#pragma once
// The crash report: its text built from the fault hand-over, the map-file annotation and
// "crash.txt". The reporter holds no class: its state lives in globals.
#include "crash/CrashHandover.h"
#include "platform/symbols/FaultFilter.h"

#include <cstdint>
#include <string>

struct ExceptionName {
    uint32_t code;
    const char* name;
};

// Searched in order; the row with code 0xFFFFFFFF and an empty name ends it.
extern const ExceptionName gExceptionNames[30];

extern LPTOP_LEVEL_EXCEPTION_FILTER gPreviousExceptionFilter;
extern std::string gDemoFileName;
extern bool gDemoFilePresent;

// The name of a code, or null when the table lacks it.
const char* FindExceptionName(uint32_t code);

// The first line of the report.
std::string FormatExceptionLine(uint32_t code, uint64_t address, uint32_t threadId);

// The module that holds the address (its path into the buffer) and the address as the
// 1-based index of the module's loadable segment and the offset inside it. On failure the
// buffer is empty and section and offset are 0.
bool GetLogicalAddress(const CrashHandover& handover, uint64_t address, char* moduleName, int size,
                       uint32_t* section, uint32_t* offset);

// True when the symbol reader can read the program's own file.
bool LoadImageHelp(const CrashHandover& handover);
std::string WalkStackWithImageHelp(const CrashHandover& handover);
std::string WalkStackByFramePointers(const CrashHandover& handover);
std::string FormatRegisters(const CONTEXT& context);
std::string GetSystemInfoText();

// The whole report up to and including the application's lines, and its title.
void BuildCrashReport(const CrashHandover& handover, bool symbolsLoaded, std::string* report, std::string* title);

// Annotates from the first "*.map" file of the working folder; AnnotateReportFromMap from
// the named one. Either leaves the report unchanged when the file cannot be read.
void AnnotateReportFromMapFile(std::string& report);
void AnnotateReportFromMap(std::string& report, const std::string& mapPath);

bool ParseHexNumber(const std::string& text, uint32_t* value);

// Writes "crash.txt" in the working folder (the report and one CR LF); skipped silently
// when the file cannot be written.
void WriteCrashFile(const std::string& report);

// The crash-window process: builds the report from the hand-over, copies it to the
// clipboard, annotates it, writes "crash.txt" and shows the crash window.
void ReportException(const CrashHandover& handover);
