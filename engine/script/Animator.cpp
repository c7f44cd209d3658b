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

Animator::Animator() : dispatch(this) {}

Animator::~Animator() = default;

void Animator::Start(AnimationDefinition* def)
{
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
    // Each entry goes before its widget is removed, from a snapshot of the ids: a widget that
    // never reports its removal cannot keep this loop going, and nothing resumes meanwhile.
    stopping = true;
    std::vector<int32_t> objectIds;
    for (const auto& entry : objectsById)
        objectIds.push_back(entry.first);
    for (int32_t id : objectIds) {
        auto it = objectsById.find(id);
        if (it == objectsById.end())
            continue;
        DynamicWidget* widget = it->second.first;
        auto named = objectsByName.find(it->second.second);
        if (named != objectsByName.end() && named->second == widget)
            objectsByName.erase(named);
        objectsById.erase(it);
        if (widget->parent)
            widget->RemoveFromParent();
    }
    std::vector<int32_t> buttonIds;
    for (const auto& entry : buttonsById)
        buttonIds.push_back(entry.first);
    for (int32_t id : buttonIds) {
        auto it = buttonsById.find(id);
        if (it == buttonsById.end())
            continue;
        ButtonWidget* button = it->second.button;
        auto named = buttonsByName.find(it->second.name);
        if (named != buttonsByName.end() && named->second.button == button)
            buttonsByName.erase(named);
        buttonsById.erase(it);
        if (button && button->parent)
            button->RemoveFromParent();
    }
    stopping = false;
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
    waitState = WaitNone;
    if (definition) {
        block = &definition->statements;
        position = static_cast<int32_t>(block->size());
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
        callStack.push_back(CallFrame{block, position});
        block = &gAnimationDefinitions[request.target].statements;
        position = 0;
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

bool Animator::IsFinished() const
{
    const size_t size = block ? block->size() : 0;
    return position >= static_cast<int32_t>(size) && callStack.empty();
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
    if (!block || position < 0 || position >= static_cast<int32_t>(block->size()))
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

void Animator::Update(float elapsed)
{
    switch (waitState) {
    case WaitTimer:
    case WaitPress:
    case WaitDepress:
        if (waitTimer > 0) {
            waitTimer -= elapsed;
            if (waitTimer <= 0)
                Execute(true);
        }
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
        if (waitTimer > 0) {
            waitTimer -= elapsed;
            if (waitTimer <= 0)
                ResumeAfterClickWait(false);
        }
        break;
    case WaitPassLimit:
        Execute(false);
        break;
    default:
        break;
    }
}

void Animator::OnObjectRemoved(int id)
{
    bool found = false;
    auto byId = objectsById.find(id);
    if (byId != objectsById.end()) {
        auto named = objectsByName.find(byId->second.second);
        if (named != objectsByName.end() && named->second == byId->second.first)
            objectsByName.erase(named);
        objectsById.erase(byId);
        found = true;
    } else {
        for (auto it = objectsByName.begin(); it != objectsByName.end(); ++it) {
            if (it->second && it->second->serial == id) {
                objectsByName.erase(it);
                found = true;
                break;
            }
        }
    }

    if ((waitState == WaitObject || waitState == WaitAnimation) && waitId == id) {
        // The awaited object may be deleted soon, shown or not: forget it in either case.
        waitObject = nullptr;
        waitAnimation = nullptr;
        if (IsHostShown() && !stopping)
            Execute(true);
    }

    if (found)
        return;
    auto button = buttonsById.find(id);
    if (button != buttonsById.end()) {
        auto named = buttonsByName.find(button->second.name);
        if (named != buttonsByName.end() && named->second.button == button->second.button)
            buttonsByName.erase(named);
        buttonsById.erase(button);
        return;
    }
    for (auto it = buttonsByName.begin(); it != buttonsByName.end(); ++it) {
        if (it->second.button && it->second.button->serial == id) {
            buttonsByName.erase(it);
            return;
        }
    }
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

void Animator::OnButtonPress(int id)
{
    const AnimatorRequest* found = FindButton(id);
    if (!found)
        return;
    AnimatorRequest request = *found;
    if (waitState == WaitPress && GetText(L"button") == request.name)
        Execute(true);
    else if (!request.depress)
        RunRequest(request);
}

void Animator::OnButtonClick(int id)
{
    const AnimatorRequest* found = FindButton(id);
    if (!found)
        return;
    AnimatorRequest request = *found;
    if (waitState == WaitDepress && GetText(L"button") == request.name)
        Execute(true);
    else if (request.depress)
        RunRequest(request);
}

void Animator::OnMenuClosed(int id)
{
    if (!noticeMenu || noticeMenu->serial != id)
        return;
    noticeMenu = nullptr;
    if (waitState != WaitNotice)
        return;
    if (unpauseHost) {
        unpauseHost = false;
        if (Menu* host = GetHostMenu())
            host->SetPauseWhenInactive(savedPauseWhenInactive);
    }
    Execute(true);
}
