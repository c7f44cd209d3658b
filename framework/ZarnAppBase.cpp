// The application object's life cycle: construction, Init, Start, Shutdown, Exit, the
// destructor and the single-instance protocol.
#include "framework/ZarnAppBase.h"

#include "sound/BassMusicInterface.h"

#include "framework/ConfigStats.h"
#include "framework/Debug.h"
#include "framework/DebugOverlay.h"
#include "framework/PakInterface.h"
#include "framework/Parser.h"
#include "framework/PathUtils.h"
#include "framework/Random.h"
#include "framework/StringUtils.h"
#include "graphics/D3DInterface.h"
#include "graphics/J2KFile.h"
#include "graphics/TextureData.h"
#include "platform/win32/Cursors.h"
#include "platform/win32/Debug.h"
#include "platform/win32/DisplayGuard.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Files.h"
#include "platform/win32/Handles.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Modules.h"
#include "platform/win32/Mutex.h"
#include "platform/win32/Runtime.h"
#include "platform/win32/Shell.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"
#include "platform/win32/Version.h"
#include "platform/win32/Window.h"
#include "sound/DSoundManager.h"
#include "sound/MusicInterface.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Takes the one application object from construction to teardown in stages that must run in order.
// The constructor publishes the object and loads system libraries, Init reads settings, enters the
// program folder, opens the archive and creates windows and sound, and Start runs the main loop
// until it ends. Both stages return early once shuttingDown is set, so a Shutdown during start-up
// carries through. Shutdown stops activity and saves settings; the destructor calls it first, then
// releases what the object owns. Exit leaves through std::exit and calls neither.
ZarnAppBase* gZarnApp = nullptr;
std::atomic<ZarnAppBase*> gCrashApp{nullptr};
HMODULE gVersionModule = nullptr;
GetLastInputInfoProc gGetLastInputInfo = nullptr;
HINSTANCE gInstanceHandle = nullptr;

