/*
 * Emulates an open, change, close clipboard session on top of SDL's text clipboard. Text that is
 * set is converted to UTF-8 and waits in the shared state until CloseClipboard publishes it; reads
 * inside the session see that waiting text first. The other calls fail unless OpenClipboard
 * succeeded before them, and one mutex guards the state in each of them.
 */
#include "platform/win32/Clipboard.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Utf8.h"
#include "platform/win32/Video.h"

#include <SDL.h>

#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#define ERROR_CLIPBOARD_NOT_OPEN 1418L

namespace {

struct ClipboardState {
    std::mutex mutex;
    // One flag for the whole process: a second OpenClipboard fails until the first session is
    // closed, whichever thread asks.
    bool open = false;
    bool changed = false;       // set or emptied since opening
    std::string pending;        // UTF-8 text to publish on close
    std::string local;          // the clipboard when SDL has none
    std::vector<HGLOBAL> given; // blocks handed out by GetClipboardData
};

ClipboardState& State()
{
    // Allocated on first use and never deleted, so it remains usable while static objects are
    // destroyed at exit.
    static ClipboardState* state = new ClipboardState;
    return *state;
}

// Caller holds the lock.
void FreeGiven(ClipboardState& state)
{
    for (HGLOBAL block : state.given)
        GlobalFree(block);
    state.given.clear();
}

// Caller holds the lock, since the fallback text is shared. SDL returns an allocated string, which
// is copied and then released with SDL_free.
std::string ReadSystem(ClipboardState& state)
{
    if (!platform::EnsureVideo())
        return state.local;
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

// The text of a block up to its terminator, never past its end.
std::string NarrowFromBlock(HANDLE data)
{
    SIZE_T size = GlobalSize(data);
    const auto* bytes = static_cast<const char*>(GlobalLock(data));
    std::string text = bytes ? std::string(bytes, strnlen(bytes, size)) : std::string();
    GlobalUnlock(data);
    return text;
}

std::string WideFromBlock(HANDLE data)
{
    // Counted in whole wchar_t elements, so odd bytes at the end of a block are never read as a
    // character.
    SIZE_T count = GlobalSize(data) / sizeof(wchar_t);
    const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
    std::string text;
    if (chars) {
        size_t n = 0;
        while (n < count && chars[n])
            ++n;
        text = platform::WideToUtf8(chars, n);
    }
    GlobalUnlock(data);
    return text;
}

} // namespace

BOOL OpenClipboard(HWND)
{
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.open)
        return FALSE;
    state.open = true;
    state.changed = false;
    state.pending.clear();
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    // Handles from earlier GetClipboardData calls die here too, not just on close.
    FreeGiven(state);
    state.changed = true;
    state.pending.clear();
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeGiven(state);
    // A session that only read leaves the system clipboard alone. One that emptied it and set
    // nothing publishes an empty text.
    if (state.changed) {
        if (platform::EnsureVideo())
            SDL_SetClipboardText(state.pending.c_str());
        else
            state.local = state.pending;
    }
    state.open = false;
    return TRUE;
}

// Takes ownership of the block only on success; after a null return the caller still has to free
// it.
HANDLE SetClipboardData(UINT format, HANDLE data)
{
    if ((format != CF_TEXT && format != CF_UNICODETEXT) || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (!GlobalLock(data)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    GlobalUnlock(data);
    // Both forms carry the same text; the wide one wins when both are given.
    std::string text = format == CF_TEXT ? NarrowFromBlock(data) : WideFromBlock(data);
    // Narrow text is taken only while nothing is pending, so the order of the two calls does not
    // matter: wide "A" then narrow "B" keeps "A", and so does narrow "B" then wide "A".
    if (format == CF_UNICODETEXT || state.pending.empty())
        state.pending = text;
    state.changed = true;
    GlobalFree(data); // the clipboard owns the block now
    // Serves as a success value only, because the block behind the handle has been freed.
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    if (format != CF_TEXT && format != CF_UNICODETEXT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    std::string text = state.changed ? state.pending : ReadSystem(state);
    // Null here means there is no text, and no error code is set for it.
    if (text.empty())
        return nullptr;
    HGLOBAL block;
    if (format == CF_TEXT) {
        block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        if (block)
            std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    } else {
        std::wstring wide = platform::Utf8ToWide(text);
        block = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
        if (block)
            std::wmemcpy(static_cast<wchar_t*>(GlobalLock(block)), wide.c_str(), wide.size() + 1);
    }
    if (!block)
        return nullptr;
    GlobalUnlock(block);
    // Each call makes a new block; recording it is what lets close or empty free it, so the caller
    // must not.
    state.given.push_back(block);
    return block;
}
