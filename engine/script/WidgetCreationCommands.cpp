// The commands that create widgets: "add" of a button, a picture, a text or text box and a
// counting number, "add-rect", "play" (a child script in a widget) and "overlay" (a child
// script over the screen of the host's menu). None of them waits.
#include "engine/GameApp.h"
#include "engine/Menu.h"
#include "engine/content/ContentTables.h"
#include "engine/script/Animator.h"
#include "engine/script/ScriptCommandTable.h"
#include "engine/script/ScriptText.h"
#include "engine/script/ScriptValues.h"
#include "engine/widgets/AnimationWidget.h"
#include "engine/widgets/DynamicWidget.h"
#include "engine/widgets/NumericalTextWidget.h"
#include "framework/Debug.h"
#include "graphics/D3DInterface.h"
#include "graphics/DeviceHold.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/fonts/Font.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetContainer.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

using R = CommandResult;

// Builds widgets from the current script statement and enters them in the script's own records. A
// handler reads attributes through the Animator, creates the widget, sets its place and depth,
// then registers it and hands it to a container. Child scripts also have their serial put in
// runningAnimations and the parent set as listener before they are added, because an
// AnimationWidget whose script has already ended can remove itself during that call. A widget that
// cannot be made or shown is skipped and the script goes on.
constexpr int32_t kUnboundedWrap = 1073741824;

// The alignment factor: 2 for the far edge, 1 for the centre, 0 otherwise.
int32_t AlignFactor(const std::wstring& value, const wchar_t* farEdge)
{
    if (value == farEdge)
        return 2;
    // An empty or unknown word counts as the near edge.
    return value == L"center" ? 1 : 0;
}

// Callers subtract size * factor / 2 from the given coordinate. For a width of 100 at x=300,
// "right" gives 300 - 100 = 200 and "center" gives 300 - 50 = 250.
int32_t HorizontalFactor(const Animator& a) { return AlignFactor(a.GetText(L"align"), L"right"); }
int32_t VerticalFactor(const Animator& a) { return AlignFactor(a.GetText(L"valign"), L"bottom"); }

// A colour channel from 0 to 1 as a byte.
uint32_t Channel(const Animator& a, const wchar_t* attribute, float def)
{
    const int32_t v = ScriptFloatToInt(static_cast<double>(a.GetFloatOr(attribute, def)) * 255.0);
    // Clamping keeps the value within 8 bits, so AddRect can shift it into place without touching
    // the neighbouring channel: 2.0 becomes 510 and then 255.
    return static_cast<uint32_t>(std::clamp(v, 0, 255));
}

void PlaceAt(DynamicWidget* w, int32_t x, int32_t y)
{
    w->MoveTo(static_cast<float>(x), static_cast<float>(y), 0, 0, false, 0, 0, 1, false);
}

// Registers a child script widget so that the script's stop removes it, whether or not it
// is named (an empty name is not entered in the name table).
void EnterChild(Animator& a, DynamicWidget* child, const std::wstring& name)
{
    a.dispatch.AttachWidget(child);
    // The serial is the key that tells children apart. When a second child takes the same name,
    // the name table points to the new one while the earlier stays listed here.
    a.objectsById[child->serial] = {child, name};
    if (!name.empty())
        a.objectsByName[name] = child;
}

// The value of every attribute not in skip becomes a variable of the child's script.
void PassVariables(const Animator& a, const AnimationStatement& s, Animator& child,
                   const std::set<std::wstring>& skip)
{
    // The loop supplies the names, but the values are read through the parent's GetText. The names
    // in skip are those the command uses itself.
    for (const auto& attribute : s.attributes)
        if (!skip.count(attribute.first))
            child.SetVariable(attribute.first, a.GetText(attribute.first));
}

void ListenToChild(Animator& a, Animator& child)
{
    // Not every Animator is an AnimationListener; for one that is not, the child simply runs
    // without this listener.
    if (auto* listener = dynamic_cast<AnimationListener*>(&a))
        listener->Listen(&child);
}

