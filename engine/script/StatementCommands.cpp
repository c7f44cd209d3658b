// The control commands: the waits, the script stop, calls, queueing and "define", the layer
// and order commands, loops, "break", "continue", "if", "unless" and "signal".
#include "engine/GameApp.h"
#include "engine/Menu.h"
#include "engine/NoticeMenuFactory.h"
#include "engine/script/Animator.h"
#include "engine/script/ScriptCommandTable.h"
#include "engine/widgets/DynamicWidget.h"
#include "framework/Debug.h"
#include "widgets/WidgetContainer.h"

namespace {

using R = CommandResult;

R Wait(CommandContext& c)
{
    Animator& a = c.animator;
    // Goes straight on when nothing is animating; "wait-for-animations" has no such test and
    // enters its wait state each time.
    if (!a.IsAnyObjectAnimating())
        return R::GoOn;
    a.waitState = WaitAnimating;
    return R::Wait;
}

R WaitForAnimations(CommandContext& c)
{
    c.animator.waitState = WaitAllAnimations;
    return R::Wait;
}

R Pause(CommandContext& c)
{
    Animator& a = c.animator;
    a.waitTimer = a.GetFloat(L"time");
    // A time of 0 or less makes no wait at all. This test also keeps Pause from entering the state
    // that Persist sets up, a timer wait with waitTimer at 0.
    if (a.waitTimer <= 0)
        return R::GoOn;
    a.waitState = WaitTimer;
    return R::Wait;
}

R Persist(CommandContext& c)
{
    Animator& a = c.animator;
    // A timer wait holding 0 is how a persisting script is marked. It is set before the listener
    // is told, so the listener already finds the script waiting.
    a.waitTimer = 0;
    a.waitState = WaitTimer;
    if (a.listener)
        a.listener->OnAnimationPersist(a.GetHostId());
    return R::Wait;
}

R Click(CommandContext& c)
{
    Animator& a = c.animator;
    // Unlike Pause, a time of 0 is not skipped: the script waits for the click in any case.
    a.waitTimer = a.GetFloat(L"time");
    a.SetMouseCapture(true);
    a.waitState = WaitClick;
    return R::Wait;
}

void RestoreHostPause(Animator& a)
{
    if (!a.unpauseHost)
        return;
    // Cleared first, so a second call changes nothing. savedPauseWhenInactive has meaning only
    // while unpauseHost is true.
    a.unpauseHost = false;
    if (Menu* host = a.GetHostMenu())
        host->SetPauseWhenInactive(a.savedPauseWhenInactive);
}

R NoticeMenuCommand(CommandContext& c)
{
    Animator& a = c.animator;
    // The old notice is undone before a new one saves the host's flag. If the host had true, the
    // first notice saved true and set false; without the restore the second would save false, and
    // the host would never get true back.
    if (Menu* old = a.noticeMenu) {
        // The replaced notice gave the host its pause flag back only on its own close.
        RestoreHostPause(a);
        // Cleared before the removal, so anything the removal sets off no longer finds the old
        // notice as the current one.
        a.noticeMenu = nullptr;
        old->RemoveFromParent();
    }
    NoticeMenuFactory* factory = gGameApp ? gGameApp->noticeMenuFactory : nullptr;
    Menu* notice = factory ? factory->CreateNoticeMenu(a.GetText(L"text"), L"menu", &a.dispatch) : nullptr;
    if (!notice) {
        DebugPrint(L"Script notice \"%s\" cannot be shown: no notice menus\r\n", a.GetText(L"text").c_str());
        return R::GoOn;
    }
    a.noticeMenu = notice;
    Menu::Open(notice);
    // A notice that does not hold the script up leaves the host's pausing alone.
    if (a.GetBool(L"continue"))
        return R::GoOn;
    Menu* host = a.GetHostMenu();
    a.unpauseHost = host && a.GetBoolOr(L"unpause", true);
    // SetPauseWhenInactive returns the former value, which RestoreHostPause later hands back.
    if (a.unpauseHost)
        a.savedPauseWhenInactive = host->SetPauseWhenInactive(false);
    a.waitState = WaitNotice;
    return R::Wait;
}

R StopScript(CommandContext& c)
{
    // Returns Wait rather than GoOn so that the finished script does not run on into its next
    // statement.
    c.animator.Finish();
    return R::Wait;
}

R Call(CommandContext& c)
{
    Animator& a = c.animator;
    // Read before the arguments are set, because an argument may change a variable that the name
    // itself is built from.
    const std::wstring name = a.GetText(L"animation");
    for (const auto& attribute : c.statement.attributes)
        if (attribute.first != L"animation")
            a.SetVariable(attribute.first, a.GetText(attribute.first));
    if (!a.CallStackHasRoom()) {
        // As an empty script: straight on past the call, its children not run.
        ++a.position;
        return R::Jumped;
    }
    // The frame keeps the place to resume, one past the call: a call at position 4 stores 5. It
    // holds no variables, so the arguments set above overwrite variables of the same name in the
    // caller too.
    a.callStack.push_back(CallFrame{a.block, a.position + 1});
    // Looking up an unknown name adds an empty definition, so such a call runs no statements and
    // returns.
    a.block = &gAnimationDefinitions[name].statements;
    a.position = 0;
    return R::Jumped;
}

R LoadAfterCommand(CommandContext& c)
{
    c.animator.LoadAfterByName(c.animator.GetText(L"animation"));
    return R::GoOn;
}

R Define(CommandContext& c)
{
    // One at a time in name order: a later value may name a variable defined just before.
    for (const auto& attribute : c.statement.attributes)
        c.animator.SetVariable(attribute.first, c.animator.GetText(attribute.first));
    return R::GoOn;
}

R PushLayer(CommandContext& c)
{
    // Only saves the current layer, which stays in use until another command changes it. A pop
    // without a matching push leaves the layer as it is.
    c.animator.layerStack.push_back(c.animator.hostContainer);
    return R::GoOn;
}

R PopLayer(CommandContext& c)
{
    Animator& a = c.animator;
    if (!a.layerStack.empty()) {
        a.hostContainer = a.layerStack.back();
        a.layerStack.pop_back();
    }
    return R::GoOn;
}

template <bool inFront>
R Order(CommandContext& c)
{
    Animator& a = c.animator;
    DynamicWidget* first = a.FindObject(L"id1");
    DynamicWidget* second = a.FindObject(L"id2");
    if (!first || !second)
        return R::NotHandled;
    if (a.hostContainer) {
        if (inFront)
            a.hostContainer->PutInFront(first, second);
        else
            a.hostContainer->PutBehind(first, second);
    }
    return R::GoOn;
}

R Loop(CommandContext& c)
{
    Animator& a = c.animator;
    // A written count of 0 skips the loop and its body. HasAttribute keeps this apart from an
    // absent count, which means a loop without end.
    if (a.HasAttribute(L"count") && a.GetInt(L"count") == 0) {
        ++a.position;
        return R::Jumped;
    }
    // A record for an empty body would never be reached by the end of a pass, and would
    // stand in for the enclosing loop.
    if (c.statement.children.empty())
        return R::GoOn;
    int32_t count = a.GetInt(L"count");
    // A negative count runs without end, like no count, instead of counting down for ever.
    if (count < 0)
        count = 0;
    // Records where the loop statement stands and how deep the call stack is before the body is
    // entered. LeavePass relies on that depth, so the record must be made before the body's own
    // frame is pushed.
    a.loops.push_back(LoopRecord{a.block, a.position, count, static_cast<int32_t>(a.callStack.size())});
    return R::GoOn;
}

template <bool isBreak>
R LeavePass(CommandContext& c)
{
    Animator& a = c.animator;
    if (a.loops.empty())
        return R::GoOn;
    const int32_t depth = a.loops.back().depth;
    // Unwinds nested blocks and calls until only the body's frame lies above the loop. With a loop
    // at depth 2 the body is at 3 and an "if" inside it at 4, so a break there pops one frame and
    // makes the body the current block again.
    while (static_cast<int32_t>(a.callStack.size()) > depth + 1) {
        a.block = a.callStack.back().block;
        a.position = a.callStack.back().position;
        a.callStack.pop_back();
    }
    // Standing at the end of the body lets the normal end of a pass decide what follows.
    // "continue" leaves the count alone; "break" sets it to 1, making this the last pass even for
    // a loop without end.
    a.position = StatementCount(a.block);
    if (isBreak)
        a.loops.back().count = 1;
    return R::Jumped;
}

template <bool runWhen>
R Conditional(CommandContext& c)
{
    Animator& a = c.animator;
    // GoOn enters the children; a mismatch steps over the statement together with them. Jumped
    // tells the caller that position is already set.
    if (a.GetBool(L"cond") == runWhen)
        return R::GoOn;
    ++a.position;
    return R::Jumped;
}

R Signal(CommandContext& c)
{
    Animator& a = c.animator;
    // Both attributes are read before the listener runs, so variables it changes cannot affect
    // this statement.
    const std::wstring message = a.GetText(L"message");
    const bool stop = a.GetBool(L"stop");
    if (message == L"complete")
        a.listener->OnAnimationComplete(a.GetHostId());
    else
        a.listener->OnAnimationSignal(a.GetHostId(), message);
    return stop ? R::Wait : R::GoOn;
}

} // namespace

