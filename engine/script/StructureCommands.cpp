// The object commands that change where an object hangs in the widget tree ("attach"), pass
// values into a child script ("define-in"), set the done actions ("when-done") and wait for an
// object, a child script or a button; the host request "do"; and the widget sub-commands that
// work on any widget: removal, visibility, order, merging, random points, spawning, priority,
// batching, crossfading, mouse handling and the current layer.
#include "engine/script/Animator.h"
#include "engine/script/ScriptCommandTable.h"
#include "engine/script/ScriptValues.h"
#include "engine/widgets/DynamicWidget.h"
#include "engine/widgets/AnimationWidget.h"
#include "framework/Debug.h"
#include "framework/Random.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace {

DynamicWidget* MakeAnimationWidget(const std::wstring& scriptName, int x, int y, bool removeWhenDone)
{
    return new AnimationWidget(scriptName, x, y, removeWhenDone);
}

} // namespace

AnimationWidgetMaker gAnimationWidgetMaker = MakeAnimationWidget;

namespace {

using R = CommandResult;

// The statement's attribute text as written: the variable names of "get-point".
const std::wstring* RawAttribute(const CommandContext& c, const wchar_t* name)
{
    auto it = c.statement.attributes.find(name);
    return it == c.statement.attributes.end() ? nullptr : &it->second;
}

bool IsWithin(const WidgetContainer* inner, const WidgetContainer* outer)
{
    for (const WidgetContainer* p = inner; p; p = p->parent)
        if (p == outer)
            return true;
    return false;
}

// The container named by "to" (an object) or "to-button" (a script button), or null.
WidgetContainer* NewParent(Animator& a)
{
    if (a.HasAttribute(L"to"))
        return a.FindObject(L"to");
    if (a.HasAttribute(L"to-button")) {
        auto it = a.buttonsByName.find(a.GetText(L"to-button"));
        if (it != a.buttonsByName.end())
            return it->second.button;
    }
    return nullptr;
}

FPoint ParentOrigin(Widget* w) { return w->parent ? w->parent->GetAbsOrigin() : FPoint{0, 0}; }

R AttachObject(CommandContext& c)
{
    Animator& a = c.animator;
    DynamicWidget* obj = c.object;
    WidgetContainer* newParent = NewParent(a);
    // A widget cannot hang inside itself.
    if (!newParent || IsWithin(newParent, obj))
        return R::GoOn;
    const FPoint oldOrigin = ParentOrigin(obj);
    const FPoint newOrigin = newParent->GetAbsOrigin();
    auto created = a.objectsById.find(obj->serial);
    const bool isCreated = created != a.objectsById.end() && created->second.first == obj;
    // The removal report falls the layers back to the host; the object only moves.
    WidgetContainer* const layer = a.hostContainer;
    const std::vector<WidgetContainer*> layers = a.layerStack;
    // Detached, not removed: a child script keeps its place, and "self" is never killed.
    obj->DetachFromParent();
    if (isCreated) {
        a.hostContainer = newParent;
        a.RegisterObject(a.GetText(L"id"), obj);
    } else {
        // "self" and other entries the script did not create stay out of its objects.
        newParent->AddWidget(obj);
    }
    a.hostContainer = layer;
    a.layerStack = layers;
    obj->MoveTo(kKeepValue, kKeepValue, oldOrigin.x - newOrigin.x, oldOrigin.y - newOrigin.y, false, 0, 0, 1.0f,
                false);
    return R::GoOn;
}

R AttachButton(CommandContext& c)
{
    Animator& a = c.animator;
    // A copy: the removal report erases the table entry it came from.
    const AnimatorRequest record = *c.button;
    ButtonWidget* button = record.button;
    WidgetContainer* newParent = NewParent(a);
    if (!newParent || IsWithin(newParent, button))
        return R::GoOn;
    const FPoint oldOrigin = ParentOrigin(button);
    const FPoint newOrigin = newParent->GetAbsOrigin();
    WidgetContainer* const layer = a.hostContainer;
    const std::vector<WidgetContainer*> layers = a.layerStack;
    button->DetachFromParent();
    newParent->AddWidget(button);
    a.buttonsByName[record.name] = record;
    a.buttonsById[button->serial] = record;
    a.dispatch.AttachWidget(button);
    a.hostContainer = layer;
    a.layerStack = layers;
    button->Move(button->x + (oldOrigin.x - newOrigin.x), button->y + (oldOrigin.y - newOrigin.y));
    return R::GoOn;
}

R DefineIn(CommandContext& c)
{
    Animator* child = dynamic_cast<Animator*>(c.object);
    if (!child)
        return R::GoOn;
    for (const auto& attribute : c.statement.attributes)
        if (attribute.first != L"id")
            child->SetVariable(attribute.first, c.animator.GetText(attribute.first));
    return R::GoOn;
}

R WhenDone(CommandContext& c)
{
    const Animator& a = c.animator;
    if (a.HasAttribute(L"remove"))
        c.object->SetRemoveWhenDone(a.GetBool(L"remove"));
    if (a.HasAttribute(L"hide"))
        c.object->SetHideWhenDone(a.GetBool(L"hide"));
    if (a.HasAttribute(L"stop-crossfading"))
        c.object->SetStopCrossfadingWhenDone(a.GetBool(L"stop-crossfading"));
    return R::GoOn;
}

R WaitFor(CommandContext& c)
{
    Animator& a = c.animator;
    if (!c.object->IsAnimating())
        return R::GoOn;
    a.waitObject = c.object;
    a.waitId = c.object->serial;
    a.waitState = WaitObject;
    return R::Wait;
}

R WaitForAnimation(CommandContext& c)
{
    Animator& a = c.animator;
    a.waitAnimation = dynamic_cast<Animator*>(c.object);
    // A script waiting for its own end ("self") would wait for ever.
    if (!a.waitAnimation || a.waitAnimation == &a || a.waitAnimation->IsFinished())
        return R::GoOn;
    a.waitId = c.object->serial;
    a.waitState = WaitAnimation;
    return R::Wait;
}

template <AnimatorWaitState state>
R AwaitButton(CommandContext& c)
{
    c.animator.waitTimer = c.animator.GetFloat(L"time");
    c.animator.waitState = state;
    return R::Wait;
}

R Do(CommandContext& c)
{
    Animator& a = c.animator;
    a.CustomRequest(a.GetText(L"action"), a.GetText(L"parameter"), a.GetInt(L"object"));
    return R::GoOn;
}

void SetFlag(int32_t& flags, int32_t flag, bool on)
{
    if (on)
        flags |= flag;
    else
        flags &= ~flag;
}

void Merge(CommandContext& c, Widget* w)
{
    Animator& a = c.animator;
    auto it = a.objectsByName.find(a.GetText(L"with"));
    DynamicWidget* dest = it == a.objectsByName.end() ? nullptr : it->second;
    // Drawing a widget into its own picture, or into one drawn inside it, reads what it writes.
    if (!dest || !dest->image || IsWithin(dest, w))
        return;
    if (!dest->ownsImage) {
        Image* copy = ZarnAppBase::CopyImage(dest->image);
        if (!copy)
            return;
        dest->image = copy;
        dest->ownsImage = 1;
    }
    dest->SetNeedsRedraw();
    {
        Graphics g(dest->image);
        const FPoint from = w->GetScreenPosition(0, 0);
        const FPoint to = dest->GetScreenPosition(0, 0);
        g.Translate(from.x - to.x, from.y - to.y);
        ModalFlags flags;
        WidgetManager* manager = w->manager ? w->manager : (gZarnApp ? gZarnApp->widgetManager : nullptr);
        if (manager)
            manager->InitModalFlags(&flags);
        w->DrawTree(&flags, &g);
    }
    if (a.GetBoolOr(L"remove", true))
        w->RemoveFromParent();
}

// One statement tries at most this many random points for each point it looks for, and
// spawns at most this many widgets: a script's counts cannot hold the frame for ever.
constexpr int32_t kMaxPointTries = 10000;
constexpr int32_t kMaxPickedPoints = 1000;

// The count an attribute gives (def when absent), cut to the bound.
int32_t BoundedCount(const Animator& a, const wchar_t* attribute, int32_t def, int32_t bound)
{
    const int32_t count = a.GetIntOr(attribute, def);
    if (count <= bound)
        return count;
    DebugPrint(L"Script \"%s\" of %d cut to %d\r\n", attribute, count, bound);
    return bound;
}

// A random point of r that w's hit test accepts, within tries draws.
bool FindPoint(Widget* w, const Rect& r, int32_t tries, int32_t& px, int32_t& py)
{
    for (int32_t i = 0; i < tries; ++i) {
        px = r.x + RandInt(r.width);
        py = r.y + RandInt(r.height);
        if (w->HitTest(static_cast<float>(px), static_cast<float>(py)))
            return true;
    }
    return false;
}

void GetPoint(CommandContext& c, Widget* w)
{
    Animator& a = c.animator;
    const std::wstring* xName = RawAttribute(c, L"x");
    const std::wstring* yName = RawAttribute(c, L"y");
    // Without both names there is nowhere to put the point.
    if (!xName || !yName)
        return;
    int32_t px = 0, py = 0;
    const bool found = FindPoint(w, w->GetLocalRect(), BoundedCount(a, L"tries", 100, kMaxPointTries), px, py);
    if (found) {
        a.SetVariableInt(*xName, px);
        a.SetVariableInt(*yName, py);
    }
    if (const std::wstring* foundName = RawAttribute(c, L"found"))
        a.SetVariableInt(*foundName, found ? 1 : 0);
}

void Pick(CommandContext& c, Widget* w)
{
    Animator& a = c.animator;
    WidgetContainer* container = w;
    FPoint offset{0, 0};
    if (a.HasAttribute(L"target")) {
        container = a.FindObject(L"target");
        if (!container)
            return;
        const FPoint from = w->GetScreenPosition(0, 0);
        const FPoint to = container->GetScreenPosition(0, 0);
        offset = FPoint{from.x - to.x, from.y - to.y};
    }
    if (!gAnimationWidgetMaker)
        return;
    const Rect r = w->GetLocalRect();
    const std::wstring name = a.GetText(L"animation");
    if (!Animator::MayStartChild(name))
        return;
    const int32_t points = BoundedCount(a, L"points", 1, kMaxPickedPoints);
    const int32_t tries = BoundedCount(a, L"tries", 100, kMaxPointTries);
    for (int32_t i = 0; i < points; ++i) {
        int32_t px = 0, py = 0;
        if (!FindPoint(w, r, tries, px, py))
            continue;
        DynamicWidget* spawned =
            gAnimationWidgetMaker(name, ScriptFloatToInt(static_cast<double>(px) + offset.x),
                                  ScriptFloatToInt(static_cast<double>(py) + offset.y), true);
        if (spawned)
            container->AddWidget(spawned);
    }
}

bool IsOwnHost(Animator& a, const WidgetContainer* target) { return target == a.GetHostContainer(); }

void WidgetCommands(CommandContext& c, WidgetContainer* target)
{
    Animator& a = c.animator;
    const std::wstring& word = c.statement.command;
    Widget* w = dynamic_cast<Widget*>(target);
    if (word == L"set-layer") {
        a.hostContainer = target;
        return;
    }
    if (word == L"set-priority") {
        target->priority = a.GetInt(L"priority");
        return;
    }
    if (word == L"batch") {
        SetFlag(target->flagsMod.addFlags, WIDGETFLAGS_BATCHING, a.GetBoolOr(L"enable", true));
        target->batchLayerDelta = a.GetIntOr(L"batch", target->batchLayerDelta);
        return;
    }
    if (word == L"crossfade") {
        if (a.HasAttribute(L"disable"))
            SetFlag(target->flagsMod.removeFlags, WIDGETFLAGS_OFFSCREEN_LAYER, a.GetBool(L"disable"));
        else
            SetFlag(target->flagsMod.addFlags, WIDGETFLAGS_OFFSCREEN_LAYER, a.GetBoolOr(L"enable", true));
        return;
    }
    if (word == L"allow-mouse") {
        if (a.HasAttribute(L"disable"))
            SetFlag(target->flagsMod.removeFlags, WIDGETFLAGS_MOUSE, a.GetBool(L"disable"));
        if (a.HasAttribute(L"enable"))
            SetFlag(target->flagsMod.addFlags, WIDGETFLAGS_MOUSE, a.GetBool(L"enable"));
        return;
    }
    if (!w)
        return;
    if (word == L"remove") {
        // Without "id" or "button" the target is the current layer, which may be the host: a
        // script ends its host by other means.
        if (!c.object && !c.button && IsOwnHost(a, target))
            return;
        w->RemoveFromParent();
    } else if (word == L"show") {
        w->SetVisible(true);
    } else if (word == L"hide") {
        w->SetVisible(false);
    } else if (word == L"enable") {
        w->SetDisabled(false);
    } else if (word == L"disable") {
        w->SetDisabled(true);
    } else if (word == L"set-depth") {
        w->zOrder = a.GetInt(L"depth");
        if (w->parent)
            w->parent->SortWidgets();
    } else if (word == L"bring-to-front") {
        if (w->parent)
            w->parent->BringToFront(w);
    } else if (word == L"bring-to-back") {
        if (w->parent)
            w->parent->BringToBack(w);
    } else if (word == L"merge") {
        Merge(c, w);
    } else if (word == L"get-point") {
        GetPoint(c, w);
    } else if (word == L"pick") {
        Pick(c, w);
    } else if (word == L"mouse-visible") {
        w->mouseVisible = a.GetBool(L"enable") ? 1 : 0;
    }
}

} // namespace

void RegisterStructureCommands(ScriptCommandTable& table)
{
    table.Add(CommandRow::Object, L"attach", AttachObject);
    table.Add(CommandRow::Object, L"define-in", DefineIn);
    table.Add(CommandRow::Object, L"when-done", WhenDone);
    table.Add(CommandRow::Object, L"wait-for", WaitFor);
    table.Add(CommandRow::Object, L"wait-for-animation", WaitForAnimation);
    table.Add(CommandRow::Button, L"press", AwaitButton<WaitPress>);
    table.Add(CommandRow::Button, L"depress", AwaitButton<WaitDepress>);
    table.Add(CommandRow::Button, L"attach", AttachButton);
    table.Add(CommandRow::Untargeted, L"do", Do);
    table.widgetCommands = WidgetCommands;
}
