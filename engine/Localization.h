#pragma once
// The reading rules of localized-text files, the base of the game's text loader: "id" and
// "pair" elements carry their texts in attributes, any other element's text is stored under
// the element's name. Every stored text has its "[br]" codes turned into line breaks.
#include "framework/Parser.h"

#include <string>

class Localization : public Parser {
public:
    std::wstring textKey; // the element whose text comes next

    void OnElementStart(const std::wstring& name) override;
    void OnElementText(const std::wstring& text) override;
};

std::wstring ReplaceLineBreaks(const std::wstring& text);

// Every occurrence of pattern, left to right; the search goes on after each inserted
// replacement, so a replacement holding the pattern is not replaced again. An empty pattern
// leaves the text as it is.
std::wstring ReplaceAll(const std::wstring& text, const std::wstring& pattern, const std::wstring& replacement);
