// The statement executor: it moves from statement to statement, into child statements and
// back through call frames and loop passes, applies the statement conditions, offers each
// statement to the host and then to the command table's rows in their order.
#include "engine/script/Animator.h"
#include "engine/script/ScriptCommandTable.h"
#include "engine/widgets/DynamicWidget.h"
#include "framework/Debug.h"
#include "widgets/ButtonWidget.h"

namespace {

bool HasRaw(const AnimationStatement& s, const wchar_t* attribute) { return s.attributes.count(attribute) != 0; }

// Several entries may share a command word: one that lacks its required attribute or answers
// NotHandled leaves the statement to the next match. The attribute test looks only for presence,
// so an empty value passes.
CommandResult RunRow(const ScriptCommandTable& table, CommandRow row, CommandContext& context)
{
    for (const ScriptCommand& command : table.Row(row)) {
        if (command.word != context.statement.command)
            continue;
        if (!command.requiredAttribute.empty() && !HasRaw(context.statement, command.requiredAttribute.c_str()))
            continue;
        const CommandResult result = command.handler(context);
        if (result != CommandResult::NotHandled)
            return result;
    }
    return CommandResult::NotHandled;
}

// Offers the statement to the rows in their order, with each row's condition.
CommandResult RunCommand(Animator& animator, AnimationStatement& s)
{
    const ScriptCommandTable& table = ScriptCommandTable::Get();
    CommandContext context{animator, s};
    const bool hasId = HasRaw(s, L"id");
    const bool hasButton = HasRaw(s, L"button");
    CommandResult result = RunRow(table, CommandRow::Waits, context);
    // A statement with an id skips this row, so the same word can still reach the rows of the
    // object it names.
    if (result == CommandResult::NotHandled && !hasId)
        result = RunRow(table, CommandRow::ScriptStop, context);
    if (result == CommandResult::NotHandled)
        result = RunRow(table, CommandRow::Create, context);
    if (result == CommandResult::NotHandled)
        result = RunRow(table, CommandRow::Calls, context);
    if (result != CommandResult::NotHandled)
        return result;

    // Once the object is found the statement ends in this branch: what the Object row does not
    // claim goes to the widget commands, and the later rows are not tried. An id that finds
    // nothing falls through to them.
    if (DynamicWidget* object = animator.FindObject(L"id")) {
        context.object = object;
        result = RunRow(table, CommandRow::Object, context);
        if (result != CommandResult::NotHandled)
            return result;
        if (table.widgetCommands)
            table.widgetCommands(context, object);
        return CommandResult::GoOn;
    }
    if (hasButton) {
        auto it = animator.buttonsByName.find(animator.GetText(L"button"));
        if (it != animator.buttonsByName.end() && it->second.button) {
            context.button = &it->second;
            ButtonWidget* target = it->second.button;
            result = RunRow(table, CommandRow::Button, context);
            if (result != CommandResult::NotHandled)
                return result;
            if (table.widgetCommands)
                table.widgetCommands(context, target);
            return CommandResult::GoOn;
        }
    }

    for (CommandRow row : {CommandRow::Untargeted, CommandRow::Layers, CommandRow::Order, CommandRow::Flow,
                           CommandRow::Sound}) {
        result = RunRow(table, row, context);
        if (result != CommandResult::NotHandled)
            return result;
    }
    // A statement with a name that gets this far stops here even when no variable command claims
    // it; it reaches neither the listener nor the host widget.
    if (HasRaw(s, L"name")) {
        result = RunRow(table, CommandRow::Variables, context);
        return result == CommandResult::NotHandled ? CommandResult::GoOn : result;
    }
    if (animator.listener) {
        result = RunRow(table, CommandRow::Signal, context);
        if (result != CommandResult::NotHandled)
            return result;
    }
    // The host is the target only when the statement names none. A command for an object or button
    // that was not found must not change the host instead.
    if (!hasId && !hasButton && table.widgetCommands && animator.hostContainer)
        table.widgetCommands(context, animator.hostContainer);
    return CommandResult::GoOn;
}

// Runs of the executor now in progress, one inside another (main thread only).
int32_t gNestedRuns = 0;

// Tied to scope so that every return from Execute lowers the count again. A copy would lower it
// twice, hence the deleted copy operations.
struct NestedRun {
    NestedRun() { ++gNestedRuns; }
    ~NestedRun() { --gNestedRuns; }
    NestedRun(const NestedRun&) = delete;
    NestedRun& operator=(const NestedRun&) = delete;
};

} // namespace

