// BASS stand-in, the "bass.dll" entry points reached by name: every one of the newer interface
// generation that the program binds (so it detects that generation by BASS_SetConfig).
// Not provided: BASS_SetGlobalVolumes and the older forms of BASS_Init and BASS_MusicLoad.
#include "platform/bass/Bass.h"
#include "platform/win32/Modules.h"

namespace platform {

namespace {
// Erases a function's type so that entries with different signatures fit one table. F is deduced
// from the argument, so a name with two overloads in Bass.h would be ambiguous and fail to compile
// here.
template <typename F>
void* Entry(F* function)
{
    // A static_cast can't turn a function pointer into void*, so this needs reinterpret_cast. The
    // signature is lost, and whoever looks up the entry must cast it back to the exact type before
    // calling.
    return reinterpret_cast<void*>(function);
}
} // namespace

// Gives the lookup from exported name to function address. Since any signature is accepted,
// changing a declaration in Bass.h still compiles here, while a caller that binds by name keeps
// its old idea of the parameters; both sides must change together.
const ProcTable& BassModuleProcs()
{
    // Built once, on the first call, and the language makes that safe when threads race to it.
    // Names are plain strings that nothing checks against the function beside them, so a
    // misspelling shows up only when a lookup fails. Functions that Bass.h lists as not available
    // are entered too: binding them succeeds, and the failure comes when they are called.
    static const ProcTable table = {
        {"BASS_GetVersion", Entry(&BASS_GetVersion)},
        {"BASS_Init", Entry(&BASS_Init)},
        {"BASS_Free", Entry(&BASS_Free)},
        {"BASS_Stop", Entry(&BASS_Stop)},
        {"BASS_Start", Entry(&BASS_Start)},
        {"BASS_SetVolume", Entry(&BASS_SetVolume)},
        {"BASS_GetVolume", Entry(&BASS_GetVolume)},
        {"BASS_GetInfo", Entry(&BASS_GetInfo)},
        {"BASS_SetConfig", Entry(&BASS_SetConfig)},
        {"BASS_GetConfig", Entry(&BASS_GetConfig)},
        {"BASS_ChannelStop", Entry(&BASS_ChannelStop)},
        {"BASS_ChannelPlay", Entry(&BASS_ChannelPlay)},
        {"BASS_ChannelPause", Entry(&BASS_ChannelPause)},
        {"BASS_ChannelSetAttributes", Entry(&BASS_ChannelSetAttributes)},
        {"BASS_ChannelGetAttributes", Entry(&BASS_ChannelGetAttributes)},
        {"BASS_ChannelSetPosition", Entry(&BASS_ChannelSetPosition)},
        {"BASS_ChannelGetPosition", Entry(&BASS_ChannelGetPosition)},
        {"BASS_ChannelSetFlags", Entry(&BASS_ChannelSetFlags)},
        {"BASS_ChannelIsActive", Entry(&BASS_ChannelIsActive)},
        {"BASS_ChannelSlideAttributes", Entry(&BASS_ChannelSlideAttributes)},
        {"BASS_ChannelIsSliding", Entry(&BASS_ChannelIsSliding)},
        {"BASS_ChannelGetLevel", Entry(&BASS_ChannelGetLevel)},
        {"BASS_ChannelSetFX", Entry(&BASS_ChannelSetFX)},
        {"BASS_ChannelRemoveFX", Entry(&BASS_ChannelRemoveFX)},
        {"BASS_ChannelGetLength", Entry(&BASS_ChannelGetLength)},
        {"BASS_ChannelGetData", Entry(&BASS_ChannelGetData)},
        {"BASS_ChannelPreBuf", Entry(&BASS_ChannelPreBuf)},
        {"BASS_ChannelSetSync", Entry(&BASS_ChannelSetSync)},
        {"BASS_ChannelRemoveSync", Entry(&BASS_ChannelRemoveSync)},
        {"BASS_MusicLoad", Entry(&BASS_MusicLoad)},
        {"BASS_MusicFree", Entry(&BASS_MusicFree)},
        {"BASS_StreamCreateFile", Entry(&BASS_StreamCreateFile)},
        {"BASS_StreamFree", Entry(&BASS_StreamFree)},
        {"BASS_FXSetParameters", Entry(&BASS_FXSetParameters)},
        {"BASS_FXGetParameters", Entry(&BASS_FXGetParameters)},
        {"BASS_MusicGetAttribute", Entry(&BASS_MusicGetAttribute)},
        {"BASS_MusicSetAttribute", Entry(&BASS_MusicSetAttribute)},
        {"BASS_MusicGetOrders", Entry(&BASS_MusicGetOrders)},
        {"BASS_MusicGetOrderPosition", Entry(&BASS_MusicGetOrderPosition)},
        {"BASS_PluginLoad", Entry(&BASS_PluginLoad)},
        {"BASS_SampleLoad", Entry(&BASS_SampleLoad)},
        {"BASS_SampleFree", Entry(&BASS_SampleFree)},
        {"BASS_SampleSetInfo", Entry(&BASS_SampleSetInfo)},
        {"BASS_SampleGetInfo", Entry(&BASS_SampleGetInfo)},
        {"BASS_SampleGetChannel", Entry(&BASS_SampleGetChannel)},
        {"BASS_SampleStop", Entry(&BASS_SampleStop)},
        {"BASS_ErrorGetCode", Entry(&BASS_ErrorGetCode)},
    };
    // The table has static storage, so the reference stays valid after the return.
    return table;
}

} // namespace platform
