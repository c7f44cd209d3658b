/*
 * Emulates a small part of the Win32 window API on top of SDL: top-level forms are SDL windows,
 * while their edits and buttons are painted by hand into a pixel buffer held by the form. A
 * program registers a class, creates a form and its controls, then loops over GetMessageA and
 * DispatchMessageA. GetMessageA drives everything: it posts due timers, repaints dirty forms,
 * waits for SDL input and lets HandleEvent change controls or post messages. Handles are the
 * addresses of nodes, checked against a set of live ones before use. The shared state is global
 * and has no lock, so calls must come from one thread.
 */
#include "platform/win32/Forms.h"

#include "platform/win32/FontEngine.h"
#include "platform/win32/Utf8.h"
#include "platform/win32/Video.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <set>

namespace forms {

namespace {

// Colours are 0xAARRGGBB with full alpha, matching the ARGB8888 surface that Redraw wraps around
// the pixels.
constexpr uint32_t kFace = 0xFFF0F0F0;      // COLOR_BTNFACE
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kShadow = 0xFFA0A0A0;
constexpr uint32_t kDarkShadow = 0xFF696969;
constexpr uint32_t kText = 0xFF000000;
constexpr uint32_t kGrayText = 0xFF8D8D8D;
constexpr uint32_t kTrack = 0xFFE4E4E4;
constexpr uint32_t kThumb = 0xFFC2C2C2;
constexpr int kScrollBarWidth = 16;
constexpr int kPadding = 3;

// An HFONT handed out by CreateFontA points to one of these. Controls only borrow it, and
// DeleteObject frees it.
struct Font {
    std::shared_ptr<platform::ScaledFace> face;
};

struct Form;

// Common base of forms and controls, so that one handle type serves both. The flag tells AsForm
// and AsControl which downcast is valid, so it must be set before the handle is given out.
struct Node {
    bool isControl = false;
    virtual ~Node() = default;
};

// A child edit or button, owned by its form's list. The owner pointer stays valid because a
// control is destroyed no later than its form.
struct Control : Node {
    Form* owner = nullptr;
    std::string className;
    std::string text;
    // Holds live state as well as creation flags: WS_VISIBLE is switched by ShowWindow and read
    // when painting and hit testing.
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // Mirrors the absence of WS_DISABLED in style; EnableWindow changes both together.
    bool enabled = true;
    // Not owned; null means the system font.
    Font* font = nullptr;
    // First display line shown, counted after wrapping. Scroll may push it past the end, and
    // DrawControl brings it back into range.
    int firstLine = 0;
    bool pressed = false;
};

struct Timer {
    UINT_PTR id;
    uint32_t period;
    // SDL tick count at which the timer next fires. It wraps around, so compare it by signed
    // difference and not with a plain less-than.
    uint32_t due;
};

// A top-level window. It works without an SDL window too: when there is no display, the pointer
// stays null and the form is still painted into its pixels.
struct Form : Node {
    std::string className;
    FormProc procedure = nullptr;
    std::string caption;
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
    SDL_Window* window = nullptr;
    // In creation order, which is also the stacking order: later controls paint over earlier ones,
    // and ControlAt searches from the back.
    std::vector<std::unique_ptr<Control>> controls;
    // Points into controls, so DestroyWindow must clear it before the control goes.
    Control* focus = nullptr;
    std::vector<Timer> timers;
    std::vector<uint32_t> pixels;
    // Asks for a repaint on the next pass of GetMessageA or the next WindowPixels call. Whatever
    // changes the look of a form or its controls has to set it.
    bool dirty = true;
};

std::map<std::string, FormProc> gClasses;
std::vector<std::unique_ptr<Form>> gForms;
// Addresses of the forms and controls that exist now. Creation must insert here and destruction
// must erase, or handles would be refused while valid or accepted when stale.
std::set<const Node*> gLive;
std::deque<MSG> gQueue;
IdleHook gIdleHook = nullptr;
Font* gSystemFont = nullptr;
// The button held down by the mouse, null when there is none. It is a bare pointer, so
// DestroyWindow resets it when that button or its form goes.
Control* gPressed = nullptr;

Node* Lookup(HWND handle)
{
    // The pointer is only compared until the set confirms it, so a null or destroyed handle is
    // never dereferenced.
    auto* node = reinterpret_cast<Node*>(handle);
    return gLive.count(node) ? node : nullptr;
}
Form* AsForm(HWND handle)
{
    Node* node = Lookup(handle);
    return node && !node->isControl ? static_cast<Form*>(node) : nullptr;
}
Control* AsControl(HWND handle)
{
    Node* node = Lookup(handle);
    return node && node->isControl ? static_cast<Control*>(node) : nullptr;
}
HWND Handle(Node* node) { return reinterpret_cast<HWND>(node); }

// Opened on first use and kept from then on. If the face can't be opened, the Font stays with a
// null face and no second attempt is made, so callers must check the face.
Font* SystemFont()
{
    if (!gSystemFont) {
        gSystemFont = new Font;
        // The negative height asks for a character height of 11 pixels, not a cell height.
        gSystemFont->face = platform::OpenScaledFace("DejaVu Sans", -11, 400, false);
    }
    return gSystemFont;
}

bool IsEdit(const Control& c) { return c.className == "EDIT"; }
bool IsMultiLine(const Control& c) { return IsEdit(c) && (c.style & ES_MULTILINE); }
bool IsEditable(const Control& c) { return IsEdit(c) && !(c.style & ES_READONLY); }
bool HasScrollBar(const Control& c) { return IsMultiLine(c) && (c.style & WS_VSCROLL); }

// UTF-8 decoding of one character; a bad byte stands for itself.
uint32_t NextCodePoint(const std::string& text, size_t* at)
{
    // The lead byte gives the number of continuation bytes: 0xE2 means two. A stray continuation
    // byte such as 0xA9 falls below 0xC0 and so counts as a single character.
    const auto lead = static_cast<unsigned char>(text[*at]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text is read as a lone byte, which keeps the loop below
    // inside the string. With two bytes to follow at index 3 of a 5-byte text, 3 + 2 >= 5 drops
    // them.
    if (*at + static_cast<size_t>(extra) >= text.size() + (extra ? 0 : 1))
        extra = 0;
    // The mask keeps the payload bits of the lead byte: 0x1F for two-byte, 0x0F for three-byte and
    // 0x07 for four-byte sequences.
    uint32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[*at + static_cast<size_t>(i)]) & 0x3F);
    *at += static_cast<size_t>(extra) + 1;
    return value;
}

// Sum of the advances, without kerning, so it agrees with the pen movement in Canvas::Text.
int TextWidth(platform::ScaledFace& face, const std::string& text)
{
    int width = 0;
    for (size_t at = 0; at < text.size();)
        width += face.Advance(NextCodePoint(text, &at));
    return width;
}

// The edit's text as display lines: paragraphs at line feeds, wrapped at blanks.
std::vector<std::string> LayoutLines(platform::ScaledFace& face, const std::string& text, int width, bool wrap)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The test includes start == size, so empty text gives one empty line and text ending in a
    // line feed gives an empty last line, where the caret then stands.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        // Each pass cuts one display line off the front. With 10-pixel characters and a width of
        // 35, "ab cd" fits 3 bytes, the blank is at index 2, the cut is 3, and the lines become
        // "ab " and "cd".
        while (wrap && TextWidth(face, paragraph) > width && paragraph.size() > 1) {
            // The longest head that fits, cut at its last blank when there is one.
            size_t fit = 0;
            int used = 0;
            for (size_t at = 0; at < paragraph.size();) {
                size_t next = at;
                used += face.Advance(NextCodePoint(paragraph, &next));
                if (used > width)
                    break;
                fit = next;
                at = next;
            }
            // Takes at least one byte even when the first character is too wide; otherwise nothing
            // would be cut and the loop would not end.
            if (fit == 0)
                fit = 1;
            // The search starts at fit itself, so a blank just beyond the last fitting character
            // still counts and the word before it stays whole. That blank hangs at the end of the
            // line.
            const size_t blank = paragraph.rfind(' ', fit);
            // A blank at index 0 is passed over, since cutting there would give a line holding
            // just that blank.
            const size_t cut = blank != std::string::npos && blank > 0 ? blank + 1 : fit;
            lines.push_back(paragraph.substr(0, cut));
            paragraph.erase(0, cut);
        }
        lines.push_back(paragraph);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Paints into a borrowed pixel array of width x height, which must outlive the canvas and keep its
// size.
struct Canvas {
    std::vector<uint32_t>& pixels;
    int width;
    int height;

