/*
 * Holds the process's posted messages and feeds them to the program's message loop one at a time,
 * with timer and paint messages made on demand in the gaps. Posting stamps a message and appends
 * it to one shared queue. Peeking looks there, pumps SDL's events if nothing fits, looks again,
 * and only then searches the window table for a due timer or a window to paint. Dispatching passes
 * the message on to its window or timer callback. The queue, the registered names and the window
 * table have separate locks, and no function here holds two of them at once.
 */
#include "platform/win32/Messages.h"
#include "platform/win32/Errors.h"
#include "platform/win32/EventPump.h"
#include "platform/win32/Keys.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Mutex.h"
#include "platform/win32/Time.h"
#include "platform/win32/Utf8.h"
#include "platform/win32/WindowTable.h"

#include <cwctype>
#include <deque>
#include <map>

#define ERROR_INVALID_WINDOW_HANDLE 1400L

using platform::Windows;

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<MSG> messages;
};

Queue& TheQueue()
{
    // Never deleted, so a thread that still posts while the program exits finds a live queue.
    static Queue* queue = new Queue;
    return *queue;
}

struct RegisteredMessages {
    std::mutex mutex;
    std::map<std::wstring, UINT> byName; // lower-case name
    std::map<UINT, std::wstring> byNumber;
};

RegisteredMessages& Registered()
{
    static RegisteredMessages* registered = new RegisteredMessages;
    return *registered;
}

// A null window matches every message, and a range of 0 to 0 every number. Otherwise both ends
// count: 0x0100..0x0106 lets WM_SYSCHAR (0x0106) through and stops WM_SYSCOMMAND (0x0112).
bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// Finds the oldest message that fits, which need not be the front one; those passed over keep
// their order. Without `remove` the message stays queued and the next call finds it again. *msg is
// untouched when nothing fits.
bool TakeQueued(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax))
            continue;
        *msg = *it;
        // Erasing invalidates the iterator, so the copy comes first and the loop is left at once.
        if (remove)
            queue.messages.erase(it);
        return true;
    }
    return false;
}

// Takes the window table's lock, which is not recursive: a caller that already holds it would
// deadlock.
void Stamp(MSG* msg)
{
    msg->time = GetTickCount();
    std::lock_guard<std::mutex> lock(Windows().mutex);
    msg->pt = POINT{Windows().mouseX, Windows().mouseY};
}

