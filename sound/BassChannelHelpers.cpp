/*
 * Passes each request to the library through gBassInstance, so AcquireBassInstance must have run
 * first.
 */
#include "sound/BassChannelHelpers.h"

#include "sound/BassInstance.h"

void BassRestartChannel(DWORD handle)
{
    gBassInstance->BASS_ChannelPlay(handle, TRUE);
}

void BassResumeChannel(DWORD handle)
{
    gBassInstance->BASS_ChannelPlay(handle, FALSE);
}

void BassPlayModuleFromOrder(DWORD handle, int order, DWORD flags)
{
    gBassInstance->BASS_ChannelStop(handle);
    // An order position is 0x80000000 | order (row 0), sign-widened to 64 bits.
    const uint32_t position = 0x80000000u | (static_cast<uint32_t>(order) & 0xFFFFu);
    // Order 3 gives 0x80000003, which widens to 0xFFFFFFFF80000003; bits of order above the low 16
    // are dropped.
    gBassInstance->BASS_ChannelSetPosition(handle, static_cast<QWORD>(static_cast<int64_t>(static_cast<int32_t>(position))));
    gBassInstance->BASS_ChannelSetFlags(handle, flags);
    // FALSE continues from the position just set, where TRUE would start again from the beginning.
    gBassInstance->BASS_ChannelPlay(handle, FALSE);
}

void BassPlayStream(DWORD handle, DWORD flags, bool restart)
{
    gBassInstance->BASS_ChannelSetFlags(handle, flags);
    gBassInstance->BASS_ChannelPlay(handle, restart ? TRUE : FALSE);
}

void BassSetMusicAmplify(DWORD handle, DWORD value)
{
    gBassInstance->BASS_MusicSetAttribute(handle, BASS_MUSIC_ATTRIB_AMPLIFY, value);
}
