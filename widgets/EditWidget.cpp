/*
 * Implements a one-line text field with a caret, selection, clipboard, one undo step, masking and
 * length limits. Keys and characters both end in ProcessKey, which edits the text, applies the
 * limits, scrolls and lets the listener refuse the result. The mouse handlers turn x positions
 * into text indices through GetCharAt. cursor, selAnchor and firstVisible are indices into the
 * text; an anchor of -1 means no selection. Masked text has the same length as the real text, so
 * those indices fit both. Draw shows caret and selection as one inverted band.
 */
#include "widgets/EditWidget.h"

#include "framework/StringUtils.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsState.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/SysFont.h"
#include "platform/win32/Keys.h"
#include "platform/win32/Window.h"
#include "widgets/EditListener.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kCursorPointer = 0;
constexpr int kCursorText = 3;
// Ctrl with a letter arrives as the letter's place in the alphabet, so Ctrl+C is 3 and Ctrl+V is
// 22.
constexpr wchar_t kCharCopy = 3;
constexpr wchar_t kCharCut = 24;
constexpr wchar_t kCharPaste = 22;
constexpr wchar_t kCharUndo = 26;

Font* NewSystemFont() { return new SysFont(gZarnApp, "Arial Unicode MS", 10); }

int32_t Length(const std::wstring& s) { return static_cast<int32_t>(s.size()); }

int32_t ClampIndex(int32_t i, const std::wstring& s) { return std::min(std::max(i, 0), Length(s)); }

// At least lo and at most hi, hi winning when the two cross.
int32_t AtLeastAtMost(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

} // namespace

EditWidget::EditWidget(EditListener* editListener) : listener(editListener)
{
    // Measuring starts before the first draw (typing, scrolling), so the field has a font at once.
    font = NewSystemFont();
    // Draw indexes palette entries 0 to 4, so they must exist before it runs.
    SetDefaultColors();
}

EditWidget::~EditWidget() { DeleteFonts(); }

void EditWidget::DeleteFonts()
{
    delete font;
    font = nullptr;
    for (WidthCheckFont& entry : widthCheckFonts)
        delete entry.font;
    widthCheckFonts.clear();
}

bool EditWidget::HasSelection() const { return selAnchor != -1 && selAnchor != cursor; }

const std::wstring& EditWidget::GetDisplayText()
{
    if (maskChar == 0)
        return text;
    // Also rebuilt when the owner changed the mask character.
    if (maskedText.size() != text.size() || (!maskedText.empty() && maskedText[0] != maskChar))
        maskedText.assign(text.size(), maskChar);
    return maskedText;
}

int32_t EditWidget::PrefixWidth(int32_t count)
{
    const std::wstring& shown = GetDisplayText();
    return font->StringWidth(shown.substr(0, static_cast<size_t>(ClampIndex(count, shown))));
}

// The limits, the listener's veto and the undo step belong to ProcessKey and are not applied here.
void EditWidget::SetText(const std::wstring& newText, bool scrollToStart)
{
    text = newText;
    cursor = Length(text);
    selAnchor = 0; // all selected: typing replaces it
    if (scrollToStart)
        firstVisible = 0;
    else
        ScrollToCursor(true);
    SetNeedsRedraw();
}

void EditWidget::SetFont(Font* newFont, Font* widthCheckFont)
{
    DeleteFonts();
    font = newFont ? newFont->Duplicate() : NewSystemFont();
    // The -1 sets no limit of its own, so EnforceMaxPixels uses the field's maxPixels for this
    // font.
    if (widthCheckFont)
        widthCheckFonts.push_back({widthCheckFont->Duplicate(), -1});
}

void EditWidget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Widget::Resize(static_cast<float>(newX), static_cast<float>(newY), newWidth, newHeight);
    ScrollToCursor(false);
}

// Only ASCII letters, digits, the underscore and the null character count, so an accented letter
// ends a word.
bool EditWidget::IsWordChar(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') || ch == L'_' ||
           ch == 0;
}

bool EditWidget::AcceptsFocus() { return true; }

