// "analyze": copies properties of an object, a script button, an image or a measured text into
// script variables. Each property word the statement has names, as written, the variable that
// receives it; a property without a source (no image, no such wave) leaves its variable unset.
#include "engine/GameApp.h"
#include "engine/Localization.h"
#include "engine/content/ContentTables.h"
#include "engine/script/Animator.h"
#include "engine/script/ScriptCommandTable.h"
#include "engine/script/ScriptValues.h"
#include "engine/widgets/DynamicWidget.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/fonts/Font.h"
#include "widgets/ButtonWidget.h"

#include <cmath>

namespace {

using R = CommandResult;

const std::wstring kWavePrefix = L"opacity-timer-";

// Writes the properties the statement asks for; the words go in the order they are offered.
class Requests {
public:
    explicit Requests(CommandContext& c) : a(c.animator), attributes(c.statement.attributes) {}

    // Returns the name of the variable that receives the property, or null when the statement does
    // not ask for it. The pointer refers into the statement's attributes, so it must not outlive
    // them.
    const std::wstring* Target(const wchar_t* word) const
    {
        auto it = attributes.find(word);
        return it == attributes.end() ? nullptr : &it->second;
    }
    bool Has(const wchar_t* word) const { return Target(word) != nullptr; }
    void Float(const wchar_t* word, double value)
    {
        if (const std::wstring* name = Target(word))
            a.SetVariableFloat(*name, value);
    }
    void Int(const wchar_t* word, int32_t value)
    {
        if (const std::wstring* name = Target(word))
            a.SetVariableInt(*name, value);
    }
    void Text(const wchar_t* word, const std::wstring& value)
    {
        if (const std::wstring* name = Target(word))
            a.SetVariable(*name, value);
    }

