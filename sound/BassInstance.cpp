/*
 * Loads the music library once and shares it by reference count. The first AcquireBassInstance
 * builds a BASS_INSTANCE, whose constructor looks up each entry point by name; the last
 * ReleaseBassInstance unloads it. A missing library or required function ends the program, so code
 * that holds a reference can call the required pointers untested. Optional pointers may be null
 * and need a test, or a check of newerInterface, before use.
 */
#include "sound/BassInstance.h"

#include "platform/win32/MessageBox.h"
#include "platform/win32/Threads.h"

#include <cstdio>
#include <cstdlib>

// Null before the first acquire and again after the last release.
BASS_INSTANCE* gBassInstance = nullptr;
LONG gBassRefCount = 0;

namespace {

// A failed binding ends the program with a failure status after its box.
[[noreturn]] void FatalBassError(const char* text)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR);
    // exit does not unwind the stack, so the destructors of local objects in the callers do not
    // run.
    std::exit(1);
}

// F is deduced from the field, so the address is cast to exactly the pointer type that will be
// called. An optional function that is not found leaves the field null.
template <typename F>
void Bind(HMODULE module, F& field, const char* name, bool required)
{
    FARPROC function = GetProcAddress(module, name);
    if (required)
        CheckBassFunction(function, name);
    field = reinterpret_cast<F>(function);
}

} // namespace

void CheckBassFunction(FARPROC function, const char* name)
{
    if (function)
        return;
    char text[256];
    // snprintf cuts an overlong name to fit and still ends the text with a zero.
    std::snprintf(text, sizeof text, "%s function not found in bass.dll", name);
    FatalBassError(text);
}