namespace {

// No download exists for the built-in sound layer; the text names where one would come from.
const wchar_t kDirectXDownload[] = L"the platform vendor's download site.";

// The whole path, however long: the program folder is changed into by Init.
std::string ReadProgramPath()
{
    std::vector<char> buffer(256);
    for (;;) {
        DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::string();
        // A cut-off path is reported as a length equal to the buffer size, so only a smaller
        // length proves the path complete. A 300-character path fills the first 256 bytes and
        // succeeds on the second round with 512.
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

// The extension is what follows the last dot, compared without regard to case: Saver.SCR passes,
// saver.scr.exe does not.
bool HasScreensaverExtension(const std::string& path)
{
    std::string name = GetFileName(path);
    size_t dot = name.rfind('.');
    return dot != std::string::npos && _stricmp(name.c_str() + dot + 1, "scr") == 0;
}

// Installed as a plain function pointer, so it reaches the object through gZarnApp; without one
// the text is dropped.
void ShowParserError(const std::wstring& text)
{
    if (gZarnApp)
        gZarnApp->ShowFatalError(text);
}

typedef HRESULT (*SHGetFolderPathProc)(HWND, int, HANDLE, DWORD, LPSTR);

// The folder function from the first of the two libraries that has it; *library is then
// the library to free.
SHGetFolderPathProc FindFolderFunction(HMODULE* library)
{
    for (const char* name : {"shell32.dll", "shfolder.dll"}) {
        HMODULE module = LoadLibraryA(name);
        if (!module)
            continue;
        FARPROC proc = GetProcAddress(module, "SHGetFolderPathA");
        if (proc) {
            *library = module;
            // The library stays loaded on this path because the returned address lies inside it.
            // The caller must finish calling before it frees the library.
            return reinterpret_cast<SHGetFolderPathProc>(proc);
        }
        FreeLibrary(module);
    }
    *library = nullptr;
    return nullptr;
}

// Looks at the directory entry without opening it, so a locked file or a folder of that name also
// counts as present. Init uses this to tell an unusable archive from an absent one.
bool ArchiveFilePresent(const char* name)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(name, &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}
} // namespace

ZarnAppBase::ZarnAppBase()
{
    gZarnApp = this;

    // Neither load is checked here. A missing dsound.dll ends the program in Init, while a missing
    // version.dll only leaves productVersion empty.
    gVersionModule = LoadLibraryA("version.dll");
    gDSoundModule = LoadLibraryA("dsound.dll");
    HMODULE user32 = GetModuleHandleA("user32.dll");
    gGetLastInputInfo = user32 ? reinterpret_cast<GetLastInputInfoProc>(GetProcAddress(user32, "GetLastInputInfo"))
                               : nullptr;

    programPath = ReadProgramPath();
    // Needs gVersionModule from above. A virtual call made in a constructor reaches this class's
    // own version, so a derived override has no effect here.
    productVersion = GetProductVersion(programPath);
    registryRoot = "SOFTWARE\\";
    programFolder = GetFileDir(programPath);

    startTick = GetTickCount();
    productName = "Product";
    title = L"ZarnApp";
    lastDrawTime = nextDrawTime = timeGetTime();
    musicVolume = 0.85;
    sfxVolume = 0.85;
    // The 10 remains if the query fails.
    int speed = 10;
    SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0);
    systemMouseSpeed = speed;

    widgetManager = new WidgetManager(this);
    tabletPC = GetSystemMetrics(SM_TABLETPC) != 0;
    // From here the crash reporter can reach the object on any thread; the paths, the version and
    // the widget manager are already set.
    gCrashApp = this;
    isScreenSaver = HasScreensaverExtension(programPath);

    gParserFatalErrorHook = &ShowParserError;

    // Problems the platform reports reach the debug log as well as stderr; a lost display
    // still saves the settings on the way out.
    platform::SetProblemHook([](const std::string& text) { LogLine(StringToWString(text), true); });
    platform::SetDisplayLostHandler([] {
        ZarnAppBase* app = gZarnApp;
        if (app && app->registryRead)
            app->WriteToRegistry();
    });
}

void ZarnAppBase::Init()
{
    // The thread that calls Init becomes the main thread. Until then the id is 0 and Shutdown
    // accepts a call from any thread.
    mainThreadId = GetCurrentThreadId();
    if (shuttingDown)
        return;

    if (!gDSoundModule) {
        std::wstring text = L"This application requires DirectX to run.  You can get DirectX at ";
        text += kDirectXDownload;
        MessageBoxW(nullptr, text.c_str(), L"You need DirectX", MB_ICONERROR);
        Exit(1);
    }

    // The data folder, notify message and mutex below are named after companyName and productName,
    // so an override can still set them here, before the settings are read.
    BeforeInitHook();
    ReadFromRegistry();

    // This relative folder is the fallback, replaced below when the system reports a common data
    // folder. C:\ProgramData then gives C:\ProgramData/company/product/.
    SetAppDataFolder("AppData/");
    HMODULE folderLibrary = nullptr;
    if (SHGetFolderPathProc getFolderPath = FindFolderFunction(&folderLibrary)) {
        char path[MAX_PATH + 1] = {};
        if (SUCCEEDED(getFolderPath(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path)))
            SetAppDataFolder(RemoveTrailingSlash(path) + "/" + companyName + "/" + productName + "/");
        FreeLibrary(folderLibrary);
    }

    // Has to precede the screensaver and folder steps, which act on what the options set, such as
    // the -changedir folder.
    if (!commandLineParsed)
        ParseCommandLine();

    if (isScreenSaver) {
        singleInstance = 0;
        if (shuttingDown)
            return;
        // A preview is shown inside another program's window, so it must stay windowed; a real
        // screensaver run takes the full screen.
        if (previewParent) {
            forceFullscreen = 0;
            windowed = 1;
            customCursors = 0;
        } else {
            forceFullscreen = 1;
            windowed = 0;
        }
    }

    if (!gInstanceHandle)
        gInstanceHandle = GetModuleHandleA(nullptr);

    // An override of KeepCurrentDirectory that returns true skips the change altogether. Failing
    // to enter the program's own folder is tolerated and start-up goes on in the current one.
    if (!KeepCurrentDirectory(programFolder.c_str()) && _chdir(programFolder.c_str()) != 0 &&
        !programFolder.empty() && programFolder != GetFileDir(programPath)) {
        // A folder named on the command line that cannot be entered is the user's mistake to
        // hear of, as an unknown option is.
        ShowFatalError("The folder given with -changedir cannot be entered: " + programFolder);
        Exit(1);
    }

    pakInterface = new PakInterface();
    // The name is relative, so this must follow the folder change. When no such file exists,
    // start-up continues with loose files.
    if (!pakInterface->AddArchive("main.pak") && ArchiveFilePresent("main.pak")) {
        // The folder holds the archive instead of the loose files: without it the program
        // would only show an empty window.
        const std::string archive =
            programFolder.empty() ? "main.pak" : RemoveTrailingSlash(programFolder) + "/main.pak";
        ShowFatalError("The content archive " + archive + " is damaged, truncated or not a plain file.");
        Exit(1);
    }

    // config.xml may replace the content version and the title.
    gConfigDataVersion = &dataVersion;
    gConfigTitle = &title;
    {
        // The inner braces end the config object while both pointers are still set; they are
        // cleared only afterwards.
        ConfigStats config;
    }
    gConfigDataVersion = nullptr;
    gConfigTitle = nullptr;

    // Windows gives every process that registers the same string the same message number, which is
    // how a second instance can address the first. OnAlreadyRunning posts it, so it is registered
    // before the mutex check.
    notifyMessage = RegisterWindowMessageW(StringToWString(productName + "Notify").c_str());

    if (!isScreenSaver) {
        // When the name already exists the call still returns a handle, and only the last error
        // tells the cases apart, so no other call may be added before it is read. The handle is
        // kept until the destructor so that later instances find the name.
        instanceMutex = CreateMutexW(nullptr, TRUE, StringToWString(productName + "Mutex").c_str());
        if (GetLastError() == ERROR_ALREADY_EXISTS)
            OnAlreadyRunning();
    }

    SeedRandom(GetTickCount());
    std::srand(GetTickCount());
    unicodeWindows = 1;

    WNDCLASSW windowClass = {};
    // Without this style Windows sends the main window no double-click messages.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &ZarnAppBase::WindowProc;
    windowClass.hInstance = gInstanceHandle;
    windowClass.hIcon = LoadIconA(gInstanceHandle, "IDI_MAIN_ICON");
    windowClass.lpszClassName = L"MainWindow";
    RegisterClassW(&windowClass);
    windowClass.style = 0;
    windowClass.hIcon = nullptr;
    windowClass.lpszClassName = L"InvisWindow";
    RegisterClassW(&windowClass);

    invisibleWindow = CreateWindowExW(0, L"InvisWindow", title.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr,
                                      gInstanceHandle, nullptr);
    // The window procedure is static, so the window itself carries the object pointer. Messages
    // sent during CreateWindowExW arrive while this value is still 0.
    SetWindowLongPtr(invisibleWindow, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));

