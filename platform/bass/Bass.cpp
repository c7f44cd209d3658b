/*
 * Implements the BASS audio calls on top of the shared mixer and a set of decoders. One Library
 * maps handles to channels; BASS_StreamCreateFile and BASS_MusicLoad create them, BASS_ChannelPlay
 * hands them to the mixer, and stopping, pausing or freeing takes them out again. Library and
 * channel state changes under the mixer's lock, so never in the middle of a mix, while decoders
 * are opened and the device is acquired or released outside it. BASS_Init must succeed before a
 * channel can be made. Results pass through Fail and Succeed, which record the error code for the
 * calling thread.
 */
#include "platform/bass/Bass.h"

#include "platform/audio/Mixer.h"
#include "platform/bass/BassChannel.h"
#include "platform/bass/ModuleDecoder.h"
#include "platform/bass/Mp3Decoder.h"
#include "platform/bass/OggDecoder.h"
#include "platform/bass/WavDecoder.h"

#include <map>
#include <memory>
#include <mutex>

using platform::audio::Mixer;
using platform::bass::BassChannel;
using platform::bass::StreamDecoder;

namespace {

// The failure result of calls for which 0 could be a real answer.
constexpr DWORD kFailed = 0xFFFFFFFFu;
// Global volumes run from 0 to this; 2500 becomes a gain of 0.25.
constexpr DWORD kFullGlobalVolume = 10000;

struct Library {
    std::mutex initLock; // serialises Init and Free; never taken by the audio callback
    // The rest changes under the mixer's lock.
    bool initialized = false;
    platform::bass::BassOutput output;
    std::map<DWORD, std::shared_ptr<BassChannel>> channels;
    // Only ever counts up, so a freed handle is never given to another channel. 0 is the failure
    // result of the create calls, and reaching it by wrapping round marks the supply as used up.
    DWORD nextHandle = 1;
};

Library& Lib()
{
    // Never destroyed: channels are mixed from the audio callback until the device closes.
    static Library* library = new Library;
    return *library;
}

// One code per thread: a failure on a worker thread is not visible to BASS_ErrorGetCode on
// another.
thread_local int gLastError = BASS_OK;

// Sets the error and hands back the caller's failure value, so that a call can fail in one return
// statement. The type is spelled out where a plain 0 or FALSE would be deduced as something other
// than the return type.
template <typename T>
T Fail(int error, T result)
{
    gLastError = error;
    return result;
}

// Clears the error as well, so that an earlier failure is not taken for the result of this call.
template <typename T>
T Succeed(T result)
{
    gLastError = BASS_OK;
    return result;
}

// The channel behind a handle, or null (the error is set).
BassChannel* Find(const Mixer::Guard&, DWORD handle)
{
    // The guard parameter is unused but makes callers show that they hold the lock. The pointer
    // returned is good only while they do, since another thread could then free the channel.
    Library& lib = Lib();
    auto it = lib.channels.find(handle);
    if (it == lib.channels.end()) {
        gLastError = BASS_ERROR_HANDLE;
        return nullptr;
    }
    return it->second.get();
}

// Tries the formats in turn, and the first decoder that accepts the data wins. Null from the last
// one, MP3, means no format matched, which the caller reports as BASS_ERROR_FILEFORM.
std::unique_ptr<StreamDecoder> OpenStream(const uint8_t* data, size_t size)
{
    if (auto wav = platform::bass::WavDecoder::Open(data, size)) {
        return wav;
    }
    if (auto ogg = platform::bass::OggDecoder::Open(data, size)) {
        return ogg;
    }
    return platform::bass::Mp3Decoder::Open(data, size);
}

// The decoder was opened without the lock, so that parsing does not hold up the audio callback.
// BASS_Free may have run in that time, which is why the initialized flag is tested again here.
DWORD AddChannel(BassChannel::Kind kind, std::unique_ptr<StreamDecoder> decoder, DWORD flags)
{
    Library& lib = Lib();
    Mixer::Guard guard = Mixer::Instance().Lock();
    if (!lib.initialized) {
        return Fail<DWORD>(BASS_ERROR_INIT, 0); // freed meanwhile
    }
    if (lib.nextHandle == 0) {
        return Fail<DWORD>(BASS_ERROR_MEM, 0); // every handle has been given once
    }
    const DWORD handle = lib.nextHandle++;
    // The channel enters only the map; it is not mixed until BASS_ChannelPlay adds it.
    lib.channels[handle] = std::make_shared<BassChannel>(kind, std::move(decoder), flags, lib.output);
    return Succeed(handle);
}

// The kind must match as well as the handle: a stream's handle given to BASS_MusicFree fails with
// BASS_ERROR_HANDLE and leaves the stream in place.
BOOL FreeChannel(DWORD handle, BassChannel::Kind kind)
{
    Library& lib = Lib();
    // Declared outside the locked block, so that when this is the last reference the channel and
    // its decoder are destroyed after the lock is released, without delaying the callback.
    std::shared_ptr<BassChannel> freed;
    {
        Mixer& mixer = Mixer::Instance();
        Mixer::Guard guard = mixer.Lock();
        auto it = lib.channels.find(handle);
        if (it == lib.channels.end() || it->second->GetKind() != kind) {
            return Fail<BOOL>(BASS_ERROR_HANDLE, FALSE);
        }
        freed = std::move(it->second);
        lib.channels.erase(it);
        // Goes through the moved pointer, as the map entry is already gone. A channel that is not
        // playing is simply not found.
        mixer.Remove(guard, freed.get());
    }
    return Succeed<BOOL>(TRUE);
}

// The block a caller hands over, checked: from memory only, and not empty.
bool MemoryArgs(BOOL mem, const void* file, DWORD length, int* error)
{
    if (!mem) {
        *error = BASS_ERROR_NOTAVAIL;
        return false;
    }
    if (!file || length == 0) {
        *error = BASS_ERROR_ILLPARAM;
        return false;
    }
    return true;
}

// Takes the mixer's lock itself, so a caller must not already hold it: the mutex is not recursive.
// The answer can be out of date on return unless the caller holds initLock, under which the flag
// changes.
bool IsInitialized()
{
    Mixer::Guard guard = Mixer::Instance().Lock();
    return Lib().initialized;
}

} // namespace

