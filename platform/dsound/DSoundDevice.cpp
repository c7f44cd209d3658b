/*
 * Hands out DirectSound buffers while holding the mixer's audio device: Open acquires it, and the
 * destructor gives it back when the last reference goes. Creating and duplicating check their
 * arguments here, leave the real work to DSoundBuffer and pass its result code through.
 */
#include "platform/dsound/DSoundDevice.h"

#include "platform/audio/Mixer.h"
#include "platform/dsound/DSoundBuffer.h"

namespace platform::dsound {

DSoundDevice* DSoundDevice::Open()
{
    if (!audio::Mixer::Instance().AcquireDevice()) {
        return nullptr;
    }
    return new DSoundDevice;
}

DSoundDevice::~DSoundDevice()
{
    audio::Mixer::Instance().ReleaseDevice();
}

void DSoundDevice::AddRef()
{
    refs_.fetch_add(1);
}

ULONG DSoundDevice::Release()
{
    // fetch_sub returns the count before the drop, so subtracting 1 gives what is left, and just
    // one thread can see 0 and delete.
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT DSoundDevice::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer)
{
    if (!desc || !buffer) {
        return DSERR_INVALIDPARAM;
    }
    *buffer = nullptr;
    if (outer) {
        return DSERR_NOAGGREGATION;
    }
    DSoundBuffer* made = nullptr;
    const HRESULT result = DSoundBuffer::Create(this, *desc, &made);
    *buffer = made;
    return result;
}

HRESULT DSoundDevice::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate)
{
    if (!original || !duplicate) {
        return DSERR_INVALIDPARAM;
    }
    *duplicate = nullptr;
    DSoundBuffer* source = dynamic_cast<DSoundBuffer*>(original);
    // The cast gives null for a buffer of another class; one made by another device is refused
    // too.
    if (!source || source->Device() != this) {
        return DSERR_INVALIDPARAM;
    }
    DSoundBuffer* made = nullptr;
    const HRESULT result = source->Duplicate(&made);
    *duplicate = made;
    return result;
}

HRESULT DSoundDevice::SetCooperativeLevel(HWND window, DWORD level)
{
    if (!window || (level != DSSCL_NORMAL && level != DSSCL_PRIORITY)) {
        return DSERR_INVALIDPARAM;
    }
    level_.store(level);
    return DS_OK;
}

} // namespace platform::dsound