    void Fill(int x0, int y0, int w, int h, uint32_t color)
    {
        // Clips to the canvas on all four sides, so controls lying partly or wholly outside the
        // form are harmless, and a negative width or height paints nothing.
        const int x1 = std::min(width, x0 + w);
        const int y1 = std::min(height, y0 + h);
        for (int y = std::max(0, y0); y < y1; ++y) {
            for (int x = std::max(0, x0); x < x1; ++x)
                pixels[static_cast<size_t>(y) * width + x] = color;
        }
    }
    void Frame(int x, int y, int w, int h, uint32_t topLeft, uint32_t bottomRight)
    {
        Fill(x, y, w, 1, topLeft);
        Fill(x, y, 1, h, topLeft);
        // Painted after the top and left edges, so the bottom-left and top-right corners take the
        // bottomRight colour.
        Fill(x, y + h - 1, w, 1, bottomRight);
        Fill(x + w - 1, y, 1, h, bottomRight);
    }
    // Draws text with its top at y, clipped to the rectangle.
    void Text(platform::ScaledFace& face, const std::string& text, int x, int y, uint32_t color, const SDL_Rect& clip)
    {
        const int baseline = y + face.Ascent();
        int pen = x;
        for (size_t at = 0; at < text.size();) {
            const uint32_t code = NextCodePoint(text, &at);
            platform::FontGlyph glyph;
            if (face.RenderGlyph(code, &glyph)) {
                for (int r = 0; r < glyph.rows; ++r) {
                    const int py = baseline - glyph.top + r;
                    // Two limits apply: the caller's clip rectangle and the canvas itself. The
                    // clip may reach past the form's edge, so the second test keeps the index in
                    // range.
                    if (py < clip.y || py >= clip.y + clip.h || py < 0 || py >= height)
                        continue;
                    for (int c = 0; c < glyph.width; ++c) {
                        const int px = pen + glyph.left + c;
                        if (px < clip.x || px >= clip.x + clip.w || px < 0 || px >= width)
                            continue;
                        const uint32_t alpha = glyph.coverage[static_cast<size_t>(r) * glyph.width + c];
                        uint32_t& target = pixels[static_cast<size_t>(py) * width + px];
                        // Blends one colour channel by coverage: black text at coverage 128 over
                        // white gives (0 * 128 + 255 * 127) / 255 = 127. Coverage 0 keeps the
                        // background and 255 gives the full text colour.
                        auto mix = [&](int shift) {
                            const uint32_t a = (color >> shift) & 0xFF;
                            const uint32_t b = (target >> shift) & 0xFF;
                            return ((a * alpha + b * (255 - alpha)) / 255) << shift;
                        };
                        target = 0xFF000000 | mix(16) | mix(8) | mix(0);
                    }
                }
            }
            // Falls back to the face's own advance when rendering failed or gave none, so a glyph
            // that can't be drawn still takes its space.
            pen += glyph.advance ? glyph.advance : face.Advance(code);
        }
    }
};

// At least 1, because VisibleLines divides by it.
int LineHeight(platform::ScaledFace& face) { return std::max(1, face.CellHeight()); }

int VisibleLines(const Control& c, platform::ScaledFace& face)
{
    // Takes off the padding and a one-pixel border at top and bottom: a height of 100 with
    // 14-pixel lines gives (100 - 8) / 14 = 6. Never below 1, so paging always moves.
    return std::max(1, (c.height - 2 * kPadding - 2) / LineHeight(face));
}

std::vector<std::string> ControlLines(const Control& c, platform::ScaledFace& face)
{
    // The scroll bar narrows the wrap width: a 200-pixel edit with one wraps at 200 - 6 - 2 - 16 =
    // 176.
    const int textWidth = c.width - 2 * kPadding - 2 - (HasScrollBar(c) ? kScrollBarWidth : 0);
    return IsMultiLine(c) ? LayoutLines(face, c.text, textWidth, true) : std::vector<std::string>{c.text};
}

// Paints one control and, for an edit, also corrects its scroll position, which is why the control
// is not const. Without a usable face the control is not drawn at all.
void DrawControl(Canvas& canvas, Form& form, Control& c)
{
    Font* font = c.font ? c.font : SystemFont();
    if (!font->face)
        return;
    platform::ScaledFace& face = *font->face;
    const SDL_Rect inner{c.x + 1, c.y + 1, c.width - 2, c.height - 2};
    if (IsEdit(c)) {
        const bool bordered = (c.style & WS_BORDER) != 0;
        canvas.Fill(c.x, c.y, c.width, c.height, IsEditable(c) ? kWhite : kFace);
        if (bordered)
            canvas.Frame(c.x, c.y, c.width, c.height, kShadow, kWhite);
        const std::vector<std::string> lines = ControlLines(c, face);
        const int visible = VisibleLines(c, face);
        // The line count is known only after wrapping, so the upper scroll limit is applied here
        // and not in Scroll. The inner max keeps the upper bound from falling below 0 when the
        // text is shorter than the edit.
        c.firstLine = std::clamp(c.firstLine, 0, std::max(0, static_cast<int>(lines.size()) - visible));
        SDL_Rect clip = inner;
        if (HasScrollBar(c))
            clip.w -= kScrollBarWidth;
        const uint32_t color = c.enabled ? kText : kGrayText;
        int y = c.y + 1 + kPadding;
        if (!IsMultiLine(c))
            y = c.y + (c.height - LineHeight(face)) / 2;
        int lastX = c.x + 1 + kPadding;
        int lastY = y;
        for (int i = c.firstLine; i < static_cast<int>(lines.size()) && i < c.firstLine + visible; ++i) {
            canvas.Text(face, lines[static_cast<size_t>(i)], c.x + 1 + kPadding, y, color, clip);
            lastX = c.x + 1 + kPadding + TextWidth(face, lines[static_cast<size_t>(i)]);
            lastY = y;
            y += LineHeight(face);
        }
        // The caret sits after the last line drawn, as typing and backspace work only at the end
        // of the text. There is no caret position to keep.
        if (IsEditable(c) && form.focus == &c)
            canvas.Fill(lastX, lastY, 1, LineHeight(face), kText);
        if (HasScrollBar(c)) {
            const int barX = c.x + c.width - 1 - kScrollBarWidth;
            canvas.Fill(barX, c.y + 1, kScrollBarWidth, c.height - 2, kTrack);
            const int total = std::max(1, static_cast<int>(lines.size()));
            const int track = c.height - 2;
            // The thumb is to the track as the visible lines are to the total, but at least 12
            // pixels. With a height of 102, 40 lines and 10 visible, the track is 100 and the
            // thumb 25.
            const int thumb = std::max(12, track * std::min(visible, total) / total);
            const int room = track - thumb;
            const int maxFirst = std::max(1, total - visible);
            const int thumbY = c.y + 1 + (total > visible ? room * c.firstLine / maxFirst : 0);
            canvas.Fill(barX + 2, thumbY, kScrollBarWidth - 4, thumb, kThumb);
        }
        return;
    }
    // A push button.
    canvas.Fill(c.x, c.y, c.width, c.height, kFace);
    int x = c.x;
    int y = c.y;
    int w = c.width;
    int h = c.height;
    // The default button gets a black outline, and the ordinary edges move one pixel inwards to
    // make room for it.
    if (c.style & BS_DEFPUSHBUTTON) {
        canvas.Frame(x, y, w, h, kText, kText);
        ++x, ++y, w -= 2, h -= 2;
    }
    if (c.pressed)
        canvas.Frame(x, y, w, h, kDarkShadow, kWhite);
    else {
        canvas.Frame(x, y, w, h, kWhite, kDarkShadow);
        canvas.Frame(x + 1, y + 1, w - 2, h - 2, kFace, kShadow);
    }
    // A pressed button shifts its label one pixel right and down, together with the swapped edge
    // colours.
    const int textX = c.x + (c.width - TextWidth(face, c.text)) / 2 + (c.pressed ? 1 : 0);
    const int textY = c.y + (c.height - LineHeight(face)) / 2 + (c.pressed ? 1 : 0);
    canvas.Text(face, c.text, textX, textY, c.enabled ? kText : kGrayText, inner);
}

void Redraw(Form& form)
{
    form.pixels.assign(static_cast<size_t>(form.width) * form.height, kFace);
    Canvas canvas{form.pixels, form.width, form.height};
    for (auto& control : form.controls) {
        if (control->style & WS_VISIBLE)
            DrawControl(canvas, form, *control);
    }
    // Cleared even when there is no window or it is hidden, so such a form is not repainted on
    // every pass. ShowWindow marks it dirty again.
    form.dirty = false;
    if (!form.window || !form.visible)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(form.window);
    if (!target)
        return;
    // The surface borrows form.pixels without copying, so the buffer must not be resized before
    // SDL_FreeSurface. The row pitch is four bytes per pixel.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(form.pixels.data(), form.width, form.height, 32,
                                                             form.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (source) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurface(form.window);
}

// Null for an id that belongs to no form, such as another SDL window of the program or a form
// destroyed while its events were still queued.
Form* FormOfWindowId(uint32_t id)
{
    for (auto& form : gForms) {
        if (form->window && SDL_GetWindowID(form->window) == id)
            return form.get();
    }
    return nullptr;
}

// Searches from the last control to the first, so where controls overlap the one painted on top is
// hit. Disabled controls are found too, and callers must test for that.
Control* ControlAt(Form& form, int x, int y)
{
    for (auto it = form.controls.rbegin(); it != form.controls.rend(); ++it) {
        Control& c = **it;
        if ((c.style & WS_VISIBLE) && x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height)
            return &c;
    }
    return nullptr;
}

void Scroll(Control& c, int lines)
{
    // Only the lower bound is kept here; the next DrawControl limits the upper one.
    c.firstLine = std::max(0, c.firstLine + lines);
    c.owner->dirty = true;
}

// Switches SDL's text input on only for a visible form whose focused control can be edited.
// Without it no SDL_TEXTINPUT events arrive and typing has no effect.
void UpdateTextInput(Form* form)
{
    if (form && form->focus && IsEditable(*form->focus) && form->visible)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// Turns one SDL event into control changes or posted messages. It doesn't call form procedures
// itself, so no form is destroyed under it while an event is being handled.
void HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (Form* form = FormOfWindowId(event.window.windowID)) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                forms::PostMessageA(Handle(form), WM_CLOSE, 0, 0);
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN)
                form->dirty = true;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (Form* form = FormOfWindowId(event.button.windowID)) {
            Control* c = event.button.button == SDL_BUTTON_LEFT ? ControlAt(*form, event.button.x, event.button.y) : nullptr;
            if (!c || !c->enabled)
                break;
            if (IsEdit(*c)) {
                if (HasScrollBar(*c) && event.button.x >= c->x + c->width - 1 - kScrollBarWidth) {
                    Font* font = c->font ? c->font : SystemFont();
                    const int page = font->face ? VisibleLines(*c, *font->face) : 1;
                    // A click in the upper half of the bar goes back one page and in the lower
                    // half forward one; the thumb can't be dragged.
                    Scroll(*c, event.button.y < c->y + c->height / 2 ? -page : page);
                }
                forms::SetFocus(Handle(c));
            } else {
                c->pressed = true;
                gPressed = c;
                form->dirty = true;
            }
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (gPressed && event.button.button == SDL_BUTTON_LEFT) {
            Control* c = gPressed;
            // Forgotten before anything else, so wherever the mouse is released the button springs
            // back and no later release can click it again.
            gPressed = nullptr;
            c->pressed = false;
            c->owner->dirty = true;
            Form* form = FormOfWindowId(event.button.windowID);
            // The click counts only if the mouse is released over the same button. The owner is
            // never null, so a release outside every form fails the first test and *form is not
            // touched.
            if (form == c->owner && ControlAt(*form, event.button.x, event.button.y) == c)
                ClickButton(Handle(c));
        }
        break;
    case SDL_MOUSEWHEEL:
        if (Form* form = FormOfWindowId(event.wheel.windowID)) {
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            // A positive wheel step means away from the user, so one notch moves three lines
            // towards the start.
            if (Control* c = ControlAt(*form, x, y); c && IsMultiLine(*c))
                Scroll(*c, -3 * event.wheel.y);
        }
        break;
    case SDL_TEXTINPUT:
        if (Form* form = FormOfWindowId(event.text.windowID); form && form->focus && IsEditable(*form->focus)) {
            form->focus->text += event.text.text;
            form->dirty = true;
        }
        break;
    case SDL_KEYDOWN:
        if (Form* form = FormOfWindowId(event.key.windowID)) {
            Control* focus = form->focus;
            if (event.key.keysym.sym == SDLK_BACKSPACE && focus && IsEditable(*focus) && !focus->text.empty()) {
                // Steps back over UTF-8 continuation bytes to remove a whole character: for C3 A9
                // the cut moves from A9 to C3 and both bytes go.
                size_t cut = focus->text.size() - 1;
                while (cut > 0 && (static_cast<unsigned char>(focus->text[cut]) & 0xC0) == 0x80)
                    --cut;
                // Enter adds "\r\n", so the pair is also removed as one.
                if (cut > 0 && focus->text[cut] == '\n' && focus->text[cut - 1] == '\r')
                    --cut;
                focus->text.resize(cut);
                form->dirty = true;
            } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                if (focus && IsEditable(*focus) && IsMultiLine(*focus)) {
                    focus->text += "\r\n";
                    form->dirty = true;
                } else {
                    for (auto& c : form->controls) {
                        // The class is tested first because edit and button styles share the same
                        // low bits, and an edit could look like a default button. The search stops
                        // at the first match, even if ClickButton then ignores it for being
                        // disabled.
                        if (!IsEdit(*c) && (c->style & BS_DEFPUSHBUTTON)) {
                            ClickButton(Handle(c.get()));
                            break;
                        }
                    }
                }
            }
        }
        break;
    default:
        break;
    }
}

