#pragma once
#include "sound/MusicInfo.h"
#include "sound/MusicInterface.h"

#include "framework/CriticalSection.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <map>
#include <string>

// Music or voices over the BASS library: files are read whole and played from memory, as
// streams (wav, ogg, mp3) or tracker modules (any other extension); fades step once per
// Update under a master volume in percent.
class BassMusicInterface : public MusicInterface {
public:
    std::map<int, MusicInfo> tracks;
    int masterVolume = 100;
    int globalVolume = 40;
    uint32_t moduleLoadFlags = 4;

    explicit BassMusicInterface(HWND window);
    ~BassMusicInterface() override;

    bool LoadMusic(int id, const std::string& fileName) override;
    void PlayMusic(int id, int offset, bool noLoop) override;
    void StopMusic(int id) override;
    void PauseMusic(int id) override;
    void ResumeMusic(int id) override;
    void StopAllMusic() override;
    void UnloadMusic(int id) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int id, int offset, double speed, bool noLoop) override;
    void FadeOut(int id, bool stopWhenFaded, double speed) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void SetTrackVolume(int id, double volume) override;
    void SetTrackVolumeLimit(int id, double limit) override;
    bool IsPlaying(int id) override;
    void SetVolume(double volume) override;
    void SetMusicGain(int id, double gain) override;
    void Update() override;

private:
    void ApplyVolume(const MusicInfo& info);
    // Starts a stream as PlayMusic and FadeIn do.
    void PlayStreamAt(const MusicInfo& info, int offset, bool noLoop);
    void FreeTrack(MusicInfo& info);
    MusicInfo* Find(int id);

    // The loading thread adds tracks while the main thread walks them.
    mutable CriticalSection tracksLock;
};
