#pragma once
// The frame-rate and mouse-position overlay of the debug keys: one small picture, redrawn by
// the frame drawing and put in the bottom-right corner of the screen. Main thread only.
#include <cstdint>

class Image;
class ZarnAppBase;

extern Image* gFpsOverlayImage; // null until the first overlay update
extern int32_t gFpsFrameCount;  // frames since the last frame-rate update
extern int32_t gFpsValue;       // the rate shown
extern bool gFpsReset;          // the next update shows 0 at once

// Counts a frame; redraws the frame rate at most once a second.
void UpdateFpsOverlay();
// Redraws the overlay with the position.
void UpdateMouseOverlay(int x, int y);

// Before the widgets draw: the update of the overlay mode in force, while it is shown.
void RefreshDebugOverlay(ZarnAppBase* app);
// After a drawn frame: the overlay picture on the screen image, 10 pixels from the
// bottom-right corner of the game area.
void DrawDebugOverlay(ZarnAppBase* app);
// Deletes the overlay picture and fonts; the application's destructor calls it while the
// device layer still exists.
void ReleaseDebugOverlay();