void PostDueTimers()
{
    const uint32_t now = SDL_GetTicks();
    for (auto& form : gForms) {
        for (Timer& timer : form->timers) {
            // The signed difference survives the wrap of the tick counter: with now 5 and due
            // 0xFFFFFFFB it is 10, so the timer is due.
            if (static_cast<int32_t>(now - timer.due) >= 0) {
                // Posted and not called directly, so a procedure can't change gForms or the timers
                // while these loops walk over them.
                forms::PostMessageA(Handle(form.get()), WM_TIMER, timer.id, 0);
                // Counted from now and not from the old due time, so ticks missed during a long
                // delay are dropped and don't arrive in a burst.
                timer.due = now + timer.period;
            }
        }
    }
}

int MillisecondsToNextTimer()
{
    const uint32_t now = SDL_GetTicks();
    // The upper limit of the wait, so GetMessageA comes round at least this often to run the idle
    // hook, even with no timer set. An overdue timer gives 0.
    int wait = 20;
    for (auto& form : gForms) {
        for (const Timer& timer : form->timers)
            wait = std::min(wait, std::max(0, static_cast<int>(static_cast<int32_t>(timer.due - now))));
    }
    return wait;
}

} // namespace

bool DisplayAvailable() { return platform::HasDisplay() && platform::EnsureVideo() && platform::HasDisplay(); }

