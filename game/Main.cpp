// Entry point: WinMain makes the game's application, runs its start-up and main loop, then
// deletes it; main hands the process to WinMain as the platform would.
#include "framework/ZarnAppBase.h"
#include "game/MyGameApp.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Modules.h"
#include "platform/win32/Window.h"
#include "widgets/WidgetToolkitHooks.h"

#include <clocale>

// The command line is read by the application base itself.
int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    gInstanceHandle = instance;
    MyGameApp* app = new MyGameApp();
    app->Init();
    app->Start();
    delete app;
    return 0;
}

int main(int, char**)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // The device layer reaches the widget cursor and the mouse rectangles through these.
    InstallWidgetToolkitHooks();
    return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
