#pragma once
// Reads "properties/config.xml": the content version, the window title and the hot spots of
// the cursor images.
#include "framework/Parser.h"

#include <map>
#include <string>

struct CursorHotSpot {
    int x = 0;
    int y = 0;
};

// Cursor image name -> hot spot; filled during start-up, read by the device layer.
extern std::map<std::wstring, CursorHotSpot> gCursorHotSpots;

// The application fields config.xml changes. The application points these at its own
// dataVersion and title before it reads the file; while one is unset, the matching element
// changes nothing (and, for the version, deletes nothing).
extern int* gConfigDataVersion;
extern std::wstring* gConfigTitle;

class ConfigStats : public Parser {
public:
    ConfigStats();
    void OnElementStart(const std::wstring& name) override;
};
