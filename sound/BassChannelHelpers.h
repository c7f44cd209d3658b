#pragma once
#include "platform/bass/Bass.h"

// Small channel operations of the music interface, each through the shared BASS_INSTANCE.
void BassRestartChannel(DWORD handle);
void BassResumeChannel(DWORD handle);
// Stops the module, moves it to the order's first row, sets its flags and resumes it.
void BassPlayModuleFromOrder(DWORD handle, int order, DWORD flags);
void BassPlayStream(DWORD handle, DWORD flags, bool restart);
void BassSetMusicAmplify(DWORD handle, DWORD value);
