// The engine application's services while the program runs: the menu stack and the active
// menu, application pauses, sounds, music and voices, the voice volume setting, the system
// values scripts ask for, the profiles folder and the factories the game overrides.
#include "engine/GameApp.h"

#include "engine/Board.h"
#include "engine/Menu.h"
#include "engine/content/ContentTables.h"
#include "framework/PathUtils.h"
#include "framework/StringUtils.h"
#include "graphics/D3DInterface.h"
#include "platform/win32/Shell.h"
#include "sound/MusicInterface.h"
#include "sound/SoundPlayer.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

void GameApp::PushMenu(Menu* menu) { menuStack.push_back(menu); }

// Takes a menu off the stack wherever it stands; one not on it is ignored. With A, B and C stacked
// and C active, removing C gives B the focus, while removing A leaves C active and the focus
// alone.
void GameApp::PopMenu(Menu* menu)
{
    auto it = std::find(menuStack.begin(), menuStack.end(), menu);
    if (it == menuStack.end())
        return;
    const bool wasActive = menu == activeMenu;
    menuStack.erase(it);
    if (!wasActive)
        return;
    // Cleared before the focus moves, so that a SetActiveMenu call resulting from it does not call
    // SetActive on the departing menu.
    activeMenu = nullptr;
    if (!menuStack.empty() && widgetManager)
        widgetManager->SetFocus(menuStack.back());
}

void GameApp::OnMenuRemoved(Menu* menu)
{
    PopMenu(menu);
    // A menu closed while moved to the close list, or without a successor taking the focus,
    // must not stay behind as the active menu or on the list.
    if (activeMenu == menu)
        activeMenu = nullptr;
    // Does nothing when the menu is not on the list, as when CloseMarkedMenus has already popped
    // it.
    closeList.remove(menu);
}

// At most one menu is active: the old one is switched off before the new one is switched on. Null
// leaves none active, and passing the active menu again switches it off and on.
void GameApp::SetActiveMenu(Menu* menu)
{
    if (activeMenu)
        activeMenu->SetActive(false);
    activeMenu = menu;
    if (menu)
        menu->SetActive(true);
}

void GameApp::MarkAllMenusForClosing()
{
    // Moves the entries themselves, leaving the stack empty and keeping their order behind any
    // menus already marked.
    closeList.splice(closeList.end(), menuStack);
}

void GameApp::CloseMarkedMenus()
{
    // A menu leaves the list as it leaves the manager, so each one is taken off first.
    while (!closeList.empty()) {
        // The front is read afresh each round because removing one menu may take others off the
        // list through OnMenuRemoved, which would break an iterator held across the call.
        Menu* menu = closeList.front();
        closeList.pop_front();
        RemoveDialogById(menu->serial);
    }
}

void GameApp::OnAppFocusLost()
{
    ZarnAppBase::OnAppFocusLost();
    SetAppPaused(true);
}

void GameApp::OnAppFocusGained()
{
    ZarnAppBase::OnAppFocusGained();
    SetAppPaused(false);
}

// Pauses nest: after two pauses, one resume leaves the count at 1 and the board still paused; the
// second brings it to 0.
void GameApp::SetAppPaused(bool pause)
{
    // A preview, or a game that does not pause on focus loss, leaves the count untouched.
    if (previewParent || !pauseOnFocusLoss)
        return;
    if (pause) {
        ++pauseCount;
        SetCursor(0);
    } else if (pauseCount > 0) {
        // The count must not go below zero: at -1 the next pause would only bring it to 0 and the
        // board would stay unpaused.
        --pauseCount;
    }
    if (board)
        board->SetPaused(pauseCount >= 1);
    // The menu stays recorded as active while paused, so the last resume can switch the same one
    // on again.
    if (activeMenu)
        activeMenu->SetActive(pauseCount == 0);
}

void GameApp::PlaySoundEffectPanned(int soundId, int minGap)
{
    if (soundPlayer)
        soundPlayer->Play(soundId, minGap);
}

// Goes through the virtual method, so a game's override also receives sounds played by name.
void GameApp::PlaySoundByName(const std::wstring& name) { PlaySoundEffectPanned(GetSoundId(name), 0); }

