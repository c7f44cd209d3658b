#pragma once
// The map of the main game's sets: one button per country, the open ones usable. Opened from a
// screen's map button (the source), the map grows out of that button ("introduce_map") and,
// when a country was just opened, its picture merges into the map ("merge_country") before its
// button lights up ("new_set_highlight"). The map's drawing and mouse input are off while it
// grows.
#include "engine/script/InterpreterMenu.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimationWidget;
class ButtonWidget;
class Widget;

class MapMenu : public InterpreterMenu {
public:
    struct Country {
        ButtonWidget* button = nullptr;
        int32_t set = 0; // the set's index in gSets[0]
    };

    std::vector<Country> openCountries; // in set order
    bool introduce = false;
    AnimationWidget* introduction = nullptr; // the merging country; null when not introducing
    Widget* sourceButton = nullptr;          // not owned; null when the map was not opened from one

    MapMenu(Widget* sourceButton, bool introduce);

    void OnAddedToManager(WidgetManager* manager) override;
    void OnAnimationSignal(int hostId, const std::wstring& message) override;
    void OnButtonClick(int id) override;
    void CustomRequest(const std::wstring& action, const std::wstring& parameter, int object) override;

private:
    // The screen the source button is on, by pointer and serial: that screen may close while
    // the map is open, and its button with it.
    Menu* sourceMenu = nullptr;
    int32_t sourceMenuSerial = 0;

    Widget* LiveSourceButton() const;
    // The screen the map was opened from stays below it while the map is shown (its picture is
    // what the map grows out of, and the book shuts back onto it); leaving for another screen
    // closes it, so screens do not pile up with every visit.
    void CloseSourceScreen();
    ButtonWidget* NewestCountryButton() const;
    void SetInputAndDrawing(int32_t flags, bool on);
};
