// The script text builder and the nine-image text box.
#include "engine/script/ScriptText.h"

#include "engine/GameApp.h"
#include "engine/Localization.h"
#include "engine/content/ContentTables.h"
#include "engine/script/Animator.h"
#include "engine/script/ScriptValues.h"
#include "engine/widgets/DynamicWidget.h"
#include "framework/Debug.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/fonts/Font.h"

#include <algorithm>

namespace {

constexpr int32_t kMaxLines = 100000;

// Codes are -1 left, 0 center, 1 right, and an unknown or missing word counts as left. The layout
// relies on these values: (code + 1) * w / 2 gives 0, half or all of the width.
int32_t JustificationCode(const std::wstring& text)
{
    if (text == L"center")
        return 0;
    return text == L"right" ? 1 : -1;
}

int32_t VerticalCode(const std::wstring& text)
{
    if (text == L"center")
        return 0;
    return text == L"bottom" ? 1 : -1;
}

// The nine pictures of a text box. The struct holds plain pointers from gImages and frees none of
// them.
struct Frame {
    Image* images[3][3] = {}; // [column l c r][row t c b]
    int32_t columnWidth[3] = {};

    // Builds each name from the base, the column letter and the row letter: base box asks for
    // box_lt, box_lc and so on to box_rb. One missing picture ends the load with false and a
    // partly filled frame, which must not be drawn.
    bool Load(const std::wstring& base)
    {
        static const wchar_t kColumns[] = L"lcr";
        static const wchar_t kRows[] = L"tcb";
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                Image* image = nullptr;
                gImages.TryGet(base + L"_" + kColumns[c] + kRows[r], &image);
                if (!image)
                    return false;
                images[c][r] = image;
                columnWidth[c] = std::max(columnWidth[c], image->width);
            }
        }
        return true;
    }
    Image* operator()(int column, int row) const { return images[column][row]; }
};

// Sizes and shifts from a script are cut to the largest picture side: the layout arithmetic
// cannot overflow, and no text asks for a picture larger than any screen.
int32_t BoundedLength(int32_t value, const wchar_t* what)
{
    const auto bound = static_cast<int32_t>(kMaxImageSide);
    if (value >= -bound && value <= bound)
        return value;
    const int32_t cut = std::clamp(value, -bound, bound);
    DebugPrint(L"Script text %s of %d cut to %d\r\n", what, value, cut);
    return cut;
}

// Script channels are scaled so that 1.0 becomes 255. A value above 1 or below 0 is not cut here.
int32_t ChannelOf(const Animator& a, const wchar_t* attribute, int32_t current)
{
    return a.HasAttribute(attribute) ? ScriptFloatToInt(static_cast<double>(a.GetFloat(attribute)) * 255.0) : current;
}

} // namespace

Color& GetTextColor(const Animator& a, Color& out)
{
    out = gColorWhite;
    out.red = ChannelOf(a, L"red", out.red);
    out.green = ChannelOf(a, L"green", out.green);
    out.blue = ChannelOf(a, L"blue", out.blue);
    out.alpha = ChannelOf(a, L"alpha", out.alpha);
    return out;
}

