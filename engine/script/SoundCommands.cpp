// The sound, voice and music commands: effects through the application's sound player with
// a replay gap, looping sounds counted per script, voices and music with their fades, and the
// waits for a sound or a voice to end (a click may end them; a sound that failed to load
// waits for the fallback time instead).
#include "engine/GameApp.h"
#include "engine/script/Animator.h"
#include "engine/script/ScriptCommandTable.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"

namespace {

using R = CommandResult;

// The speed at which PlayMusic fades out what is already playing; the statement's "fade" sets only
// the speed of the new piece.
constexpr double kSoleFadeOut = 0.004;

// These three give null when the application object or its player is missing, and the commands
// then do nothing and let the script go on. Music and voices share a type but are separate
// players, so stopping all voices is not a call on the music player.
SoundManager* Sounds() { return gZarnApp ? gZarnApp->soundManager : nullptr; }
MusicInterface* Music() { return gZarnApp ? gZarnApp->musicInterface : nullptr; }
MusicInterface* Voices() { return gGameApp ? gGameApp->voiceInterface : nullptr; }

// A fade that is not above 0 is immediate.
double FadeSpeed(const Animator& a, float def)
{
    const double fade = a.GetFloatOr(L"fade", def);
    return fade > 0 ? fade : 1.0;
}

R PlaySound(CommandContext& c)
{
    Animator& a = c.animator;
    if (gGameApp)
        gGameApp->PlaySoundEffectPanned(a.GetSound(L"name"), a.GetInt(L"delay"));
    return R::GoOn;
}

R StopSound(CommandContext& c)
{
    if (SoundManager* sounds = Sounds())
        sounds->StopSound(c.animator.GetSound(L"name"));
    return R::GoOn;
}

R StopSounds(CommandContext&)
{
    if (SoundManager* sounds = Sounds())
        sounds->StopAllSounds();
    return R::GoOn;
}

// Shared by sounds and voices: state tells which kind of id was stored in waitSoundId. An id of 0
// or more waits for that sound or voice; a negative id means it is not available and selects the
// timed wait.
R WaitForEnd(CommandContext& c, int32_t id, AnimatorWaitState state)
{
    Animator& a = c.animator;
    a.waitSoundId = id;
    const bool click = a.GetBool(L"click");
    if (id >= 0) {
        if (click)
            a.SetMouseCapture(true);
        a.waitState = state;
        return R::Wait;
    }
    // Nothing loaded to wait for: the fallback time stands in.
    a.waitTimer = static_cast<float>(a.GetIntOr(L"fallback", 500));
    // Tested before the mouse is captured, so a "fallback" of 0 or less goes on without taking the
    // capture for a wait that never starts.
    if (a.waitTimer <= 0)
        return R::GoOn;
    if (click)
        a.SetMouseCapture(true);
    // Both states are entered with waitTimer already filled. With no "fallback" written it holds
    // 500; "click" chooses the same state that the click command uses.
    a.waitState = click ? WaitClick : WaitTimer;
    return R::Wait;
}

R WaitForSound(CommandContext& c) { return WaitForEnd(c, c.animator.GetSound(L"sound"), WaitSound); }
R WaitForVoice(CommandContext& c) { return WaitForEnd(c, c.animator.GetVoice(L"voice"), WaitVoice); }

R PlayVoice(CommandContext& c)
{
    if (gGameApp)
        gGameApp->PlayVoice(c.animator.GetVoice(L"name"));
    return R::GoOn;
}

R StopVoice(CommandContext& c)
{
    // The name is looked up among the voices, not the music, although the player's method is
    // called StopMusic.
    if (MusicInterface* voices = Voices())
        voices->StopMusic(c.animator.GetVoice(L"name"));
    return R::GoOn;
}

R StopVoices(CommandContext&)
{
    if (MusicInterface* voices = Voices())
        voices->StopAllMusic();
    return R::GoOn;
}

R PlayMusic(CommandContext& c)
{
    Animator& a = c.animator;
    MusicInterface* music = Music();
    if (!music)
        return R::GoOn;
    const int32_t id = a.GetMusic(L"name");
    // An absent "sole" counts as true. The fade-out must come before FadeIn: the other way round,
    // FadeOutAll would take in the piece just started as well.
    if (a.GetBoolOr(L"sole", true))
        music->FadeOutAll(true, kSoleFadeOut);
    // The last argument is the opposite of "loop", so a statement without "loop" passes false and
    // one with "loop" false passes true.
    music->FadeIn(id, -1, FadeSpeed(a, 0.002f), !a.GetBoolOr(L"loop", true));
    return R::GoOn;
}

R StopMusic(CommandContext& c)
{
    Animator& a = c.animator;
    MusicInterface* music = Music();
    if (!music)
        return R::GoOn;
    const double fade = FadeSpeed(a, 0.004f);
    // With a name only that piece fades, at the same speed that would otherwise apply to all of
    // them. The default of 0.004 is twice the fade-in default of PlayMusic.
    if (a.HasAttribute(L"name"))
        music->FadeOut(a.GetMusic(L"name"), true, fade);
    else
        music->FadeOutAll(true, fade);
    return R::GoOn;
}

R PauseMusic(CommandContext&)
{
    if (gGameApp)
        gGameApp->PauseMusic();
    return R::GoOn;
}

R ResumeMusic(CommandContext&)
{
    if (gGameApp)
        gGameApp->ResumeMusic();
    return R::GoOn;
}

R StartSoundLoop(CommandContext& c)
{
    Animator& a = c.animator;
    const int32_t id = a.GetSound(L"name");
    if (gGameApp)
        gGameApp->StartSoundLoop(id);
    // The first start of an id creates its entry at 0 and raises it to 1. The count rises even
    // without a game object, and StopSoundLoop lowers it under the same condition, so the two stay
    // in balance.
    ++a.soundLoops[id];
    return R::GoOn;
}

R StopSoundLoop(CommandContext& c)
{
    Animator& a = c.animator;
    const int32_t id = a.GetSound(L"name");
    auto it = a.soundLoops.find(id);
    // Only a start of this script's own is taken back: another script's start stays.
    if (it == a.soundLoops.end() || it->second <= 0)
        return R::GoOn;
    if (gGameApp)
        gGameApp->StopSoundLoop(id);
    // The entry goes with the last stop, so the table holds only loops this script still has
    // running. After two starts, the second stop erases the entry and a third finds nothing and
    // leaves the application's loop alone.
    if (--it->second <= 0)
        a.soundLoops.erase(it);
    return R::GoOn;
}

} // namespace

