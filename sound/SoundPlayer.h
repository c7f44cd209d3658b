#pragma once
#include <map>

class SoundInstance;
class SoundManager;
class ZarnAppBase;

struct SoundLoop {
    SoundInstance* instance = nullptr;
    int startCount = 0;
};

// Plays effects with a replay gap (one id at most once per gap of update steps) and looping
// sounds shared by start count.
class SoundPlayer {
public:
    ZarnAppBase* app;
    std::map<int, int> lastPlayed;
    std::map<int, SoundLoop> loops;
    int updateCount = 0;

    explicit SoundPlayer(ZarnAppBase* app);
    virtual ~SoundPlayer() = default;

    void Update();
    void Play(int id, int minGap);
    void StartSoundLoop(int id);
    void StopSoundLoop(int id);
    void StopAllSoundLoops();

private:
    SoundManager* Manager() const;
};