bool RegisterClassA(const char* className, FormProc procedure)
{
    if (!className || !procedure)
        return false;
    // Registering a name again replaces the procedure for later forms; existing ones keep the
    // procedure copied when they were created.
    gClasses[className] = procedure;
    return true;
}

HWND CreateWindowExA(DWORD, const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                     HWND parent)
{
    const std::string name = className ? className : "";
    // With a parent this makes a control, otherwise a form. The parent must be a form, so controls
    // can't be nested, and only the exact upper-case names EDIT and BUTTON are known.
    if (parent) {
        Form* owner = AsForm(parent);
        if (!owner || (name != "EDIT" && name != "BUTTON"))
            return nullptr;
        auto control = std::make_unique<Control>();
        control->isControl = true;
        control->owner = owner;
        control->className = name;
        control->text = text ? text : "";
        control->style = style;
        control->x = x, control->y = y, control->width = width, control->height = height;
        control->enabled = !(style & WS_DISABLED);
        Control* made = control.get();
        owner->controls.push_back(std::move(control));
        gLive.insert(made);
        owner->dirty = true;
        return Handle(made);
    }
    auto found = gClasses.find(name);
    if (found == gClasses.end())
        return nullptr;
    auto form = std::make_unique<Form>();
    form->className = name;
    form->procedure = found->second;
    form->caption = text ? text : "";
    // At least one pixel each way, so the pixel buffer is never empty.
    form->x = x, form->y = y, form->width = std::max(1, width), form->height = std::max(1, height);
    if (DisplayAvailable()) {
        // Above every other window: a program that failed cannot hide its own (full-screen)
        // window first, so the form must not end up behind it.
        form->window = SDL_CreateWindow(form->caption.c_str(), x, y, form->width, form->height,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
    }
    Form* made = form.get();
    gForms.push_back(std::move(form));
    // Must come before ShowWindow, which looks the handle up and would refuse it.
    gLive.insert(made);
    if (style & WS_VISIBLE)
        forms::ShowWindow(Handle(made), 1);
    return Handle(made);
}

HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                     int width, int height, HWND parent)
{
    const std::string name = className ? platform::WideToUtf8(className, std::wcslen(className)) : std::string();
    const std::string caption = text ? platform::WideToUtf8(text, std::wcslen(text)) : std::string();
    return CreateWindowExA(exStyle, name.c_str(), caption.c_str(), style, x, y, width, height, parent);
}

