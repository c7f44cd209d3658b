/*
 * Starts one-shot and looping effects through the application's sound manager, and does nothing
 * audible when there is none. Time is counted in Update calls, which the replay gap of Play
 * depends on. Loops are shared by id: each start must be matched by a stop, and the instance is
 * released at the last one.
 */
#include "sound/SoundPlayer.h"

#include "framework/ZarnAppBase.h"
#include "sound/SoundManager.h"

SoundPlayer::SoundPlayer(ZarnAppBase* owner) : app(owner) {}

SoundManager* SoundPlayer::Manager() const { return app ? app->soundManager : nullptr; }

void SoundPlayer::Update() { ++updateCount; }

void SoundPlayer::Play(int id, int minGap)
{
    auto it = lastPlayed.find(id);
    // Played at step 10 with a gap of 3, an id is refused up to step 13 and plays again at 14.
    if (it != lastPlayed.end() && updateCount - it->second <= minGap)
        return;
    if (SoundManager* manager = Manager())
        if (SoundInstance* instance = manager->GetSoundInstance(id))
            instance->Play(false, true);
    lastPlayed[id] = updateCount;
}

void SoundPlayer::StartSoundLoop(int id)
{
    auto it = loops.find(id);
    if (it != loops.end()) {
        ++it->second.startCount;
        // A loop stopped by "stop sound(s)" stays registered: start it again.
        if (!it->second.instance->IsPlaying())
            it->second.instance->Play(true, false);
        return;
    }
    SoundManager* manager = Manager();
    SoundInstance* instance = manager ? manager->GetSoundInstance(id) : nullptr;
    if (!instance)
        return;
    instance->Play(true, false);
    loops[id] = SoundLoop{instance, 1};
}

void SoundPlayer::StopSoundLoop(int id)
{
    auto it = loops.find(id);
    if (it == loops.end())
        return;
    if (--it->second.startCount <= 0) {
        it->second.instance->Release();
        loops.erase(it);
    }
}

void SoundPlayer::StopAllSoundLoops()
{
    for (auto& [id, loop] : loops)
        loop.instance->Release();
    loops.clear();
}
