#include "engine/AnimationStats.h"

#include "engine/GameApp.h"
#include "framework/StringUtils.h"

#include <algorithm>

namespace {
const char kMainFile[] = "animations.xml";
}

AnimationStats::AnimationStats(bool isCountOnly) : countOnly(isCountOnly)
{
    LoadFile(kMainFile);
    for (size_t i = 0; i < includes.size(); ++i)
        LoadFile(includes[i]);
}

void AnimationStats::LoadFile(const std::string& name)
{
    // Nothing open in one file reaches the next, whatever a parse error left behind.
    openLists.clear();
    pushed.clear();
    ignoredDepth = 0;
    definitionOpen = false;
    Load(name);
    if (definitionOpen)
        StoreDefinition();
    openLists.clear();
    pushed.clear();
}

void AnimationStats::StoreDefinition()
{
    definitionOpen = false;
    if (!countOnly)
        gAnimationDefinitions.Set(current.name, current);
    current = AnimationDefinition();
}

void AnimationStats::OnElementStart(const std::wstring& name)
{
    if (ignoredDepth > 0) {
        ++ignoredDepth;
        return;
    }
    if (name == L"animations") {
        pushed.push_back(false);
        return;
    }
    if (name == L"include") {
        const std::string file = WStringToString(GetAttribute(L"file"));
        // A file already listed (or the main file) is not read again: an include cycle would
        // otherwise never end.
        if (!file.empty() && file != kMainFile && std::find(includes.begin(), includes.end(), file) == includes.end())
            includes.push_back(file);
        pushed.push_back(false);
        return;
    }
    if (name == L"animation") {
        // An animation inside an open one would replace the definition whose lists are open.
        if (definitionOpen) {
            ignoredDepth = 1;
            return;
        }
        definitionOpen = true;
        current = AnimationDefinition();
        current.name = GetAttribute(L"name");
        openLists.push_back(&current.statements);
        pushed.push_back(true);
        if (countOnly)
            ++count;
        else if (gGameApp)
            gGameApp->AdvanceLoadingStep();
        return;
    }
    // A statement outside every animation has no list to join.
    if (!definitionOpen || openLists.empty()) {
        ignoredDepth = 1;
        return;
    }
    if (countOnly) {
        pushed.push_back(false);
        return;
    }
    AnimationStatement statement;
    statement.command = name;
    statement.attributes = element.attributes;
    statement.cond = GetAttribute(L"if");
    statement.unless = GetAttribute(L"unless");
    statement.attributes.erase(L"if");
    statement.attributes.erase(L"unless");
    std::vector<AnimationStatement>* list = openLists.back();
    list->push_back(std::move(statement));
    openLists.push_back(&list->back().children);
    pushed.push_back(true);
}

void AnimationStats::OnElementEnd(const std::wstring&)
{
    if (ignoredDepth > 0) {
        --ignoredDepth;
        return;
    }
    if (pushed.empty())
        return;
    const bool didPush = pushed.back();
    pushed.pop_back();
    if (!didPush)
        return;
    if (!openLists.empty())
        openLists.pop_back();
    if (openLists.empty() && definitionOpen)
        StoreDefinition();
}