void EditWidget::OnKeyDown(int virtualKey)
{
    // Letters arrive as characters.
    if ((virtualKey < 'A' || virtualKey > 'Z') && (!listener || listener->AllowKey(serial, virtualKey)))
        ProcessKey(virtualKey, 0);
    Widget::OnKeyDown(virtualKey);
}

void EditWidget::OnKeyChar(wchar_t ch) { ProcessKey(0, ch); }

void EditWidget::OnMouseEnter()
{
    if (gZarnApp)
        gZarnApp->SetCursor(kCursorText);
}

void EditWidget::OnMouseLeave()
{
    if (gZarnApp)
        gZarnApp->SetCursor(kCursorPointer);
}

// Call it only while HasSelection holds: an anchor of -1 would be clamped to 0 and everything
// before the cursor erased.
void EditWidget::DeleteSelection()
{
    const int32_t lo = ClampIndex(std::min(cursor, selAnchor), text);
    const int32_t hi = ClampIndex(std::max(cursor, selAnchor), text);
    text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    cursor = lo;
    selAnchor = -1;
}

// Takes either a virtual key or a character, with the other one 0. The order matters: edit, cut to
// the limits, clamp the cursor, scroll, and only then ask the listener about the finished text. A
// refusal restores the values saved before the edit; otherwise the same values become the undo
// step if the edit started a new one.
void EditWidget::ProcessKey(int virtualKey, wchar_t ch)
{
    if (virtualKey == VK_SHIFT || virtualKey == VK_CONTROL)
        return;
    const bool shift = manager && manager->keyDown[VK_SHIFT];
    const bool ctrl = manager && manager->keyDown[VK_CONTROL];
    bool clearSelection = !shift;
    bool changed = false;

    // Shift starts a selection at the old cursor; if the key does not move it, the equal anchor is
    // reset below.
    if (shift && !HasSelection())
        selAnchor = cursor;

    const std::wstring oldText = text;
    const int32_t oldCursor = cursor;
    const int32_t oldAnchor = selAnchor;
    const int32_t oldFirstVisible = firstVisible;

    const bool selection = HasSelection();
    // Without an anchor lo is -1, so lo and hi are used only after a check for a selection or an
    // anchor.
    const int32_t lo = std::min(cursor, selAnchor);
    const int32_t hi = std::max(cursor, selAnchor);
    const int32_t length = Length(text);

    if (ch == kCharCopy || ch == kCharCut) {
        if (selection) {
            const std::wstring& shown = GetDisplayText();
            const int32_t from = ClampIndex(lo, shown);
            const int32_t to = ClampIndex(hi, shown);
            if (gZarnApp)
                gZarnApp->CopyToClipboard(
                    WStringToString(shown.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))));
            clearSelection = false;
            if (ch == kCharCut) {
                DeleteSelection();
                changed = true;
            }
        }
    } else if (ch == kCharPaste) {
        // Narrow text is UTF-8 here, so the clipboard text is decoded, not widened byte by byte.
        const std::wstring clip = gZarnApp ? StringToWString(gZarnApp->GetClipboard()) : std::wstring();
        if (!clip.empty()) {
            std::wstring pasted;
            for (wchar_t c : clip) {
                // Just the first line is pasted: a clipboard with the lines "ab" and "cd" gives
                // "ab".
                if (c == L'\r' || c == L'\n')
                    break;
                if (font->CharWidth(c) != 0 && (!listener || listener->AllowChar(serial, c)))
                    pasted += c;
            }
            if (selection)
                DeleteSelection();
            cursor = ClampIndex(cursor, text);
            text.insert(static_cast<size_t>(cursor), pasted);
            cursor += Length(pasted);
            changed = true;
        }
    } else if (ch == kCharUndo) {
        // Swapping instead of copying makes a second undo restore what the first one took away.
        std::swap(text, undoText);
        std::swap(cursor, undoCursor);
        std::swap(selAnchor, undoAnchor);
        lastEditPos = -1;
        clearSelection = false;
    } else if (virtualKey == VK_LEFT) {
        if (ctrl) {
            cursor = ClampIndex(cursor, text);
            // Skips separators, then the word before them: in "foo bar" the cursor goes from 7 to
            // 4, and next to 0.
            while (cursor > 0 && !IsWordChar(text[static_cast<size_t>(cursor - 1)]))
                --cursor;
            while (cursor > 0 && IsWordChar(text[static_cast<size_t>(cursor - 1)]))
                --cursor;
        } else if (!shift && selAnchor != -1) {
            cursor = lo;
        } else {
            --cursor;
        }
    } else if (virtualKey == VK_RIGHT) {
        if (ctrl) {
            cursor = ClampIndex(cursor, text);
            // Both loops look one character ahead and the increment below completes the move: in
            // "foo bar" from 0 they stop at 3, and the cursor ends at 4.
            while (cursor < length - 1 && IsWordChar(text[static_cast<size_t>(cursor + 1)]))
                ++cursor;
            while (cursor < length - 1 && !IsWordChar(text[static_cast<size_t>(cursor + 1)]))
                ++cursor;
        }
        if (!shift && selAnchor != -1)
            cursor = hi;
        else
            ++cursor;
    } else if (virtualKey == VK_BACK) {
        if (!text.empty()) {
            if (selection) {
                DeleteSelection();
                changed = true;
            } else if (cursor > 0 && cursor <= length) {
                // Only a real removal counts: at 0 the undo step stays as it was.
                text.erase(static_cast<size_t>(cursor - 1), 1);
                --cursor;
                selAnchor = -1;
                // Backspaces in a row share one undo step. From 5 the cursor goes to 4 and
                // lastEditPos to 3; the next one lands on 3, matches, and records nothing.
                if (cursor != lastEditPos)
                    changed = true;
                lastEditPos = cursor - 1;
            }
        }
    } else if (virtualKey == VK_DELETE) {
        if (!text.empty()) {
            if (selection) {
                DeleteSelection();
                changed = true;
            } else if (cursor >= 0 && cursor < length) {
                // Only a real removal counts: at the end the undo step stays as it was.
                text.erase(static_cast<size_t>(cursor), 1);
                if (cursor != lastEditPos)
                    changed = true;
                lastEditPos = cursor;
            }
        }
    } else if (virtualKey == VK_HOME) {
        cursor = 0;
    } else if (virtualKey == VK_END) {
        cursor = length;
    } else if (virtualKey == VK_RETURN) {
        if (listener)
            listener->OnEditEnter(serial, text);
    } else if (ch < 32 || font->StringWidth(std::wstring(1, ch)) <= 0 ||
               (listener && !listener->AllowChar(serial, ch))) {
        // Also catches control characters such as 8 for Backspace and 13 for Return, whose work
        // was done by the key event.
        clearSelection = false;
    } else {
        if (selection) {
            DeleteSelection();
            changed = true;
        } else {
            cursor = ClampIndex(cursor, text);
            // Typing on continues the step: a character at 5 sets lastEditPos to 5, and the next
            // one at 6 is 5 + 1. A cursor moved elsewhere starts a new step.
            if (cursor != lastEditPos + 1)
                changed = true;
            lastEditPos = cursor;
        }
        text.insert(static_cast<size_t>(cursor), 1, ch);
        ++cursor;
        selAnchor = -1;
        ScrollToCursor(false);
    }

    // Cuts the end of the text even if the insertion was in the middle; a negative maxChars means
    // no limit.
    if (maxChars >= 0 && Length(text) > maxChars)
        text.resize(static_cast<size_t>(maxChars));
    EnforceMaxPixels();
    cursor = ClampIndex(cursor, text);
    if (cursor != oldCursor) {
        blinkCounter = 0;
        caretVisible = 1;
    }
    ScrollToCursor(true);
    if (clearSelection || selAnchor == cursor)
        selAnchor = -1;
    if (listener && !listener->AllowText(serial, text)) {
        text = oldText;
        cursor = oldCursor;
        selAnchor = oldAnchor;
        // The scroll position belongs to the refused text and could lie beyond the old one.
        firstVisible = oldFirstVisible;
    } else if (changed) {
        undoText = oldText;
        undoCursor = oldCursor;
        undoAnchor = oldAnchor;
    }
    SetNeedsRedraw();
}

