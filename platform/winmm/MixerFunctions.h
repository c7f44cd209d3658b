/*
 * Callers reach the volume control in steps: open a mixer, ask for a line by component type, ask
 * for that line's control by type, then read or write its value. The result of one step is the key
 * of the next: dwLineID goes from the line record into the controls request, and dwControlID from
 * the control record into the details record. The names without a suffix forward to the A forms,
 * so both spellings behave alike.
 */
#pragma once
// winmm stand-in, the mixer calls: mixerOpen, mixerGetDevCaps, mixerGetLineInfo (by component
// type), mixerGetLineControls (one control by type), mixerGetControlDetails and
// mixerSetControlDetails (one unsigned value), mixerClose.
// One mixer device (id 0) with one line, the wave-out source, and its volume control
// (0..65535, starting at 65535). The value is process-local: it scales this program's whole
// mix, as the system's wave-out volume would, and never touches the system's mixer.
// Not provided: destinations, other lines and controls, callbacks, multiple-item and
// per-channel values, the wide-character forms.
#include "platform/win32/WinTypes.h"

typedef UINT MMRESULT;
OVL_DECLARE_HANDLE(HMIXER);
OVL_DECLARE_HANDLE(HMIXEROBJ);
typedef HMIXER* LPHMIXER;

// Zero is success, so callers may test for non-zero. The line and control errors start at 1024,
// clear of the general codes, because one MMRESULT carries either kind.
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define MIXERR_INVALLINE 1024
#define MIXERR_INVALCONTROL 1025

// How the object argument is meant: a device id, or a handle from mixerOpen.
#define MIXER_OBJECTF_MIXER 0x00000000u
// The top bit leaves the low bits free for the request, so both fit one flags argument: 0x80000000
// | 0x00000003 is 0x80000003, a lookup by component type through an open handle.
#define MIXER_OBJECTF_HMIXER 0x80000000u

#define MIXER_GETLINEINFOF_COMPONENTTYPE 0x00000003u
#define MIXER_GETLINECONTROLSF_ONEBYTYPE 0x00000002u
#define MIXER_GETCONTROLDETAILSF_VALUE 0x00000000u
#define MIXER_SETCONTROLDETAILSF_VALUE 0x00000000u

#define MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT 0x00001008u
#define MIXERCONTROL_CONTROLTYPE_VOLUME 0x50030001u

#define MIXERLINE_LINEF_ACTIVE 0x00000001u
#define MIXERLINE_LINEF_SOURCE 0x80000000u
#define MIXERCONTROL_CONTROLF_UNIFORM 0x00000001u

#define MAXPNAMELEN 32
#define MIXER_SHORT_NAME_CHARS 16
#define MIXER_LONG_NAME_CHARS 64

// Carries no cbStruct, unlike the line, control and details records: its size is passed as the
// capsSize argument.
typedef struct tagMIXERCAPSA {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    DWORD fdwSupport;
    DWORD cDestinations;
} MIXERCAPSA, *LPMIXERCAPSA;

typedef struct tagMIXERLINEA {
    DWORD cbStruct;
    DWORD dwDestination;
    DWORD dwSource;
    DWORD dwLineID;
    DWORD fdwLine;
    // Pointer-sized, so the record's size depends on the build. Set cbStruct with sizeof, not with
    // a fixed number.
    DWORD_PTR dwUser;
    DWORD dwComponentType;
    DWORD cChannels;
    DWORD cConnections;
    DWORD cControls;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    struct {
        DWORD dwType;
        DWORD dwDeviceID;
        WORD wMid;
        WORD wPid;
        UINT vDriverVersion;
        CHAR szPname[MAXPNAMELEN];
    } Target;
} MIXERLINEA, *LPMIXERLINEA;

