#pragma once
// A short-lived full-screen scripted menu over a change of screens: made, it takes a picture
// (the presented screen, or the widget trees drawn anew) and gives it to its script as
// "screenshot"; when the script is done the transition removes itself. A script that is empty
// or missing is done as soon as the transition is shown.
#include "engine/Menu.h"
#include "engine/script/Animation.h"

#include <string>

class Transition : public Animation<Menu, Image*, bool, void*> {
public:
    Transition(const std::wstring& scriptName, bool drawWidgets);

    void OnAddedToManager(WidgetManager* manager) override;
    void OnScriptDone() override;
};