// Trims from the end until the text fits. With width-check fonts it must fit each of them, and the
// field's own font is not consulted; an entry's positive limit replaces maxPixels, so with 100
// set, entries of -1 and 80 allow 100 and 80.
void EditWidget::EnforceMaxPixels()
{
    if (maxPixels <= 0 && widthCheckFonts.empty())
        return;
    if (widthCheckFonts.empty()) {
        while (!text.empty() && font->StringWidth(text) > maxPixels)
            text.pop_back();
        return;
    }
    for (WidthCheckFont& entry : widthCheckFonts) {
        const int32_t limit = entry.maxPixels > 0 ? entry.maxPixels : maxPixels;
        if (limit <= 0)
            continue;
        while (!text.empty() && entry.font->StringWidth(text) > limit)
            text.pop_back();
    }
}

// Big steps leave some text in front of the cursor: with firstVisible 15 and cursor 12, a step of
// 10 goes to 5, while single steps stop at 12.
void EditWidget::ScrollToCursor(bool bigSteps)
{
    const int32_t step = bigSteps ? 10 : 1;
    while (cursor < firstVisible && firstVisible > 0) {
        firstVisible = std::max(firstVisible - step, 0);
        SetNeedsRedraw();
    }
    if (!font)
        return;
    const int32_t room = width - 8;
    const int32_t length = Length(GetDisplayText());
    while (room > 0 && PrefixWidth(cursor) - PrefixWidth(firstVisible) >= room) {
        // A big step may not pass the cursor, which would scroll the caret out of view.
        const int32_t next = std::max(std::min({firstVisible + step, length - 1, cursor}), 0);
        // No further progress is possible, and without this exit the loop would not end.
        if (next == firstVisible)
            break;
        firstVisible = next;
        SetNeedsRedraw();
    }
}

