#include "framework/ConfigStats.h"

#include "framework/PathUtils.h"
#include "framework/StringUtils.h"

std::map<std::wstring, CursorHotSpot> gCursorHotSpots;
int* gConfigDataVersion = nullptr;
std::wstring* gConfigTitle = nullptr;

ConfigStats::ConfigStats() { Load("config.xml"); }

void ConfigStats::OnElementStart(const std::wstring& name)
{
    if (name == L"config") {
        if (!HasAttribute(L"version") || !gConfigDataVersion)
            return;
        int version = 0;
        WStringToInt(GetAttribute(L"version"), &version);
        if (version == *gConfigDataVersion)
            return;
        // Only what derives from the content is stale: the decoded-sound cache and the image
        // dump. The players' profiles and settings in the same folder must survive an update.
        std::string folder = GetAppDataFolder();
        if (!folder.empty()) {
            DeleteTree(folder + "cached");
            DeleteTree(folder + "_dump");
        }
        *gConfigDataVersion = version;
    } else if (name == L"title") {
        if (gConfigTitle)
            *gConfigTitle = GetAttribute(L"name");
    } else if (name == L"cursor") {
        gCursorHotSpots[GetAttribute(L"name")] = CursorHotSpot{GetIntAttribute(L"x"), GetIntAttribute(L"y")};
    }
}
