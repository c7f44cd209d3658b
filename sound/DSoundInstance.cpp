/*
 * Plays one instance of a sound through its own DirectSound duplicate buffer. The instance's own
 * volume, its base volume and the manager's master volume are multiplied and then put on
 * DirectSound's logarithmic scale, while the two pans are added. Play, Stop and Release set the
 * flags that IsReleased reads, and the manager polls IsReleased to learn when it may delete the
 * instance and reuse its channel.
 */
#include "sound/DSoundInstance.h"

#include "sound/DSoundManager.h"

#include "platform/win32/MessageBox.h"

#include <cmath>
#include <cstdlib>

int32_t LinearToDSVolume(double volume)
{
    // Clamped first: the logarithm of a negative value has no meaning.
    if (!(volume >= 0.0))
        volume = 0.0;
    if (volume > 1.0)
        volume = 1.0;
    // The curve sends 1 to 0 and 0 to -2333; 0.5 gives log10(5.5) - 1 = -0.26, so -605. Volumes
    // below about 0.043 fall under -2000 and become full silence.
    double x = (std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0;
    int32_t n = static_cast<int32_t>(x);
    return n < -2000 ? -10000 : n;
}

namespace {
const char* DuplicateErrorName(HRESULT hr)
{
    switch (hr) {
    case DSERR_INVALIDPARAM: return "DSERR_INVALIDPARAM";
    case DSERR_OUTOFMEMORY: return "DSERR_OUTOFMEMORY";
    case DSERR_ALLOCATED: return "DSERR_ALLOCATED";
    case DSERR_INVALIDCALL: return "DSERR_INVALIDCALL";
    case DSERR_UNINITIALIZED: return "DSERR_UNINITIALIZED";
    default: return nullptr;
    }
}
} // namespace

DSoundInstance::DSoundInstance(DSoundManager* mgr, int id, LPDIRECTSOUNDBUFFER source)
    : manager(mgr), sourceBuffer(source), soundId(id)
{
    if (sourceBuffer) {
        HRESULT hr = manager->directSound
                         ? manager->directSound->DuplicateSoundBuffer(sourceBuffer, &buffer)
                         : DSERR_UNINITIALIZED;
        // A failed duplicate ends the whole program; a result without a name above does so without
        // a message box.
        if (FAILED(hr) || !buffer) {
            if (const char* name = DuplicateErrorName(hr))
                MessageBoxA(nullptr, name, "Hey", MB_OK);
            // A failed end is not a success: non-zero status.
            std::exit(1);
        }
        DWORD frequency = 0;
        if (SUCCEEDED(buffer->GetFrequency(&frequency)))
            baseFrequency = frequency;
    }
    ApplyVolume();
}

DSoundInstance::~DSoundInstance()
{
    if (buffer)
        buffer->Release();
}

void DSoundInstance::ApplyVolume()
{
    if (buffer)
        buffer->SetVolume(LinearToDSVolume(volume * baseVolume * manager->masterVolume));
}

void DSoundInstance::ApplyPan()
{
    if (buffer)
        buffer->SetPan(pan + basePan);
}

void DSoundInstance::SetVolume(double v)
{
    volume = v;
    ApplyVolume();
}

void DSoundInstance::SetBaseVolume(double v)
{
    baseVolume = v;
    ApplyVolume();
}

void DSoundInstance::SetPan(int p)
{
    pan = p;
    ApplyPan();
}

void DSoundInstance::SetBasePan(int p)
{
    basePan = p;
    ApplyPan();
}

bool DSoundInstance::Play(bool looping, bool autoReleaseFlag)
{
    Stop();
    // The flags are set after Stop, which clears autoRelease. hasPlayed is set even without a
    // buffer, so a silent auto-release instance still counts as finished and frees its channel.
    hasPlayed = 1;
    autoRelease = autoReleaseFlag ? 1 : 0;
    if (!buffer)
        return false;
    return SUCCEEDED(buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0));
}

void DSoundInstance::Stop()
{
    if (!buffer)
        return;
    buffer->Stop();
    buffer->SetCurrentPosition(0);
    autoRelease = 0;
}

void DSoundInstance::Release()
{
    Stop();
    // This is just a mark: the manager deletes the instance when it next looks for finished
    // channels, so the caller must drop its pointer now.
    released = 1;
}

bool DSoundInstance::IsPlaying()
{
    if (!hasPlayed || !buffer)
        return false;
    DWORD status = 0;
    if (FAILED(buffer->GetStatus(&status)))
        return false;
    return (status & DSBSTATUS_PLAYING) != 0;
}

bool DSoundInstance::IsReleased()
{
    // The query itself releases an auto-release instance whose playback has ended; one that was
    // never played is kept.
    if (!released && autoRelease && hasPlayed && !IsPlaying())
        Release();
    return released != 0;
}

double DSoundInstance::GetVolume() { return volume; }

void DSoundInstance::AdjustPitch(double steps)
{
    if (!buffer)
        return;
    // Starting from baseFrequency keeps calls from adding up: 12 steps turn 44100 into 88200, and
    // 24 would give 176400, cut to 100000 below.
    double frequency = baseFrequency * std::pow(1.0594630943592953, steps);
    if (frequency < 100.0)
        frequency = 100.0;
    if (frequency > 100000.0)
        frequency = 100000.0;
    buffer->SetFrequency(static_cast<DWORD>(frequency));
}