DWORD BASS_GetVersion()
{
    return Succeed(BASS_VERSION_NUMBER);
}

int BASS_ErrorGetCode()
{
    return gLastError;
}

// Accepts only the default device (-1) or the first one (1), and no class id. The frequency must
// not be zero but is otherwise unused: the mixer runs at its own fixed rate.
BOOL BASS_Init(int device, DWORD freq, DWORD, HWND, const GUID* clsid)
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> init(lib.initLock);
    // With initLock held, no other thread can initialise or free the library between this test and
    // the flag being set below.
    if (IsInitialized()) {
        return Fail<BOOL>(BASS_ERROR_ALREADY, FALSE);
    }
    if ((device != -1 && device != 1) || clsid) {
        return Fail<BOOL>(BASS_ERROR_DEVICE, FALSE);
    }
    if (freq == 0) {
        return Fail<BOOL>(BASS_ERROR_ILLPARAM, FALSE);
    }
    // Done before taking the mixer's lock, which must not be held around device calls. If it
    // fails, nothing has been changed yet.
    if (!Mixer::Instance().AcquireDevice()) {
        return Fail<BOOL>(BASS_ERROR_DRIVER, FALSE);
    }
    Mixer::Guard guard = Mixer::Instance().Lock();
    lib.initialized = true;
    // Output starts enabled, so BASS_Start is needed only after BASS_Stop.
    lib.output.started = true;
    return Succeed<BOOL>(TRUE);
}

BOOL BASS_Free()
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> init(lib.initLock);
    // Outlives the locked block below, so the channels it receives are released after the callback
    // can run again.
    std::map<DWORD, std::shared_ptr<BassChannel>> freed;
    {
        Mixer& mixer = Mixer::Instance();
        Mixer::Guard guard = mixer.Lock();
        if (!lib.initialized) {
            return Fail<BOOL>(BASS_ERROR_INIT, FALSE);
        }
        // Every channel goes, whoever made it; their handles stay dead.
        for (const auto& entry : lib.channels) {
            mixer.Remove(guard, entry.second.get());
        }
        // The map is left empty but nextHandle is not reset, so handles from before a new
        // BASS_Init cannot match new channels.
        freed.swap(lib.channels);
        lib.initialized = false;
        lib.output.started = false;
    }
    // Must follow the release of the mixer's lock: closing the device waits for the callback, and
    // the callback waits for that lock.
    Mixer::Instance().ReleaseDevice();
    return Succeed<BOOL>(TRUE);
}

