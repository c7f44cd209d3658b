#pragma once
// The engine's application: the framework's application plus content loading in two passes
// (intro and persistent groups on the main thread in Init, the rest on the loading thread
// behind the loading bar), the splash sequence, the menu stack and its active menu, pausing,
// sounds, music and voices, and the factories the game overrides. Reached through gGameApp.
//
// GameApp.cpp holds the life cycle and the splash sequence, GameAppServices.cpp the services
// used while the program runs.
#include "framework/ZarnAppBase.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <string>

class Board;
class ButtonWidget;
class Menu;
class MusicInterface;
class NoticeMenuFactory;
class SoundPlayer;
class TitleScreen;
class Widget;

class GameApp : public ZarnAppBase {
public:
    SoundPlayer* soundPlayer = nullptr;        // owned
    MusicInterface* voiceInterface = nullptr;  // owned; a derived class may make it before Init
    std::wstring playerName;
    bool loggingEnabled = false;
    bool showLogo = true;
    bool pauseOnFocusLoss = true;
    int32_t pauseCount = 0;
    std::string profilesFolder;
    Board* board = nullptr;
    int32_t splashCount = 0;
    TitleScreen* titleScreen = nullptr;
    bool loadingDone = false;
    std::list<Menu*> menuStack; // oldest first
    std::list<Menu*> closeList;
    Menu* activeMenu = nullptr;
    NoticeMenuFactory* noticeMenuFactory = nullptr; // not owned; registered by the dialogs
    double voiceVolume = 0.85;
    // Set by the loading thread at each step; the main thread's update redraws the title
    // screen for it, so the loading thread never touches a widget.
    std::atomic<bool> titleRedrawPending{false};

    GameApp(const std::string& productName, const std::string& productVersion, int width, int height);

    // Overrides of the base, in its slot order.
    void UpdateTick() override;
    void OnLoadingDone() override;
    ~GameApp() override;
    void LoadingThreadBody() override;
    void WriteToRegistry() override;
    void ReadFromRegistry() override;
    void Init() override;
    // The second argument is the replay gap in updates.
    void PlaySoundEffectPanned(int soundId, int minGap) override;
    void Mute(bool autoMute) override;
    void Unmute(bool autoMute) override;
    void OnAppFocusGained() override;
    void OnAppFocusLost() override;

    // New virtual operations, in slot order.
    virtual int GetExtraLoadingSteps();
    virtual void TitleScreenDone();
    virtual void PauseMusic();
    virtual void ResumeMusic();
    virtual ButtonWidget* CreateButton(int centreX, int y, const std::wstring& label);
    virtual ButtonWidget* CreateTextButton(int centreX, int y, const std::wstring& label);
    virtual Widget* WrapInTransition(Menu* menu);
    virtual void CheckTypedCode(const std::wstring& lastEight);
    virtual std::wstring GetSystemValue(const std::wstring& name);
    virtual TitleScreen* CreateTitleScreen() = 0;

    // Life cycle
    void ShowNextSplash();
    // Loading thread only.
    void AdvanceLoadingStep();

    // Menu stack
    void PushMenu(Menu* menu);
    void PopMenu(Menu* menu);
    // A menu leaves the widget manager: off the stack, no longer active, off the close list.
    void OnMenuRemoved(Menu* menu);
    void SetActiveMenu(Menu* menu);
    void MarkAllMenusForClosing();
    void CloseMarkedMenus();

    // Pausing
    void SetAppPaused(bool pause);

    // Sound, music and voices
    void PlaySoundByName(const std::wstring& name);
    void StartSoundLoop(int soundId);
    void StopSoundLoop(int soundId);
    void StopAllSoundLoops();
    void CrossfadeMusic(int trackId);
    void PlayVoice(int voiceId);
    void SetVoiceVolume(double volume);

    // Queries
    std::string GetProfilesFolder();

private:
    // Takes every widget out of the tree and deletes what is queued, while the services the
    // widgets' removal uses are still there.
    void RemoveAllWidgetsNow();
};

// Set by the constructor, cleared by the destructor (declared with the content library).
#include "engine/content/AppPauseCount.h"
