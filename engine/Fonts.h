#pragma once
// The loader of "fonts.xml": bitmap fonts from their descriptors and system fonts, entered in
// gFonts by name, the first of them copied as the default font under the empty name. Run once
// only to count the fonts (for the loading bar) and once to make them, one step per font.
#include "framework/Parser.h"

#include <cstdint>

class Fonts : public Parser {
public:
    int32_t count = 0;
    bool countOnly;

    explicit Fonts(bool countOnly);

    void OnElementStart(const std::wstring& name) override;

    // Deletes every font, the default copy included, and empties the table.
    static void DeleteAll();
};