// Leaves the rectangle as it is, because the size given to CreateWindowExA is used directly as the
// drawing area.
BOOL AdjustWindowRect(RECT*, DWORD, BOOL) { return TRUE; }

BOOL ShowWindow(HWND window, int command)
{
    if (Control* c = AsControl(window)) {
        c->style = command ? c->style | WS_VISIBLE : c->style & ~WS_VISIBLE;
        c->owner->dirty = true;
        return TRUE;
    }
    Form* form = AsForm(window);
    if (!form)
        return FALSE;
    form->visible = command != 0;
    form->dirty = true;
    if (form->window) {
        if (form->visible) {
            SDL_ShowWindow(form->window);
            SDL_RaiseWindow(form->window);
        } else {
            SDL_HideWindow(form->window);
        }
    }
    // Hiding a form stops text input altogether, as SDL has one input state and not one for each
    // form.
    UpdateTextInput(form->visible ? form : nullptr);
    return TRUE;
}

// Destroying a control takes it out of its owner; destroying a form takes its controls, timers and
// waiting messages with it. A form may destroy itself from its own procedure, since the callers
// don't touch it after the procedure returns.
BOOL DestroyWindow(HWND window)
{
    if (Control* c = AsControl(window)) {
        Form* owner = c->owner;
        if (owner->focus == c)
            owner->focus = nullptr;
        if (gPressed == c)
            gPressed = nullptr;
        gLive.erase(c);
        owner->controls.erase(std::remove_if(owner->controls.begin(), owner->controls.end(),
                                             [c](const std::unique_ptr<Control>& p) { return p.get() == c; }),
                              owner->controls.end());
        owner->dirty = true;
        return TRUE;
    }
    Form* form = AsForm(window);
    if (!form)
        return FALSE;
    for (auto& c : form->controls) {
        if (gPressed == c.get())
            gPressed = nullptr;
        // The controls leave the live set while the list still holds them; erasing the form from
        // gForms below frees them.
        gLive.erase(c.get());
    }
    gLive.erase(form);
    if (form->window)
        SDL_DestroyWindow(form->window);
    // Messages for the form are dropped, so GetMessageA doesn't return them after it is gone.
    gQueue.erase(std::remove_if(gQueue.begin(), gQueue.end(), [window](const MSG& m) { return m.hwnd == window; }),
                 gQueue.end());
    gForms.erase(std::remove_if(gForms.begin(), gForms.end(),
                                [form](const std::unique_ptr<Form>& p) { return p.get() == form; }),
                 gForms.end());
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    Control* c = AsControl(window);
    if (!c)
        return FALSE;
    const bool was = c->enabled;
    c->enabled = enable != 0;
    c->style = enable ? c->style & ~WS_DISABLED : c->style | WS_DISABLED;
    c->owner->dirty = true;
    // As in Win32, the result tells whether the control was disabled before, not whether the call
    // succeeded.
    return was ? FALSE : TRUE;
}