// Measures growing prefixes and passes a character once x reaches its middle plus 5. With two
// characters 10 wide and no scrolling the borders are 10 and 20, so x 12 gives index 1.
int EditWidget::GetCharAt(int mx, int)
{
    const std::wstring& shown = GetDisplayText();
    const int32_t first = ClampIndex(firstVisible, shown);
    // A point left of the first visible character is that character, not the start of the text.
    int32_t result = first;
    int32_t w1 = 0;
    for (int32_t i = first; i < Length(shown); ++i) {
        const int32_t w2 = font->StringWidth(shown.substr(static_cast<size_t>(first), static_cast<size_t>(i - first + 1)));
        if (mx >= (w1 + w2) / 2 + 5)
            result = i + 1;
        w1 = w2;
    }
    return result;
}

void EditWidget::OnMouseButtonDown(int mx, int my, int, int clickCount)
{
    selAnchor = -1;
    cursor = GetCharAt(mx, my);
    if (clickCount > 1) {
        wordSelectPending = 1;
        SelectWordAtCursor();
    }
    SetNeedsRedraw();
    ScrollToCursor(false);
}

void EditWidget::OnMouseDrag(int mx, int my)
{
    if (selAnchor == -1)
        selAnchor = cursor;
    cursor = GetCharAt(mx, my);
    SetNeedsRedraw();
    ScrollToCursor(false);
}

void EditWidget::OnMouseButtonUp(int mx, int my, int, int)
{
    if (selAnchor == cursor)
        selAnchor = -1;
    // A drag since the double click may have changed the selection, so the word is selected anew
    // at the release point.
    if (wordSelectPending) {
        selAnchor = -1;
        cursor = GetCharAt(mx, my);
        SelectWordAtCursor();
        wordSelectPending = 0;
    }
    SetNeedsRedraw();
}

