#pragma once
// What the framework reads of the engine application: its pause counter. This library does not
// see the engine's application class, so the engine installs the reader with it.
#include <cstdint>

class GameApp;

// The one engine application; null until it publishes itself.
extern GameApp* gGameApp;

using AppPauseCountReader = int32_t (*)(const GameApp* app);

// An empty reader restores reading nothing.
void SetAppPauseCountReader(AppPauseCountReader reader);

// gGameApp's pause counter; 0 (nothing paused) without an engine application or a reader.
int32_t GetAppPauseCount();
