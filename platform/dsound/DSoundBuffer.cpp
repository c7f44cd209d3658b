/*
 * Implements sound buffers by pairing sample memory with a mixer voice. Create checks the
 * descriptor and makes either a primary buffer, which has neither samples nor voice and just
 * carries a format, or a secondary one; Duplicate gives the same samples a fresh voice. Setters
 * store a value and forward it to the voice, Play registers the voice with the mixer, and Stop and
 * Release take it out again. Once a buffer is handed out, its voice is driven under the mixer
 * lock.
 */
#include "platform/dsound/DSoundBuffer.h"

#include "platform/audio/Mixer.h"
#include "platform/dsound/DSoundDevice.h"

#include <cstring>
#include <new>

namespace platform::dsound {

namespace {

constexpr DWORD kSecondaryFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                                  DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
constexpr DWORD kPrimaryFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

// What a PCM buffer accepts; anything else must not reach the mixer.
bool IsPlayablePcm(const WAVEFORMATEX& f)
{
    const bool shape = f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
                       (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
                       f.nSamplesPerSec <= DSBFREQUENCY_MAX;
    // The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs a block
    // of 2 * 16 / 8 = 4 bytes and 44100 * 4 = 176400 bytes per second. The ranges checked above
    // keep the product from overflowing.
    return shape && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

WAVEFORMATEX MixFormat()
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = audio::kMixChannels;
    f.nSamplesPerSec = audio::kMixRate;
    f.wBitsPerSample = 16;
    // Two channels of 16 bits; this and the byte rate below hold only while kMixChannels is 2.
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = audio::kMixRate * 4;
    return f;
}

} // namespace

HRESULT DSoundBuffer::Create(DSoundDevice* device, const DSBUFFERDESC& desc, DSoundBuffer** buffer)
{
    *buffer = nullptr;
    // Where pointers take 8 bytes the record is 24 bytes long, so the 32-bit size of 20 is
    // accepted beside it.
    if (desc.dwSize != DSBUFFERDESC_COMPACT_SIZE && desc.dwSize != sizeof(DSBUFFERDESC)) {
        return DSERR_INVALIDPARAM;
    }
    if (desc.dwFlags & DSBCAPS_PRIMARYBUFFER) {
        // A primary buffer owns no memory, so a size or format in the descriptor is refused; its
        // format starts as the mixer's and changes through SetFormat.
        if ((desc.dwFlags & ~kPrimaryFlags) || desc.dwBufferBytes != 0 || desc.lpwfxFormat) {
            return DSERR_INVALIDPARAM;
        }
        *buffer = new DSoundBuffer(device, desc.dwFlags, MixFormat(), nullptr);
        return DS_OK;
    }
    if ((desc.dwFlags & ~kSecondaryFlags) || !desc.lpwfxFormat) {
        return DSERR_INVALIDPARAM;
    }
    if (!IsPlayablePcm(*desc.lpwfxFormat)) {
        return DSERR_BADFORMAT;
    }
    if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX ||
        desc.dwBufferBytes < desc.lpwfxFormat->nBlockAlign) {
        return DSERR_INVALIDPARAM;
    }
    // Held by shared_ptr because duplicates play the same bytes; the memory is freed when the last
    // holder lets go.
    auto samples = std::make_shared<SampleMemory>();
    samples->bytes.reset(new (std::nothrow) BYTE[desc.dwBufferBytes]);
    if (!samples->bytes) {
        return DSERR_OUTOFMEMORY;
    }
    samples->size = desc.dwBufferBytes;
    // Starts silent: 8-bit PCM is unsigned, its silence is 0x80.
    std::memset(samples->bytes.get(), desc.lpwfxFormat->wBitsPerSample == 8 ? 0x80 : 0, samples->size);
    *buffer = new DSoundBuffer(device, desc.dwFlags, *desc.lpwfxFormat, std::move(samples));
    return DS_OK;
}

// Null samples make a primary buffer without a voice. The voice is set up without the mixer lock
// because the mixer does not know it until Play.
DSoundBuffer::DSoundBuffer(DSoundDevice* device, DWORD flags, const WAVEFORMATEX& format,
                           std::shared_ptr<SampleMemory> samples)
    : device_(device), flags_(flags), format_(format), samples_(std::move(samples)),
      frequency_(format.nSamplesPerSec)
{
    format_.cbSize = 0;
    device_->AddRef();
    if (samples_) {
        voice_ = std::make_shared<DSoundVoice>(samples_, format_.nChannels, format_.wBitsPerSample);
        voice_->SetFrequency(frequency_);
        voice_->SetGains(volume_, pan_);
    }
}

// The device reference taken in the constructor is given back by Release, not here.
DSoundBuffer::~DSoundBuffer() = default;

HRESULT DSoundBuffer::Duplicate(DSoundBuffer** duplicate)
{
    *duplicate = nullptr;
    if (IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    // The constructor starts the copy at the format's own rate, so the original's current volume,
    // pan and frequency are carried over afterwards; whether it is playing, and where, is not.
    DSoundBuffer* copy = new DSoundBuffer(device_, flags_, format_, samples_);
    audio::Mixer::Guard guard = audio::Mixer::Instance().Lock();
    copy->volume_ = volume_;
    copy->pan_ = pan_;
    copy->frequency_ = frequency_;
    copy->voice_->SetGains(volume_, pan_);
    copy->voice_->SetFrequency(frequency_);
    *duplicate = copy;
    return DS_OK;
}

ULONG DSoundBuffer::Release()
{
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left != 0) {
        return left;
    }
    // The voice leaves the mixer before the buffer is deleted; otherwise the sound could play on
    // with no buffer left to stop it.
    if (voice_) {
        audio::Mixer& mixer = audio::Mixer::Instance();
        audio::Mixer::Guard guard = mixer.Lock();
        voice_->Stop();
        mixer.Remove(guard, voice_.get());
    }
    DSoundDevice* device = device_;
    delete this;
    // After the lock is gone: the last device reference may close the audio device.
    device->Release();
    return 0;
}

HRESULT DSoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten)
{
    if (!format) {
        if (!sizeWritten) {
            return DSERR_INVALIDPARAM;
        }
        *sizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    if (sizeAllocated < sizeof(WAVEFORMATEX)) {
        return DSERR_INVALIDPARAM;
    }
    *format = format_;
    if (sizeWritten) {
        *sizeWritten = sizeof(WAVEFORMATEX);
    }
    return DS_OK;
}

HRESULT DSoundBuffer::GetFrequency(LPDWORD frequency)
{
    const HRESULT checked = CheckControl(DSBCAPS_CTRLFREQUENCY, frequency != nullptr);
    if (FAILED(checked)) {
        return checked;
    }
    audio::Mixer::Guard guard = audio::Mixer::Instance().Lock();
    *frequency = frequency_;
    return DS_OK;
}

HRESULT DSoundBuffer::GetStatus(LPDWORD status)
{
    if (!status) {
        return DSERR_INVALIDPARAM;
    }
    if (IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    audio::Mixer::Guard guard = audio::Mixer::Instance().Lock();
    *status = 0;
    if (voice_->IsPlaying()) {
        *status = DSBSTATUS_PLAYING | (voice_->IsLooping() ? DSBSTATUS_LOOPING : 0);
    }
    return DS_OK;
}

HRESULT DSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2,
                           LPDWORD bytes2, DWORD flags)
{
    if (!audio1 || !bytes1 || (flags & ~static_cast<DWORD>(DSBLOCK_ENTIREBUFFER))) {
        return DSERR_INVALIDPARAM;
    }
    if (IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    BYTE* base = samples_->bytes.get();
    const DWORD size = samples_->size;
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) {
        return DSERR_INVALIDPARAM;
    }
    // With size 1000, offset 800 and bytes 300, first is 200 at base + 800 and wrapped is 100 at
    // base. Comparing with size - offset avoids the overflow that offset + bytes could have.
    const DWORD first = bytes < size - offset ? bytes : size - offset;
    const DWORD wrapped = bytes - first;
    if (wrapped != 0 && (!audio2 || !bytes2)) {
        return DSERR_INVALIDPARAM;
    }
    *audio1 = base + offset;
    *bytes1 = first;
    if (audio2) {
        *audio2 = wrapped != 0 ? base : nullptr;
    }
    if (bytes2) {
        *bytes2 = wrapped;
    }
    return DS_OK;
}

HRESULT DSoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    if (reserved != 0 || priority != 0 || (flags & ~static_cast<DWORD>(DSBPLAY_LOOPING))) {
        return DSERR_INVALIDPARAM;
    }
    if (IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    audio::Mixer& mixer = audio::Mixer::Instance();
    audio::Mixer::Guard guard = mixer.Lock();
    voice_->Play((flags & DSBPLAY_LOOPING) != 0);
    // Registered under the same lock as the start, and only if the voice reports that it is
    // playing.
    if (voice_->IsPlaying()) {
        mixer.Add(guard, voice_);
    }
    return DS_OK;
}

HRESULT DSoundBuffer::SetCurrentPosition(DWORD position)
{
    if (IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    if (position >= samples_->size) {
        return DSERR_INVALIDPARAM;
    }
    audio::Mixer::Guard guard = audio::Mixer::Instance().Lock();
    voice_->SetPosition(position);
    return DS_OK;
}

HRESULT DSoundBuffer::SetFormat(LPCWAVEFORMATEX format)
{
    if (!IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    if (!format) {
        return DSERR_INVALIDPARAM;
    }
    // Checked before the format, so a caller at normal level gets DSERR_PRIOLEVELNEEDED even for a
    // bad format.
    if (device_->CooperativeLevel() < DSSCL_PRIORITY) {
        return DSERR_PRIOLEVELNEEDED;
    }
    if (!IsPlayablePcm(*format)) {
        return DSERR_BADFORMAT;
    }
    // The mix itself stays at its own rate; this is what the device is said to run at.
    audio::Mixer::Guard guard = audio::Mixer::Instance().Lock();
    format_ = *format;
    format_.cbSize = 0;
    return DS_OK;
}

// The order decides the error: a primary buffer is refused outright, even if created with volume
// or pan flags, then a missing capability, then the range. Volume 5 on a secondary buffer without
// DSBCAPS_CTRLVOLUME gives DSERR_CONTROLUNAVAIL, not DSERR_INVALIDPARAM.
HRESULT DSoundBuffer::CheckControl(DWORD capability, bool inRange) const
{
    if (IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    if (!(flags_ & capability)) {
        return DSERR_CONTROLUNAVAIL;
    }
    return inRange ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT DSoundBuffer::SetVolume(LONG volume)
{
    const HRESULT checked = CheckControl(DSBCAPS_CTRLVOLUME, volume >= DSBVOLUME_MIN && volume <= DSBVOLUME_MAX);
    if (FAILED(checked)) {
        return checked;
    }
    audio::Mixer::Guard guard = audio::Mixer::Instance().Lock();
    volume_ = volume;
    // The voice takes both settings together, so the stored pan goes along with the new volume.
    voice_->SetGains(volume_, pan_);
    return DS_OK;
}

HRESULT DSoundBuffer::SetPan(LONG pan)
{
    const HRESULT checked = CheckControl(DSBCAPS_CTRLPAN, pan >= DSBPAN_LEFT && pan <= DSBPAN_RIGHT);
    if (FAILED(checked)) {
        return checked;
    }
    audio::Mixer::Guard guard = audio::Mixer::Instance().Lock();
    pan_ = pan;
    voice_->SetGains(volume_, pan_);
    return DS_OK;
}

HRESULT DSoundBuffer::SetFrequency(DWORD frequency)
{
    // Zero stands for the format's own rate and has to be replaced before the range check, which
    // would refuse it as below 100.
    if (frequency == DSBFREQUENCY_ORIGINAL) {
        frequency = format_.nSamplesPerSec;
    }
    const HRESULT checked =
        CheckControl(DSBCAPS_CTRLFREQUENCY, frequency >= DSBFREQUENCY_MIN && frequency <= DSBFREQUENCY_MAX);
    if (FAILED(checked)) {
        return checked;
    }
    audio::Mixer::Guard guard = audio::Mixer::Instance().Lock();
    frequency_ = frequency;
    voice_->SetFrequency(frequency_);
    return DS_OK;
}

HRESULT DSoundBuffer::Stop()
{
    if (IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    audio::Mixer& mixer = audio::Mixer::Instance();
    audio::Mixer::Guard guard = mixer.Lock();
    voice_->Stop();
    mixer.Remove(guard, voice_.get());
    return DS_OK;
}

// Lock hands out pointers straight into the samples, so there is nothing to copy back; this just
// checks that the parts could have come from Lock.
HRESULT DSoundBuffer::Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2)
{
    if (IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    const BYTE* base = samples_->bytes.get();
    const BYTE* p1 = static_cast<const BYTE*>(audio1);
    const DWORD size = samples_->size;
    // The bounds on p1 come first so that the difference is positive: 800 bytes into a buffer of
    // 1000, bytes1 may be at most 200.
    const bool firstOk = p1 && p1 >= base && p1 < base + size && bytes1 <= static_cast<DWORD>(base + size - p1);
    const bool secondOk = (!audio2 && bytes2 == 0) || (audio2 == base && bytes2 <= size);
    return firstOk && secondOk ? DS_OK : DSERR_INVALIDPARAM;
}

} // namespace platform::dsound
