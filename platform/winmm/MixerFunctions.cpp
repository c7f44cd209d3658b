/*
 * Presents a mixer with one device, one wave-out line and one volume control, whose level becomes
 * the audio mixer's master gain. Callers find the control step by step: mixerGetLineInfoA yields
 * the line id, mixerGetLineControlsA turns that into the control id, and the two details calls
 * read or set its value. Opening a handle first is optional, because device 0 can also be named by
 * id. The calls share one state object, whose lock covers both the open handles and the level.
 */
#include "platform/winmm/MixerFunctions.h"

#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

namespace {

constexpr DWORD kWaveOutLineId = 0x00010000u;
constexpr DWORD kVolumeControlId = 0x00000001u;
constexpr DWORD kMaxLevel = 65535;
// The top four bits of the flags say how the object argument is to be read; the remaining bits
// carry the query.
constexpr DWORD kObjectTypeMask = 0xF0000000u;

struct MixerState {
    std::mutex lock;
    std::set<uintptr_t> open;
    // Only counts up, so a closed handle is not soon handed out again and a stale one fails
    // IsOpen.
    uintptr_t nextHandle = 0x4D580001u;
    DWORD level = kMaxLevel;
};

// The state is created on first use and not deleted, so it can still be used while static objects
// are being destroyed.
MixerState& State()
{
    static MixerState* state = new MixerState;
    return *state;
}

// Caller holds state.lock, as for CheckObject and CheckDetailsCall.
bool IsOpen(MixerState& state, uintptr_t handle)
{
    return state.open.count(handle) != 0;
}

// The object argument names device 0 either by id or by an open handle.
MMRESULT CheckObject(MixerState& state, HMIXEROBJ object, DWORD flags)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(object);
    switch (flags & kObjectTypeMask) {
    case MIXER_OBJECTF_MIXER:
        return value == 0 ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
    case MIXER_OBJECTF_HMIXER:
        return IsOpen(state, value) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
    default:
        return MMSYSERR_INVALFLAG;
    }
}

// Copies at most N - 1 characters into a zeroed array, so the text stays terminated even when it
// is cut short.
template <size_t N>
void CopyName(CHAR (&target)[N], const char* text)
{
    std::memset(target, 0, N);
    std::strncpy(target, text, N - 1);
}

// One unsigned value of the volume control, asked with the given query flag.
MMRESULT CheckDetailsCall(MixerState& state, HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags,
                          DWORD query)
{
    // MMSYSERR_NOERROR is zero, so the body runs only on an error. The object is checked first, so
    // a bad handle is reported ahead of bad flags or a bad structure.
    if (MMRESULT result = CheckObject(state, object, flags)) {
        return result;
    }
    if ((flags & ~kObjectTypeMask) != query) {
        return MMSYSERR_INVALFLAG;
    }
    // The sizes are checked before paDetails is used, because the callers read or write one
    // MIXERCONTROLDETAILS_UNSIGNED there.
    if (!details || details->cbStruct < sizeof(MIXERCONTROLDETAILS) || !details->paDetails ||
        details->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED)) {
        return MMSYSERR_INVALPARAM;
    }
    if (details->dwControlID != kVolumeControlId) {
        return MIXERR_INVALCONTROL;
    }
    // The control is uniform, so one value stands for all channels; asking for separate channel
    // values is refused.
    if (details->cChannels != 1 || details->cMultipleItems != 0) {
        return MMSYSERR_INVALPARAM;
    }
    return MMSYSERR_NOERROR;
}

} // namespace