BASS_INSTANCE::BASS_INSTANCE()
{
    module = LoadLibraryA(".\\bass.dll");
    // A constructor cannot return a failure, so the null module is the sign that
    // AcquireBassInstance tests.
    if (!module)
        return;

    // BASS_Init and BASS_MusicLoad take the form of the generation found below.
    FARPROC init = nullptr;
    FARPROC musicLoad = nullptr;
    Bind(module, init, "BASS_Init", true);
    Bind(module, BASS_Free, "BASS_Free", true);
    Bind(module, BASS_Stop, "BASS_Stop", true);
    Bind(module, BASS_Start, "BASS_Start", true);
    // Neither volume call is required by itself, since the generations differ in which one they
    // export; the test after them insists on at least one.
    Bind(module, BASS_SetGlobalVolumes, "BASS_SetGlobalVolumes", false);
    Bind(module, BASS_SetVolume, "BASS_SetVolume", false);
    if (!BASS_SetGlobalVolumes && !BASS_SetVolume)
        FatalBassError("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");
    Bind(module, BASS_SetConfig, "BASS_SetConfig", false);
    Bind(module, BASS_GetConfig, "BASS_GetConfig", false);
    Bind(module, BASS_GetVolume, "BASS_GetVolume", true);
    Bind(module, BASS_GetInfo, "BASS_GetInfo", true);
    Bind(module, BASS_GetVersion, "BASS_GetVersion", true);
    Bind(module, BASS_ChannelStop, "BASS_ChannelStop", true);
    Bind(module, BASS_ChannelPlay, "BASS_ChannelPlay", true);
    Bind(module, BASS_ChannelPause, "BASS_ChannelPause", true);
    Bind(module, BASS_ChannelSetAttributes, "BASS_ChannelSetAttributes", true);
    Bind(module, BASS_ChannelGetAttributes, "BASS_ChannelGetAttributes", true);
    Bind(module, BASS_ChannelSetPosition, "BASS_ChannelSetPosition", true);
    Bind(module, BASS_ChannelGetPosition, "BASS_ChannelGetPosition", true);
    Bind(module, BASS_ChannelIsActive, "BASS_ChannelIsActive", true);
    Bind(module, BASS_ChannelSetFlags, "BASS_ChannelSetFlags", true);
    Bind(module, BASS_ChannelSlideAttributes, "BASS_ChannelSlideAttributes", true);
    Bind(module, BASS_ChannelIsSliding, "BASS_ChannelIsSliding", true);
    Bind(module, BASS_ChannelGetLevel, "BASS_ChannelGetLevel", true);
    Bind(module, BASS_ChannelSetSync, "BASS_ChannelSetSync", true);
    Bind(module, BASS_ChannelRemoveSync, "BASS_ChannelRemoveSync", true);
    Bind(module, BASS_ChannelGetData, "BASS_ChannelGetData", true);
    Bind(module, BASS_FXSetParameters, "BASS_FXSetParameters", true);
    Bind(module, BASS_FXGetParameters, "BASS_FXGetParameters", true);
    Bind(module, BASS_ChannelSetFX, "BASS_ChannelSetFX", true);
    Bind(module, BASS_ChannelRemoveFX, "BASS_ChannelRemoveFX", true);
    Bind(module, musicLoad, "BASS_MusicLoad", true);
    Bind(module, BASS_MusicFree, "BASS_MusicFree", true);
    Bind(module, BASS_MusicGetAttribute, "BASS_MusicGetAttribute", true);
    Bind(module, BASS_MusicSetAttribute, "BASS_MusicSetAttribute", true);
    Bind(module, BASS_StreamCreateFile, "BASS_StreamCreateFile", true);
    Bind(module, BASS_StreamFree, "BASS_StreamFree", true);
    Bind(module, BASS_MusicGetOrders, "BASS_MusicGetOrders", true);
    Bind(module, BASS_MusicGetOrderPosition, "BASS_MusicGetOrderPosition", true);
    Bind(module, BASS_SampleLoad, "BASS_SampleLoad", true);
    Bind(module, BASS_SampleFree, "BASS_SampleFree", true);
    Bind(module, BASS_SampleSetInfo, "BASS_SampleSetInfo", true);
    Bind(module, BASS_SampleGetInfo, "BASS_SampleGetInfo", true);
    Bind(module, BASS_SampleGetChannel, "BASS_SampleGetChannel", true);
    Bind(module, BASS_SampleStop, "BASS_SampleStop", true);
    Bind(module, BASS_ErrorGetCode, "BASS_ErrorGetCode", true);

    // Decided by what the library exports, not by its reported version.
    newerInterface = BASS_SetConfig != nullptr;
    if (newerInterface) {
        // Just one form of each pair is filled and the other stays null, so callers must choose by
        // newerInterface. The forms differ in argument count, and a call through the wrong type
        // would be undefined.
        BASS_Init2 = reinterpret_cast<decltype(BASS_Init2)>(init);
        BASS_MusicLoad2 = reinterpret_cast<decltype(BASS_MusicLoad2)>(musicLoad);
        // Bound as optional, so these stay null when absent, and always with the older generation.
        Bind(module, BASS_PluginLoad, "BASS_PluginLoad", false);
        Bind(module, BASS_ChannelGetLength, "BASS_ChannelGetLength", false);
        Bind(module, BASS_ChannelPreBuf, "BASS_ChannelPreBuf", false);
    } else {
        BASS_Init = reinterpret_cast<InitOlder>(init);
        BASS_MusicLoad = reinterpret_cast<MusicLoadOlder>(musicLoad);
    }
}

BASS_INSTANCE::~BASS_INSTANCE()
{
    // Unloading makes every bound pointer invalid, so no call may be running or follow.
    if (module)
        FreeLibrary(module);
}

void AcquireBassInstance()
{
    // Counted even when the instance exists, so each acquire needs its own release.
    InterlockedIncrement(&gBassRefCount);
    if (gBassInstance)
        return;
    // Assigned before the library is known to be present; if it is not, the program ends below and
    // no caller sees the unbound instance.
    gBassInstance = new BASS_INSTANCE();
    if (!gBassInstance->module)
        FatalBassError("Can't find bass.dll.");
}

void ReleaseBassInstance()
{
    // A release with no instance leaves the count alone, so it cannot go negative here and upset a
    // later acquire.
    if (!gBassInstance)
        return;
    // The decrement returns the new count: from 2 to 1 the instance stays, from 1 to 0 it is
    // deleted.
    if (InterlockedDecrement(&gBassRefCount) < 1) {
        delete gBassInstance;
        // Lets a later acquire load the library afresh, and lets other code test whether it is
        // still there.
        gBassInstance = nullptr;
    }
}
