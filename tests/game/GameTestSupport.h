#pragma once
// Small helpers shared by the game's tests: fixed updates of a widget tree, a click or a hover
// at a widget's middle through the widget manager, the open menus of an application, pictures
// of known sizes, and script statements.
#include "engine/GameApp.h"
#include "engine/Menu.h"
#include "engine/content/AnimationDefinition.h"
#include "engine/content/ContentTables.h"
#include "graphics/Image.h"
#include "tests/engine/EngineTestSupport.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gametest {

// Fixed updates, each with a frame of one update step.
inline void RunUpdates(WidgetManager* manager, int count)
{
    for (int i = 0; i < count; ++i) {
        manager->UpdateTick();
        manager->UpdateFrameFraction(1.0f);
    }
}

// The widget's middle in screen coordinates.
inline std::pair<int, int> MiddleOf(Widget* w)
{
    const FPoint at = w->GetScreenPosition(w->width / 2.0f, w->height / 2.0f);
    return {static_cast<int>(at.x), static_cast<int>(at.y)};
}

// The mouse moved to the widget's middle, pressed and released with the left button.
inline void ClickMiddle(WidgetManager* manager, Widget* w)
{
    const auto [x, y] = MiddleOf(w);
    manager->MouseMove(x, y);
    manager->MouseDown(x, y, 1);
    manager->MouseUp(x, y, 1);
}

inline void HoverMiddle(WidgetManager* manager, Widget* w)
{
    const auto [x, y] = MiddleOf(w);
    manager->MouseMove(x, y);
}

// The oldest open menu of the kind, or null.
template <typename T> T* FindOpenMenu(GameApp* app)
{
    for (Menu* menu : app->menuStack)
        if (auto* found = dynamic_cast<T*>(menu))
            return found;
    return nullptr;
}

// Whether the menu is shown (it may already be queued for deletion otherwise).
inline bool IsOnMenuStack(const GameApp* app, const Menu* menu)
{
    for (const Menu* open : app->menuStack)
        if (open == menu)
            return true;
    return false;
}

// Opaque grey, for the buttons' per-pixel hit tests.
inline Image* SolidImage(int w, int h, int cols = 1)
{
    Image* image = enginetest::SolidImage(w, h, 0xFF808080);
    image->numCols = cols;
    return image;
}

// Sizes and cels without pixels, for what only measures a picture.
inline Image* BlankImage(int w, int h, int cols = 1, int rows = 1)
{
    auto* image = new Image();
    image->width = w;
    image->height = h;
    image->numCols = cols;
    image->numRows = rows;
    return image;
}

// Texts that name their keys ("L-<key>"), so a test sees which text a screen shows.
inline void SetKeyTexts(std::initializer_list<const wchar_t*> keys)
{
    for (const wchar_t* key : keys)
        gLocalizedTexts.Set(key, std::wstring(L"L-") + key);
}

inline AnimationStatement Statement(const std::wstring& command, std::map<std::wstring, std::wstring> attributes = {})
{
    AnimationStatement s;
    s.command = command;
    s.attributes = std::move(attributes);
    return s;
}

inline void SetScript(const std::wstring& name, std::vector<AnimationStatement> statements)
{
    gAnimationDefinitions.Set(name, AnimationDefinition{name, std::move(statements)});
}

} // namespace gametest
