/*
 * Tests the mixer functions through the one control they offer here, the wave-out volume.
 * VolumeControl walks the chain of calls from opening the device to finding the control, and its
 * Get and Set then use the handle and control id that Open stored. The tests check that levels
 * read back as set, that bad devices, lines, controls and handles each get their own error, and
 * that the level scales what the software mixer renders. The level belongs to the process and not
 * to a handle, so it outlasts mixerClose and carries over from one test to the next.
 */
#include "platform/audio/Mixer.h"
#include "platform/dsound/DSound.h"
#include "platform/winmm/MixerFunctions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using platform::audio::Mixer;

// The master-volume steps the sound code takes: device 0, the wave-out line, its volume
// control, one value, close.
struct VolumeControl {
    HMIXER mixer = nullptr;
    MIXERCONTROL control{};

    // Must succeed before Get or Set, which need the mixer and control it fills in. Each step
    // feeds the next: the handle finds the line, and the line's id finds the control.
    // MMSYSERR_NOERROR is 0, so each if is entered only on an error, which is returned as it is.
    MMRESULT Open()
    {
        if (MMRESULT r = mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER)) {
            return r;
        }
        MIXERCAPS caps{};
        // The device id parameter also takes an open handle, cast to an integer.
        if (MMRESULT r = mixerGetDevCaps(reinterpret_cast<UINT_PTR>(mixer), &caps, sizeof(caps))) {
            return r;
        }
        MIXERLINE line{};
        // The caller states the structure's size; a wrong one is refused with MMSYSERR_INVALPARAM,
        // as a later test checks.
        line.cbStruct = sizeof(line);
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
        HMIXEROBJ object = reinterpret_cast<HMIXEROBJ>(mixer);
        if (MMRESULT r = mixerGetLineInfo(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE)) {
            return r;
        }
        MIXERLINECONTROLS controls{};
        controls.cbStruct = sizeof(controls);
        controls.dwLineID = line.dwLineID;
        controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        controls.cControls = 1;
        // Room for a single control, written straight into the member, so the answer outlives this
        // function.
        controls.cbmxctrl = sizeof(control);
        controls.pamxctrl = &control;
        return mixerGetLineControls(object, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE);
    }

    // Keeps only the pointer to value, so value must live until the mixer call has been made. One
    // channel means one level for the whole line; the refusal test shows that two are not
    // accepted.
    MIXERCONTROLDETAILS Details(MIXERCONTROLDETAILS_UNSIGNED* value) const
    {
        MIXERCONTROLDETAILS details{};
        details.cbStruct = sizeof(details);
        details.dwControlID = control.dwControlID;
        details.cChannels = 1;
        details.cbDetails = sizeof(*value);
        details.paDetails = value;
        return details;
    }

    MMRESULT Get(DWORD* out) const
    {
        // Starts at a level that no test expects, so a call that reports success without writing a
        // value is caught. The caller's variable is set even when the call fails.
        MIXERCONTROLDETAILS_UNSIGNED value{0xDEAD};
        MIXERCONTROLDETAILS details = Details(&value);
        const MMRESULT r = mixerGetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details,
                                                  MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
        *out = value.dwValue;
        return r;
    }

    MMRESULT Set(DWORD level) const
    {
        MIXERCONTROLDETAILS_UNSIGNED value{level};
        MIXERCONTROLDETAILS details = Details(&value);
        return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details,
                                      MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
    }
};

