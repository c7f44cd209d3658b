#include "crash/CrashWindows.h"

#include <cstdio>

std::string ProgressLineText(int ticks)
{
    std::string line = "Please Wait";
    for (int i = 0; i < ticks % 10; ++i)
        line += " .";
    return line;
}

void ShowSEHWindow(const std::string& report, const std::string& title)
{
    gErrorTitle = title;
    gErrorText = report;
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
}
