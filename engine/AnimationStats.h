#pragma once
// The loader of "animations.xml" and the script files it includes: every "animation" element
// becomes a definition in gAnimationDefinitions (a later one of the same name replaces it),
// every element inside it a statement, nested elements child statements. Included files are
// read after the main file, in the order met, each once. In count mode only the definitions
// are counted, over the included files too, so the loading bar's total matches the steps.
#include "engine/content/AnimationDefinition.h"
#include "framework/Parser.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimationStats : public Parser {
public:
    bool countOnly;
    int32_t count = 0;
    std::vector<std::vector<AnimationStatement>*> openLists;
    std::vector<std::string> includes;

    explicit AnimationStats(bool countOnly);

    void OnElementStart(const std::wstring& name) override;
    void OnElementEnd(const std::wstring& name) override;

private:
    // The definition being read; stored into the table when its element ends (or its file does).
    AnimationDefinition current;
    bool definitionOpen = false;
    // Open elements of the current file, with whether each pushed a statement list; an element
    // that is ignored ignores its whole subtree.
    std::vector<bool> pushed;
    int32_t ignoredDepth = 0;

    void LoadFile(const std::string& name);
    void StoreDefinition();
};