BOOL BASS_Start()
{
    Mixer::Guard guard = Mixer::Instance().Lock();
    Library& lib = Lib();
    if (!lib.initialized) {
        return Fail<BOOL>(BASS_ERROR_INIT, FALSE);
    }
    lib.output.started = true;
    return Succeed<BOOL>(TRUE);
}

// Clears only the shared flag. Channels stay in the map and in the mixer, so BASS_Start has
// nothing else to restore.
BOOL BASS_Stop()
{
    Mixer::Guard guard = Mixer::Instance().Lock();
    Library& lib = Lib();
    if (!lib.initialized) {
        return Fail<BOOL>(BASS_ERROR_INIT, FALSE);
    }
    lib.output.started = false;
    return Succeed<BOOL>(TRUE);
}

// Returns the value just set, or kFailed, which lies outside the range of every option accepted
// here. Zero could not mark failure, being a valid volume. Needs an initialized library no more
// than it checks for one: the gains can be set before BASS_Init.
DWORD BASS_SetConfig(DWORD option, DWORD value)
{
    Mixer::Guard guard = Mixer::Instance().Lock();
    Library& lib = Lib();
    switch (option) {
    case BASS_CONFIG_BUFFER:
        // Accepted without effect: the mixer's own device buffer decides the latency.
        if (value < 10 || value > 5000) {
            return Fail(BASS_ERROR_ILLPARAM, kFailed);
        }
        return Succeed(value);
    case BASS_CONFIG_GVOL_STREAM:
    case BASS_CONFIG_GVOL_MUSIC:
        if (value > kFullGlobalVolume) {
            return Fail(BASS_ERROR_ILLPARAM, kFailed);
        }
        // Applies at once: the channels read it while mixing.
        (option == BASS_CONFIG_GVOL_STREAM ? lib.output.streamGain : lib.output.musicGain) =
            static_cast<float>(value) / kFullGlobalVolume;
        return Succeed(value);
    default:
        return Fail(BASS_ERROR_ILLPARAM, kFailed);
    }
}

// The length counts from the offset, not from the start of the block: offset 16 with length 100
// covers bytes 16 to 115. The caller must make sure that the block reaches that far, as its full
// size is not known here.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags)
{
    int error = BASS_OK;
    if (!MemoryArgs(mem, file, length, &error)) {
        return Fail<HSTREAM>(error, 0);
    }
    // An early way out that saves opening a decoder for nothing; AddChannel makes the binding
    // check under the lock.
    if (!IsInitialized()) {
        return Fail<HSTREAM>(BASS_ERROR_INIT, 0);
    }
    const uint8_t* data = static_cast<const uint8_t*>(file) + offset;
    std::unique_ptr<StreamDecoder> decoder = OpenStream(data, length);
    if (!decoder) {
        return Fail<HSTREAM>(BASS_ERROR_FILEFORM, 0);
    }
    return AddChannel(BassChannel::Kind::Stream, std::move(decoder), flags);
}

BOOL BASS_StreamFree(HSTREAM handle)
{
    return FreeChannel(handle, BassChannel::Kind::Stream);
}

HMUSIC BASS_MusicLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags, DWORD freq)
{
    int error = BASS_OK;
    if (!MemoryArgs(mem, file, length, &error)) {
        return Fail<HMUSIC>(error, 0);
    }
    // 0 asks for the default; any other rate must lie within 8000 to 100000, both ends included.
    if (freq != 0 && (freq < 8000 || freq > 100000)) {
        return Fail<HMUSIC>(BASS_ERROR_ILLPARAM, 0);
    }
    if (!IsInitialized()) {
        return Fail<HMUSIC>(BASS_ERROR_INIT, 0);
    }
    const uint8_t* data = static_cast<const uint8_t*>(file) + offset;
    // The rate handed to the module decoder; with freq at 0 it equals the mixer's 44100.
    const int rate = freq != 0 ? static_cast<int>(freq) : platform::audio::kMixRate;
    std::unique_ptr<StreamDecoder> decoder = platform::bass::ModuleDecoder::Open(data, length, rate);
    if (!decoder) {
        return Fail<HMUSIC>(BASS_ERROR_FILEFORM, 0);
    }
    return AddChannel(BassChannel::Kind::Music, std::move(decoder), flags);
}

