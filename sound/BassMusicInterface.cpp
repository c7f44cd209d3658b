/*
 * Plays tracks that are kept whole in memory, each under an id. LoadMusic reads the file, gives
 * the block to the library as a stream or a module and stores the handle with it; the other
 * methods find the track by id and act on that handle, and an unknown id does nothing. A track's
 * own volume is scaled by masterVolume whenever it is applied. Fades only set a step, so Update
 * must be called regularly to carry them out. tracksLock guards the map, and since methods holding
 * it call others that take it, one thread must be able to lock it repeatedly.
 */
#include "sound/BassMusicInterface.h"

#include "sound/BassChannelHelpers.h"
#include "sound/BassInstance.h"
#include "sound/MixerVolume.h"

#include "framework/PakFile.h"
#include "framework/StringUtils.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr DWORD kLoop = BASS_SAMPLE_LOOP;
constexpr DWORD kRamp = BASS_MUSIC_RAMP;
constexpr DWORD kPositionReset = BASS_MUSIC_POSRESET;

// The whole file through the file layer; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& fileName, std::vector<uint8_t>* block)
{
    PakFile* file = PakFOpen(fileName.c_str(), "rb");
    if (!file)
        return false;
    bool ok = PakFSeek(file, 0, SEEK_END) == 0;
    const int32_t size = ok ? PakFTell(file) : -1;
    // An empty file counts as a failure, as does a failed seek, whose size is set to -1.
    ok = size > 0 && PakFSeek(file, 0, SEEK_SET) == 0;
    if (ok) {
        block->resize(static_cast<size_t>(size));
        // A short read fails too, so a partial block never reaches the library.
        ok = PakFRead(block->data(), 1, block->size(), file) == size;
    }
    PakFClose(file);
    return ok;
}

// Truncated and kept within 0..100: the library refuses volumes outside, and a value out of
// the integer range must not reach the conversion.
int TruncPercent(double percent)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(percent > 0.0))
        return 0;
    // Truncation can show rounding in the product: 0.29 * 100.0 is slightly below 29 and gives 28.
    return percent >= 100.0 ? 100 : static_cast<int>(percent);
}

} // namespace

BassMusicInterface::BassMusicInterface(HWND window)
{
    // Must come first, as everything below calls through gBassInstance.
    AcquireBassInstance();
    // The library's start-up may change the system's wave-out volume: put it back.
    const double waveOutVolume = GetWaveOutVolume();
    if (gBassInstance->newerInterface) {
        gBassInstance->BASS_Init2(1, 44100, 0, window, nullptr);
        gBassInstance->BASS_SetConfig(BASS_CONFIG_BUFFER, 2000);
    } else {
        gBassInstance->BASS_Init(-1, 44100, 0, window);
    }
    SetWaveOutVolume(waveOutVolume);
    gBassInstance->BASS_Start();

    masterVolume = 100;
    globalVolume = 40;
    // The ramp flag is used only with the newer generation. LoadMusic passes these flags for each
    // module.
    moduleLoadFlags = gBassInstance->newerInterface ? (kLoop | kRamp) : kLoop;
    if (gBassInstance->newerInterface) {
        gBassInstance->BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, 4000);
        // This setting runs to 10000 where the older call runs to 100, so 40 becomes 4000, the
        // same level as the music above.
        gBassInstance->BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, static_cast<DWORD>(globalVolume * 100));
    } else if (gBassInstance->BASS_SetGlobalVolumes) {
        gBassInstance->BASS_SetGlobalVolumes(globalVolume, globalVolume, globalVolume);
    }
}

BassMusicInterface::~BassMusicInterface()
{
    if (gBassInstance) {
        // Frees the channels of every interface; theirs stay dead handles the library ignores.
        gBassInstance->BASS_Stop();
        gBassInstance->BASS_Free();
    }
    // After this gBassInstance may be null, so the library calls have to come before it.
    ReleaseBassInstance();
    // The blocks go only now that no channel reads them.
    ScopedLock lock(tracksLock);
    tracks.clear();
}

