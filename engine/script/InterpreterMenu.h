#pragma once
// A screen driven by its script: a full-screen menu with no background, hosting the script
// it is made with. The game's scripted screens derive from it.
#include "engine/Menu.h"
#include "engine/script/Animation.h"

#include <string>

class InterpreterMenu : public Animation<Menu, void*, void*, void*> {
public:
    explicit InterpreterMenu(const std::wstring& scriptName);
};