BOOL BASS_MusicFree(HMUSIC handle)
{
    return FreeChannel(handle, BassChannel::Kind::Music);
}

BOOL BASS_MusicSetAttribute(HMUSIC handle, DWORD attrib, DWORD value)
{
    Mixer::Guard guard = Mixer::Instance().Lock();
    BassChannel* channel = Find(guard, handle);
    // An unknown handle and a stream's handle are reported alike, as BASS_ERROR_HANDLE.
    if (!channel || channel->GetKind() != BassChannel::Kind::Music) {
        return Fail<BOOL>(BASS_ERROR_HANDLE, FALSE);
    }
    // SetAmplify runs only for the amplify attribute; another attribute or a value it refuses
    // gives the same error.
    if (attrib != BASS_MUSIC_ATTRIB_AMPLIFY || !channel->SetAmplify(value)) {
        return Fail<BOOL>(BASS_ERROR_ILLPARAM, FALSE);
    }
    return Succeed<BOOL>(TRUE);
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    Mixer& mixer = Mixer::Instance();
    Mixer::Guard guard = mixer.Lock();
    BassChannel* channel = Find(guard, handle);
    // Plain FALSE is enough here and in the calls below, because Find has already set the error.
    if (!channel) {
        return FALSE;
    }
    // Comes before the Add, so a channel that cannot start from its position is not put into the
    // mixer by this call.
    if (!channel->Play(restart != FALSE)) {
        return Fail<BOOL>(BASS_ERROR_POSITION, FALSE);
    }
    // Looked up again because Find gives a raw pointer and the mixer needs shared ownership; the
    // entry must still exist, as the lock has been held throughout. Add ignores a source already
    // present, so playing a channel twice does not mix it twice.
    mixer.Add(guard, Lib().channels.find(handle)->second);
    return Succeed<BOOL>(TRUE);
}

BOOL BASS_ChannelStop(DWORD handle)
{
    Mixer& mixer = Mixer::Instance();
    Mixer::Guard guard = mixer.Lock();
    BassChannel* channel = Find(guard, handle);
    if (!channel) {
        return FALSE;
    }
    channel->Stop();
    // Only the mixer lets go. The channel stays in the map, so its handle remains valid and can be
    // played again.
    mixer.Remove(guard, channel);
    return Succeed<BOOL>(TRUE);
}

BOOL BASS_ChannelPause(DWORD handle)
{
    Mixer& mixer = Mixer::Instance();
    Mixer::Guard guard = mixer.Lock();
    BassChannel* channel = Find(guard, handle);
    if (!channel) {
        return FALSE;
    }
    // A refusal leaves the mixer's list as it was; only a channel that did pause is taken out.
    if (!channel->Pause()) {
        return Fail<BOOL>(BASS_ERROR_NOPLAY, FALSE);
    }
    mixer.Remove(guard, channel);
    return Succeed<BOOL>(TRUE);
}

DWORD BASS_ChannelIsActive(DWORD handle)
{
    Mixer::Guard guard = Mixer::Instance().Lock();
    BassChannel* channel = Find(guard, handle);
    if (!channel) {
        // The same value as for a channel that has stopped; only the error code, BASS_ERROR_HANDLE
        // here and BASS_OK there, tells them apart.
        return BASS_ACTIVE_STOPPED;
    }
    return Succeed(channel->ActiveState());
}

BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan)
{
    Mixer::Guard guard = Mixer::Instance().Lock();
    BassChannel* channel = Find(guard, handle);
    if (!channel) {
        return FALSE;
    }
    // The channel itself judges the three values; a refusal of any kind comes back as
    // BASS_ERROR_ILLPARAM.
    if (!channel->SetAttributes(freq, volume, pan)) {
        return Fail<BOOL>(BASS_ERROR_ILLPARAM, FALSE);
    }
    return Succeed<BOOL>(TRUE);
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD position)
{
    Mixer::Guard guard = Mixer::Instance().Lock();
    BassChannel* channel = Find(guard, handle);
    if (!channel) {
        return FALSE;
    }
    // Applied under the lock, so the position cannot move while the channel is being mixed.
    if (!channel->SetPosition(position)) {
        return Fail<BOOL>(BASS_ERROR_POSITION, FALSE);
    }
    return Succeed<BOOL>(TRUE);
}

