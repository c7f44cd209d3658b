#pragma once
#include <string>

// Long sounds played as tracks by caller-chosen ids, each with its own fading volume under
// one master volume. This base plays nothing; the application uses it as is without sound.
class MusicInterface {
public:
    virtual ~MusicInterface();
    virtual bool LoadMusic(int id, const std::string& fileName);
    virtual void PlayMusic(int id, int offset, bool noLoop);
    virtual void StopMusic(int id);
    virtual void PauseMusic(int id);
    virtual void ResumeMusic(int id);
    virtual void StopAllMusic();
    virtual void UnloadMusic(int id);
    virtual void UnloadAllMusic();
    virtual void PauseAllMusic();
    virtual void ResumeAllMusic();
    virtual void FadeIn(int id, int offset, double speed, bool noLoop);
    virtual void FadeOut(int id, bool stopWhenFaded, double speed);
    virtual void FadeOutAll(bool stopWhenFaded, double speed);
    virtual void SetTrackVolume(int id, double volume);
    virtual void SetTrackVolumeLimit(int id, double limit);
    virtual bool IsPlaying(int id);
    virtual void SetVolume(double volume);
    virtual void SetMusicGain(int id, double gain);
    virtual void Update();
};
