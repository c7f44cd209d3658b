#pragma once
// DirectSound stand-in, the device object: one user of the mixer's audio device for its whole
// life; every buffer it made holds a reference on it, so it outlives them all.
#include "platform/dsound/DSound.h"

#include <atomic>

namespace platform::dsound {

class DSoundDevice final : public IDirectSound {
public:
    // The device object of the default device, or null when no audio device can be opened.
    static DSoundDevice* Open();

    ULONG Release() override;
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override;
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

    void AddRef();
    DWORD CooperativeLevel() const { return level_.load(); }

private:
    DSoundDevice() = default;
    ~DSoundDevice() override;

    std::atomic<ULONG> refs_{1};
    std::atomic<DWORD> level_{0};
};

} // namespace platform::dsound
