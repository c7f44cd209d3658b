#pragma once
// The in-memory form of the animation scripts, and the table that holds them by name.
#include "engine/content/ContentTable.h"

#include <map>
#include <string>
#include <vector>

struct AnimationStatement {
    std::wstring command;
    std::map<std::wstring, std::wstring> attributes; // all but "if" and "unless"
    std::wstring cond;
    std::wstring unless;
    std::vector<AnimationStatement> children;
};

struct AnimationDefinition {
    std::wstring name;
    std::vector<AnimationStatement> statements;
};

// A name never defined yields an empty script.
extern ContentTable<AnimationDefinition> gAnimationDefinitions;
