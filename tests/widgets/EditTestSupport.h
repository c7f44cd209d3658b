#pragma once
// Shared by the edit field tests: a fixed-width font whose copies share one log of drawn
// strings, and a listener that records Return and refuses what a test asks it to.
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/fonts/Font.h"
#include "platform/win32/Keys.h"
#include "widgets/EditListener.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace edittest {

struct DrawnString {
    std::wstring text;
    int32_t x, y; // translation added
    Color colour;
    FRect clip;
};

// Every character is charWidth pixels wide except those in zeroWidth, which have no glyph.
class FixedWidthFont : public Font {
public:
    int32_t charWidth;
    std::wstring zeroWidth;
    std::shared_ptr<std::vector<DrawnString>> drawn = std::make_shared<std::vector<DrawnString>>();

    explicit FixedWidthFont(int32_t width = 10, int32_t fontAscent = 11, int32_t lineHeight = 14)
        : charWidth(width), zeroWidth(L"\t")
    {
        ascent = fontAscent;
        height = lineHeight;
    }
    FixedWidthFont(const FixedWidthFont&) = default;

    int32_t GetAscent() override { return ascent; }
    int32_t GetAscentPadding() override { return ascentPadding; }
    int32_t GetDescent() override { return height - ascent; }
    int32_t GetLineSpacing() override { return height + lineSpacingOffset; }
    int32_t StringWidth(const std::wstring& text) override
    {
        int32_t w = 0;
        for (wchar_t c : text)
            if (zeroWidth.find(c) == std::wstring::npos)
                w += charWidth;
        return w;
    }
    int32_t KernedCharWidth(wchar_t ch, wchar_t) override { return StringWidth(std::wstring(1, ch)); }
    void DrawString(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& colour,
                    const FRect& clip) override
    {
        drawn->push_back({text, x + static_cast<int32_t>(g->transX), y + static_cast<int32_t>(g->transY), colour,
                          clip});
    }
    Font* Duplicate() override { return new FixedWidthFont(*this); }
};

class RecordingEditListener : public EditListener {
public:
    std::vector<std::wstring> entered;
    std::set<int> refusedKeys;
    std::wstring refusedChars;
    std::function<bool(const std::wstring&)> textAllowed; // null: every text
    int keysAsked = 0;

    void OnEditEnter(int, const std::wstring& text) override { entered.push_back(text); }
    bool AllowKey(int, int virtualKey) override
    {
        ++keysAsked;
        return refusedKeys.count(virtualKey) == 0;
    }
    bool AllowChar(int, wchar_t ch) override { return refusedChars.find(ch) == std::wstring::npos; }
    bool AllowText(int, const std::wstring& text) override { return !textAllowed || textAllowed(text); }
};

class CursorApp : public ZarnAppBase {
public:
    std::vector<int> applied;
    void ApplyCursor() override { applied.push_back(cursorNumber); }
};

// A focused field at (10, 10), 108 x 20 (room for ten characters of the 10-pixel font), in a
// manager of an application, so keys, the key table, the clipboard and cursors are the real ones.
class EditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CursorApp>();
        manager = std::make_unique<WidgetManager>(app.get());
        manager->SetMouseRects(Rect(0, 0, 400, 100), Rect(0, 0, 400, 100));
        font.zeroWidth = L"\t\u00a4"; // U+00A4 has no glyph
        edit = std::make_unique<EditWidget>(&listener);
        edit->deleteWhenRemoved = 0;
        edit->SetFont(&font, nullptr);
        edit->Resize(10, 10, 108, 20);
        manager->AddWidget(edit.get());
        manager->SetFocus(edit.get());
    }

    void TearDown() override
    {
        manager.reset(); // takes the field out before it is deleted
        edit.reset();
        app.reset();
    }

    void Start(const std::wstring& text, int cursor, int anchor)
    {
        edit->text = text;
        edit->cursor = cursor;
        edit->selAnchor = anchor;
    }

    // Plays a script: plain characters are typed; {Name} presses a key as the platform sends it
    // (Back, Ret, Esc and Tab also send their character); "S-", "C-" and "SC-" hold Shift,
    // Ctrl or both around it; {+S} {-S} {+C} {-C} press and release Shift or Ctrl; {^C} {^X}
    // {^V} {^Z} are Ctrl with that letter (the key, then its control character).
    void Run(const std::wstring& script)
    {
        for (size_t i = 0; i < script.size(); ++i) {
            if (script[i] != L'{') {
                manager->OnCharTyped(script[i]);
                continue;
            }
            const size_t end = script.find(L'}', i);
            ASSERT_NE(end, std::wstring::npos) << "unclosed key in script";
            RunToken(script.substr(i + 1, end - i - 1));
            i = end;
        }
    }

    std::string Clipboard() { return app->GetClipboard(); }

    CursorApp* App() { return app.get(); }

    FixedWidthFont font;
    RecordingEditListener listener;
    std::unique_ptr<EditWidget> edit;
    std::unique_ptr<WidgetManager> manager;

private:
    void RunToken(std::wstring token)
    {
        if (token == L"+S" || token == L"-S" || token == L"+C" || token == L"-C") {
            const int key = token[1] == L'S' ? VK_SHIFT : VK_CONTROL;
            if (token[0] == L'+')
                manager->KeyDown(key);
            else
                manager->KeyUp(key);
            return;
        }
        if (token.size() == 2 && token[0] == L'^') {
            const int letter = static_cast<int>(token[1]);
            manager->KeyDown(VK_CONTROL);
            manager->KeyDown(letter);
            manager->OnCharTyped(static_cast<wchar_t>(letter - 'A' + 1));
            manager->KeyUp(letter);
            manager->KeyUp(VK_CONTROL);
            return;
        }
        bool shift = false, ctrl = false;
        if (token.rfind(L"SC-", 0) == 0) {
            shift = ctrl = true;
            token = token.substr(3);
        } else if (token.rfind(L"S-", 0) == 0) {
            shift = true;
            token = token.substr(2);
        } else if (token.rfind(L"C-", 0) == 0) {
            ctrl = true;
            token = token.substr(2);
        }
        struct Named {
            const wchar_t* name;
            int key;
            wchar_t ch;
        };
        static const Named keys[] = {
            {L"Left", VK_LEFT, 0},   {L"Right", VK_RIGHT, 0}, {L"Home", VK_HOME, 0},  {L"End", VK_END, 0},
            {L"Del", VK_DELETE, 0},  {L"Back", VK_BACK, 8},   {L"Ret", VK_RETURN, 13}, {L"Esc", VK_ESCAPE, 27},
            {L"Tab", VK_TAB, 9},     {L"F5", 0x74, 0},
        };
        const Named* found = nullptr;
        for (const Named& k : keys)
            if (token == k.name)
                found = &k;
        ASSERT_NE(found, nullptr) << "unknown key in script";
        if (shift)
            manager->KeyDown(VK_SHIFT);
        if (ctrl)
            manager->KeyDown(VK_CONTROL);
        manager->KeyDown(found->key);
        if (found->ch)
            manager->OnCharTyped(found->ch);
        manager->KeyUp(found->key);
        if (ctrl)
            manager->KeyUp(VK_CONTROL);
        if (shift)
            manager->KeyUp(VK_SHIFT);
    }

    std::unique_ptr<CursorApp> app;
};

} // namespace edittest