    Animator& a;
    const std::map<std::wstring, std::wstring>& attributes;
};

// Shared by objects and buttons. The centres are computed in floats to keep halves: x 10 and width
// 5 give right 15 and center-x 12.5.
void Edges(Requests& r, const WidgetContainer* w)
{
    r.Float(L"left", w->x);
    r.Float(L"right", w->x + static_cast<float>(w->width));
    r.Float(L"top", w->y);
    r.Float(L"bottom", w->y + static_cast<float>(w->height));
    r.Float(L"center-x", w->x + static_cast<float>(w->width) * 0.5f);
    r.Float(L"center-y", w->y + static_cast<float>(w->height) * 0.5f);
    r.Int(L"width", w->width);
    r.Int(L"height", w->height);
}

R AnalyzeObject(CommandContext& c)
{
    Requests r(c);
    const DynamicWidget* obj = c.object;
    Edges(r, obj);
    r.Float(L"opacity", obj->opacity);
    r.Float(L"angle", obj->rotation);
    r.Int(L"frame", obj->frame);
    r.Float(L"frame-rate", obj->frameInterval);
    r.Float(L"frame-timer", obj->frameTimer);
    if (const Image* image = obj->image) {
        r.Text(L"image", image->wideName);
        r.Int(L"cols", image->numCols);
        r.Int(L"rows", image->numRows);
        // Counts the cells of the picture's grid: 4 columns by 2 rows give 8 frames.
        r.Int(L"frames", image->numCols * image->numRows);
    }
    r.Float(L"scale-horiz", obj->scaleX);
    r.Float(L"scale-vert", obj->scaleY);
    // A mirror factor of 1 means not flipped; other values are reported as 1.
    r.Int(L"flip-horiz", obj->mirrorX != 1 ? 1 : 0);
    r.Int(L"flip-vert", obj->mirrorY != 1 ? 1 : 0);
    r.Float(L"dx", obj->velocityX);
    r.Float(L"dy", obj->velocityY);
    // Length of the velocity vector, so it carries no direction: dx 3 and dy -4 give 5.
    r.Float(L"speed", std::sqrt(static_cast<double>(obj->velocityX) * obj->velocityX +
                                static_cast<double>(obj->velocityY) * obj->velocityY));
    r.Float(L"ddx", obj->accelerationX);
    r.Float(L"ddy", obj->accelerationY);
    r.Int(L"moving", obj->IsAnimating() ? 1 : 0);
    // The bob offset is worked out only when one of its two words is present.
    if (r.Has(L"offset-x") || r.Has(L"offset-y")) {
        const FPoint offset = obj->GetBobOffset();
        r.Float(L"offset-x", offset.x);
        r.Float(L"offset-y", offset.y);
    }
    // These words end in a wave number, so they cannot be looked up by a fixed name and the
    // attributes are searched for the prefix. The word opacity-timer-2 stores the phase of
    // waves[2]; a number outside the list stores nothing.
    for (const auto& attribute : r.attributes) {
        if (attribute.first.compare(0, kWavePrefix.size(), kWavePrefix) != 0)
            continue;
        const int32_t index = ScriptTextToInt(attribute.first.substr(kWavePrefix.size()));
        if (index >= 0 && static_cast<size_t>(index) < obj->waves.size())
            r.a.SetVariableFloat(attribute.second, obj->waves[static_cast<size_t>(index)].phase);
    }
    return R::GoOn;
}

R AnalyzeButton(CommandContext& c)
{
    Requests r(c);
    const ButtonWidget* button = c.button->button;
    Edges(r, button);
    const std::pair<const wchar_t*, const Image*> images[] = {
        {L"up-image", button->normalImage},
        {L"down-image", button->downImage},
        {L"over-image", button->overImage},
        {L"disabled-image", button->disabledImage},
    };
    // A button may lack some of its four images; the test keeps a null one from being read.
    for (const auto& entry : images)
        if (entry.second)
            r.Text(entry.first, entry.second->wideName);
    return R::GoOn;
}

// Width and height are those of one cell, not of the whole picture: 256 pixels over 4 columns
// report 64. The division drops any remainder.
R AnalyzeImage(CommandContext& c)
{
    Requests r(c);
    const Image* image = c.animator.GetImage(L"image");
    if (!image)
        return R::GoOn;
    // A picture with no columns would divide by zero; its width variable stays unset.
    if (image->numCols > 0)
        r.Int(L"width", image->width / image->numCols);
    if (image->numRows > 0)
        r.Int(L"height", image->height / image->numRows);
    r.Int(L"cols", image->numCols);
    r.Int(L"rows", image->numRows);
    r.Int(L"frames", image->numCols * image->numRows);
    return R::GoOn;
}

R AnalyzeText(CommandContext& c)
{
    Requests r(c);
    const Animator& a = c.animator;
    Font* font = a.GetFont(L"font");
    if (!font)
        return R::GoOn;
    std::wstring text = a.GetText(L"text");
    if (!text.empty() && a.GetBoolOr(L"lookup", true))
        text = gLocalizedTexts[text];
    // The name is put in after the lookup, so a [player] mark inside the localized text is
    // replaced too. Without a game object the mark becomes empty.
    text = ReplaceAll(text, L"[player]", gGameApp ? gGameApp->playerName : std::wstring());
    Graphics g;
    g.SetFont(font);
    int32_t widest = 0;
    // The text is wrapped at maxwidth, and widest receives the longest line, so the reported width
    // can be smaller than the limit.
    const int32_t height = Graphics::GetWordWrappedHeight(&g, a.GetIntOr(L"maxwidth", 10000), text, -1, &widest);
    r.Int(L"width", widest);
    r.Int(L"height", height);
    if (r.Has(L"ascent"))
        r.Int(L"ascent", font->GetAscent());
    return R::GoOn;
}

} // namespace

void RegisterQueryCommands(ScriptCommandTable& table)
{
    table.Add(CommandRow::Object, L"analyze", AnalyzeObject);
    table.Add(CommandRow::Button, L"analyze", AnalyzeButton);
    // Both entries share the word and differ by the attribute they require. A statement with image
    // and font is answered by AnalyzeImage, as it stands first and returns GoOn.
    table.Add(CommandRow::Untargeted, L"analyze", AnalyzeImage, L"image");
    table.Add(CommandRow::Untargeted, L"analyze", AnalyzeText, L"font");
}
