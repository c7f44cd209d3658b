// The application's side of crash reporting: calming the window and sound, and the lines
// the report ends with. These run on the crashing thread.
#include "framework/ZarnAppBase.h"

#include "framework/CrashHandoff.h"
#include "framework/StringUtils.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"

// Quiets the program after a crash and supplies the text that identifies the run in the report.
// OnCrash mutes the music, hides the window and brings back the arrow, while GetCrashReportHeader
// gathers the application's values and leaves the layout to a function that needs no application
// object.
void ZarnAppBase::OnCrash()
{
    SetMusicVolume(0.0);
    if (mainWindow)
        ShowWindow(mainWindow, SW_HIDE);
    // Must be set before ApplyCursor, which reads it to choose the arrow.
    crashed = 1;
    ApplyCursor();
}

std::string FormatCrashReportHeader(const std::string& productName, const std::string& productVersion,
                                    uint32_t seconds, bool windowed, uint32_t mainThreadId)
{
    const std::string threadId = StrFormat("%X", mainThreadId);
    std::string header;
    header += "Product: " + productName + "\r\n";
    header += "Version: " + productVersion + "\r\n";
    // 3725 seconds give 01:02:05; hours are not wrapped at 24.
    header += StrFormat("Time Loaded: %02d:%02d:%02d\r\n", static_cast<int>(seconds / 3600),
                        static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    header += std::string("Fullscreen: ") + (windowed ? "No" : "Yes") + "\r\n";
    header += "Primary ThreadId: " + threadId + "\r\n";
    return header;
}

std::string ZarnAppBase::GetCrashReportHeader()
{
    // Ticks are milliseconds, hence the division.
    const uint32_t seconds = (GetTickCount() - startTick) / 1000;
    return FormatCrashReportHeader(productName, productVersion, seconds, windowed != 0, mainThreadId);
}

void ZarnAppBase::GetCrashUploadFields(std::map<std::string, std::string>&) {}

std::string ZarnAppBase::GetCrashAttachmentPath() { return std::string(); }