// Works in a fixed order: create, choose fonts, measure, align, wire up, record, add. Alignment
// needs the final size, and the record must be complete before the button enters the container.
R AddButton(CommandContext& c)
{
    Animator& a = c.animator;
    const int32_t x = a.GetInt(L"x");
    const int32_t y = a.GetInt(L"y");
    const std::wstring text = a.GetText(L"text");
    const std::wstring type = a.GetText(L"type");
    ButtonWidget* b = nullptr;
    // Three sources: a given picture, the app's menu style, or pictures chosen by type. Only the
    // first has its label localized here; the other two receive the text as written.
    if (a.HasAttribute(L"image"))
        b = ButtonWidget::ButtonWidgetWithLabel(GetLocalizedText(text), x, y, a.GetImage(L"image"));
    else if (type == L"menu")
        b = gGameApp ? gGameApp->CreateButton(x, y, text) : nullptr;
    else
        b = ButtonWidget::ButtonWidgetFromImages(x, y, type, text, true);
    // Leaves before the button is attached or recorded, so deleting it here leaves no entry
    // behind.
    if (!b || !a.hostContainer) {
        DebugPrint(L"Script button \"%s\" not made: no styled buttons or no layer\r\n", a.GetText(L"button").c_str());
        delete b;
        return R::GoOn;
    }

    if (a.HasAttribute(L"font"))
        b->SetFont(a.GetFont(L"font"));
    // Index 0 belongs to state 1, hence the minus one: 1 is over, 2 is down and 3 is disabled.
    const wchar_t* stateFonts[] = {L"font-over", L"font-down", L"font-disabled"};
    for (int state = 1; state <= 3; ++state)
        if (a.HasAttribute(stateFonts[state - 1]))
            b->SetFontForState(a.GetFont(stateFonts[state - 1]), state);

    int32_t wrap = a.GetIntOr(L"width", b->labelWrapWidth);
    if (!type.empty()) {
        // A variable named after the type with "-margin" overrides even an explicit "width". A
        // button 200 wide whose margin variable holds 10 wraps at 200 - 2 * 10 = 180.
        auto margin = a.variables.find(type + L"-margin");
        if (margin != a.variables.end())
            wrap = b->width - 2 * ScriptTextToInt(margin->second);
    }
    b->labelWrapWidth = wrap;

    // Without a normal or over picture the button has no size of its own, so it takes that of its
    // wrapped label. The Graphics has no image and serves just for measuring.
    if (!b->normalImage && !b->overImage) {
        Graphics scratch(nullptr);
        scratch.SetFont(b->font);
        int32_t widest = 0;
        const int32_t h = Graphics::GetWordWrappedHeight(&scratch, wrap > 0 ? wrap : kUnboundedWrap, b->label, -1,
                                                         &widest);
        // Centres the box on x: a label 60 wide at x=100 starts at 70. The alignment below keeps
        // this place for "center" and replaces it for left or right.
        b->Resize(static_cast<float>(x - widest / 2), b->y, widest, h);
    }
    const std::wstring align = a.GetText(L"align");
    // Kept for "center" or an unknown word, where the button stays at its present x.
    float left = b->x;
    if (align.empty() || align == L"left")
        left = static_cast<float>(x);
    else if (align == L"right")
        left = static_cast<float>(x - b->width);
    const std::wstring valign = a.GetText(L"valign");
    // Vertically the default is the top edge. With y=100 and a height of 30, "center" gives 85 and
    // "bottom" gives 70.
    float top = static_cast<float>(y);
    if (valign == L"center")
        top = static_cast<float>(y - b->height / 2);
    else if (valign == L"bottom")
        top = static_cast<float>(y - b->height);
    b->Move(left, top);
    if (a.HasAttribute(L"depth"))
        b->zOrder = a.GetInt(L"depth");

    b->listener = &a.dispatch;
    a.dispatch.AttachWidget(b);
    b->pixelHitTest = a.GetBool(L"check-pixels") ? 1 : 0;
    b->labelOffsetX = a.GetInt(L"text-offset-x");
    b->labelOffsetY = a.GetInt(L"text-offset-y");
    b->handCursor = a.GetBoolOr(L"do-finger", true) ? 1 : 0;
    b->playSounds = a.GetBoolOr(L"sound", true) ? 1 : 0;
    if (a.HasAttribute(L"sound-down"))
        b->pressSound = a.GetSound(L"sound-down");
    if (a.HasAttribute(L"sound-over"))
        b->highlightSound = a.GetSound(L"sound-over");

    AnimatorRequest record;
    record.button = b;
    record.name = a.GetText(L"button");
    record.hover = a.GetText(L"hover");
    record.leave = a.GetText(L"leave");
    // At most one action is recorded: "launch" goes before "call", and "call" before "action".
    // Kind 0 marks a button with none of them.
    if (const std::wstring launch = a.GetText(L"launch"); !launch.empty()) {
        record.target = launch;
        record.kind = 1;
    } else if (const std::wstring call = a.GetText(L"call"); !call.empty()) {
        record.target = call;
        record.kind = 2;
    } else {
        record.target = a.GetText(L"action");
        record.kind = record.target.empty() ? 0 : 3;
    }
    record.parameter = a.GetText(L"parameter");
    record.object = a.GetInt(L"object");
    // The default depends on a real down picture, so it must be read before downImage is filled
    // with the normal one below.
    record.depress = a.GetBoolOr(L"depress", b->downImage != nullptr);

    const bool hasDown = b->downImage != nullptr;
    // The label moves by one pixel when pressed only if the button has its own down picture.
    b->labelPressOffsetX = b->labelPressOffsetY = hasDown ? 1 : 0;
    if (!hasDown)
        b->downImage = b->normalImage;

    // Both tables hold copies of the record, so a later change to one is not seen in the other. A
    // button with the same name replaces the earlier entry here, but not in buttonsById.
    a.buttonsByName[record.name] = record;
    a.buttonsById[b->serial] = record;
    a.hostContainer->AddWidget(b);
    // Looked up again because OnButtonAdded must receive the stored record, not the local one, and
    // is skipped if the entry is gone after AddWidget.
    auto stored = a.buttonsByName.find(record.name);
    if (stored != a.buttonsByName.end())
        a.OnButtonAdded(stored->second);
    return R::GoOn;
}

