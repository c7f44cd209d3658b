#include "platform/win32/MessageBox.h"
#include "platform/win32/Utf8.h"
#include "platform/win32/Video.h"
#include "platform/win32/WindowBridge.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <new>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

std::mutex gHookMutex;
platform::MessageBoxHook gHook;

// On X, SDL draws a box in a forked copy of this process. Both sides of the fork see this
// page: the copy notes its id in it, and an end signal of the program closes the box by it.
struct BoxProcess {
    std::atomic<pid_t> pid{0};      // the copy that draws the box on screen; 0 while none
    std::atomic<bool> closing{false}; // the program is ending: a copy that starts ends at once
};
BoxProcess* gBoxProcess = nullptr;
pid_t gBoxParent = 0;
std::atomic<bool> gClosing{false};
// Set on the thread that shows a box, so only its own fork is taken for the box's copy.
thread_local bool tShowingBox = false;

// In the forked copy, before SDL draws the box in it (async-signal-safe calls only).
void EnterBoxProcess()
{
    if (!tShowingBox || !gBoxProcess)
        return;
    // The program's handlers would only set flags that nobody reads here, so an end signal
    // would not end the box, and a fault would start a crash report of the program.
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction action;
        if (sigaction(sig, nullptr, &action) != 0)
            continue;
        if ((action.sa_flags & SA_SIGINFO) || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN))
            signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The box goes with the program, also when the program is killed; the check after it
    // catches a program that went before the request was made.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != gBoxParent)
        _exit(1);
    gBoxProcess->pid = getpid();
    if (gBoxProcess->closing)
        _exit(1);
}

bool PrepareBoxProcess()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* page = mmap(nullptr, sizeof(BoxProcess), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return;
        gBoxProcess = new (page) BoxProcess;
        pthread_atfork(nullptr, nullptr, &EnterBoxProcess);
    });
    return gBoxProcess != nullptr;
}

std::string Narrow(LPCWSTR text)
{
    return text ? platform::WideToUtf8(text, std::wcslen(text)) : std::string();
}

// Steps of 10 ms after a box in which the window takes back the focus.
constexpr int kFocusSettleSteps = 30;

int DefaultButton(UINT type) { return (type & MB_TYPEMASK) == MB_RETRYCANCEL ? IDCANCEL : IDOK; }

bool ValidAnswer(UINT type, int answer)
{
    if ((type & MB_TYPEMASK) == MB_RETRYCANCEL)
        return answer == IDRETRY || answer == IDCANCEL;
    return answer == IDOK;
}

int ShowOnScreen(HWND owner, const std::string& caption, const std::string& text, UINT type)
{
    Uint32 flags = 0;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        flags = SDL_MESSAGEBOX_ERROR;
        break;
    case MB_ICONWARNING:
        flags = SDL_MESSAGEBOX_WARNING;
        break;
    default:
        flags = SDL_MESSAGEBOX_INFORMATION;
        break;
    }
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    if ((type & MB_TYPEMASK) == MB_RETRYCANCEL) {
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDRETRY, "Retry"};
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
    } else {
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                            IDOK, "OK"};
    }
    SDL_MessageBoxData data = {};
    data.flags = flags;
    data.window = platform::SDLWindowFromHWND(owner);
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    if (PrepareBoxProcess())
        gBoxParent = getpid();
    const bool skipped = gClosing;
    tShowingBox = true;
    // A full-screen window minimises itself when it loses the focus, and the box takes the
    // focus: SDL would minimise the window again once the box is answered. The loss is taken
    // here, where it cannot; the display may hold the change of focus back a little while.
    const char* minimise = SDL_GetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS);
    const std::string kept = minimise ? minimise : "";
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    const int shown = skipped ? -1 : SDL_ShowMessageBox(&data, &pressed);
    if (!skipped && data.window && platform::OnVideoThread()) {
        for (int step = 0; step < kFocusSettleSteps; ++step) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
    }
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, minimise ? kept.c_str() : nullptr);
    tShowingBox = false;
    if (gBoxProcess)
        gBoxProcess->pid = 0;
    if (shown != 0) {
        // The text must not be lost with the box: it goes where the user can still read it.
        if (gClosing) {
            std::fprintf(stderr, "[%s] %s\n(%s: the program is ending)\n", caption.c_str(), text.c_str(),
                         skipped ? "the box was not shown" : "the box was closed");
            std::fflush(stderr);
            return 0;
        }
        std::string reason = SDL_GetError();
        std::fprintf(stderr, "[%s] %s\n(the message box could not be shown: %s)\n", caption.c_str(), text.c_str(),
                     reason.c_str());
        std::fflush(stderr);
        return 0;
    }
    // Closing the box without a button counts as its escape button.
    return pressed < 0 ? DefaultButton(type) : pressed;
}

} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    std::string captionText = caption ? caption : "Error";
    std::string bodyText = text ? text : "";
    platform::MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        hook = gHook;
    }
    if (hook || !platform::HasDisplay()) {
        std::fprintf(stderr, "[%s] %s\n", captionText.c_str(), bodyText.c_str());
        std::fflush(stderr);
        int answer = hook ? hook(captionText, bodyText, type) : 0;
        return ValidAnswer(type, answer) ? answer : DefaultButton(type);
    }
    int answer = ShowOnScreen(owner, captionText, bodyText, type);
    return ValidAnswer(type, answer) ? answer : DefaultButton(type);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    std::string narrowCaption = caption ? Narrow(caption) : std::string("Error");
    return MessageBoxA(owner, Narrow(text).c_str(), narrowCaption.c_str(), type);
}

namespace platform {
void SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHook = std::move(hook);
}

void CloseMessageBoxes()
{
    gClosing = true;
    if (!gBoxProcess)
        return;
    // Set before the id is read, and the copy notes its id before it reads this: one of the
    // two sees the other, so a box about to come up cannot slip past.
    gBoxProcess->closing = true;
    const pid_t box = gBoxProcess->pid;
    if (box > 0)
        kill(box, SIGKILL);
}

void ReopenMessageBoxes()
{
    gClosing = false;
    if (gBoxProcess)
        gBoxProcess->closing = false;
}
} // namespace platform
