/*
 * Opens the default audio device behind the caller's pointer, which is cleared before the
 * remaining checks so that a later refusal leaves null, not a stale value.
 */
#include "platform/dsound/DSound.h"

#include "platform/dsound/DSoundDevice.h"

HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* directSound, LPUNKNOWN outer)
{
    if (!directSound) {
        return DSERR_INVALIDPARAM;
    }
    *directSound = nullptr;
    if (outer) {
        return DSERR_NOAGGREGATION;
    }
    if (device) {
        return DSERR_NODRIVER; // only the default device exists
    }
    platform::dsound::DSoundDevice* opened = platform::dsound::DSoundDevice::Open();
    if (!opened) {
        return DSERR_NODRIVER;
    }
    *directSound = opened;
    return DS_OK;
}
