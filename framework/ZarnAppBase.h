#pragma once
// The application object: one per process, reached through gZarnApp. It owns the windows,
// the widget manager, the device layer, the sound-effect manager, the music interface, the
// archive, the dialog registry, the deferred-message queue, the safe-delete list and the
// set of live images. Construct, Init, Start, delete.
#include "framework/CriticalSection.h"
#include "framework/QueuedMessage.h"
#include "framework/SafeDeleteEntry.h"
#include "graphics/ShownFrame.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/WinTypes.h"
#include "widgets/ButtonListener.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>

class WidgetManager;
class Dialog;
class D3DInterface;
class MusicInterface;
class SoundManager;
class PakInterface;
class Image;
class Color;
class Widget;
enum D3DInitResult : int32_t;

class ZarnAppBase : public ButtonListener {
public:
    // Names and paths
    std::string companyName;
    std::string productName;
    std::wstring title;
    std::string registryKey;
    std::string registryRoot;
    std::string programFolder;
    std::string programPath;

    // Settings and sizes
    int32_t dataVersion = 0;
    int32_t preferredX = -1;
    int32_t preferredY = -1;
    int32_t width = 640;
    int32_t height = 480;
    uint8_t stretchFullscreen = 0;
    double musicVolume = 0.85;
    double sfxVolume = 0.85;
    int32_t mouseSpeed = 0;
    int32_t systemMouseSpeed = 10;

    // Single instance and start-up state
    uint8_t commandLineParsed = 0;
    HANDLE instanceMutex = nullptr;
    uint8_t singleInstance = 1;
    uint32_t notifyMessage = 0;
    CriticalSection imageLock;
    WidgetManager* widgetManager = nullptr;
    std::map<int32_t, Dialog*> dialogMap;
    std::list<Dialog*> dialogList;
    uint32_t mainThreadId = 0;
    // Set by the crash hook on whichever thread crashed.
    std::atomic<uint8_t> crashed{0};
    // Read by the cursor thread.
    std::atomic<uint8_t> shuttingDown{0};
    uint8_t exitLoop = 0;
    uint8_t windowed = 1;
    uint8_t isWindowedNow = 1;
    uint8_t forceFullscreen = 0;
    uint8_t initialized = 0;
    uint32_t startTick = 0;
    HWND mainWindow = nullptr;
    HWND invisibleWindow = nullptr;
    HWND previewParent = nullptr;
    uint8_t isScreenSaver = 0;
    std::list<QueuedMessage> messageQueue;
    uint8_t tabletPC = 0;
    D3DInterface* d3dInterface = nullptr;
    ShownFrame shownFrame; // what the window shows, so that a frame drawn the same is not presented
    MusicInterface* musicInterface = nullptr;
    uint8_t registryRead = 0;
    std::string productVersion;
    Image* cursorImages[13] = {};
    uint8_t urlPending = 0;
    uint8_t shutdownAfterUrl = 0;
    std::string pendingUrl;
    uint32_t urlOpenTime = 0;
    uint32_t lastTimerTick = 0;
    uint32_t timerResumeTick = 0;
    int32_t muteCount = 0;
    int32_t autoMuteCount = 0;
    std::set<Image*> imageSet;

    // Main-loop state
    int32_t updatesSinceDraw = 0;
    int32_t frameTime = 10;
    uint8_t drawing = 0;
    uint8_t lastDrawNotPresented = 0;
    uint8_t updatedSinceDraw = 1;
    double updateCarry = 0.0;
    double elapsedAccumulator = 0.0;
    uint32_t lastElapsedTime = 0;
    uint32_t lastInputTime = 0;
    int32_t sleepCount = 0;
    int32_t drawCount = 0;
    int32_t updateCount = 0;
    int32_t loopState = 0;
    int32_t updateDepth = 0;
    double timeScale = 1.0;
    uint32_t lastDrawTime = 0;
    uint32_t nextDrawTime = 0;
    int32_t singleStep = 0;
    int32_t cursorNumber = 0;
    SoundManager* soundManager = nullptr;
    HCURSOR handCursor = nullptr;
    HCURSOR dragCursor = nullptr;
    std::list<SafeDeleteEntry> safeDeleteList;
    PakInterface* pakInterface = nullptr;
    uint8_t mouseInWindow = 0;
    uint8_t inMainLoop = 0;
    uint8_t active = 1;
    uint8_t minimized = 0;
    uint8_t disabled = 0;
    uint8_t hasFocus = 1;
    int32_t drawTimeTotal = 0;
    uint8_t showFps = 0;
    int32_t fpsMode = 0;
    int32_t presentTimeTotal = 0;
    // Shared with the loading and cursor threads.
    std::atomic<uint8_t> loadingThreadStarted{0};
    std::atomic<uint8_t> loadingThreadDone{0};
    std::atomic<uint8_t> loaded{0};
    std::atomic<uint8_t> loadingThrottle{0};
    std::atomic<uint8_t> shutdownRequested{0};
    std::atomic<uint8_t> cursorThreadRunning{0};
    uint8_t customCursors = 0;
    uint8_t forceRedraw = 0;
    uint8_t unicodeWindows = 0;
    int32_t loadingStepsTotal = 0;
    std::atomic<int32_t> loadingStepsDone{0}; // advanced by the loading thread
    uint8_t debugKeysEnabled = 0;
    int32_t refreshRate = 100;
    uint8_t vsyncBroken = 0;
    int32_t vsyncFastCount = 0;
    uint32_t vsyncCheckTime = 0;
    uint32_t vsyncCheckCount = 0;
    uint8_t waitForVSync = 0;