    CreateBuiltCursors();

    // The last hook before width and height are used for the mouse rectangles, the screen check
    // and the window.
    BeforeWindowHook();
    widgetManager->SetMouseRects(Rect(0, 0, width, height), Rect(0, 0, width, height));
    // A window needs a screen more than 10 pixels larger in both directions. At the default 640 by
    // 480, a screen 650 wide gives 640 <= 640 and forces full screen, while 800 by 600 stays
    // windowed.
    if (GetSystemMetrics(SM_CXSCREEN) - 10 <= width || GetSystemMetrics(SM_CYSCREEN) - 10 <= height) {
        windowed = 0;
        forceFullscreen = 1;
    }

    CreateMainWindow();

    // A manager set earlier, for example by a hook, is kept. A new one needs the main window, so
    // this follows CreateMainWindow.
    if (!soundManager)
        soundManager = new DSoundManager(mainWindow);
    SetSfxVolume(sfxVolume);
    musicInterface = CreateMusicInterface(invisibleWindow);
    SetMusicVolume(musicVolume);

    if (isScreenSaver && !previewParent)
        SetCursor(11);

    AfterInitHook();
    // Set last, so an AfterInitHook override still sees 0.
    initialized = 1;
}

void ZarnAppBase::Start()
{
    if (shuttingDown)
        return;

    StartCursorThread();
    StartLoadingThread();

    ShowWindow(mainWindow, SW_SHOW);
    SetFocus(mainWindow);
    // Asks for one-millisecond timer resolution; the matching timeEndPeriod below must take the
    // same value.
    timeBeginPeriod(1);

    uint32_t t0 = timeGetTime();
    inMainLoop = 1;
    // Starting both clocks at loop entry keeps the time spent in Init from counting as idle or
    // elapsed time.
    lastInputTime = t0;
    lastTimerTick = t0;

    RunMainLoop();

    // Deletes what the last loop step queued, since no further step will do it.
    RunQueuedDeletes();
    inMainLoop = 0;
    WaitForLoadingThread();

    // Unsigned subtraction stays right when the millisecond clock wraps, which it does after about
    // 49.7 days.
    OutputDebugStringA(StrFormat("Seconds       = %g\r\n", static_cast<uint32_t>(timeGetTime() - t0) / 1000.0).c_str());
    OutputDebugStringA(StrFormat("Sleep Count   = %d\r\n", sleepCount).c_str());
    OutputDebugStringA(StrFormat("Update Count  = %d\r\n", updateCount).c_str());
    OutputDebugStringA(StrFormat("Draw Count    = %d\r\n", drawCount).c_str());
    OutputDebugStringA(StrFormat("Draw Time     = %d\r\n", drawTimeTotal).c_str());
    OutputDebugStringA(StrFormat("Screen Blt    = %d\r\n", presentTimeTotal).c_str());
    // The rate counts only time spent drawing and presenting, not the whole run: 600 frames in
    // 5000 ms give 120. The sum is 64-bit so that two large totals cannot overflow, and the test
    // prevents division by zero.
    int64_t measured = static_cast<int64_t>(drawTimeTotal) + presentTimeTotal;
    if (measured > 0)
        OutputDebugStringA(StrFormat("Avg FPS       = %d\r\n", static_cast<int>(drawCount * 1000LL / measured)).c_str());

    timeEndPeriod(1);
    // Runs before the save, so settings changed by an override are stored.
    BeforeExitHook();
    WriteToRegistry();
}