// Draws from y 0 of the graphics and places the box by x and align. A height of 0 with text means
// the text decides the height. Returns false, with nothing drawn, when a frame picture is missing.
bool DrawTextbox(const std::wstring& base, int width, Graphics* g, int x, int height, int align,
                 const std::wstring& text, int justification, int textDy, bool forceWidth)
{
    Frame f;
    if (!f.Load(base))
        return false;
    Font* font = g->GetFont();
    const int32_t left = f.columnWidth[0];
    const int32_t right = f.columnWidth[2];
    if (width <= 0)
        width = 10000;
    // Shrinks the box to the text on one line plus both side columns: text 120 and columns of 16
    // turn width 400 into 152. It comes before the align step, which shifts x by this width.
    if (!text.empty() && !forceWidth && font) {
        const int32_t tight = font->StringWidth(text) + left + right;
        if (width >= tight)
            width = tight;
    }
    if (align == 0)
        x -= width / 2;
    else if (align == 1)
        x -= width;
    int32_t iw = width - left - right;
    const int32_t ct = f(1, 0)->height;
    const int32_t cb = f(1, 2)->height;
    int32_t ih = 0;
    if (height == 0 && !text.empty()) {
        int32_t widest = 0;
        ih = Graphics::GetWordWrappedHeight(g, iw, text, -1, &widest);
        if (!forceWidth)
            iw = widest;
    } else {
        // A given height includes the top and bottom pieces: 100 with pieces of 10 leaves 80
        // inside.
        ih = height - ct - cb;
    }
    const int32_t leftHeight = f(0, 0)->height + f(0, 1)->height + f(0, 2)->height;
    const int32_t rightHeight = f(2, 0)->height + f(2, 1)->height + f(2, 2)->height;
    // The tallest of the three columns sets the height, so side pieces taller than the text area
    // still fit. The stretched middle pieces take up the difference.
    const int32_t th = std::max({leftHeight, ct + ih + cb, rightHeight});
    const int32_t xl = x + left;

    Image* lt = f(0, 0);
    Image* lc = f(0, 1);
    Image* lb = f(0, 2);
    // Left pieces end at xl even when narrower than their column, so no gap opens beside the
    // centre.
    g->DrawImage(lt, xl - lt->width, 0);
    g->DrawImage(lc, xl - lc->width, lt->height, lc->width, th - lt->height - lb->height);
    g->DrawImage(lb, xl - lb->width, th - lb->height);
    g->DrawImage(f(1, 0), xl, 0, iw, ct);
    g->DrawImage(f(1, 1), xl, ct, iw, th - ct - cb);
    g->DrawImage(f(1, 2), xl, th - cb, iw, cb);
    Image* rt = f(2, 0);
    Image* rc = f(2, 1);
    Image* rb = f(2, 2);
    g->DrawImage(rt, xl + iw, 0);
    g->DrawImage(rc, xl + iw, rt->height, rc->width, th - rt->height - rb->height);
    g->DrawImage(rb, xl + iw, th - rb->height);

    if (!text.empty())
        g->DrawWrappedText(Rect(xl, ct + textDy, iw, ih), text, -1, justification, nullptr, -1, nullptr, kMaxLines,
                           nullptr);
    return true;
}

