/*
 * Collects stack frames of the calling thread in two ways. One hands CollectFrame to the unwinder,
 * which calls it frame by frame with a shared UnwindState; the other follows the chain of saved
 * frame pointers itself. Both fill the caller's array from the innermost kept frame outwards and
 * return the number stored.
 */
#include "platform/symbols/StackWalk.h"

#include "platform/symbols/FaultFilter.h"

#include <unwind.h>

namespace platform {

namespace {
struct UnwindState {
    uint64_t faultPc;
    // Frames still to drop when faultPc is 0. A skipFrames of 0 arrives here as 1, which drops
    // just the walking function itself.
    int skip;
    bool started;
    StackFrame* frames;
    int capacity;
    int count;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* data)
{
    auto* state = static_cast<UnwindState*>(data);
    int beforeInstruction = 0;
    const uint64_t pc = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (!state->started) {
        if (state->faultPc) {
            if (pc != state->faultPc)
                return _URC_NO_REASON;
        } else if (state->skip-- > 0) {
            return _URC_NO_REASON;
        }
        state->started = true;
    }
    if (pc == 0 || state->count >= state->capacity)
        return _URC_END_OF_STACK;
    state->frames[state->count].pc = pc;
    state->frames[state->count].frame = _Unwind_GetCFA(context);
    ++state->count;
    return _URC_NO_REASON;
}
} // namespace

int WalkStackByUnwinder(uint64_t faultPc, int skipFrames, StackFrame* frames, int capacity)
{
    // This walk's own frame is the first one the unwinder reports.
    UnwindState state{faultPc, skipFrames + 1, false, frames, capacity, 0};
    _Unwind_Backtrace(CollectFrame, &state);
    return state.count;
}

int WalkStackByFramePointers(uint64_t pc, uint64_t framePointer, StackFrame* frames, int capacity)
{
    int count = 0;
    while (count < capacity) {
        // Stored before the frame pointer is probed, so a bad one still yields this entry.
        frames[count].pc = pc;
        frames[count].frame = framePointer;
        ++count;
        uint64_t saved[2];
        if (framePointer % 8 != 0 || !FaultIsReadable(reinterpret_cast<const void*>(framePointer), sizeof(saved)))
            break;
        const uint64_t* words = reinterpret_cast<const uint64_t*>(framePointer);
        saved[0] = words[0];
        saved[1] = words[1];
        const uint64_t next = saved[0];
        // Demanding a strictly higher address keeps the walk finite: a frame that points to itself
        // or back down ends it.
        if (next % 8 != 0 || next <= framePointer || !FaultIsReadable(reinterpret_cast<const void*>(next), sizeof(saved)))
            break;
        pc = saved[1];
        framePointer = next;
    }
    return count;
}

} // namespace platform
