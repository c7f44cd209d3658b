#include "platform/win32/MessageBox.h"
#include "platform/win32/Utf8.h"
#include "platform/win32/Video.h"
#include "platform/win32/WindowBridge.h"

#include <SDL.h>

#include <cstdio>
#include <cwchar>
#include <mutex>
#include <string>

namespace {

std::mutex gHookMutex;
platform::MessageBoxHook gHook;

std::string Narrow(LPCWSTR text)
{
    return text ? platform::WideToUtf8(text, std::wcslen(text)) : std::string();
}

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
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        // The text must not be lost with the box: it goes where the user can still read it.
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
} // namespace platform
