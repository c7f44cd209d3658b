// Animator: its state, starting, queueing, jumping and stopping scripts, button requests, the
// per-frame update by wait state and the event handlers that resume a waiting script.
#include "engine/script/Animator.h"

#include "engine/GameApp.h"
#include "engine/Menu.h"
#include "engine/widgets/DynamicWidget.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"
#include "widgets/ButtonWidget.h"

#include <vector>

namespace {

// The object and button tables alike: the widget and the script name of an entry.
Widget* WidgetOf(const std::pair<DynamicWidget*, std::wstring>& entry) { return entry.first; }
Widget* WidgetOf(DynamicWidget* object) { return object; }
Widget* WidgetOf(const AnimatorRequest& request) { return request.button; }
const std::wstring& NameOf(const std::pair<DynamicWidget*, std::wstring>& entry) { return entry.second; }
const std::wstring& NameOf(const AnimatorRequest& request) { return request.name; }

// Erases the entry of the id, and the entry of its name while that still holds the same widget
// (a later widget may have taken the name).
template <typename ById, typename ByName>
bool ForgetEntry(int32_t id, ById& byId, ByName& byName, Widget** widget = nullptr)
{
    auto it = byId.find(id);
    if (it == byId.end())
        return false;
    Widget* entryWidget = WidgetOf(it->second);
    auto named = byName.find(NameOf(it->second));
    if (named != byName.end() && WidgetOf(named->second) == entryWidget)
        byName.erase(named);
    byId.erase(it);
    if (widget)
        *widget = entryWidget;
    return true;
}

// Erases the first name entry whose widget has the id.
template <typename ByName>
bool ForgetFirstNamed(int32_t id, ByName& byName, Widget** widget = nullptr)
{
    for (auto it = byName.begin(); it != byName.end(); ++it) {
        Widget* w = WidgetOf(it->second);
        if (w && w->serial == id) {
            byName.erase(it);
            if (widget)
                *widget = w;
            return true;
        }
    }
    return false;
}

// Each entry goes before its widget is removed, from a snapshot of the ids: a widget that
// never reports its removal cannot keep this going.
// Each entry goes before its widget is removed, from a snapshot of the ids: a widget that
// never reports its removal cannot keep this loop going. forget(widget) runs before removal.
template <typename ById, typename ByName, typename Forget>
void RemoveAll(ById& byId, ByName& byName, Forget forget)
{
    std::vector<int32_t> ids;
    for (const auto& entry : byId)
        ids.push_back(entry.first);
    for (int32_t id : ids) {
        Widget* w = nullptr;
        if (!ForgetEntry(id, byId, byName, &w) || !w)
            continue;
        forget(w);
        if (w->parent)
            w->RemoveFromParent();
    }
}

} // namespace

Animator::Animator() : dispatch(this) {}

Animator::~Animator() = default;

void Animator::Start(AnimationDefinition* def)
{
    ++runEpoch;
    callBoundReported = false;
    waitState = WaitNone;
    callStack.clear();
    loops.clear();
    definition = def;
    block = &def->statements;
    position = 0;
    if (block->empty()) {
        OnScriptEmpty();
        return;
    }
    if (IsHostShown())
        Execute(false);
}

void Animator::StartByName(const std::wstring& name) { Start(&gAnimationDefinitions[name]); }

void Animator::LoadAfter(AnimationDefinition* def)
{
    if (!CallStackHasRoom())
        return;
    const bool wasFinished = IsFinished();
    callStack.insert(callStack.begin(), CallFrame{&def->statements, 0});
    for (LoopRecord& loop : loops)
        ++loop.depth;
    if (!wasFinished)
        return;
    waitState = WaitNone;
    if (def->statements.empty())
        OnScriptEmpty();
    else if (IsHostShown())
        Execute(false);
}

void Animator::LoadAfterByName(const std::wstring& name) { LoadAfter(&gAnimationDefinitions[name]); }

void Animator::Jump(AnimationDefinition* def)
{
    if (IsIdle())
        SkipToEnd();
    LoadAfter(def);
}

void Animator::JumpByName(const std::wstring& name) { Jump(&gAnimationDefinitions[name]); }

bool Animator::RestartIfRunning(const std::wstring& name)
{
    if (!definition || definition->name != name)
        return false;
    Restart();
    return true;
}

void Animator::Restart()
{
    Stop(false);
    if (definition)
        Start(definition);
}

void Animator::Stop(bool clearVariables)
{
    // Nothing resumes while the script's widgets go.
    const bool wasStopping = stopping;
    stopping = true;
    // A removed layer is not written to again: the host takes its place.
    auto forgetLayer = [this](Widget* w) {
        ForgetLayer(w);
        TellLayerSharers(w->serial, w, false);
    };
    RemoveAll(objectsById, objectsByName, forgetLayer);
    RemoveAll(buttonsById, buttonsByName, forgetLayer);
    stopping = wasStopping;
    if (clearVariables)
        variables.clear();
}

void Animator::Finish()
{
    SkipToEnd();
    OnScriptDone();
}

