/*
 * Reads and sets the system's wave-out volume through the Windows mixer API. Both public functions
 * open the mixer and look up the volume control through one helper, wrap a single value in a
 * details structure, and close the mixer at the end. Failures are not reported: reading then gives
 * full volume and setting changes nothing.
 */
#include "sound/MixerVolume.h"

#include "platform/winmm/MixerFunctions.h"

#include <cstring>

namespace {

// Steps 1 to 3 of every access: open mixer 0, find the wave-out line and its volume control.
// The mixer's results are not examined beyond what the next step needs.
bool OpenVolumeControl(HMIXER* mixer, MIXERCONTROL* control)
{
    *mixer = nullptr;
    // From here on the mixer is open even if a later step fails. Callers therefore close it
    // whenever the handle is not null, whatever this function returns.
    if (mixerOpen(mixer, 0, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR)
        return false;
    MIXERCAPS caps;
    mixerGetDevCaps(0, &caps, sizeof caps);

    MIXERLINE line;
    std::memset(&line, 0, sizeof line);
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    if (mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(*mixer), &line,
                         MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
        return false;

    MIXERLINECONTROLS controls;
    std::memset(&controls, 0, sizeof controls);
    std::memset(control, 0, sizeof *control);
    controls.cbStruct = sizeof controls;
    // The line found above leads to its control: the line's id goes in here, and the control's own
    // id comes back through pamxctrl for FillDetails to use.
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof *control;
    controls.pamxctrl = control;
    return mixerGetLineControls(reinterpret_cast<HMIXEROBJ>(*mixer), &controls,
                                MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) == MMSYSERR_NOERROR;
}

void FillDetails(MIXERCONTROLDETAILS* details, const MIXERCONTROL& control, MIXERCONTROLDETAILS_UNSIGNED* value)
{
    std::memset(details, 0, sizeof *details);
    details->cbStruct = sizeof *details;
    details->dwControlID = control.dwControlID;
    // One channel means a single value that applies to the whole line, left and right alike.
    details->cChannels = 1;
    details->cbDetails = sizeof *value;
    // The structure keeps a pointer to the caller's value, which must stay alive until the mixer
    // call is done.
    details->paDetails = value;
}

} // namespace

double GetWaveOutVolume()
{
    HMIXER mixer;
    MIXERCONTROL control;
    // Without a mixer, line or control the volume reads as full.
    double result = 1.0;
    if (OpenVolumeControl(&mixer, &control)) {
        MIXERCONTROLDETAILS_UNSIGNED value = {65535};
        MIXERCONTROLDETAILS details;
        FillDetails(&details, control, &value);
        if (mixerGetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details,
                                   MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR)
            result = value.dwValue / 65535.0;
    }
    // Kept outside the success branch so that a mixer opened before a failed lookup is closed too.
    if (mixer)
        mixerClose(mixer);
    return result;
}

void SetWaveOutVolume(double volume)
{
    // Clamped first: a value outside 0..1 would wrap in the unsigned conversion.
    if (!(volume >= 0.0))
        volume = 0.0;
    if (volume > 1.0)
        volume = 1.0;
    HMIXER mixer;
    MIXERCONTROL control;
    if (OpenVolumeControl(&mixer, &control)) {
        // The fraction is cut off: 0.5 becomes 32767, which GetWaveOutVolume reads back as
        // slightly less than 0.5.
        MIXERCONTROLDETAILS_UNSIGNED value = {static_cast<DWORD>(volume * 65535)};
        MIXERCONTROLDETAILS details;
        FillDetails(&details, control, &value);
        mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details,
                               MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
    }
    if (mixer)
        mixerClose(mixer);
}