R AddImage(CommandContext& c)
{
    Animator& a = c.animator;
    const int32_t x = a.GetInt(L"x");
    const int32_t y = a.GetInt(L"y");
    // An empty "image" is allowed and gives a widget without a picture.
    Image* image = a.GetText(L"image").empty() ? nullptr : a.GetImage(L"image");
    auto* w = new DynamicWidget(x, y, image, a.GetFloatOr(L"opacity", 1.0f));
    w->zOrder = a.GetInt(L"depth");
    a.RegisterObject(a.GetText(L"id"), w);
    // The size is known only once the widget exists, so it is created at the plain x, y and then
    // shifted.
    if (a.HasAttribute(L"align") || a.HasAttribute(L"valign"))
        PlaceAt(w, x - (w->width * HorizontalFactor(a)) / 2, y - (w->height * VerticalFactor(a)) / 2);
    return R::GoOn;
}

R AddText(CommandContext& c)
{
    Animator& a = c.animator;
    BuildText(a, a.GetInt(L"text-dy"), a.GetInt(L"padding-bottom"));
    return R::GoOn;
}

// Within the limits of every picture and, where there is a device, one of its textures: a
// script cannot ask for gigabytes.
bool RectangleSizeAllowed(int32_t width, int32_t height)
{
    // The area is computed in 64 bits: 65536 x 65536 is 4294967296, which does not fit in 32.
    if (!ImageSizeAllowed(width, height) || int64_t(width) * height > Animator::kMaxPicturePixels)
        return false;
    return !CurrentD3D() || (width <= gMaxTextureWidth && height <= gMaxTextureHeight);
}

R AddRect(CommandContext& c)
{
    Animator& a = c.animator;
    const int32_t width = a.GetInt(L"width");
    const int32_t height = a.GetInt(L"height");
    // Must come before the pixel vector is made, since its size is taken directly from these two
    // numbers.
    if (!RectangleSizeAllowed(width, height)) {
        DebugPrint(L"Script rectangle of %d x %d not made\r\n", width, height);
        return R::GoOn;
    }
    // Packs alpha, red, green and blue from the top byte down. Absent channels give opaque black;
    // red="1" alone gives 0xFFFF0000.
    const uint32_t argb = Channel(a, L"alpha", 1.0f) << 24 | Channel(a, L"red", 0) << 16 |
                          Channel(a, L"green", 0) << 8 | Channel(a, L"blue", 0);
    auto* image = new Image(false);
    // Straight colour: the device blends it as a picture that is not premultiplied.
    const std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), argb);
    image->SetBits(pixels.data(), width, height, false);
    const int32_t x = a.GetInt(L"x") - (width * HorizontalFactor(a)) / 2;
    const int32_t y = a.GetInt(L"y") - (height * VerticalFactor(a)) / 2;
    auto* w = new DynamicWidget(x, y, image, a.GetFloatOr(L"opacity", 1.0f));
    w->zOrder = a.GetInt(L"depth");
    // The picture was made for this widget alone, so the widget is given ownership; AddImage
    // leaves the flag alone for the pictures it gets from GetImage.
    w->ownsImage = 1;
    a.RegisterObject(a.GetText(L"id"), w);
    return R::GoOn;
}

