#pragma once
// DirectSound stand-in, a buffer object: the primary buffer (format only) or a secondary PCM
// buffer whose samples may be shared with duplicates. The play state lives in its voice and
// changes under the mixer's lock.
#include "platform/dsound/DSound.h"
#include "platform/dsound/DSoundVoice.h"

#include <atomic>
#include <memory>

namespace platform::dsound {

class DSoundDevice;

class DSoundBuffer final : public IDirectSoundBuffer {
public:
    // Checks the descriptor and makes the buffer it describes.
    static HRESULT Create(DSoundDevice* device, const DSBUFFERDESC& desc, DSoundBuffer** buffer);
    // A new buffer on the same samples with this one's format, flags, volume, pan and
    // frequency, stopped at position 0. DSERR_INVALIDCALL for the primary buffer.
    HRESULT Duplicate(DSoundBuffer** duplicate);
    DSoundDevice* Device() const { return device_; }

    ULONG Release() override;
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override;
    HRESULT GetFrequency(LPDWORD frequency) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2, LPDWORD bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2) override;

private:
    DSoundBuffer(DSoundDevice* device, DWORD flags, const WAVEFORMATEX& format, std::shared_ptr<SampleMemory> samples);
    ~DSoundBuffer() override;
    bool IsPrimary() const { return !voice_; }
    // A control call needs a secondary buffer made with the control, and a value in range.
    HRESULT CheckControl(DWORD capability, bool inRange) const;

    std::atomic<ULONG> refs_{1};
    DSoundDevice* device_;
    DWORD flags_;
    WAVEFORMATEX format_;
    std::shared_ptr<SampleMemory> samples_;
    std::shared_ptr<DSoundVoice> voice_; // null for the primary buffer
    // Under the mixer's lock:
    LONG volume_ = DSBVOLUME_MAX;
    LONG pan_ = DSBPAN_CENTER;
    DWORD frequency_;
};

} // namespace platform::dsound