HWND SetFocus(HWND window)
{
    Control* c = AsControl(window);
    if (!c)
        return nullptr;
    // Focus is kept for each form on its own, so this is the earlier focus within the same form.
    HWND previous = c->owner->focus ? Handle(c->owner->focus) : nullptr;
    c->owner->focus = c;
    c->owner->dirty = true;
    UpdateTextInput(c->owner);
    return previous;
}

BOOL SetWindowTextA(HWND window, const char* text)
{
    if (Control* c = AsControl(window)) {
        c->text = text ? text : "";
        c->owner->dirty = true;
        return TRUE;
    }
    if (Form* form = AsForm(window)) {
        form->caption = text ? text : "";
        if (form->window)
            SDL_SetWindowTitle(form->window, form->caption.c_str());
        return TRUE;
    }
    return FALSE;
}

int GetWindowTextA(HWND window, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    const std::string* text = nullptr;
    if (Control* c = AsControl(window))
        text = &c->text;
    else if (Form* form = AsForm(window))
        text = &form->caption;
    if (!text)
        return 0;
    // Leaves room for the closing zero: "Hello" with a size of 4 gives "Hel" and returns 3.
    const size_t length = std::min(text->size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text->data(), length);
    buffer[length] = 0;
    return static_cast<int>(length);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds)
{
    Form* form = AsForm(window);
    if (!form)
        return 0;
    // A period of 0 becomes 1, so a timer can't be due again at the moment it has fired.
    const uint32_t period = std::max<UINT>(milliseconds, 1);
    // An id already in use on this form restarts that timer with the new period and adds no second
    // one.
    for (Timer& timer : form->timers) {
        if (timer.id == id) {
            timer.period = period;
            timer.due = SDL_GetTicks() + period;
            return id ? id : 1;
        }
    }
    form->timers.push_back(Timer{id, period, SDL_GetTicks() + period});
    // 0 would mean failure, so a timer with id 0 reports 1, though its WM_TIMER messages still
    // carry 0.
    return id ? id : 1;
}