BOOL BASS_ChannelSetFlags(DWORD handle, DWORD flags)
{
    Mixer::Guard guard = Mixer::Instance().Lock();
    BassChannel* channel = Find(guard, handle);
    if (!channel) {
        return FALSE;
    }
    channel->SetFlags(flags);
    return Succeed<BOOL>(TRUE);
}

// Bound by the program but never called: each fails as the library does for what it lacks.
BOOL BASS_SetVolume(DWORD) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
// DWORD queries such as this return kFailed, since 0 would pass for a real volume.
DWORD BASS_GetVolume() { return Fail(BASS_ERROR_NOTAVAIL, kFailed); }
BOOL BASS_GetInfo(BASS_INFO*) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
DWORD BASS_GetConfig(DWORD) { return Fail(BASS_ERROR_NOTAVAIL, kFailed); }
HPLUGIN BASS_PluginLoad(const char*, DWORD) { return Fail<HPLUGIN>(BASS_ERROR_NOTAVAIL, 0); }
DWORD BASS_MusicGetAttribute(HMUSIC, DWORD) { return Fail(BASS_ERROR_NOTAVAIL, kFailed); }
DWORD BASS_MusicGetOrders(HMUSIC) { return Fail(BASS_ERROR_NOTAVAIL, kFailed); }
DWORD BASS_MusicGetOrderPosition(HMUSIC) { return Fail(BASS_ERROR_NOTAVAIL, kFailed); }
BOOL BASS_ChannelGetAttributes(DWORD, DWORD*, DWORD*, int*) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
// All 64 bits are set: kFailed widened to a QWORD would be 4294967295, which could be taken for a
// real position.
QWORD BASS_ChannelGetPosition(DWORD) { return Fail<QWORD>(BASS_ERROR_NOTAVAIL, ~QWORD{0}); }
QWORD BASS_ChannelGetLength(DWORD) { return Fail<QWORD>(BASS_ERROR_NOTAVAIL, ~QWORD{0}); }
BOOL BASS_ChannelSlideAttributes(DWORD, int, int, int, DWORD) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
// 0 also reads as "not sliding", so only the error code shows that the call is not available.
DWORD BASS_ChannelIsSliding(DWORD) { return Fail<DWORD>(BASS_ERROR_NOTAVAIL, 0); }
DWORD BASS_ChannelGetLevel(DWORD) { return Fail(BASS_ERROR_NOTAVAIL, kFailed); }
DWORD BASS_ChannelGetData(DWORD, void*, DWORD) { return Fail(BASS_ERROR_NOTAVAIL, kFailed); }
BOOL BASS_ChannelPreBuf(DWORD) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
// Calls that return a handle fail with 0, as BASS_StreamCreateFile and BASS_MusicLoad do.
HSYNC BASS_ChannelSetSync(DWORD, DWORD, QWORD, SYNCPROC*, void*) { return Fail<HSYNC>(BASS_ERROR_NOTAVAIL, 0); }
BOOL BASS_ChannelRemoveSync(DWORD, HSYNC) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
HFX BASS_ChannelSetFX(DWORD, DWORD, int) { return Fail<HFX>(BASS_ERROR_NOTAVAIL, 0); }
BOOL BASS_ChannelRemoveFX(DWORD, HFX) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
BOOL BASS_FXSetParameters(HFX, const void*) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
BOOL BASS_FXGetParameters(HFX, void*) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
HSAMPLE BASS_SampleLoad(BOOL, const void*, DWORD, DWORD, DWORD, DWORD) { return Fail<HSAMPLE>(BASS_ERROR_NOTAVAIL, 0); }
BOOL BASS_SampleFree(HSAMPLE) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
BOOL BASS_SampleSetInfo(HSAMPLE, const BASS_SAMPLE*) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
BOOL BASS_SampleGetInfo(HSAMPLE, BASS_SAMPLE*) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
HCHANNEL BASS_SampleGetChannel(HSAMPLE, BOOL) { return Fail<HCHANNEL>(BASS_ERROR_NOTAVAIL, 0); }
BOOL BASS_SampleStop(HSAMPLE) { return Fail<BOOL>(BASS_ERROR_NOTAVAIL, FALSE); }