void Animator::SkipToEnd()
{
    ++runEpoch;
    waitState = WaitNone;
    if (definition) {
        block = &definition->statements;
        position = StatementCount(block);
    } else {
        block = nullptr;
        position = 0;
    }
    callStack.clear();
    loops.clear();
}

int Animator::HandleCommand(AnimationStatement&) { return 0; }
void Animator::OnScriptDone() {}
void Animator::OnScriptEmpty() {}

bool Animator::IsAnyObjectAnimating()
{
    for (const auto& entry : objectsByName)
        if (entry.second && entry.second->IsAnimating())
            return true;
    if (!nameParent || nameParentLifetime.expired())
        return false;
    // A child sharing its parent's layer also waits for the parent's objects it can name.
    for (const auto& entry : nameParent->objectsByName)
        if (entry.second && !objectsByName.count(entry.first) && entry.second->IsAnimating())
            return true;
    return false;
}

void Animator::OnButtonAdded(AnimatorRequest&) {}

void Animator::RunRequest(AnimatorRequest& request)
{
    switch (request.kind) {
    case 1:
        StartByName(request.target);
        break;
    case 2:
        // Beyond the bound the call runs as an empty script: the statement runs again.
        if (CallStackHasRoom()) {
            callStack.push_back(CallFrame{block, position});
            block = &gAnimationDefinitions[request.target].statements;
            position = 0;
        }
        Execute(false);
        break;
    case 3:
        CustomRequest(request.target, request.parameter, request.object);
        break;
    default:
        break;
    }
}

void Animator::CustomRequest(const std::wstring&, const std::wstring&, int) {}

void Animator::RegisterObject(const std::wstring& name, DynamicWidget* widget)
{
    dispatch.AttachWidget(widget);
    objectsByName[name] = widget;
    objectsById[widget->serial] = {widget, name};
    if (hostContainer)
        hostContainer->AddWidget(widget);
}

DynamicWidget* Animator::FindObject(const std::wstring& attribute)
{
    const std::wstring name = GetText(attribute);
    if (name.empty())
        return nullptr;
    return FindObjectByName(name);
}

DynamicWidget* Animator::FindObjectByName(const std::wstring& name)
{
    auto it = objectsByName.find(name);
    if (it != objectsByName.end())
        return it->second;
    if (!nameParent || nameParentLifetime.expired())
        return nullptr;
    return nameParent->FindObjectByName(name);
}

WidgetContainer* Animator::GetHostContainer() { return dynamic_cast<WidgetContainer*>(this); }

void Animator::ForgetLayer(const WidgetContainer* layer)
{
    if (!layer)
        return;
    WidgetContainer* host = GetHostContainer();
    if (hostContainer == layer)
        hostContainer = host;
    for (WidgetContainer*& pushed : layerStack)
        if (pushed == layer)
            pushed = host;
}

void Animator::TellLayerSharers(int id, const Widget* gone, bool mayResume)
{
    std::erase_if(layerSharers, [](const auto& sharer) { return sharer.second.expired(); });
    // A copy: a resumed child may start children of its own.
    const auto sharers = layerSharers;
    for (const auto& [sharer, alive] : sharers)
        if (!alive.expired())
            sharer->OnSharedWidgetRemoved(id, gone, mayResume);
}

void Animator::OnSharedWidgetRemoved(int id, const Widget* gone, bool mayResume)
{
    ForgetLayer(gone);
    if ((waitState == WaitObject || waitState == WaitAnimation) && waitId == id) {
        waitObject = nullptr;
        waitAnimation = nullptr;
        if (mayResume && IsHostShown() && !stopping)
            Execute(true);
    }
    TellLayerSharers(id, gone, mayResume);
}

bool Animator::IsFinished() const
{
    return position >= StatementCount(block) && callStack.empty();
}

bool Animator::IsIdle() const
{
    return (IsFinished() && waitState == WaitNone) || (waitState == WaitTimer && waitTimer == 0);
}

void Animator::StopSoundLoops()
{
    for (auto& entry : soundLoops) {
        for (int32_t i = 0; i < entry.second; ++i)
            if (gGameApp)
                gGameApp->StopSoundLoop(entry.first);
        entry.second = 0;
    }
}

AnimationStatement* Animator::CurrentStatement() const
{
    if (position < 0 || position >= StatementCount(block))
        return nullptr;
    return &(*block)[position];
}

void Animator::SetClickVariable(bool clicked)
{
    const AnimationStatement* s = CurrentStatement();
    if (!s)
        return;
    auto it = s->attributes.find(L"clicked");
    if (it != s->attributes.end())
        SetVariableInt(it->second, clicked ? 1 : 0);
}

void Animator::ResumeAfterClickWait(bool clicked)
{
    SetClickVariable(clicked);
    SetMouseCapture(false);
    Execute(true);
}

bool Animator::TimerRunsOut(float elapsed)
{
    // A timer set to 0 or less never runs out.
    if (waitTimer <= 0)
        return false;
    waitTimer -= elapsed;
    return waitTimer <= 0;
}

