#pragma once
// The credits: the script "credits" shows them with the player's play time ("time") and the
// program's version ("version"); the profiles are saved on the way in.
#include "engine/script/InterpreterMenu.h"

#include <string>

class CreditsMenu : public InterpreterMenu {
public:
    CreditsMenu();

    void CustomRequest(const std::wstring& action, const std::wstring& parameter, int object) override;
};