HFONT CreateFontA(int height, int weight, const char* face)
{
    auto* font = new Font;
    font->face = platform::OpenScaledFace(face ? face : "", height, weight, false);
    // No Font without a face is handed out, so of the fonts used here only the system font can
    // lack one.
    if (!font->face) {
        delete font;
        return nullptr;
    }
    return static_cast<HFONT>(font);
}

BOOL DeleteObject(HFONT font)
{
    if (!font)
        return FALSE;
    // A control still showing the font falls back to the system font.
    for (auto& form : gForms) {
        for (auto& c : form->controls) {
            if (c->font == static_cast<Font*>(font))
                c->font = nullptr;
        }
    }
    delete static_cast<Font*>(font);
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFONT) {
        if (Control* c = AsControl(window)) {
            // The font arrives as a handle inside wParam, and 0 goes back to the system font. It
            // must stay alive until DeleteObject, which detaches it from the controls.
            c->font = reinterpret_cast<Font*>(wParam);
            c->owner->dirty = true;
        }
        return 0;
    }
    Form* form = AsForm(window);
    // Calls the procedure at once, past the queue, and returns its answer. Messages to controls
    // other than WM_SETFONT give 0.
    return form ? form->procedure(window, message, wParam, lParam) : 0;
}

// Queued messages go out first, so timers, painting and input wait until the queue is empty. FALSE
// comes only when the queue is empty and no form is left, which is how the program's message loop
// ends.
BOOL GetMessageA(MSG* message)
{
    for (;;) {
        if (!gQueue.empty()) {
            *message = gQueue.front();
            gQueue.pop_front();
            return TRUE;
        }
        if (gForms.empty())
            return FALSE;
        // Runs only with an empty queue, so a slow program gets at most one waiting message for
        // each timer.
        PostDueTimers();
        if (!gQueue.empty())
            continue;
        for (auto& form : gForms) {
            if (form->dirty)
                Redraw(*form);
        }
        bool handled = false;
        if (platform::EnsureVideo()) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, MillisecondsToNextTimer())) {
                HandleEvent(event);
                // Takes in all the waiting input before the next repaint, so a burst of mouse or
                // key events costs one redraw and not one each.
                while (SDL_PollEvent(&event))
                    HandleEvent(event);
                handled = true;
            }
        } else {
            SDL_Delay(static_cast<uint32_t>(MillisecondsToNextTimer()));
        }
        // The hook runs only after a wait that brought no input and no messages. No loop over the
        // forms is active here, so it may create or destroy them.
        if (!handled && gQueue.empty() && gIdleHook)
            gIdleHook();
    }
}