typedef struct tagMIXERCONTROLA {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD dwControlType;
    DWORD fdwControl;
    DWORD cMultipleItems;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    // The signed and unsigned limits share storage, and for a range of 0..65535 both views read
    // the same. The six reserved DWORDs hold the union at 24 bytes whichever view is used.
    union {
        struct {
            LONG lMinimum;
            LONG lMaximum;
        };
        struct {
            DWORD dwMinimum;
            DWORD dwMaximum;
        };
        DWORD dwReserved[6];
    } Bounds;
    union {
        DWORD cSteps;
        DWORD cbCustomData;
        DWORD dwReserved[6];
    } Metrics;
} MIXERCONTROLA, *LPMIXERCONTROLA;

typedef struct tagMIXERLINECONTROLSA {
    DWORD cbStruct;
    DWORD dwLineID;
    // One slot with two meanings, chosen by the request flag: with
    // MIXER_GETLINECONTROLSF_ONEBYTYPE it holds dwControlType. Writing one member overwrites the
    // other.
    union {
        DWORD dwControlID;
        DWORD dwControlType;
    };
    DWORD cControls;
    // Size of a single MIXERCONTROLA, not of the whole array that pamxctrl points to.
    DWORD cbmxctrl;
    LPMIXERCONTROLA pamxctrl;
} MIXERLINECONTROLSA, *LPMIXERLINECONTROLSA;

typedef struct tMIXERCONTROLDETAILS {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD cChannels;
    // Both members occupy the same bytes, so only one of them can be set for a call.
    union {
        HWND hwndOwner;
        DWORD cMultipleItems;
    };
    // Size of one value record. For the volume that is sizeof(MIXERCONTROLDETAILS_UNSIGNED), with
    // paDetails pointing at the caller's own record.
    DWORD cbDetails;
    LPVOID paDetails;
} MIXERCONTROLDETAILS, *LPMIXERCONTROLDETAILS;

typedef struct tMIXERCONTROLDETAILS_UNSIGNED {
    DWORD dwValue;
} MIXERCONTROLDETAILS_UNSIGNED, *LPMIXERCONTROLDETAILS_UNSIGNED;

typedef MIXERCAPSA MIXERCAPS;
typedef LPMIXERCAPSA LPMIXERCAPS;
typedef MIXERLINEA MIXERLINE;
typedef LPMIXERLINEA LPMIXERLINE;
typedef MIXERCONTROLA MIXERCONTROL;
typedef LPMIXERCONTROLA LPMIXERCONTROL;
typedef MIXERLINECONTROLSA MIXERLINECONTROLS;
typedef LPMIXERLINECONTROLSA LPMIXERLINECONTROLS;

MMRESULT mixerOpen(LPHMIXER mixer, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT mixerClose(HMIXER mixer);
MMRESULT mixerGetDevCapsA(UINT_PTR deviceId, LPMIXERCAPSA caps, UINT capsSize);
MMRESULT mixerGetLineInfoA(HMIXEROBJ object, LPMIXERLINEA line, DWORD flags);
MMRESULT mixerGetLineControlsA(HMIXEROBJ object, LPMIXERLINECONTROLSA controls, DWORD flags);
MMRESULT mixerGetControlDetailsA(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags);
MMRESULT mixerSetControlDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags);

// Inline, so the header can be included by several source files without duplicate definitions.
inline MMRESULT mixerGetDevCaps(UINT_PTR deviceId, LPMIXERCAPS caps, UINT capsSize)
{
    return mixerGetDevCapsA(deviceId, caps, capsSize);
}
inline MMRESULT mixerGetLineInfo(HMIXEROBJ object, LPMIXERLINE line, DWORD flags)
{
    return mixerGetLineInfoA(object, line, flags);
}
inline MMRESULT mixerGetLineControls(HMIXEROBJ object, LPMIXERLINECONTROLS controls, DWORD flags)
{
    return mixerGetLineControlsA(object, controls, flags);
}
inline MMRESULT mixerGetControlDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    return mixerGetControlDetailsA(object, details, flags);
}
