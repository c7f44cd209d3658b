// The application's services: the dialog registry with its modal layers, loading, tinting
// and copying images and the set of live images, sound shortcuts, volumes and muting, and
// opening web addresses.
#include "framework/ZarnAppBase.h"

#include "framework/Color.h"
#include "graphics/Image.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"
#include "sound/MusicInterface.h"
#include "sound/SoundInstance.h"
#include "sound/SoundManager.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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

Dialog* ZarnAppBase::GetDialog(int id)
{
    auto it = dialogMap.find(id);
    return it == dialogMap.end() ? nullptr : it->second;
}

void ZarnAppBase::AddDialog(Dialog* dialog)
{
    if (dialog)
        AddDialogWithId(dialog->serial, dialog);
}

void ZarnAppBase::AddDialogWithId(int id, Dialog* dialog)
{
    if (!dialog)
        return;
    // The dialog already under this id stays: taking it out first would queue for deletion
    // the very dialog that is being added.
    if (GetDialog(id) != dialog) {
        if (Dialog* old = GetDialog(id)) {
            // Every entry of the old dialog goes before it is queued for deletion, so the
            // registry never holds a dialog that the safe-delete list is about to delete.
            for (auto it = dialogMap.begin(); it != dialogMap.end();) {
                if (it->second == old && it->first != id)
                    it = dialogMap.erase(it);
                else
                    ++it;
            }
            dialogList.remove(old);
            dialogList.push_back(old);
            RemoveDialogById(id);
        }
        dialogMap[id] = dialog;
        dialogList.push_back(dialog);
    }
    // A dialog added back while its deletion is still pending must not be deleted later.
    CancelSafeDelete(dialog);

    if (!widgetManager)
        return;
    widgetManager->AddWidget(dialog);
    if (dialog->manager != widgetManager) {
        // It left the tree while being added (its removal was already asked for), queued for
        // deletion when it is the tree's to delete: no entry may be left pointing at it.
        for (auto it = dialogMap.begin(); it != dialogMap.end();)
            it = it->second == dialog ? dialogMap.erase(it) : std::next(it);
        dialogList.remove(dialog);
        return;
    }
    // Added again while it is modal: one layer, or removing it would leave it modal.
    const auto& layers = widgetManager->modalStack;
    const bool hasLayer = std::any_of(layers.begin(), layers.end(),
                                      [dialog](const ModalEntry& layer) { return layer.widget == dialog; });
    if (dialog->IsModal() && dialog->manager == widgetManager && !hasLayer) {
        widgetManager->PushModalLayer(dialog);
        OnModalAdded();
    }
    dialog->OnDialogAdded();
}

void ZarnAppBase::RemoveDialog(Dialog* dialog)
{
    if (dialog)
        RemoveDialogById(dialog->serial);
}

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
    if (deleteWidget)
        dialog->deleteWhenRemoved = 1;
    if ((removeWidget || deleteWidget) && widgetManager)
        widgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        OnModalRemoved();
        if (widgetManager)
            widgetManager->PopModalLayer(dialog);
    }
    return true;
}

int ZarnAppBase::GetDialogCount() { return static_cast<int>(dialogMap.size()); }
void ZarnAppBase::OnModalAdded() {}
void ZarnAppBase::OnModalRemoved() {}

Image* ZarnAppBase::GetImage(const std::string& path, bool premultiply, int columns, int rows, int flags)
{
    return Image::LoadFromFile(path, premultiply, columns, rows, static_cast<uint32_t>(flags));
}

void ZarnAppBase::ColorizeImage(Image* image, const Color& colour)
{
    if (!image)
        return;
    uint32_t* pixels = image->GetBits();
    if (!pixels)
        return;
    // Components outside 0..255 would carry into the next channel.
    auto scale = [](uint32_t pixel, int shift, int32_t factor) {
        const int64_t value = static_cast<int64_t>((pixel >> shift) & 0xFF) * std::clamp(factor, 0, 255) / 255;
        return static_cast<uint32_t>(std::min<int64_t>(value, 255)) << shift;
    };
    const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        pixels[i] = scale(p, 24, colour.alpha) | scale(p, 16, colour.red) | scale(p, 8, colour.green) |
                    scale(p, 0, colour.blue);
    }
    image->BitsChanged();
}

Image* ZarnAppBase::CopyImage(Image* source)
{
    if (!source)
        return nullptr;
    Image* copy = new Image(false);
    copy->Create(source->width, source->height);
    const uint32_t* from = source->GetBits();
    uint32_t* to = copy->GetBits();
    if (from && to)
        std::memcpy(to, from, static_cast<size_t>(source->width) * static_cast<size_t>(source->height) * sizeof(uint32_t));
    copy->BitsChanged();
    copy->premultiplied = source->premultiplied;
    copy->CopyCelLayout(source);
    return copy;
}

void ZarnAppBase::AddImageToSet(Image* image)
{
    ZarnAppBase* app = gZarnApp;
    if (!app || !image)
        return;
    ScopedLock lock(app->imageLock);
    app->imageSet.insert(image);
}

void ZarnAppBase::RemoveImageFromSet(Image* image)
{
    ZarnAppBase* app = gZarnApp;
    if (!app || !image)
        return;
    ScopedLock lock(app->imageLock);
    app->imageSet.erase(image);
}

bool ZarnAppBase::OpenURL(const std::string& url, bool shutdownAfter)
{
    // A second click while the browser starts does nothing.
    if (urlPending && url == pendingUrl)
        return true;
    shutdownAfterUrl = shutdownAfter;
    urlPending = 1;
    pendingUrl = url;
    urlOpenTime = GetTickCount();
    HINSTANCE result = ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<intptr_t>(result) > 32)
        return true;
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