    ZarnAppBase();
    ZarnAppBase(const ZarnAppBase&) = delete;
    ZarnAppBase& operator=(const ZarnAppBase&) = delete;

    // Virtual operations in their slot order; the first seven are ButtonListener's.
    virtual bool RunTimingStep(bool allowSleep);
    virtual void UpdateTick();
    virtual bool RunUpdateTick();
    virtual void UpdateFraction(float updates);
    virtual void CreateMainWindow();
    virtual void ApplyCursor();
    virtual void OnLoadingDone();
    virtual ~ZarnAppBase();
    virtual MusicInterface* CreateMusicInterface(HWND window);
    virtual void AfterInitHook();
    virtual void BeforeShutdownHook();
    virtual void BeforeExitHook();
    virtual void LoadingThreadBody();
    virtual void WriteToRegistry();
    virtual void ReadFromRegistry();
    virtual void BeforeWindowHook();
    virtual void OnUrlOpenFailed(const std::string& url);
    virtual void OnUrlOpened(const std::string& url);
    virtual bool OpenURL(const std::string& url, bool shutdownAfter);
    virtual std::string GetProductVersion(const std::string& path);
    virtual void OnCrash();
    virtual std::string GetCrashReportHeader();
    virtual void GetCrashUploadFields(std::map<std::string, std::string>& fields);
    virtual void Shutdown();
    virtual void ParseCommandLine();
    virtual void SplitCommandLine(const std::string& text);
    virtual void OnCommandLineParam(const std::string& name, const std::string& value);
    virtual void HandleNotifyMessage(WPARAM wParam, LPARAM lParam);
    virtual void OnAlreadyRunning();
    virtual void Start();
    virtual void Init();
    virtual void BeforeDisplayInitHook();
    virtual void AfterDisplayInitHook();
    virtual bool KeepCurrentDirectory(const char* folder);
    virtual void PlaySoundEffectPanned(int soundId, int pan);
    virtual void PlaySoundEffect(int soundId);
    virtual double GetMasterVolume();
    virtual double GetMusicVolume();
    virtual double GetSfxVolume();
    virtual bool IsMuted();
    virtual void SetMasterVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    virtual int GetMouseSpeed();
    virtual void SetMouseSpeed(int speed);
    virtual void ApplyMouseSpeed(bool restoreSystem);
    virtual double GetLoadingProgress();
    virtual Image* GetImage(const std::string& path, bool premultiply, int columns, int rows, int flags);
    virtual void SetScreenMode(bool wantWindowed, bool force);
    virtual void RecreateDisplay();
    virtual Dialog* GetDialog(int id);
    virtual void AddDialog(Dialog* dialog);
    virtual void AddDialogWithId(int id, Dialog* dialog);
    virtual void RemoveDialog(Dialog* dialog);
    virtual void RemoveDialogById(int id);
    virtual bool RemoveDialogEx(int id, bool removeWidget, bool deleteWidget);
    virtual int GetDialogCount();
    virtual void OnModalAdded();
    virtual void OnModalRemoved();
    virtual void OnAppFocusGained();
    virtual void OnAppFocusLost();
    virtual bool IsSysCharHandled(int key);
    virtual bool OnDebugKey(int key);
    virtual void CloseRequestHook();
    virtual std::string GetCrashAttachmentPath();
    virtual bool ReservedHook(int first, int second);
    virtual bool DrawFrame();
    virtual void PresentFrame();
    virtual void BeforeInitHook();
    virtual void RunMainLoop();
    virtual bool RunLoopStep(bool* updated);
    virtual bool RunLoopUntilUpdate();
    virtual bool CanRestoreWindow();

    // Life cycle
    [[noreturn]] void Exit(int code);

