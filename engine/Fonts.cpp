/*
 * Makes one font per element and enters it in gFonts, which owns the fonts: replacing an entry
 * deletes the font it held, and DeleteAll deletes the rest. The constructor runs the parse, so in
 * a counting run count is final when it returns.
 */
#include "engine/Fonts.h"

#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "framework/StringUtils.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/fonts/SysFont.h"

#include <set>

Fonts::Fonts(bool isCountOnly) : countOnly(isCountOnly) { Load("fonts.xml"); }

void Fonts::OnElementStart(const std::wstring& name)
{
    if (name != L"font")
        return;
    if (countOnly) {
        ++count;
        return;
    }

    Font* font = nullptr;
    const std::wstring& path = GetAttribute(L"path");
    // A path selects a bitmap font; without one the system font attributes are read instead.
    if (!path.empty()) {
        const bool batch = HasAttribute(L"batch") ? GetAttributeBool(L"batch") : true;
        const double scale = HasAttribute(L"scale") ? GetFloatAttribute(L"scale") : 1.0;
        font = new ImageFont("fonts/" + WStringToString(path), batch, scale);
    } else {
        auto* sysFont = new SysFont(WStringToString(GetAttribute(L"face")), GetIntAttribute(L"size"),
                                    GetAttributeBool(L"italics"), GetAttributeBool(L"underline"),
                                    GetAttributeBool(L"bold"));
        if (GetAttributeBool(L"shadow"))
            sysFont->shadow = 1;
        font = sysFont;
    }
    if (HasAttribute(L"line-spacing-offset"))
        font->lineSpacingOffset = GetIntAttribute(L"line-spacing-offset");
    font->color = Color(GetIntAttributeOr(L"red", 255), GetIntAttributeOr(L"green", 255),
                        GetIntAttributeOr(L"blue", 255), GetIntAttributeOr(L"alpha", 255));

    // A later font of the same name replaces the earlier one, which nothing else holds.
    const std::wstring& fontName = GetAttribute(L"name");
    // The old pointer is fetched before Set overwrites it and deleted after, so the table never
    // holds a deleted font.
    Font* earlier = nullptr;
    gFonts.TryGet(fontName, &earlier);
    gFonts.Set(fontName, font);
    if (earlier && earlier != font)
        delete earlier;

    // The default is a separate copy, so replacing the first font later cannot leave it dangling.
    Font* defaultFont = nullptr;
    if (!gFonts.TryGet(L"", &defaultFont) || !defaultFont)
        gFonts.Set(L"", font->Duplicate());

    // A replaced font takes a step too, matching the count, which includes repeated names.
    if (gGameApp)
        gGameApp->AdvanceLoadingStep();
}

void Fonts::DeleteAll()
{
    // A font entered under two names is deleted once: the second insert fails.
    std::set<Font*> deleted;
    gFonts.ForEach([&](const std::wstring&, Font* font) {
        if (font && deleted.insert(font).second)
            delete font;
    });
    gFonts.Clear();
}