// Makes the same test as Execute, so a child allowed here is not put off when it runs. With 31
// runs in progress the child becomes the 32nd; with 32 it is refused.
bool Animator::MayStartChild(const std::wstring& scriptName)
{
    if (gNestedRuns < kMaxNestedRuns)
        return true;
    DebugPrint(L"Script %s not started: scripts already nest %d deep\r\n", scriptName.c_str(), gNestedRuns);
    return false;
}

// Only asks and pushes nothing, so it must be called before a frame is added: 999 frames leave
// room for one more, 1000 do not.
bool Animator::CallStackHasRoom()
{
    if (static_cast<int32_t>(callStack.size()) < kMaxCallFrames)
        return true;
    if (!callBoundReported)
        DebugPrint(L"Script %s holds %d calls and queued scripts; deeper ones run as empty scripts\r\n",
                   definition ? definition->name.c_str() : L"", kMaxCallFrames);
    callBoundReported = true;
    return false;
}

// With resume the run first steps past the current statement, into its children if it has any;
// without it, the statement at position is run itself. The run ends on a wait, at the script's
// end, at the statement limit, or when a newer run or reset has taken over.
void Animator::Execute(bool resume)
{
    // Raised before the nesting test, so that even a run put off to the next frame makes an outer
    // run of this script let go.
    const uint32_t epoch = ++runEpoch;
    if (gNestedRuns >= kMaxNestedRuns) {
        // Another handler or host ran this script from deep inside other scripts' runs.
        waitState = WaitPassLimit;
        deferredResume = resume;
        DebugPrint(L"Script %s nests %d runs deep; it goes on next frame\r\n",
                   definition ? definition->name.c_str() : L"", gNestedRuns);
        return;
    }
    const NestedRun nested;
    deferredResume = false;
    waitState = WaitNone;
    bool advance = resume;
    int32_t ran = 0;
    for (;;) {
        if (advance && position >= 0 && position < StatementCount(block)) {
            AnimationStatement& current = (*block)[position];
            if (!current.children.empty()) {
                // The saved position is already the one after the parent: children of statement 3
                // return to 4.
                callStack.push_back(CallFrame{block, position + 1});
                block = &current.children;
                position = 0;
            } else {
                ++position;
            }
        }

        bool nextPass = false;
        // A child block may be the last thing in its parent, so one turn can close several frames.
        // The outermost block has no frame and is left at its end for IsFinished to see.
        while (!callStack.empty() && position >= StatementCount(block)) {
            const CallFrame top = callStack.back();
            callStack.pop_back();
            block = top.block;
            position = top.position;
            // Compared after the pop: a loop begun with 2 frames on the stack has its body in the
            // third, so the body has ended when the size is back to 2.
            if (!loops.empty() && loops.back().depth == static_cast<int32_t>(callStack.size())) {
                LoopRecord& loop = loops.back();
                // The pass just ended is still in the count: 3 drops to 2 and then 1, each giving
                // another pass, and then to 0, which ends the loop after three.
                if (loop.count == 0 || --loop.count != 0) {
                    block = loop.block;
                    position = loop.position;
                    nextPass = true;
                    break;
                }
                loops.pop_back();
            }
        }
        // Set before the next pass begins, so that the recorded loop statement is stepped from and
        // not run a second time.
        advance = true;
        if (nextPass)
            continue;

        if (IsFinished()) {
            waitState = WaitNone;
            OnScriptDone();
            return;
        }

        // Statements skipped by their condition count as well. The one that exceeds the limit has
        // not run yet, and position still points at it.
        if (++ran > kPassStatementLimit) {
            // A script that never waits would hold the frame for ever; it goes on next frame.
            waitState = WaitPassLimit;
            DebugPrint(L"Script %s ran %d statements without waiting; it goes on next frame\r\n",
                       definition ? definition->name.c_str() : L"", kPassStatementLimit);
            return;
        }

        AnimationStatement& s = (*block)[position];
        if (!s.cond.empty() && !IsTrue(s.cond))
            continue;
        if (!s.unless.empty() && IsTrue(s.unless))
            continue;

        const int handled = HandleCommand(s);
        // The epoch is tested before an answer of 2 is followed, because the host may have
        // restarted or moved the script inside the call; position and block then belong to the
        // newer run.
        if (handled == 1 || runEpoch != epoch)
            return;
        if (handled == 2)
            continue;

        const CommandResult result = RunCommand(*this, s);
        if (runEpoch != epoch)
            return;
        switch (result) {
        case CommandResult::Wait:
            return;
        case CommandResult::Jumped:
            // The command has set block and position itself; advancing would skip the statement it
            // jumped to.
            advance = false;
            break;
        default:
            break;
        }
    }
}