    // Main loop
    void ResetTiming();
    void AccumulateElapsed();
    void RunQueuedDeletes();
    void CheckScreenSaverIdle(uint32_t now);
    // The loading throttle's sleep after a step that ran from stepStart to stepEnd and slept
    // for slept of it: twice the busy time less the sleep, at most 250; negative for none.
    static int32_t LoadingThrottlePause(uint32_t stepStart, uint32_t stepEnd, int32_t slept);
    // Queues an object taken out of the widget tree for deletion at the current depth.
    // An object already queued is not queued again: a widget removed, added back and removed
    // before the list runs would otherwise be deleted twice.
    template <typename T> void QueueSafeDelete(T* object)
    {
        for (const SafeDeleteEntry& entry : safeDeleteList)
            if (entry.object == static_cast<void*>(object))
                return;
        safeDeleteList.push_back(SafeDeleteEntry::For(updateDepth, object));
    }
    // An object put back to use (a widget added back to the tree) leaves the list.
    void CancelSafeDelete(const void* object)
    {
        safeDeleteList.remove_if([object](const SafeDeleteEntry& entry) { return entry.object == object; });
    }

    // Main window and display
    D3DInitResult InitDisplay();
    void SetStretchFullscreen(bool stretch);
    void UpdateFocusState();

    // Window procedure and deferred input
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool DispatchQueuedMessage();
    void ClearKeyDownTable();
    void CopyToClipboard(const std::string& text);
    std::string GetClipboard();

    // Command line, screensaver mode and message boxes
    bool ScreensaverFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void LogScreensaverError(const std::string& text);
    // On another thread than the main one these hand the box to the main thread and return
    // at once (ShowMessageBox with IDOK, its box's only answer): windows and boxes are the
    // main thread's alone, which shows them with ShowHandedOverBoxes.
    int ShowMessageBox(const std::string& text, const std::string& caption);
    void ShowFatalError(const std::string& text);
    void ShowFatalError(const std::wstring& text);
    // Main thread: shows the boxes other threads handed over, in their order.
    void ShowHandedOverBoxes();

    // Registry settings
    bool RegistryWrite(const std::string& valueName, uint32_t type, const void* data, uint32_t size);
    // Always writes through gZarnApp; false without an application object.
    static bool RegistryWriteString(const std::string& valueName, const std::string& text);
    bool RegistryWriteInteger(const std::string& valueName, int value);
    bool RegistryWriteBoolean(const std::string& valueName, bool value);
    bool RegistryRead(const std::string& valueName, uint32_t* type, void* data, uint32_t* size);
    bool RegistryReadInteger(const std::string& valueName, int* out);
    bool RegistryReadBoolean(const std::string& valueName, bool* out);
    // A volume 0..1 as the stored percent and back, clamped.
    static int VolumeToPercent(double volume);
    static double PercentToVolume(int percent);

    // Loading thread and cursor thread
    void StartLoadingThread();
    static void LoadingThreadEntry(void* app);
    void WaitForLoadingThread();
    void StartCursorThread();
    static void CursorThreadEntry(void* app);

    // Cursors
    void SetCursor(int number);
    int GetCursor();
    void SetCustomCursors(bool on);
    void SetCursorImage(int number, Image* image);
    // A widget the device layer draws as the cursor, or null to give the cursor back.
    void SetSoftwareCursor(Widget* cursor);

    // Images
    static void ColorizeImage(Image* image, const Color& colour);
    static Image* CopyImage(Image* source);
    // The set of live images of gZarnApp; nothing without an application object.
    static void AddImageToSet(Image* image);
    static void RemoveImageFromSet(Image* image);

    // Debug keys and diagnostics
    void TakeScreenshot();
    void DumpImageList();
    void ShowVideoStats();

private:
    // Whether a message the window procedure takes into the queue is appended, by the
    // queue's merging rules.
    bool ShouldQueue(UINT message) const;
    void CreateBuiltCursors();
    // The close check of the screensaver filter.
    bool ScreensaverCloseCheck(HWND window, UINT message);
    void AfterMessageBox();
    // The full-screen window steps aside for a box (true when it did) and comes back after it.
    bool MinimizeForBox();
    void RestoreAfterBox(bool minimizedForBox);
    // True when the box was left to the main thread (the caller is another thread).
    bool HandOverBox(const std::string& text, const std::string& caption, bool fatal);

    struct HandedOverBox {
        std::string text;
        std::string caption;
        bool fatal;
    };
    CriticalSection handedOverLock;
    std::deque<HandedOverBox> handedOverBoxes;
};

extern ZarnAppBase* gZarnApp;
// Read by the crash reporter, on any thread.
extern std::atomic<ZarnAppBase*> gCrashApp;
extern HMODULE gVersionModule;
typedef BOOL (*GetLastInputInfoProc)(PLASTINPUTINFO info);
extern GetLastInputInfoProc gGetLastInputInfo;
extern HINSTANCE gInstanceHandle;

// Main-loop state shared with the window procedure and the device layer.
extern uint8_t gScreenSaverIdle;
extern uint8_t gDeviceLost;
// The tick of the last monitor power-off request the window procedure saw.
extern uint32_t gLastMonitorPowerTick;
// The screensaver filter keeps its state for the process; tests start it afresh here.
void ResetScreensaverFilterState();
