/*
 * Keeps a table of loaded sound buffers by id and a fixed set of channels holding the instances
 * that play them. A sound is loaded into a free slot, then GetSoundInstance finds a free channel,
 * duplicates the slot's buffer into a new instance and hands out a pointer that the channel still
 * owns. Finished instances are deleted lazily, when a channel is next wanted. mTableLock guards
 * the buffer table but not the channels, so calls that touch channels belong on one thread.
 */
#include "sound/DSoundManager.h"

#include "sound/DSoundInstance.h"
#include "sound/MixerVolume.h"

#include "platform/win32/Modules.h"
#include "platform/win32/Time.h"

#include <cstring>

HMODULE gDSoundModule = nullptr;

namespace {
typedef HRESULT (*DirectSoundCreateFunc)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);
}

DSoundManager::DSoundManager(HWND window)
{
    // baseVolumes has no initializer in the class, so it is filled before the early returns below.
    for (double& v : baseVolumes)
        v = 1.0;
    if (!window || !gDSoundModule)
        return;
    auto create = reinterpret_cast<DirectSoundCreateFunc>(GetProcAddress(gDSoundModule, "DirectSoundCreate"));
    if (!create || FAILED(create(nullptr, &directSound, nullptr)) || !directSound) {
        directSound = nullptr;
        return;
    }
    // Setting the primary buffer's format needs the priority level. At the normal level that part
    // is skipped, and directSound stays usable for sounds.
    if (FAILED(directSound->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        directSound->SetCooperativeLevel(window, DSSCL_NORMAL);
        return;
    }
    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = DSBUFFERDESC_COMPACT_SIZE;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (FAILED(directSound->CreateSoundBuffer(&desc, &primaryBuffer, nullptr)) || !primaryBuffer) {
        primaryBuffer = nullptr;
        return;
    }
    WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    // 44100 frames a second times 4 bytes a frame, which is two channels of two bytes.
    format.nAvgBytesPerSec = 176400;
    primaryBuffer->SetFormat(&format);
}

DSoundManager::~DSoundManager()
{
    // Instances hold duplicates of the sound buffers, so they go first, then the buffers, and last
    // the object that created them all. Instance pointers still held by callers are invalid from
    // here on.
    DeleteAllChannels();
    ReleaseSounds();
    if (primaryBuffer)
        primaryBuffer->Release();
    if (directSound)
        directSound->Release();
}

bool DSoundManager::Initialized() { return directSound != nullptr; }

int DSoundManager::FindOrLoadSound(const std::string& name)
{
    {
        ScopedLock lock(mTableLock);
        // Only slots holding a sound match: a name kept after a failed load or after
        // ReleaseSounds names no sound.
        for (int id = 0; id < kMaxSounds; ++id)
            if (buffers[id] && fileNames[id] == name)
                return id;
    }
    int id = -1;
    {
        ScopedLock lock(mTableLock);
        // The search runs from the highest id down, while FindFreeSoundId runs from 0 up. The lock
        // ends with this block, before LoadSound runs.
        for (int i = kMaxSounds - 1; i >= 0; --i) {
            if (!buffers[i]) {
                id = i;
                break;
            }
        }
    }
    if (id < 0 || !LoadSound(id, name))
        return -1;
    return id;
}

void DSoundManager::ReleaseSound(int id)
{
    if (!IsValidId(id))
        return;
    ScopedLock lock(mTableLock);
    if (!buffers[id])
        return;
    buffers[id]->Release();
    buffers[id] = nullptr;
    fileNames[id].clear();
}

void DSoundManager::SetVolume(double volume)
{
    masterVolume = volume;
    for (DSoundInstance* instance : channels)
        if (instance)
            instance->ApplyVolume();
}

bool DSoundManager::SetBaseVolume(int id, double volume)
{
    if (!IsValidId(id))
        return false;
    // GetSoundInstance copies this value into each new instance, so instances that already exist
    // keep their old base volume; the base pan works the same way.
    baseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(int id, int pan)
{
    if (!IsValidId(id))
        return false;
    basePans[id] = pan;
    return true;
}

SoundInstance* DSoundManager::GetSoundInstance(int id)
{
    if (!IsValidId(id))
        return nullptr;
    // The caller must either call Release on the instance or play it with auto-release. Otherwise
    // its channel stays taken, and with all 32 taken this returns null.
    int channel = FindFreeChannel();
    if (channel < 0)
        return nullptr;
    DSoundInstance* instance;
    if (!directSound) {
        // Without DirectSound the caller still gets an instance, one that has no buffer and stays
        // silent, rather than null.
        instance = new DSoundInstance(this, id, nullptr);
    } else {
        LPDIRECTSOUNDBUFFER source;
        {
            ScopedLock lock(mTableLock);
            source = buffers[id];
        }
        if (!source)
            return nullptr;
        instance = new DSoundInstance(this, id, source);
    }
    channels[channel] = instance;
    instance->SetBasePan(basePans[id]);
    instance->SetBaseVolume(baseVolumes[id]);
    return instance;
}

SoundInstance* DSoundManager::GetPlayingInstance(int id)
{
    for (DSoundInstance* instance : channels)
        if (instance && instance->soundId == id && instance->IsPlaying())
            return instance;
    return nullptr;
}

void DSoundManager::ReleaseSounds()
{
    ScopedLock lock(mTableLock);
    for (LPDIRECTSOUNDBUFFER& b : buffers) {
        if (b) {
            // File names are left in place here, unlike in ReleaseSound, so a name alone does not
            // show that a sound is loaded.
            b->Release();
            b = nullptr;
        }
    }
}

void DSoundManager::DeleteAllChannels()
{
    for (DSoundInstance*& instance : channels) {
        delete instance;
        instance = nullptr;
    }
}

// These two act on the system's wave-out volume, not on masterVolume, which SetVolume changes and
// which scales this manager's instances.
double DSoundManager::GetMasterVolume() { return GetWaveOutVolume(); }
void DSoundManager::SetMasterVolume(double volume) { SetWaveOutVolume(volume); }

void DSoundManager::ReservedOperation() {}

void DSoundManager::SetCooperativeWindow(HWND window, bool)
{
    if (directSound)
        directSound->SetCooperativeLevel(window, DSSCL_NORMAL);
}

void DSoundManager::StopAllSounds()
{
    for (DSoundInstance* instance : channels) {
        if (!instance)
            continue;
        // Stop clears autoRelease, and IsReleased needs it to reclaim the channel. Without putting
        // it back, a stopped auto-release instance would hold its channel until someone called
        // Release.
        uint8_t keep = instance->autoRelease;
        instance->Stop();
        instance->autoRelease = keep;
    }
}

void DSoundManager::StopSound(int id)
{
    for (DSoundInstance* instance : channels) {
        if (!instance || instance->soundId != id)
            continue;
        uint8_t keep = instance->autoRelease;
        instance->Stop();
        instance->autoRelease = keep;
    }
}

int DSoundManager::FindFreeSoundId()
{
    ScopedLock lock(mTableLock);
    // The id is not reserved: a second call before a sound is loaded into it returns the same one.
    for (int id = 0; id < kMaxSounds; ++id)
        if (!buffers[id])
            return id;
    return -1;
}

int DSoundManager::GetNumSounds()
{
    ScopedLock lock(mTableLock);
    int count = 0;
    for (LPDIRECTSOUNDBUFFER b : buffers)
        if (b)
            ++count;
    return count;
}

int DSoundManager::FindFreeChannel()
{
    uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x200 is
    // 768 ms, so no sweep yet. The sweep frees all finished instances, while the loop below stops
    // at the first usable channel.
    if (now - lastSweepTime > 1000) {
        ReleaseFinishedChannels();
        lastSweepTime = now;
    }
    for (int i = 0; i < kNumChannels; ++i) {
        if (!channels[i])
            return i;
        if (channels[i]->IsReleased()) {
            delete channels[i];
            channels[i] = nullptr;
            return i;
        }
    }
    return -1;
}

void DSoundManager::ReleaseFinishedChannels()
{
    for (DSoundInstance*& instance : channels) {
        if (instance && instance->IsReleased()) {
            delete instance;
            instance = nullptr;
        }
    }
}

bool DSoundManager::CreateSoundBuffer(int id, int channelCount, int rate, int bits, uint32_t size)
{
    WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channelCount);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = static_cast<WORD>(bits);
    // Bytes per frame, needed by the next line: 16-bit stereo gives 2 * 16 / 8 = 4, so 88200 bytes
    // a second at 22050 Hz.
    format.nBlockAlign = static_cast<WORD>(channelCount * bits / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;

    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = DSBUFFERDESC_COMPACT_SIZE;
    desc.dwFlags = 0x80EA;
    desc.dwBufferBytes = size;
    desc.lpwfxFormat = &format;
    LPDIRECTSOUNDBUFFER created = nullptr;
    if (!directSound || FAILED(directSound->CreateSoundBuffer(&desc, &created, nullptr)) || !created)
        return false;
    // The old buffer is replaced once the new one exists, so a failed creation leaves the slot as
    // it was. The id is not range-checked here; callers must pass a valid one.
    ScopedLock lock(mTableLock);
    if (buffers[id])
        buffers[id]->Release();
    buffers[id] = created;
    return true;
}

void DSoundManager::DiscardBuffer(int id)
{
    ScopedLock lock(mTableLock);
    if (buffers[id]) {
        buffers[id]->Release();
        buffers[id] = nullptr;
    }
}
