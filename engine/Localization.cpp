/*
 * Fills gLocalizedTexts from three element forms: an id gives one text, a pair gives a title and a
 * body under suffixed keys, and any other element lends its name as the key for the text that
 * follows. That key waits in textKey between the two callbacks.
 */
#include "engine/Localization.h"

#include "engine/content/ContentTables.h"

void Localization::OnElementStart(const std::wstring& name)
{
    if (name == L"id") {
        gLocalizedTexts.Set(GetAttribute(L"tag"), ReplaceLineBreaks(GetAttribute(L"value")));
    } else if (name == L"pair") {
        const std::wstring& tag = GetAttribute(L"tag");
        gLocalizedTexts.Set(tag + L"_title", ReplaceLineBreaks(GetAttribute(L"title")));
        gLocalizedTexts.Set(tag + L"_text", ReplaceLineBreaks(GetAttribute(L"text")));
    } else {
        textKey = name;
    }
}

void Localization::OnElementText(const std::wstring& text)
{
    gLocalizedTexts.Set(textKey, ReplaceLineBreaks(text));
    // The key serves one text only, so later text cannot overwrite this entry.
    textKey.clear();
}

std::wstring ReplaceLineBreaks(const std::wstring& text) { return ReplaceAll(text, L"[br]", L"\n"); }

std::wstring ReplaceAll(const std::wstring& text, const std::wstring& pattern, const std::wstring& replacement)
{
    // An empty pattern is found at every position, so the loop below would never end.
    if (pattern.empty())
        return text;
    std::wstring out = text;
    size_t at = out.find(pattern);
    while (at != std::wstring::npos) {
        out.replace(at, pattern.size(), replacement);
        // Searching resumes behind the inserted text, so a replacement containing the pattern is
        // not replaced again. In "x[br][br]y" the matches are at 1 and then 2.
        at = out.find(pattern, at + replacement.size());
    }
    return out;
}
