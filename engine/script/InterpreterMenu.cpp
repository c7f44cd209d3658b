/*
 * Builds a menu that passes its script name to Animation.
 */
#include "engine/script/InterpreterMenu.h"

InterpreterMenu::InterpreterMenu(const std::wstring& scriptName)
    : Animation<Menu, void*, void*, void*>(scriptName, nullptr, false, false)
{
}