TEST(MixerFunctionsTest, TheWaveOutVolumeRoundTripsStartingFull)
{
    VolumeControl volume;
    ASSERT_EQ(volume.Open(), MMSYSERR_NOERROR);
    EXPECT_EQ(volume.control.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(volume.control.Bounds.dwMaximum, 65535u);
    DWORD level = 0;
    ASSERT_EQ(volume.Get(&level), MMSYSERR_NOERROR);
    // Holds only while nothing earlier in the process has changed the level, since it is shared by
    // all openings.
    EXPECT_EQ(level, 65535u);

    // Levels above the maximum are accepted and held there, so 70000 reads back as 65535. The list
    // ends with 1, a level that can't be mistaken for a default, and the second opening below
    // looks for it.
    const struct {
        DWORD set;
        DWORD read;
    } cases[] = {{32768, 32768}, {0, 0}, {65535, 65535}, {70000, 65535}, {1, 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(volume.Set(c.set), MMSYSERR_NOERROR);
        ASSERT_EQ(volume.Get(&level), MMSYSERR_NOERROR);
        EXPECT_EQ(level, c.read) << c.set;
    }
    ASSERT_EQ(mixerClose(volume.mixer), MMSYSERR_NOERROR);

    // A second opening sees the same process-wide value; a device id works like a handle.
    VolumeControl again;
    ASSERT_EQ(again.Open(), MMSYSERR_NOERROR);
    ASSERT_EQ(again.Get(&level), MMSYSERR_NOERROR);
    EXPECT_EQ(level, 1u);
    MIXERCONTROLDETAILS_UNSIGNED value{};
    MIXERCONTROLDETAILS details = again.Details(&value);
    // With MIXER_OBJECTF_MIXER the first argument is a device id, so the null pointer means device
    // 0 and not a missing handle.
    EXPECT_EQ(mixerGetControlDetails(nullptr, &details, MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE),
              MMSYSERR_NOERROR);
    EXPECT_EQ(value.dwValue, 1u);
    EXPECT_EQ(mixerClose(again.mixer), MMSYSERR_NOERROR);
}

TEST(MixerFunctionsTest, WrongDevicesLinesControlsAndHandlesAreRefused)
{
    HMIXER mixer = nullptr;
    EXPECT_EQ(mixerOpen(&mixer, 1, 0, 0, 0), static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
    EXPECT_EQ(mixerOpen(&mixer, 0, 42, 0, 0x00010000), static_cast<MMRESULT>(MMSYSERR_INVALFLAG));
    // Neither failed open may write a handle.
    EXPECT_EQ(mixer, nullptr);
    MIXERCAPS caps{};
    EXPECT_EQ(mixerGetDevCaps(3, &caps, sizeof(caps)), static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));

    VolumeControl volume;
    ASSERT_EQ(volume.Open(), MMSYSERR_NOERROR);
    HMIXEROBJ object = reinterpret_cast<HMIXEROBJ>(volume.mixer);

    MIXERLINE line{};
    line.cbStruct = sizeof(line);
    line.dwComponentType = 0x1004; // another source
    EXPECT_EQ(mixerGetLineInfo(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
              static_cast<MMRESULT>(MIXERR_INVALLINE));
    // The component type is still the wrong one, yet the error is now about the parameter: the
    // size is checked before the line is looked up.
    line.cbStruct = 8;
    EXPECT_EQ(mixerGetLineInfo(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
              static_cast<MMRESULT>(MMSYSERR_INVALPARAM));

    MIXERCONTROL control{};
    MIXERLINECONTROLS controls{};
    controls.cbStruct = sizeof(controls);
    controls.dwLineID = 0x00010000;
    controls.dwControlType = 0x20010002; // not the volume
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(control);
    controls.pamxctrl = &control;
    // The error names the control and not the line, so the line id above was accepted.
    EXPECT_EQ(mixerGetLineControls(object, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE),
              static_cast<MMRESULT>(MIXERR_INVALCONTROL));

    MIXERCONTROLDETAILS_UNSIGNED values[2] = {};
    MIXERCONTROLDETAILS details = volume.Details(values);
    details.cChannels = 2;
    EXPECT_EQ(mixerSetControlDetails(object, &details, MIXER_OBJECTF_HMIXER), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
    // Built afresh, so the channel count is right again and the changed control id is the only
    // thing wrong.
    details = volume.Details(values);
    details.dwControlID += 7;
    EXPECT_EQ(mixerSetControlDetails(object, &details, MIXER_OBJECTF_HMIXER),
              static_cast<MMRESULT>(MIXERR_INVALCONTROL));

    ASSERT_EQ(mixerClose(volume.mixer), MMSYSERR_NOERROR);
    // Details only copies the stored control id, so it still works after the close. The request
    // itself is valid, and the error must come from the closed handle.
    details = volume.Details(values);
    EXPECT_EQ(mixerGetControlDetails(object, &details, MIXER_OBJECTF_HMIXER),
              static_cast<MMRESULT>(MMSYSERR_INVALHANDLE));
    EXPECT_EQ(mixerClose(volume.mixer), static_cast<MMRESULT>(MMSYSERR_INVALHANDLE));
    DWORD level = 0;
    EXPECT_EQ(volume.Get(&level), static_cast<MMRESULT>(MMSYSERR_INVALHANDLE));
}

TEST(MixerFunctionsTest, TheMasterVolumeScalesTheWholeMix)
{
    ovltest::ScopedMixerMode offline(true);
    LPDIRECTSOUND ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    // Mono 16-bit at 44100 Hz: 2 bytes per sample, hence 88200 bytes per second. The 64-byte
    // buffers below hold 32 samples each.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC desc{20, 0x80EA, 64, 0, &format};
    LPDIRECTSOUNDBUFFER a = nullptr;
    LPDIRECTSOUNDBUFFER b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &a, nullptr), DS_OK);
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    // Each buffer loops one constant sample, so the mix is the same at every position: 16000 -
    // 4000 = 12000 at full volume. Two buffers show that the level acts on the sum and not on one
    // voice.
    for (auto [buffer, sample] : {std::pair{a, int16_t{16000}}, std::pair{b, int16_t{-4000}}}) {
        void* p = nullptr;
        DWORD n = 0;
        ASSERT_EQ(buffer->Lock(0, 64, &p, &n, nullptr, nullptr, 0), DS_OK);
        std::vector<int16_t> samples(32, sample);
        std::memcpy(p, samples.data(), n);
        ASSERT_EQ(buffer->Unlock(p, n, nullptr, 0), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    }

    VolumeControl volume;
    ASSERT_EQ(volume.Open(), MMSYSERR_NOERROR);
    // The expected sample is 12000 * level / 65535: 32768 gives about 6000 and 16384 about 3000,
    // with a tolerance of 1 for rounding. The last case returns the process-wide level to full.
    const struct {
        DWORD level;
        int16_t expected;
    } cases[] = {{65535, 12000}, {32768, 6000}, {16384, 3000}, {0, 0}, {65535, 12000}};
    for (const auto& c : cases) {
        ASSERT_EQ(volume.Set(c.level), MMSYSERR_NOERROR);
        std::vector<int16_t> out(8);
        // Renders 4 stereo frames into 8 samples. Only the last frame, out[6] and out[7], is
        // checked, so the test says nothing about how quickly a new level takes hold.
        Mixer::Instance().Render(out.data(), 4);
        EXPECT_NEAR(out[6], c.expected, 1) << c.level;
        EXPECT_NEAR(out[7], c.expected, 1) << c.level;
    }
    mixerClose(volume.mixer);
    a->Release();
    b->Release();
    ds->Release();
}

} // namespace