// Nothing to translate: typed characters reach the focused edit through SDL_TEXTINPUT in
// HandleEvent.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* message)
{
    // Looked up again, because the form may have been destroyed between fetching the message and
    // dispatching it.
    Form* form = AsForm(message->hwnd);
    return form ? form->procedure(message->hwnd, message->message, message->wParam, message->lParam) : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only forms have a procedure, so messages posted to controls are refused.
    if (!AsForm(window))
        return FALSE;
    MSG posted{};
    posted.hwnd = window;
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    posted.time = SDL_GetTicks();
    gQueue.push_back(posted);
    return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    // The close box of a form without its own answer hides nothing and ends nothing.
    if (message == WM_CLOSE)
        forms::DestroyWindow(window);
    return 0;
}

// Copies the state of a form and its controls into info, which must not be null. On failure info
// is left untouched.
bool DescribeWindow(HWND window, WindowInfo* info)
{
    Form* form = AsForm(window);
    if (!form)
        return false;
    info->className = form->className;
    info->caption = form->caption;
    info->visible = form->visible;
    info->x = form->x, info->y = form->y, info->width = form->width, info->height = form->height;
    info->controls.clear();
    for (auto& c : form->controls) {
        info->controls.push_back(ControlInfo{Handle(c.get()), c->className, c->text, c->style, c->x, c->y, c->width,
                                             c->height, c->enabled, c->font != nullptr});
    }
    return true;
}

std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> windows;
    for (auto& form : gForms)
        windows.push_back(Handle(form.get()));
    return windows;
}

void SetIdleHook(IdleHook hook) { gIdleHook = hook; }

void ClickButton(HWND button)
{
    Control* c = AsControl(button);
    if (!c || !c->enabled || IsEdit(*c))
        return;
    // Controls have no id, so the low word is 0 and the form's procedure tells its buttons apart
    // by the handle in lParam. The click is posted, so it takes effect only when the loop
    // dispatches it.
    forms::PostMessageA(Handle(c->owner), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Returns a copy of the form's ARGB pixels, top row first, painting it first if it has changed. It
// works for hidden forms and without a display; for an unknown handle the result is empty and
// width and height stay unset.
std::vector<uint32_t> WindowPixels(HWND window, int* width, int* height)
{
    Form* form = AsForm(window);
    if (!form)
        return {};
    if (form->dirty)
        Redraw(*form);
    *width = form->width;
    *height = form->height;
    return form->pixels;
}

} // namespace forms