// Ends with the cursor behind the word: at 5 in "foo bar" the anchor goes to 4 and the cursor to
// 7. Past the last character it selects nothing.
void EditWidget::SelectWordAtCursor()
{
    const std::wstring& shown = GetDisplayText();
    const int32_t length = Length(shown);
    if (cursor < 0 || cursor >= length)
        return;
    selAnchor = cursor;
    while (selAnchor > 0 && IsWordChar(shown[static_cast<size_t>(selAnchor - 1)]))
        --selAnchor;
    while (cursor < length - 1 && IsWordChar(shown[static_cast<size_t>(cursor + 1)]))
        ++cursor;
    ++cursor;
}

void EditWidget::Update()
{
    ColorWidget::Update();
    if (!hasFocus)
        return;
    if (gZarnApp && gZarnApp->tabletPC)
        PlaceSystemCaret();
    // Counting from 0 with a blinkPeriod of 40, the caret toggles on the 41st update.
    if (++blinkCounter > blinkPeriod) {
        SetNeedsRedraw();
        blinkCounter = 0;
        caretVisible = !caretVisible;
    }
}

void EditWidget::OnGotFocus()
{
    ColorWidget::OnGotFocus();
    if (gZarnApp && gZarnApp->tabletPC) {
        CreateCaret(gZarnApp->mainWindow, nullptr, 0, 0);
        PlaceSystemCaret();
        ShowCaret(gZarnApp->mainWindow);
    }
    caretVisible = 1;
    blinkCounter = 0;
    SetNeedsRedraw();
}

void EditWidget::OnLostFocus()
{
    ColorWidget::OnLostFocus();
    if (gZarnApp && gZarnApp->tabletPC) {
        HideCaret(gZarnApp->mainWindow);
        DestroyCaret();
    }
    caretVisible = 0;
    SetNeedsRedraw();
}

void EditWidget::PlaceSystemCaret()
{
    if (!gZarnApp)
        return;
    const FPoint p = GetScreenPosition(0, 0);
    const float px = std::min(std::max(p.x, 10.0f), static_cast<float>(gZarnApp->width - 10));
    const float py = std::min(std::max(p.y, 10.0f), static_cast<float>(gZarnApp->height - 10));
    SetCaretPos(static_cast<int>(px), static_cast<int>(py));
}

void EditWidget::Draw(Graphics* g)
{
    if (!font)
        font = NewSystemFont();
    const int32_t w = width;
    const int32_t h = height;

    g->SetColor(colors[0]);
    g->FillRect(0, 0, w, h);
    g->SetFont(font);
    // Saved after SetFont, so restoring it keeps the font while undoing the later colour and clip.
    const GraphicsState saved = *g;

    const std::wstring& shown = GetDisplayText();
    const std::wstring visiblePart = shown.substr(static_cast<size_t>(ClampIndex(firstVisible, shown)));
    const int32_t fontHeight = font->GetHeight();
    const int32_t top = (h - fontHeight) / 2;
    const int32_t baseline = top + font->GetAscent();

    g->SetColor(colors[2]);
    g->DrawString(visiblePart, 4, baseline);
    g->CopyState(saved);

    const int32_t scroll = PrefixWidth(firstVisible);
    int32_t caretX = PrefixWidth(cursor) - scroll;
    // Without a selection the band is 2 pixels wide; when the caret is blinked off, caretX moves
    // up by 2 and the width becomes 0. From 30 the ends are 30 and 32, then 32 and 32.
    int32_t otherX = HasSelection() ? PrefixWidth(selAnchor) - scroll : caretX + 2;
    if (!caretVisible)
        caretX += 2;
    caretX = AtLeastAtMost(caretX, 0, w - 8);
    otherX = AtLeastAtMost(otherX, 0, w - 8);
    g->ClipRect(static_cast<float>(4 + std::min(caretX, otherX)), static_cast<float>(top),
                std::abs(otherX - caretX), fontHeight);
    if (hasFocus) {
        // Only the clipped band shows: the caret, or the selection in inverted colours.
        g->SetColor(colors[3]);
        g->FillRect(0, 0, w, h);
        g->SetColor(colors[4]);
        g->DrawString(visiblePart, 4, baseline);
    }
    g->CopyState(saved);

    // Drawn last, after the clip is lifted, so the frame covers the edges of the fills.
    g->SetColor(colors[1]);
    g->DrawRect(0, 0, w, h);
}