void Animator::Update(float elapsed)
{
    switch (waitState) {
    case WaitTimer:
    case WaitPress:
    case WaitDepress:
        if (TimerRunsOut(elapsed))
            Execute(true);
        break;
    case WaitAnimating:
        if (!IsAnyObjectAnimating())
            Execute(true);
        break;
    case WaitObject:
        // Cleared when the awaited object left: nothing is left to wait for.
        if (!waitObject || !waitObject->IsAnimating())
            Execute(true);
        break;
    case WaitAnimation:
        if (!waitAnimation || waitAnimation->IsFinished())
            Execute(true);
        break;
    case WaitAllAnimations:
        if (runningAnimations.empty())
            Execute(true);
        break;
    case WaitSound: {
        SoundManager* sounds = gZarnApp ? gZarnApp->soundManager : nullptr;
        if (!sounds || !sounds->GetPlayingInstance(waitSoundId))
            ResumeAfterClickWait(false);
        break;
    }
    case WaitVoice: {
        MusicInterface* voices = gGameApp ? gGameApp->voiceInterface : nullptr;
        if (!voices || !voices->IsPlaying(waitSoundId))
            ResumeAfterClickWait(false);
        break;
    }
    case WaitClick:
        if (TimerRunsOut(elapsed))
            ResumeAfterClickWait(false);
        break;
    case WaitPassLimit:
        Execute(deferredResume);
        break;
    default:
        break;
    }
}

void Animator::OnObjectRemoved(int id)
{
    Widget* gone = nullptr;
    const bool found =
        ForgetEntry(id, objectsById, objectsByName, &gone) || ForgetFirstNamed(id, objectsByName, &gone);
    ForgetLayer(gone); // a removed layer is not written to again: the host takes its place

    if ((waitState == WaitObject || waitState == WaitAnimation) && waitId == id) {
        // The awaited object may be deleted soon, shown or not: forget it in either case.
        waitObject = nullptr;
        waitAnimation = nullptr;
        if (IsHostShown() && !stopping)
            Execute(true);
    }

    if (found) {
        TellLayerSharers(id, gone, !stopping);
        return;
    }
    auto awaited = buttonsByName.end();
    if ((waitState == WaitPress || waitState == WaitDepress) && waitTimer <= 0)
        awaited = buttonsByName.find(GetText(L"button"));
    const bool awaitedGoes =
        awaited != buttonsByName.end() && awaited->second.button && awaited->second.button->serial == id;
    if (!ForgetEntry(id, buttonsById, buttonsByName, &gone))
        ForgetFirstNamed(id, buttonsByName, &gone);
    ForgetLayer(gone);
    TellLayerSharers(id, gone, !stopping);
    // Nothing can press a removed button: a wait without a time would last for ever (one with
    // a time still ends when its time runs out).
    if (awaitedGoes && IsHostShown() && !stopping)
        Execute(true);
}

void Animator::OnClick()
{
    SetMouseCapture(false);
    const AnimationStatement* s = CurrentStatement();
    const bool clickEndsSound =
        (waitState == WaitSound || waitState == WaitVoice) && s && GetBool(L"click");
    if (waitState == WaitClick || clickEndsSound) {
        SetClickVariable(true);
        Execute(true);
    }
}

const AnimatorRequest* Animator::FindButton(int id) const
{
    auto it = buttonsById.find(id);
    return it == buttonsById.end() ? nullptr : &it->second;
}

void Animator::OnButtonEnter(int id)
{
    const AnimatorRequest* found = FindButton(id);
    if (!found || found->hover.empty())
        return;
    // A copy: the jumps may change the table.
    const AnimatorRequest request = *found;
    if (!request.leave.empty())
        JumpByName(request.leave);
    SetVariable(L"button-id", request.name);
    JumpByName(request.hover);
}

void Animator::OnButtonLeave(int id)
{
    const AnimatorRequest* found = FindButton(id);
    if (!found || found->leave.empty())
        return;
    const std::wstring leave = found->leave;
    JumpByName(leave);
}

void Animator::OnButtonEvent(int id, AnimatorWaitState awaitedBy, bool actsOnDepress)
{
    const AnimatorRequest* found = FindButton(id);
    if (!found)
        return;
    AnimatorRequest request = *found;
    if (waitState == awaitedBy && GetText(L"button") == request.name)
        Execute(true);
    else if (request.depress == actsOnDepress)
        RunRequest(request);
}

void Animator::OnButtonPress(int id) { OnButtonEvent(id, WaitPress, false); }

void Animator::OnButtonClick(int id) { OnButtonEvent(id, WaitDepress, true); }

void Animator::OnMenuClosed(int id)
{
    if (!noticeMenu || noticeMenu->serial != id)
        return;
    noticeMenu = nullptr;
    // The flag goes back with the notice, also when the script moved on meanwhile (started
    // again, jumped): else the host would stay unpaused for good.
    if (unpauseHost) {
        unpauseHost = false;
        if (Menu* host = GetHostMenu())
            host->SetPauseWhenInactive(savedPauseWhenInactive);
    }
    if (waitState == WaitNotice)
        Execute(true);
}
