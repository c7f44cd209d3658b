#pragma once
// The main menu: its script "main_menu" lays it out, and its buttons' requests lead to the
// other screens. It keeps running while a dialog (options, quit) is over it.
#include "engine/script/InterpreterMenu.h"

#include <string>

class MainMenu : public InterpreterMenu {
public:
    MainMenu();

    void CustomRequest(const std::wstring& action, const std::wstring& parameter, int object) override;
};