void RegisterStatementCommands(ScriptCommandTable& table)
{
    table.Add(CommandRow::Waits, L"wait", Wait);
    table.Add(CommandRow::Waits, L"wait-for-animations", WaitForAnimations);
    table.Add(CommandRow::Waits, L"pause", Pause);
    table.Add(CommandRow::Waits, L"persist", Persist);
    table.Add(CommandRow::Waits, L"click", Click);
    table.Add(CommandRow::Waits, L"notice-menu", NoticeMenuCommand);
    table.Add(CommandRow::ScriptStop, L"stop", StopScript);
    table.Add(CommandRow::Calls, L"call", Call);
    table.Add(CommandRow::Calls, L"load-after", LoadAfterCommand);
    table.Add(CommandRow::Calls, L"define", Define);
    table.Add(CommandRow::Layers, L"push-layer", PushLayer);
    table.Add(CommandRow::Layers, L"pop-layer", PopLayer);
    // Each pair of opposite words shares one template, with the flag choosing the side, so a
    // change to Order, LeavePass or Conditional affects both words.
    table.Add(CommandRow::Order, L"put-in-front", Order<true>);
    table.Add(CommandRow::Order, L"put-behind", Order<false>);
    table.Add(CommandRow::Flow, L"loop", Loop);
    table.Add(CommandRow::Flow, L"break", LeavePass<true>);
    table.Add(CommandRow::Flow, L"continue", LeavePass<false>);
    table.Add(CommandRow::Flow, L"if", Conditional<true>);
    table.Add(CommandRow::Flow, L"unless", Conditional<false>);
    table.Add(CommandRow::Signal, L"signal", Signal);
}