// WM_TIMER and WM_PAINT are made when nothing else waits, as the platform does.
bool TakeGenerated(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    uint64_t now = platform::ClockNowNs() / 1000000ull;
    MSG candidate = {};
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        for (auto& entry : Windows().windows) {
            platform::WindowRecord& record = entry.second;
            if (window && record.handle != window)
                continue;
            // A timer of 50 ms that was due at 1000 and is looked at at 1230 gives one WM_TIMER,
            // and is next due at 1280. If the message is only peeked at, or the filter rejects it,
            // the timer stays due.
            for (platform::WindowTimer& timer : record.timers) {
                if (timer.dueMs > now)
                    continue;
                // The callback travels in lParam, where DispatchMessageA looks for it.
                candidate = MSG{record.handle, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.callback), 0, {}};
                if (!Matches(candidate, window, filterMin, filterMax))
                    continue;
                // One message however many periods passed; the next period starts now.
                if (remove)
                    timer.dueMs = now + timer.period;
                found = true;
                break;
            }
            if (found)
                break;
        }
        // Painting waits until no due timer fits the filter.
        if (!found) {
            for (auto& entry : Windows().windows) {
                platform::WindowRecord& record = entry.second;
                // A hidden or minimized window keeps its flag, so its paint message comes once it
                // can be seen.
                if (!record.needsPaint || !record.visible || record.minimized || (window && record.handle != window))
                    continue;
                candidate = MSG{record.handle, WM_PAINT, 0, 0, 0, {}};
                if (!Matches(candidate, window, filterMin, filterMax))
                    continue;
                // Cleared when taken, so a procedure that never validates cannot spin the loop.
                if (remove)
                    record.needsPaint = false;
                found = true;
                break;
            }
        }
    }
    if (!found)
        return false;
    // Must stay below the block above, which has to release the window table's lock first.
    Stamp(&candidate);
    *msg = candidate;
    return true;
}

} // namespace

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    bool remove = (removeFlags & PM_REMOVE) != 0;
    if (TakeQueued(msg, window, filterMin, filterMax, remove))
        return TRUE;
    platform::PumpEvents();
    // The pump may have queued input that fits, and that goes ahead of timers and painting.
    if (TakeQueued(msg, window, filterMin, filterMax, remove))
        return TRUE;
    return TakeGenerated(msg, window, filterMin, filterMax, remove) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    // The pump has already queued the characters of key presses.
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    // A timer with a callback bypasses the window's procedure. With lParam 0 the WM_TIMER is sent
    // like any other message.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    return platform::SendToWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A broadcast counts as posted even if no window receives it. Other instances are told only of
    // registered messages, because the name is what they are sent.
    if (window == HWND_BROADCAST) {
        platform::BroadcastLocally(message, wParam, lParam);
        std::wstring name = platform::RegisteredMessageName(message);
        if (!name.empty())
            platform::NotifyOtherInstances(name, wParam, lParam);
        return TRUE;
    }
    if (window) {
        // The lock has to end with this block: QueueMessage takes it again through Stamp.
        std::lock_guard<std::mutex> lock(Windows().mutex);
        if (!platform::FindWindowRecord(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    platform::QueueMessage(window, message, wParam, lParam);
    return TRUE;
}

// Closing is a chain: SC_CLOSE leads to WM_CLOSE, and only WM_CLOSE destroys the window. Each step
// is sent to the window as a message of its own, so its procedure can step in before the window is
// gone.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the window through the system menu's command.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            platform::SendToWindow(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The mask drops the low four bits, so 0xF063 still counts as SC_CLOSE (0xF060).
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            platform::SendToWindow(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    // Here 1 is consent: a 0 would refuse to restore the window or to let the session end.
    case WM_ERASEBKGND:
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION:
    case WM_NCACTIVATE:
        return 1;
    default:
        return 0;
    }
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring key = name;
    for (wchar_t& c : key)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    RegisteredMessages& registered = Registered();
    std::lock_guard<std::mutex> lock(registered.mutex);
    auto it = registered.byName.find(key);
    if (it != registered.byName.end())
        return it->second;
    // FNV-1a over the lower-case UTF-8 name: the same number in every process.
    std::string bytes = platform::WideToUtf8(key);
    uint32_t hash = 2166136261u;
    // Read as unsigned: a sign-extended byte above 0x7F would change the upper bits of the hash.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 16777619u;
    }
    // The remainder is 0..0x3FFF, which gives 0xC000..0xFFFF. The search below wraps inside that
    // range: after 0xFFFF comes 0xC000.
    UINT number = 0xC000 + (hash % 0x4000);
    // Two names of one process with the same hash still get numbers of their own; across
    // processes the notification carries the name, so this cannot confuse them.
    while (registered.byNumber.count(number))
        number = 0xC000 + ((number - 0xC000 + 1) % 0x4000);
    // Both maps change under one lock, so each number given out leads back to its name, in lower
    // case.
    registered.byName[key] = number;
    registered.byNumber[number] = key;
    return number;
}

namespace platform {

void QueueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg = {window, message, wParam, lParam, 0, {}};
    // Stamped before the queue is locked, so the two locks are never nested.
    Stamp(&msg);
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.messages.push_back(msg);
}

void DropQueuedMessages(HWND window)
{
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    std::erase_if(queue.messages, [window](const MSG& msg) { return msg.hwnd == window; });
}

void BroadcastLocally(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handles are copied out because QueueMessage needs the window table's lock for every
    // target.
    std::vector<HWND> targets;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        targets = TopLevelWindows();
    }
    for (HWND target : targets)
        QueueMessage(target, message, wParam, lParam);
}

std::wstring RegisteredMessageName(UINT message)
{
    RegisteredMessages& registered = Registered();
    std::lock_guard<std::mutex> lock(registered.mutex);
    auto it = registered.byNumber.find(message);
    return it == registered.byNumber.end() ? std::wstring() : it->second;
}

} // namespace platform