// The caller must hold tracksLock, and the pointer is good only until the track is erased.
MusicInfo* BassMusicInterface::Find(int id)
{
    auto it = tracks.find(id);
    return it == tracks.end() ? nullptr : &it->second;
}

void BassMusicInterface::ApplyVolume(const MusicInfo& info)
{
    // The -1 and -101 lie outside the valid ranges and tell the library to keep the frequency and
    // the panning. With masterVolume 50 and a track volume of 0.5 the channel gets 25.
    gBassInstance->BASS_ChannelSetAttributes(info.Handle(), -1, TruncPercent(masterVolume * info.volume), -101);
}

void BassMusicInterface::FreeTrack(MusicInfo& info)
{
    if (info.hStream)
        gBassInstance->BASS_StreamFree(info.hStream);
    else if (info.hMusic)
        gBassInstance->BASS_MusicFree(info.hMusic);
    // Cleared handles make a second call harmless: neither branch above would then free anything.
    info.hStream = 0;
    info.hMusic = 0;
    // Released only after the channel is freed, because the library plays straight from this
    // block.
    info.data.clear();
    // clear alone would keep the memory reserved; this asks for it to be given back.
    info.data.shrink_to_fit();
}

bool BassMusicInterface::LoadMusic(int id, const std::string& fileName)
{
    const size_t dot = fileName.rfind('.');
    // "Theme.OGG" gives "ogg", so case does not matter. A name without a dot gives an empty
    // extension and is loaded as a module.
    const std::string extension = dot == std::string::npos ? std::string() : StringToLower(fileName.substr(dot + 1));

    // Read and handed to the library outside the lock: this runs on the loading thread.
    MusicInfo info;
    if (!ReadWholeFile(fileName, &info.data))
        return false;
    const DWORD length = static_cast<DWORD>(info.data.size());
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        info.hStream = gBassInstance->BASS_StreamCreateFile(TRUE, info.data.data(), 0, length, 0);
    } else if (gBassInstance->newerInterface) {
        // The size goes with the block: from memory the library cannot know it otherwise.
        info.hMusic = gBassInstance->BASS_MusicLoad2(TRUE, info.data.data(), 0, length, moduleLoadFlags, 0);
    } else {
        info.hMusic = gBassInstance->BASS_MusicLoad(TRUE, info.data.data(), 0, length, moduleLoadFlags);
    }
    // On failure the block goes away with the local info, and the map is not touched.
    if (info.Handle() == 0)
        return false;

    ScopedLock lock(tracksLock);
    // An id already loaded keeps its track; the new handle and block are given back.
    if (Find(id)) {
        // No channel of the stored track is disturbed, and the caller still gets true because the
        // id is usable.
        FreeTrack(info);
        return true;
    }
    // Moved, not copied: the vector's buffer keeps its address, and the library is still reading
    // from it.
    tracks.emplace(id, std::move(info));
    return true;
}

void BassMusicInterface::PlayStreamAt(const MusicInfo& info, int offset, bool noLoop)
{
    // An offset of -1 continues from the current position, and 0 starts over. A positive one
    // starts over and then jumps to that byte, whereas for a module the same argument is an order
    // number.
    BassPlayStream(info.hStream, noLoop ? 0 : kLoop, offset != -1);
    if (offset > 0)
        gBassInstance->BASS_ChannelSetPosition(info.hStream, static_cast<QWORD>(offset));
}