void ZarnAppBase::Shutdown()
{
    // Another thread only leaves a request and returns, with nothing shut down yet; windows belong
    // to the main thread.
    if (mainThreadId != 0 && GetCurrentThreadId() != mainThreadId) {
        shutdownRequested = 1;
        return;
    }
    if (shuttingDown)
        return;

    shuttingDown = 1;
    exitLoop = 1;
    BeforeShutdownHook();

    // The cursor thread reads shuttingDown, so the flag must be set before this wait.
    while (cursorThreadRunning)
        Sleep(10);

    if (musicInterface)
        musicInterface->StopAllMusic();
    if (mainWindow)
        ShowWindow(mainWindow, SW_HIDE);
    ApplyMouseSpeed(true);
    // Without the test, a shutdown before the settings were read would save defaults over the
    // stored values.
    if (registryRead)
        WriteToRegistry();
    UnloadJ2KCodec();
}

void ZarnAppBase::Exit(int code)
{
    // The pointer speed is a system-wide setting that outlives the process, so it is given back on
    // this way out too.
    ApplyMouseSpeed(true);
    std::exit(code);
}

ZarnAppBase::~ZarnAppBase()
{
    // Does nothing if Shutdown already ran. Called from here, virtual calls no longer reach
    // derived overrides, so a derived class that needs its BeforeShutdownHook must have Shutdown
    // called before deletion.
    Shutdown();
    // The loader may still use the archive and the device layer: it finishes first.
    WaitForLoadingThread();

    // Leaving the tree queues each dialog for deletion (unless its creator keeps it): the
    // queue runs once the manager is gone.
    for (auto& [id, dialog] : dialogMap) {
        (void)id;
        if (widgetManager)
            widgetManager->RemoveWidget(dialog);
    }
    dialogMap.clear();
    dialogList.clear();

    if (invisibleWindow) {
        // Cleared first, because DestroyWindow sends messages to the window procedure while the
        // object is being torn down.
        SetWindowLongPtr(invisibleWindow, GWL_USERDATA, 0);
        DestroyWindow(invisibleWindow);
        invisibleWindow = nullptr;
    }

    delete widgetManager;
    widgetManager = nullptr;
    RunQueuedDeletes();
    ReleaseDebugOverlay();

    delete d3dInterface;
    d3dInterface = nullptr;
    delete musicInterface;
    musicInterface = nullptr;
    delete soundManager;
    soundManager = nullptr;
    delete pakInterface;
    pakInterface = nullptr;

    // Outlives the sound manager, which was created with this window's handle.
    if (mainWindow) {
        SetWindowLongPtr(mainWindow, GWL_USERDATA, 0);
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }

    if (handCursor)
        DestroyCursor(handCursor);
    if (dragCursor)
        DestroyCursor(dragCursor);

    // A hook that someone else has installed since is left in place.
    if (gParserFatalErrorHook == &ShowParserError)
        gParserFatalErrorHook = nullptr;
    platform::SetProblemHook(nullptr);
    platform::SetDisplayLostHandler(nullptr);
    gZarnApp = nullptr;
    gCrashApp = nullptr;
    // Held until late, so an instance started during teardown still finds this one.
    if (instanceMutex)
        CloseHandle(instanceMutex);
    // The sound manager is deleted before the library is unloaded.
    if (gDSoundModule) {
        FreeLibrary(gDSoundModule);
        gDSoundModule = nullptr;
    }
    if (gVersionModule) {
        FreeLibrary(gVersionModule);
        gVersionModule = nullptr;
    }
}