void RegisterSoundCommands(ScriptCommandTable& table)
{
    table.Add(CommandRow::Sound, L"sound", PlaySound);
    table.Add(CommandRow::Sound, L"stop-sound", StopSound);
    table.Add(CommandRow::Sound, L"stop-sounds", StopSounds);
    // "wait-for" is added twice in this row; the last argument, "sound" here and "voice" below,
    // tells the two apart and is also the attribute the handler reads.
    table.Add(CommandRow::Sound, L"wait-for", WaitForSound, L"sound");
    table.Add(CommandRow::Sound, L"voice", PlayVoice);
    table.Add(CommandRow::Sound, L"stop-voice", StopVoice);
    table.Add(CommandRow::Sound, L"stop-voices", StopVoices);
    table.Add(CommandRow::Sound, L"wait-for", WaitForVoice, L"voice");
    table.Add(CommandRow::Sound, L"play-music", PlayMusic);
    table.Add(CommandRow::Sound, L"stop-music", StopMusic);
    table.Add(CommandRow::Sound, L"pause-music", PauseMusic);
    table.Add(CommandRow::Sound, L"resume-music", ResumeMusic);
    table.Add(CommandRow::Sound, L"start-soundloop", StartSoundLoop);
    table.Add(CommandRow::Sound, L"stop-soundloop", StopSoundLoop);
}
