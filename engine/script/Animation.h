#pragma once
// A widget that hosts a script: the host class and an Animator in one object. The script runs
// only while the host is in a widget manager: entering runs it from its current statement
// (a wait starts over), leaving tells the listener that it completed, drops the mouse hook and
// stops its looping sounds, keeping its place. Ordinary removal from the parent skips the
// script to its end; DetachFromParent keeps it, and the next entry does not run it. The host
// must be an AnimationListener (menus and every PassiveWidget are). The trailing type
// arguments only tell the instances apart.
#include "engine/GameApp.h"
#include "engine/Menu.h"
#include "engine/NoticeMenuFactory.h"
#include "engine/script/Animator.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <string>
#include <utility>
#include <vector>

template <typename Host, typename T1, typename T2, typename T3>
class Animation : public Host, public Animator {
public:
    bool mouseCaptured = false;

    // The host is made from hostArgs; the script is prepared and runs once the host is shown.
    template <typename... HostArgs>
    explicit Animation(const std::wstring& scriptName, HostArgs&&... hostArgs)
        : Host(std::forward<HostArgs>(hostArgs)...)
    {
        hostContainer = this;
        StartByName(scriptName);
    }

    ~Animation() override
    {
        // Stop forgets every button, also those outside the tree that it cannot remove: note
        // them first, so none keeps reporting to this dispatch.
        std::vector<ButtonWidget*> buttons;
        for (auto& entry : buttonsById)
            if (entry.second.button)
                buttons.push_back(entry.second.button);
        Stop(true);
        for (ButtonWidget* button : buttons)
            if (button->listener == &dispatch)
                button->listener = nullptr;
        if (noticeMenu && gGameApp && gGameApp->noticeMenuFactory)
            gGameApp->noticeMenuFactory->ForgetMenuListener(noticeMenu, &dispatch);
        noticeMenu = nullptr;
    }

    void UpdateFractionUnpaused(float elapsed) override
    {
        Host::UpdateFractionUnpaused(elapsed);
        Update(elapsed);
    }

    void OnAddedToManager(WidgetManager* manager) override
    {
        Host::OnAddedToManager(manager);
        // A click wait reached while hidden recorded the capture with no manager to hook into;
        // the statement run again below finds it recorded and would not hook it either.
        if (mouseCaptured && this->manager) {
            dispatch.pressSeen = false;
            this->manager->AddMouseHook(&dispatch);
        }
        if (killed) {
            killed = false;
            return;
        }
        if (position < StatementCount(block) || !callStack.empty())
            Execute(false);
    }

    void OnRemovedFromManager(WidgetManager* manager) override
    {
        if (listener)
            listener->OnAnimationComplete(GetHostId());
        if (mouseCaptured)
            SetMouseCapture(false);
        StopSoundLoops();
        Host::OnRemovedFromManager(manager);
    }

    void OnAddedToContainer(WidgetContainer* parent) override
    {
        Host::OnAddedToContainer(parent);
        if (!listener)
            if (auto* parentListener = dynamic_cast<AnimationListener*>(parent))
                parentListener->Listen(this);
    }

    void OnRemovedFromContainer(WidgetContainer* parent) override
    {
        if (!killed)
            SkipToEnd();
        Host::OnRemovedFromContainer(parent);
    }

    void DetachFromParent() override
    {
        killed = true;
        Host::DetachFromParent();
    }

    void OnAnimationComplete(int id) override
    {
        runningAnimations.erase(id);
        // A child removed by Stop reports here: nothing resumes while the script's widgets go.
        if (waitState == WaitAnimation && waitId == id && !IsStopping())
            Execute(true);
    }

    bool IsHostShown() override { return this->manager != nullptr; }
    int GetHostId() override { return this->serial; }

    void SetMouseCapture(bool on) override
    {
        if (on == mouseCaptured)
            return;
        mouseCaptured = on;
        if (!this->manager)
            return;
        if (on) {
            dispatch.pressSeen = false;
            this->manager->AddMouseHook(&dispatch);
        } else {
            this->manager->RemoveMouseHook(&dispatch);
        }
    }

    Menu* GetHostMenu() override { return dynamic_cast<Menu*>(this->pauseOwner); }
};