void ZarnAppBase::OnAlreadyRunning()
{
    // With singleInstance off, Init simply carries on as a further instance.
    if (!singleInstance)
        return;
    // Zero means the registration failed. The broadcast reaches top-level windows of other
    // programs too, and the zero wParam is what HandleNotifyMessage accepts.
    if (notifyMessage != 0)
        PostMessageA(HWND_BROADCAST, notifyMessage, 0, 0);
    // Handing over to the running instance is a normal end.
    Exit(0);
}

void ZarnAppBase::HandleNotifyMessage(WPARAM wParam, LPARAM)
{
    if (wParam != 0)
        return;
    WINDOWPLACEMENT placement = {};
    // GetWindowPlacement requires the length to be filled in. Restoring only a minimized window
    // keeps a maximized one from shrinking.
    placement.length = sizeof(placement);
    if (GetWindowPlacement(mainWindow, &placement) && placement.showCmd == SW_SHOWMINIMIZED)
        ShowWindow(mainWindow, SW_RESTORE);
    SetForegroundWindow(mainWindow);
}

// The caller takes ownership; the object Init stores is deleted by the destructor.
MusicInterface* ZarnAppBase::CreateMusicInterface(HWND window)
{
    return new BassMusicInterface(window);
}

std::string ZarnAppBase::GetProductVersion(const std::string& path)
{
    typedef DWORD (*SizeProc)(LPCSTR, LPDWORD);
    typedef BOOL (*InfoProc)(LPCSTR, DWORD, DWORD, LPVOID);
    typedef BOOL (*QueryProc)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    static SizeProc getSize = nullptr;
    static InfoProc getInfo = nullptr;
    static QueryProc query = nullptr;
    // The three addresses are looked up once and kept; if one is absent the version is empty and
    // the next call tries again.
    if (!getSize || !getInfo || !query) {
        if (!gVersionModule)
            return std::string();
        getSize = reinterpret_cast<SizeProc>(GetProcAddress(gVersionModule, "GetFileVersionInfoSizeA"));
        getInfo = reinterpret_cast<InfoProc>(GetProcAddress(gVersionModule, "GetFileVersionInfoA"));
        query = reinterpret_cast<QueryProc>(GetProcAddress(gVersionModule, "VerQueryValueA"));
        if (!getSize || !getInfo || !query)
            return std::string();
    }

    DWORD size = getSize(path.c_str(), nullptr);
    if (size == 0)
        return std::string();
    std::vector<char> buffer(size);
    if (!getInfo(path.c_str(), 0, size, buffer.data()))
        return std::string();
    // Both blocks are US English (0409), first with the Unicode code page (04B0, 1200), then with
    // Windows Latin (04E4, 1252). A file with other languages alone yields an empty version.
    for (const char* block : {"\\StringFileInfo\\040904B0\\ProductVersion", "\\StringFileInfo\\040904E4\\ProductVersion"}) {
        void* text = nullptr;
        UINT length = 0;
        // The text points into the local buffer and is copied before that goes. The length may
        // include the terminator, so strnlen stops at whichever comes first.
        if (query(buffer.data(), block, &text, &length) && text && length > 0)
            return std::string(static_cast<const char*>(text), strnlen(static_cast<const char*>(text), length));
    }
    return std::string();
}

void ZarnAppBase::OnLoadingDone() { ReleaseVertexScratchBuffers(); }

// These hooks are empty, so an override need not call the base version.
void ZarnAppBase::AfterInitHook() {}
void ZarnAppBase::BeforeShutdownHook() {}
void ZarnAppBase::BeforeExitHook() {}
void ZarnAppBase::BeforeWindowHook() {}
void ZarnAppBase::BeforeDisplayInitHook() {}
void ZarnAppBase::AfterDisplayInitHook() {}
void ZarnAppBase::BeforeInitHook() {}
// Returning true leaves the current directory alone, and main.pak is then looked for there.
bool ZarnAppBase::KeepCurrentDirectory(const char*) { return false; }
bool ZarnAppBase::ReservedHook(int, int) { return false; }
bool ZarnAppBase::CanRestoreWindow() { return !disabled; }
