// Sound shortcuts, volumes and muting; the dialog registry, images and web addresses in the
// form they take before the widget tree and the image readers are part of the program.
#include "framework/ZarnAppBase.h"

#include "framework/WidgetManagerCalls.h"
#include "sound/MusicInterface.h"
#include "sound/SoundInstance.h"
#include "sound/SoundManager.h"

#include <algorithm>

void ZarnAppBase::PlaySoundEffect(int soundId)
{
    if (!soundManager)
        return;
    if (SoundInstance* instance = soundManager->GetSoundInstance(soundId))
        instance->Play(false, true);
}

void ZarnAppBase::PlaySoundEffectPanned(int soundId, int pan)
{
    if (!soundManager)
        return;
    if (SoundInstance* instance = soundManager->GetSoundInstance(soundId)) {
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

double ZarnAppBase::GetMasterVolume() { return soundManager ? soundManager->GetMasterVolume() : 0.0; }

void ZarnAppBase::SetMasterVolume(double volume)
{
    if (soundManager)
        soundManager->SetMasterVolume(volume);
}

double ZarnAppBase::GetMusicVolume() { return musicVolume; }
double ZarnAppBase::GetSfxVolume() { return sfxVolume; }

void ZarnAppBase::SetMusicVolume(double volume)
{
    musicVolume = volume;
    if (musicInterface)
        musicInterface->SetVolume(IsMuted() ? 0.0 : volume);
}

void ZarnAppBase::SetSfxVolume(double volume)
{
    sfxVolume = volume;
    if (soundManager)
        soundManager->SetVolume(IsMuted() ? 0.0 : volume);
}

bool ZarnAppBase::IsMuted() { return muteCount > 0; }

void ZarnAppBase::Mute(bool automatic)
{
    ++muteCount;
    if (automatic)
        ++autoMuteCount;
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
    if (musicInterface)
        musicInterface->PauseAllMusic();
}

void ZarnAppBase::Unmute(bool automatic)
{
    if (muteCount > 0) {
        --muteCount;
        if (automatic && autoMuteCount > 0)
            --autoMuteCount;
        // The user's own mutes are the difference: it may never go negative.
        autoMuteCount = std::min(autoMuteCount, muteCount);
    }
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
    if (musicInterface)
        musicInterface->ResumeAllMusic();
}

// The dialog registry keeps its books here; adding to and taking from the widget tree,
// modal layers and the ids taken from widget serials come with the widget toolkit.
Dialog* ZarnAppBase::GetDialog(int id)
{
    auto it = dialogMap.find(id);
    return it == dialogMap.end() ? nullptr : it->second;
}

void ZarnAppBase::AddDialog(Dialog*) {}

void ZarnAppBase::AddDialogWithId(int id, Dialog* dialog)
{
    RemoveDialogById(id);
    dialogMap[id] = dialog;
    dialogList.push_back(dialog);
}

void ZarnAppBase::RemoveDialog(Dialog*) {}

void ZarnAppBase::RemoveDialogById(int id) { RemoveDialogEx(id, true, true); }

bool ZarnAppBase::RemoveDialogEx(int id, bool removeWidget, bool deleteWidget)
{
    auto it = dialogMap.find(id);
    if (it == dialogMap.end())
        return false;
    Dialog* dialog = it->second;
    auto listed = std::find(dialogList.begin(), dialogList.end(), dialog);
    if (listed != dialogList.end())
        dialogList.erase(listed);
    dialogMap.erase(it);
    if (removeWidget || deleteWidget)
        WidgetManagerRemoveWidget(widgetManager, dialog);
    return true;
}

int ZarnAppBase::GetDialogCount() { return static_cast<int>(dialogMap.size()); }
void ZarnAppBase::OnModalAdded() {}
void ZarnAppBase::OnModalRemoved() {}

// Images load through the image readers once they are part of the program.
Image* ZarnAppBase::GetImage(const std::string&, bool, int, int, int) { return nullptr; }

// Opening a browser needs the shell's opener, which is not part of the program yet.
bool ZarnAppBase::OpenURL(const std::string& url, bool)
{
    OnUrlOpenFailed(url);
    return false;
}

void ZarnAppBase::OnUrlOpened(const std::string&)
{
    urlPending = 0;
    if (shutdownAfterUrl)
        Shutdown();
}

void ZarnAppBase::OnUrlOpenFailed(const std::string&) { urlPending = 0; }