// Measures the text, sizes a picture and draws onto it, either in a new registered widget or on
// the object named by "to". Each nullptr return comes before a widget is made or an object
// changed, so a failed call leaves the script's objects as they were.
DynamicWidget* BuildText(Animator& a, int textDy, int paddingBottom)
{
    std::wstring text = a.GetText(L"text");
    if (!text.empty() && a.GetBoolOr(L"lookup", true))
        text = GetLocalizedText(text);
    if (gGameApp)
        text = ReplaceAll(text, L"[player]", gGameApp->playerName);

    const bool widthGiven = a.HasAttribute(L"width");
    int32_t w = widthGiven ? BoundedLength(a.GetInt(L"width"), L"width") : 10000;
    textDy = BoundedLength(textDy, L"offset");
    paddingBottom = BoundedLength(paddingBottom, L"padding");
    const int32_t justification = JustificationCode(a.GetText(L"justification"));
    const std::wstring box = a.GetText(L"textbox");
    Font* font = a.GetFont(L"font");
    if (!font && !text.empty()) {
        DebugPrint(L"Script text \"%s\" not built: no font \"%s\"\r\n", text.c_str(), a.GetText(L"font").c_str());
        return nullptr;
    }

    Frame frame;
    int32_t hpad = 16;
    int32_t vpad = 8;
    if (!box.empty()) {
        if (!frame.Load(box)) {
            DebugPrint(L"Script text box \"%s\" not built: a frame picture is missing\r\n", box.c_str());
            return nullptr;
        }
        // With a box the side columns take the place of the horizontal padding, and the frame's
        // own top and bottom are added to the height later.
        hpad = frame(0, 1)->width + frame(2, 1)->width;
        vpad = 0;
    }

    const int32_t heightGiven = BoundedLength(a.GetInt(L"height"), L"height");
    const bool forceWidth = a.GetBool(L"force-width");
    int32_t hc = 0;
    if (text.empty()) {
        hc = heightGiven != 0 ? heightGiven : 64;
        if (!widthGiven)
            w = 64;
    } else {
        // Runs without a target picture, only to learn the height and the widest line. With no box
        // and no forced width, a widest line of 100 makes the picture 116 wide.
        Graphics scratch(nullptr);
        scratch.SetFont(font);
        int32_t widest = 0;
        const int32_t h = scratch.DrawWrappedText(Rect(0, 0, w - hpad, 0), text, -1, -1, &widest, -1, nullptr,
                                                  kMaxLines, nullptr);
        hc = h + vpad + paddingBottom;
        w = (forceWidth ? w : widest) + hpad;
    }
    if (!box.empty())
        hc += frame(1, 0)->height + frame(1, 2)->height;
    // A long word or many lines can measure beyond any picture.
    w = BoundedLength(w, L"picture width");
    hc = BoundedLength(hc, L"picture height");
    // Each side may be within bounds while the product is not. The product is taken in 64 bits,
    // and the rounded-down quotient keeps w * hc within the limit.
    if (w > 0 && static_cast<int64_t>(w) * hc > Animator::kMaxPicturePixels) {
        const auto cut = static_cast<int32_t>(Animator::kMaxPicturePixels / w);
        DebugPrint(L"Script text picture of %d x %d cut to %d x %d\r\n", w, hc, w, cut);
        hc = cut;
    }
    const int32_t frameHeight = heightGiven != 0 ? heightGiven : hc;

    const int32_t align = JustificationCode(a.GetText(L"align"));
    const int32_t valign = VerticalCode(a.GetText(L"valign"));
    // The place saturates: "x" and "y" may lie at the ends of the int range.
    const int32_t x = ScriptFloatToInt(static_cast<double>(a.GetInt(L"x")) - ((align + 1) * w) / 2);
    // Moves up by half the padding and by the aligned share of the height: y 100, padding 8,
    // height 40 and valign center give 76.
    const int32_t y = ScriptFloatToInt(static_cast<double>(a.GetInt(L"y")) - vpad / 2 - ((valign + 1) * hc) / 2);

    DynamicWidget* result = nullptr;
    Image* target = nullptr;
    Color colour;
    GetTextColor(a, colour);
    FPoint shift{static_cast<float>(x), static_cast<float>(y)};
    if (a.HasAttribute(L"to")) {
        DynamicWidget* dest = a.FindObject(L"to");
        if (!dest || !dest->image) {
            DebugPrint(L"Script text not drawn: \"%s\" names no object with a picture\r\n", a.GetText(L"to").c_str());
            return nullptr;
        }
        if (!dest->ownsImage) {
            // The content image stays as it was; the object gets a private copy.
            dest->image = ZarnAppBase::CopyImage(dest->image);
            // Marks the copy as the object's own, so a later text draws on it instead of copying
            // again.
            dest->ownsImage = 1;
        }
        dest->SetNeedsRedraw();
        // The object keeps its own opacity, so the text's opacity goes into the colour's alpha
        // instead.
        colour.alpha = ScriptFloatToInt(colour.alpha * static_cast<double>(a.GetFloatOr(L"opacity", 1.0f)));
        // The place is relative to the host, but drawing is relative to the object's picture. Host
        // at 100, object at 130 and x 50 draw at 20.
        const FPoint host = a.hostContainer ? a.hostContainer->GetScreenPosition(0, 0) : FPoint{0, 0};
        const FPoint there = dest->GetScreenPosition(0, 0);
        shift.x += host.x - there.x;
        shift.y += host.y - there.y;
        target = dest->image;
        result = dest;
    } else {
        target = new Image(false);
        target->Create(w, hc);
        auto* widget = new DynamicWidget(x, y, target, a.GetFloatOr(L"opacity", 1.0f));
        widget->zOrder = a.GetInt(L"depth");
        widget->ownsImage = 1;
        a.RegisterObject(a.GetText(L"id"), widget);
        // The widget itself already stands at x and y, so the drawing needs no shift of its own.
        shift = FPoint{0, 0};
        result = widget;
    }

    Graphics g(target);
    g.Translate(shift.x, shift.y);
    g.SetColor(colour);
    g.SetFont(font);
    if (box.empty()) {
        if (!text.empty())
            g.DrawWrappedText(Rect(hpad / 2, vpad / 2, w - hpad, hc - vpad), text, -1, justification, nullptr, -1,
                              nullptr, kMaxLines, nullptr);
    } else {
        // Passes the anchor that DrawTextbox shifts back by align: for right, x is w, so a box
        // still w wide begins at 0.
        DrawTextbox(box, w, &g, ((align + 1) * w) / 2, frameHeight, align, text, justification, textDy, forceWidth);
    }
    return result;
}