MMRESULT mixerOpen(LPHMIXER mixer, UINT deviceId, DWORD_PTR callback, DWORD_PTR, DWORD flags)
{
    if (!mixer) {
        return MMSYSERR_INVALPARAM;
    }
    *mixer = nullptr;
    if (deviceId != 0) {
        return MMSYSERR_BADDEVICEID;
    }
    if (flags != MIXER_OBJECTF_MIXER || callback != 0) {
        return MMSYSERR_INVALFLAG; // no callbacks here
    }
    MixerState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    const uintptr_t handle = state.nextHandle++;
    state.open.insert(handle);
    *mixer = reinterpret_cast<HMIXER>(handle);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer)
{
    MixerState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // erase returns the number of handles removed, so closing an unknown handle, or the same one
    // twice, gives MMSYSERR_INVALHANDLE.
    return state.open.erase(reinterpret_cast<uintptr_t>(mixer)) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetDevCapsA(UINT_PTR deviceId, LPMIXERCAPSA caps, UINT capsSize)
{
    if (!caps || capsSize == 0) {
        return MMSYSERR_INVALPARAM;
    }
    MixerState& state = State();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        // The id may be device 0 or an open handle passed as a number. The lock is needed only for
        // this lookup, as the capabilities are constant.
        if (deviceId != 0 && !IsOpen(state, deviceId)) {
            return MMSYSERR_BADDEVICEID;
        }
    }
    MIXERCAPSA filled{};
    filled.vDriverVersion = 0x0100;
    CopyName(filled.szPname, "Program mixer");
    filled.cDestinations = 1;
    // Copies no more than the caller's size, so a shorter buffer receives just the leading fields,
    // and a larger one keeps its tail unchanged.
    std::memcpy(caps, &filled, std::min<size_t>(capsSize, sizeof(filled)));
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ object, LPMIXERLINEA line, DWORD flags)
{
    // The caller must set cbStruct beforehand; a smaller structure is refused because the whole
    // MIXERLINEA is overwritten below.
    if (!line || line->cbStruct < sizeof(MIXERLINEA)) {
        return MMSYSERR_INVALPARAM;
    }
    MixerState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (MMRESULT result = CheckObject(state, object, flags)) {
        return result;
    }
    if ((flags & ~kObjectTypeMask) != MIXER_GETLINEINFOF_COMPONENTTYPE) {
        return MMSYSERR_INVALFLAG;
    }
    if (line->dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT) {
        return MIXERR_INVALLINE;
    }
    // The caller's size and user value are saved because the reset that follows would wipe them.
    const DWORD size = line->cbStruct;
    const DWORD_PTR user = line->dwUser;
    *line = MIXERLINEA{};
    line->cbStruct = size;
    line->dwUser = user;
    line->dwLineID = kWaveOutLineId;
    line->fdwLine = MIXERLINE_LINEF_ACTIVE | MIXERLINE_LINEF_SOURCE;
    line->dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    line->cChannels = 1;
    line->cControls = 1;
    CopyName(line->szShortName, "Wave");
    CopyName(line->szName, "Wave");
    CopyName(line->Target.szPname, "Program mixer");
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ object, LPMIXERLINECONTROLSA controls, DWORD flags)
{
    // Exactly one control is described, so the caller must supply room for one and ask for one.
    if (!controls || controls->cbStruct < sizeof(MIXERLINECONTROLSA) || !controls->pamxctrl ||
        controls->cbmxctrl < sizeof(MIXERCONTROLA) || controls->cControls != 1) {
        return MMSYSERR_INVALPARAM;
    }
    MixerState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (MMRESULT result = CheckObject(state, object, flags)) {
        return result;
    }
    if ((flags & ~kObjectTypeMask) != MIXER_GETLINECONTROLSF_ONEBYTYPE) {
        return MMSYSERR_INVALFLAG;
    }
    if (controls->dwLineID != kWaveOutLineId) {
        return MIXERR_INVALLINE;
    }
    if (controls->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME) {
        return MIXERR_INVALCONTROL;
    }
    MIXERCONTROLA& control = *controls->pamxctrl;
    control = MIXERCONTROLA{};
    control.cbStruct = sizeof(MIXERCONTROLA);
    control.dwControlID = kVolumeControlId;
    control.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    // Uniform matches CheckDetailsCall, which accepts only a single channel value.
    control.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
    CopyName(control.szShortName, "Volume");
    CopyName(control.szName, "Wave Volume");
    control.Bounds.dwMinimum = 0;
    control.Bounds.dwMaximum = kMaxLevel;
    control.Metrics.cSteps = kMaxLevel;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    MixerState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (MMRESULT result = CheckDetailsCall(state, object, details, flags, MIXER_GETCONTROLDETAILSF_VALUE)) {
        return result;
    }
    // Returns the stored level, which is the maximum until mixerSetControlDetails changes it; the
    // audio mixer is not asked.
    static_cast<LPMIXERCONTROLDETAILS_UNSIGNED>(details->paDetails)->dwValue = state.level;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    MixerState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (MMRESULT result = CheckDetailsCall(state, object, details, flags, MIXER_SETCONTROLDETAILSF_VALUE)) {
        return result;
    }
    // Above the control's maximum is taken as the maximum, as volume controls do.
    state.level = std::min(static_cast<LPMIXERCONTROLDETAILS_UNSIGNED>(details->paDetails)->dwValue, kMaxLevel);
    // Scales the level to a gain from 0.0 to 1.0: 13107 gives 0.2, and 70000 is first cut to 65535
    // and gives 1.0. The cast keeps the division from being done in integers. The lock is still
    // held, so with concurrent calls the last stored level is also the last gain applied.
    platform::audio::Mixer::Instance().SetMasterGain(static_cast<double>(state.level) / kMaxLevel);
    return MMSYSERR_NOERROR;
}