void BassMusicInterface::PlayMusic(int id, int offset, bool noLoop)
{
    ScopedLock lock(tracksLock);
    MusicInfo* info = Find(id);
    if (!info)
        return;
    // Playing goes straight to the track's limit and cancels a running fade.
    info->volume = info->volumeCap;
    info->volumeAdd = 0.0;
    info->stopOnFade = noLoop;
    // Applied before the channel starts, so that the first sound already has the right level.
    ApplyVolume(*info);
    gBassInstance->BASS_ChannelStop(info->Handle());
    if (info->hMusic) {
        // The looping flag is decided afresh on each play, since the module was loaded with it
        // set.
        const DWORD flags = (gBassInstance->newerInterface ? (kPositionReset | kRamp) : 0) | (noLoop ? 0 : kLoop);
        BassPlayModuleFromOrder(info->hMusic, offset, flags);
    } else {
        PlayStreamAt(*info, offset, noLoop);
    }
}

void BassMusicInterface::StopMusic(int id)
{
    ScopedLock lock(tracksLock);
    MusicInfo* info = Find(id);
    if (!info)
        return;
    // Zeroed so that a later FadeIn rises from silence.
    info->volume = 0.0;
    gBassInstance->BASS_ChannelStop(info->Handle());
}

void BassMusicInterface::PauseMusic(int id)
{
    ScopedLock lock(tracksLock);
    if (MusicInfo* info = Find(id))
        gBassInstance->BASS_ChannelPause(info->Handle());
}

void BassMusicInterface::ResumeMusic(int id)
{
    ScopedLock lock(tracksLock);
    if (MusicInfo* info = Find(id))
        gBassInstance->BASS_ChannelPlay(info->Handle(), FALSE);
}

void BassMusicInterface::StopAllMusic()
{
    ScopedLock lock(tracksLock);
    // StopMusic is virtual: an override must not add or erase tracks, or this loop could lose its
    // place.
    for (auto& entry : tracks)
        StopMusic(entry.first);
}

void BassMusicInterface::UnloadMusic(int id)
{
    ScopedLock lock(tracksLock);
    if (!Find(id))
        return;
    // Goes through the virtual call, so an override also sees the stop that comes with an unload.
    StopMusic(id);
    // StopMusic is virtual: look the track up again rather than trust an old pointer.
    auto it = tracks.find(id);
    if (it == tracks.end())
        return;
    FreeTrack(it->second);
    tracks.erase(it);
}

void BassMusicInterface::UnloadAllMusic()
{
    ScopedLock lock(tracksLock);
    // All channels are stopped before the first one is freed.
    StopAllMusic();
    for (auto& entry : tracks)
        FreeTrack(entry.second);
    tracks.clear();
}

void BassMusicInterface::PauseAllMusic()
{
    ScopedLock lock(tracksLock);
    for (auto& entry : tracks) {
        const DWORD handle = entry.second.Handle();
        // Only playing channels are paused, so ResumeAllMusic will not start tracks that were
        // stopped.
        if (gBassInstance->BASS_ChannelIsActive(handle) == BASS_ACTIVE_PLAYING)
            gBassInstance->BASS_ChannelPause(handle);
    }
}

void BassMusicInterface::ResumeAllMusic()
{
    ScopedLock lock(tracksLock);
    for (auto& entry : tracks) {
        const DWORD handle = entry.second.Handle();
        // The paused state is the only record kept, so a track paused by PauseMusic is resumed
        // here as well.
        if (gBassInstance->BASS_ChannelIsActive(handle) == BASS_ACTIVE_PAUSED)
            gBassInstance->BASS_ChannelPlay(handle, FALSE);
    }
}

void BassMusicInterface::FadeIn(int id, int offset, double speed, bool noLoop)
{
    ScopedLock lock(tracksLock);
    MusicInfo* info = Find(id);
    if (!info)
        return;
    info->stopOnFade = noLoop;
    // Added to the volume once per Update, so the length of the fade depends on how often that
    // runs.
    info->volumeAdd = speed;
    gBassInstance->BASS_ChannelStop(info->Handle());
    // The volume is not reset: a stopped track rises from 0, a playing one from where it is.
    ApplyVolume(*info);
    if (info->hMusic) {
        // Here -1 means play from the beginning with the flags the module already has, not an
        // order number.
        if (offset == -1) {
            BassRestartChannel(info->hMusic);
        } else {
            const DWORD flags = (gBassInstance->newerInterface ? kRamp : 0) | (noLoop ? 0 : kLoop);
            BassPlayModuleFromOrder(info->hMusic, offset, flags);
        }
    } else {
        PlayStreamAt(*info, offset, noLoop);
    }
}

