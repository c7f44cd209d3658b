#pragma once
// The one-line text field: keyboard editing with selection, word jumps, the clipboard, a
// one-step undo, limits by characters and by pixel width, an optional mask character, a
// blinking caret, mouse selection and horizontal scrolling. Its listener vets every key,
// character and resulting text. Palette entries: 0 background, 1 outline, 2 text, 3 selection
// and caret, 4 selected text.
#include "widgets/ColorWidget.h"

#include <cstdint>
#include <list>
#include <string>

class EditListener;
class Font;

class EditWidget : public ColorWidget {
public:
    struct WidthCheckFont {
        Font* font = nullptr;  // owned
        int32_t maxPixels = -1; // -1: the field's maxPixels
    };

    std::wstring text;
    std::wstring maskedText; // cache of mask characters
    Font* font = nullptr;    // owned; never null after construction
    std::list<WidthCheckFont> widthCheckFonts;
    EditListener* listener = nullptr;
    uint8_t caretVisible = 0;
    uint8_t wordSelectPending = 0; // a double click selected a word that the release selects again
    int32_t cursor = 0;            // character index, 0 to length
    int32_t selAnchor = -1;        // the other end of the selection, -1 for none
    int32_t blinkCounter = 0;
    int32_t blinkPeriod = 40;
    int32_t firstVisible = 0;
    int32_t maxChars = -1;  // -1: no limit
    int32_t maxPixels = -1; // -1: no limit
    wchar_t maskChar = 0;   // 0: none
    std::wstring undoText;
    int32_t undoCursor = 0;
    int32_t undoAnchor = 0;
    int32_t lastEditPos = 0; // where the last insertion or deletion happened, for undo runs

    explicit EditWidget(EditListener* editListener);
    ~EditWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    bool AcceptsFocus() override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    void OnKeyChar(wchar_t ch) override;
    void OnKeyDown(int virtualKey) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseButtonDown(int mx, int my, int button, int clickCount) override;
    void OnMouseButtonUp(int mx, int my, int button, int clickCount) override;
    void OnMouseDrag(int mx, int my) override;

    // Added operations in their slot order.
    virtual void ProcessKey(int virtualKey, wchar_t ch);
    virtual void SelectWordAtCursor();
    // Keeps duplicates of the fonts; without a font the field goes back to its system font.
    virtual void SetFont(Font* newFont, Font* widthCheckFont);
    virtual void SetText(const std::wstring& newText, bool scrollToStart);
    virtual bool IsWordChar(wchar_t ch);
    virtual int GetCharAt(int mx, int my);
    using Widget::Resize;
    virtual void Resize(int newX, int newY, int newWidth, int newHeight);
    virtual void ScrollToCursor(bool bigSteps);

    // The text as shown: text itself, or one mask character per character.
    const std::wstring& GetDisplayText();
    void EnforceMaxPixels();
    void PlaceSystemCaret();

private:
    bool HasSelection() const;
    void DeleteSelection();
    void DeleteFonts();
    // Pixel width of the first count displayed characters.
    int32_t PrefixWidth(int32_t count);
};
