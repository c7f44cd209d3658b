#pragma once
// Symbol-library stand-in, stack walks of the faulting thread, both async-signal-safe:
// the unwinder's walk (call-frame information, so it also crosses the system libraries,
// which are built without frame pointers) and a frame-pointer walk that probes every frame
// before reading it (our own code is built with frame pointers).
// Not provided: walks of other threads, inline frames, parameter words (arguments travel
// in registers on x86-64).
#include <cstdint>

namespace platform {

struct StackFrame {
    uint64_t pc = 0;    // program counter: the faulting instruction, then return addresses
    uint64_t frame = 0; // the frame's address (canonical frame address, or the frame pointer)
};

// Unwinds the calling thread. With faultPc set, the walk starts at the frame of that
// instruction (a signal handler's own frames are skipped) and gives 0 when it is never
// reached; with faultPc 0, skipFrames of the caller's own frames are left out.
int WalkStackByUnwinder(uint64_t faultPc, int skipFrames, StackFrame* frames, int capacity);

// Follows saved frame pointers from (pc, frame pointer). Ends when the next frame is not
// 8-aligned, not above the current one or not readable; an unreadable first frame gives
// only the first line.
int WalkStackByFramePointers(uint64_t pc, uint64_t framePointer, StackFrame* frames, int capacity);

} // namespace platform