void BassMusicInterface::FadeOut(int id, bool stopWhenFaded, double speed)
{
    ScopedLock lock(tracksLock);
    MusicInfo* info = Find(id);
    if (!info)
        return;
    // A silent track gets no step, as there is nothing to fade.
    if (info->volume != 0.0)
        info->volumeAdd = -speed;
    info->stopOnFade = stopWhenFaded;
}

void BassMusicInterface::FadeOutAll(bool stopWhenFaded, double speed)
{
    ScopedLock lock(tracksLock);
    for (auto& entry : tracks) {
        // Unlike FadeOut, this includes silent tracks: the next Update takes them below 0, sets
        // them back to 0 and, with stopWhenFaded, stops them.
        entry.second.volumeAdd = -speed;
        entry.second.stopOnFade = stopWhenFaded;
    }
}

void BassMusicInterface::SetTrackVolume(int id, double volume)
{
    ScopedLock lock(tracksLock);
    MusicInfo* info = Find(id);
    if (!info)
        return;
    // A running fade is not cancelled and goes on from this value.
    info->volume = volume;
    ApplyVolume(*info);
}

void BassMusicInterface::SetTrackVolumeLimit(int id, double limit)
{
    ScopedLock lock(tracksLock);
    MusicInfo* info = Find(id);
    if (!info)
        return;
    info->volumeCap = limit;
    // Lowering the limit pulls the volume down, from 0.8 to 0.5 for a limit of 0.5. Raising it
    // leaves the volume where it is.
    if (limit < info->volume)
        info->volume = limit;
    ApplyVolume(*info);
}

bool BassMusicInterface::IsPlaying(int id)
{
    ScopedLock lock(tracksLock);
    MusicInfo* info = Find(id);
    // An unknown id and a paused track both count as not playing.
    return info && gBassInstance->BASS_ChannelIsActive(info->Handle()) == BASS_ACTIVE_PLAYING;
}

void BassMusicInterface::SetVolume(double volume)
{
    ScopedLock lock(tracksLock);
    // Kept as a whole percent, so 0.5 becomes 50. The tracks' own volumes stay unchanged and are
    // rescaled by the loop.
    masterVolume = TruncPercent(volume * 100.0);
    for (auto& entry : tracks)
        ApplyVolume(entry.second);
}

void BassMusicInterface::SetMusicGain(int id, double gain)
{
    ScopedLock lock(tracksLock);
    MusicInfo* info = Find(id);
    if (!info)
        return;
    BassSetMusicAmplify(info->Handle(), static_cast<DWORD>(TruncPercent(gain * 100.0)));
}

void BassMusicInterface::Update()
{
    ScopedLock lock(tracksLock);
    for (auto& entry : tracks) {
        MusicInfo& info = entry.second;
        // Zero marks a track with no fade running; its channel is left alone.
        if (info.volumeAdd == 0.0)
            continue;
        info.volume += info.volumeAdd;
        // The fade ends on the step that passes the limit, not the one that reaches it: from 0 by
        // 0.25 to a limit of 1.0, the fifth update clamps the volume and clears the step.
        if (info.volume > info.volumeCap) {
            info.volume = info.volumeCap;
            info.volumeAdd = 0.0;
        } else if (info.volume < 0.0) {
            info.volume = 0.0;
            info.volumeAdd = 0.0;
            // stopOnFade matters only here, at the bottom of a fade; reaching the upper limit does
            // not stop the track.
            if (info.stopOnFade)
                gBassInstance->BASS_ChannelStop(info.Handle());
        }
        // Comes after the clamping, so the channel is never given the overshot value.
        ApplyVolume(info);
    }
}
