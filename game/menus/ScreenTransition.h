#pragma once
// The game's transition between screens: the script "transition" over a copy of the screen as
// it was, in front of the menu it wraps, which is registered with the application's dialogs.
#include "engine/menus/Transition.h"

class ScreenTransition : public Transition {
public:
    explicit ScreenTransition(Menu* menu);
};