R AddNumber(CommandContext& c)
{
    Animator& a = c.animator;
    std::wstring format = a.GetText(L"template");
    // The template is taken as a text to localize unless lookup is false; an empty one is left
    // empty.
    if (!format.empty() && a.GetBoolOr(L"lookup", true))
        format = GetLocalizedText(format);
    const std::wstring align = a.GetText(L"align");
    // This scale differs from AlignFactor: -1 is left, 0 is centre and 1 is right.
    const int32_t justification = align == L"right" ? 1 : align == L"center" ? 0 : -1;
    const std::wstring fontName = a.GetText(L"font");
    Font* font = gFonts[fontName];
    if (!font) {
        DebugPrint(L"Script number not made: no font \"%s\"\r\n", fontName.c_str());
        return R::GoOn;
    }
    PublishedInteger value;
    auto published = a.publishedIntegers.find(a.GetText(L"integer"));
    // With no published integer of that name, value stays default-constructed. Otherwise the
    // pointer travels together with this script's lifetime.
    if (published != a.publishedIntegers.end())
        value = PublishedInteger{published->second, a.lifetime};
    auto* w = new NumericalTextWidget(a.GetInt(L"x"), a.GetInt(L"y") - 4, justification, fontName, format, value,
                                      a.GetIntOr(L"speed", 1));
    w->zOrder = a.GetInt(L"depth");
    a.RegisterObject(a.GetText(L"id"), w);
    // Shifts only vertically, starting from the widget's current place, because the horizontal
    // side was already settled by the justification.
    if (a.HasAttribute(L"valign"))
        PlaceAt(w, static_cast<int32_t>(w->x), static_cast<int32_t>(w->y) - (w->height * VerticalFactor(a)) / 2);
    return R::GoOn;
}

R Play(CommandContext& c)
{
    Animator& a = c.animator;
    // Asked before construction, so a refused child is never created.
    if (!Animator::MayStartChild(a.GetText(L"animation")))
        return R::GoOn;
    auto* child = new AnimationWidget(a.GetText(L"animation"), a.GetInt(L"x"), a.GetInt(L"y"), true);
    child->zOrder = a.GetInt(L"depth");
    a.runningAnimations.insert(child->serial);
    ListenToChild(a, *child);
    // An AnimationWidget is normally the layer of its own script. Here the child's widgets go into
    // the parent's container instead.
    if (a.GetBool(L"same-layer")) {
        child->hostContainer = a.hostContainer;
        // Names the child does not hold are looked up in this script, so none can go stale.
        child->nameParent = &a;
        child->nameParentLifetime = a.lifetime;
        a.layerSharers.emplace_back(child, child->lifetime);
    }
    // Placement and identity are used by this command; the remaining attributes act as parameters
    // for the child.
    PassVariables(a, c.statement, *child, {L"id", L"animation", L"x", L"y", L"depth", L"same-layer"});
    if (!a.hostContainer) {
        // The child will not be shown, so its serial must not stay among the running ones.
        a.runningAnimations.erase(child->serial);
        delete child;
        return R::GoOn;
    }
    // RegisterObject stands in for both calls of the other branch. Without an id the child is
    // still entered by serial, so that stopping the script finds it.
    if (a.HasAttribute(L"id")) {
        a.RegisterObject(a.GetText(L"id"), child);
    } else {
        EnterChild(a, child, std::wstring());
        a.hostContainer->AddWidget(child);
    }
    return R::GoOn;
}

R Overlay(CommandContext& c)
{
    Animator& a = c.animator;
    Menu* menu = a.GetHostMenu();
    if (!menu) {
        DebugPrint(L"Script overlay \"%s\" not shown: its host lies in no menu\r\n", a.GetText(L"animation").c_str());
        return R::GoOn;
    }
    if (!Animator::MayStartChild(a.GetText(L"animation")))
        return R::GoOn;
    auto* overlay = new OverlayAnimation(a.GetText(L"animation"));
    a.runningAnimations.insert(overlay->serial);
    ListenToChild(a, *overlay);
    // Unlike in Play, x, y and depth are not skipped and reach the child as variables, since an
    // overlay has a fixed place and layer.
    PassVariables(a, c.statement, *overlay, {L"id", L"animation"});
    // Entered before AddWidget, which may end the overlay at once. On entry the overlay also moves
    // itself against the menu's screen position: in a menu at 100, 50 it goes to -100, -50 to
    // start at the screen corner.
    EnterChild(a, overlay, a.GetText(L"id"));
    menu->AddWidget(overlay);
    return R::GoOn;
}

} // namespace

// The word "add" is registered several times; the attribute given last tells the entries apart.
// "text" and "textbox" share one handler.
void RegisterWidgetCreationCommands(ScriptCommandTable& table)
{
    table.Add(CommandRow::Create, L"add", AddButton, L"button");
    table.Add(CommandRow::Create, L"add", AddImage, L"image");
    table.Add(CommandRow::Create, L"add", AddText, L"text");
    table.Add(CommandRow::Create, L"add", AddText, L"textbox");
    table.Add(CommandRow::Create, L"add-rect", AddRect);
    table.Add(CommandRow::Create, L"add", AddNumber, L"template");
    table.Add(CommandRow::Create, L"play", Play);
    table.Add(CommandRow::Create, L"overlay", Overlay);
}