void GameApp::StartSoundLoop(int soundId)
{
    if (soundPlayer)
        soundPlayer->StartSoundLoop(soundId);
}

void GameApp::StopSoundLoop(int soundId)
{
    if (soundPlayer)
        soundPlayer->StopSoundLoop(soundId);
}

void GameApp::StopAllSoundLoops()
{
    if (soundPlayer)
        soundPlayer->StopAllSoundLoops();
}

void GameApp::CrossfadeMusic(int trackId)
{
    if (!musicInterface)
        return;
    // Asked for before the new track starts, so that the fade-out is aimed at the music already
    // playing.
    musicInterface->FadeOutAll(true, 0.004);
    musicInterface->FadeIn(trackId, -1, 0.002, false);
}

void GameApp::PauseMusic()
{
    if (musicInterface)
        musicInterface->PauseAllMusic();
}

void GameApp::ResumeMusic()
{
    if (musicInterface)
        musicInterface->ResumeAllMusic();
}

void GameApp::PlayVoice(int voiceId)
{
    if (voiceInterface)
        voiceInterface->PlayMusic(voiceId, 0, true);
}

void GameApp::SetVoiceVolume(double volume)
{
    // Keeps the wanted volume even while muted, when the interface gets 0. Unmuting can then
    // restore it, and WriteToRegistry saves the real setting rather than silence.
    voiceVolume = volume;
    if (voiceInterface)
        voiceInterface->SetVolume(IsMuted() ? 0.0 : volume);
}

void GameApp::Mute(bool autoMute)
{
    ZarnAppBase::Mute(autoMute);
    // Follows the base call because SetVoiceVolume asks IsMuted: at 0.85 the interface now gets 0
    // while the member stays 0.85.
    SetVoiceVolume(voiceVolume);
    if (voiceInterface)
        voiceInterface->PauseAllMusic();
}

void GameApp::Unmute(bool autoMute)
{
    ZarnAppBase::Unmute(autoMute);
    SetVoiceVolume(voiceVolume);
    if (voiceInterface)
        voiceInterface->ResumeAllMusic();
}

void GameApp::WriteToRegistry()
{
    ZarnAppBase::WriteToRegistry();
    if (!registryKey.empty())
        RegistryWriteInteger("VoiceVolume", VolumeToPercent(voiceVolume));
}

void GameApp::ReadFromRegistry()
{
    ZarnAppBase::ReadFromRegistry();
    int value = 0;
    // Without a stored value the volume keeps what it had, 0.85 from the constructor. Only the
    // member changes here; SetVoiceVolume is what passes it to the interface.
    if (!registryKey.empty() && RegistryReadInteger("VoiceVolume", &value))
        voiceVolume = PercentToVolume(value);
}

// Answers are text, "1" or "0" for the known names; an unknown name gives an empty string.
std::wstring GameApp::GetSystemValue(const std::wstring& name)
{
    if (name == L"support-shader")
        return WStrFormat(L"%d", gShadersEnabled ? 1 : 0);
    if (name == L"debug" || name == L"mac")
        return L"0";
    return std::wstring();
}

std::string GameApp::GetProfilesFolder()
{
    // The first call settles the folder and creates it; later calls, or a folder set beforehand,
    // return at once without touching the disk.
    if (!profilesFolder.empty())
        return profilesFolder;
    profilesFolder = gAppDataFolder;
    if (profilesFolder.empty()) {
        // The same per-user data folder the framework chose, private to the user.
        char path[MAX_PATH + 1] = {};
        SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path);
        profilesFolder = RemoveTrailingSlash(path) + "/" + companyName + "/" + productName + "/";
    }
    MakeDirectories(profilesFolder);
    GrantEveryoneAccess(profilesFolder);
    return profilesFolder;
}

// Defaults for a game that overrides none of these: no buttons, the menu itself in place of a
// transition, and typed codes ignored.
ButtonWidget* GameApp::CreateButton(int, int, const std::wstring&) { return nullptr; }
ButtonWidget* GameApp::CreateTextButton(int, int, const std::wstring&) { return nullptr; }
Widget* GameApp::WrapInTransition(Menu* menu) { return menu; }
void GameApp::CheckTypedCode(const std::wstring&) {}
