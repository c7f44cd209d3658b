/*
 * Builds a button for each main set the profile has progress for and leads a click on an open one
 * to that set's puzzles. The constructor makes the buttons, OnAddedToManager starts the opening
 * animation, and the signals of the animations drive the rest. "done-introducing" restores drawing
 * and may start the merge, "merged-country" enables the newest button, and "done-removing" goes
 * back to the source page. The mouse is given back at the end of the opening, or after the merge
 * when there is one.
 */
#include "game/menus/MapMenu.h"

#include "engine/Board.h"
#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "game/GameScreens.h"
#include "game/data/GameTables.h"
#include "game/data/ProfileRecord.h"
#include "game/data/PuzzleLookup.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace {

// Drawn although the map's own drawing is off.
AnimationWidget* MakeOverlay(const std::wstring& scriptName, int32_t siblingOrder)
{
    auto* overlay = new AnimationWidget(scriptName, 0, 0, false);
    overlay->zOrder = siblingOrder;
    overlay->flagsMod.addFlags |= WIDGETFLAGS_DRAW;
    return overlay;
}

} // namespace

MapMenu::MapMenu(Widget* source, bool introducing) : InterpreterMenu(L"map"), sourceButton(source)
{
    // If the button's owner is not a menu, sourceMenu stays null and LiveSourceButton treats the
    // button as gone.
    if (source)
        if (auto* menu = dynamic_cast<Menu*>(source->pauseOwner)) {
            sourceMenu = menu;
            sourceMenuSerial = menu->serial;
        }
    // Without a source button there is no introduction to end, which would leave the newest
    // country disabled for good.
    introduce = introducing && source;

    ProfileState* state = gCurrentProfileState;
    const size_t known = state ? state->progress[0].size() : 0;
    // Only sets present in both the content and the profile get a button: 8 sets with progress for
    // 5 give 5. Without a profile the count is 0, so the loop never touches the null state.
    const size_t count = std::min(gSets[0].size(), known);
    for (size_t i = 0; i < count; ++i) {
        const SetRecord& set = gSets[0][i];
        ButtonWidget* button = AddButton(0, 0, L"map_" + set.name, L"", false);
        button->disabledImage = gImages[L"map_unknown"];
        button->pixelHitTest = 1;
        button->Move(static_cast<float>(set.x), static_cast<float>(set.y));
        // A locked set keeps its disabled button but is left out of openCountries, so
        // OnButtonClick cannot match it.
        if (state->progress[0][i].unlock == 0)
            button->SetDisabled(true);
        else
            openCountries.push_back(Country{button, static_cast<int32_t>(i)});
    }
    // An open country implies a profile, so state is not null here. The last open set becomes the
    // current one even without a source button, but its button is disabled only if an introduction
    // follows, because "merged-country" is what enables it again.
    if (introducing && !openCountries.empty()) {
        state->currentCountry = openCountries.back().set;
        if (introduce)
            openCountries.back().button->SetDisabled(true);
    }
}

void MapMenu::OnAddedToManager(WidgetManager* manager)
{
    InterpreterMenu::OnAddedToManager(manager);
    // A map without a source skips the animation and is usable at once. The member is tested
    // through this because the parameter hides it.
    if (!sourceButton || !this->manager)
        return;

    // Hidden before the picture is taken, so the growing map has no background of its own;
    // "done-introducing" shows it again. The picture must also be taken before drawing is switched
    // off below.
    if (DynamicWidget* bg = FindObjectByName(L"bg"))
        bg->SetVisible(false);
    auto* screenshot = new DynamicWidget(0, 0, manager->RenderWidgetToImage(this), 1.0f);
    screenshot->ownsImage = 1;
    AnimationWidget* opening = MakeOverlay(L"introduce_map", -1);
    opening->RegisterObject(L"screenshot", screenshot);
    opening->SetVariableFloat(L"start-x", sourceButton->x + sourceButton->width / 2.0);
    opening->SetVariableFloat(L"start-y", sourceButton->y + sourceButton->height / 2.0);
    // The map starts at the button's height: a button 60 high on a map 600 high gives 0.1. A map
    // without height gives 0 instead of a division by zero.
    opening->SetVariableFloat(L"start-scale", height > 0 ? static_cast<double>(sourceButton->height) / height : 0.0);
    AddWidget(opening);
    SetInputAndDrawing(WIDGETFLAGS_DRAW | WIDGETFLAGS_MOUSE, false);
    // Stays hidden while the map is open and is shown again by "done-removing".
    sourceButton->SetVisible(false);

    if (!introduce || openCountries.empty())
        return;
    const int32_t country = gCurrentProfileState ? gCurrentProfileState->PlayableCountry() : 0;
    const SetRecord* record = FindSetRecord(0, country);
    const std::wstring setName = record ? record->name : std::wstring();
    const std::wstring imageName = L"map_" + setName + L"_large";
    Image* image = gImages[imageName];
    const int32_t w = image ? image->width : 0;
    const int32_t h = image ? image->height : 0;
    introduction = MakeOverlay(L"", 1);
    // The variable and the object are in place before "merge_country" is started by name, once the
    // opening has ended.
    introduction->SetVariable(L"object-image", imageName);
    // Centred on the map: a width of 800 and a picture 300 wide give x 250. A missing picture
    // counts as 0 by 0.
    introduction->RegisterObject(L"object", new DynamicWidget(width / 2 - w / 2, height / 2 - h / 2, image, 1.0f));
    // The large picture belongs to the opened map: over the map still growing out of the
    // book it would stand alone at full size.
    introduction->SetVisible(false);
    AddWidget(introduction);
}

void MapMenu::OnAnimationSignal(int, const std::wstring& message)
{
    // Drawing returns at once, but the mouse waits if a merge follows, so the player cannot leave
    // in the middle of it.
    if (message == L"done-introducing") {
        SetInputAndDrawing(WIDGETFLAGS_DRAW, true);
        if (DynamicWidget* bg = FindObjectByName(L"bg"))
            bg->SetVisible(true);
        ButtonWidget* newest = NewestCountryButton();
        if (introduction && newest) {
            // The targets are the centre of the newest button and are set before the script that
            // uses them starts.
            introduction->SetVariableFloat(L"target-x", newest->x + newest->width / 2.0);
            introduction->SetVariableFloat(L"target-y", newest->y + newest->height / 2.0);
            introduction->SetVisible(true);
            introduction->StartByName(L"merge_country");
        } else {
            SetInputAndDrawing(WIDGETFLAGS_MOUSE, true);
        }
    } else if (message == L"merged-country") {
        if (introduction) {
            introduction->RemoveFromParent();
            introduction = nullptr;
        }
        // Enabling the button ends the lock set in the constructor. Without a newest country this
        // signal still gives the mouse back.
        if (ButtonWidget* newest = NewestCountryButton()) {
            newest->SetDisabled(false);
            auto* highlight = new AnimationWidget(L"new_set_highlight", 0, 0, false);
            // Named for the script only: the highlight must not remove the map's button.
            AnimatorRequest& named = highlight->buttonsByName[L"button"];
            named.button = newest;
            named.name = L"button";
            newest->AddWidget(highlight);
        }
        SetInputAndDrawing(WIDGETFLAGS_MOUSE, true);
    } else if (message == L"done-removing") {
        // The map shuts back into the page it came from; a page that has gone meanwhile is
        // opened again, so the player is not left on the bare board.
        Widget* source = LiveSourceButton();
        if (source)
            source->SetVisible(true);
        RemoveFromParent();
        // A map that was not opened from a button has no page to restore and is simply removed.
        if (!source && sourceButton && gGameApp && gGameApp->board)
            gGameApp->board->ShowSelectionMenu();
    }
}

void MapMenu::OnButtonClick(int id)
{
    // Only open countries are compared, so other ids do nothing. The chosen set is stored in the
    // profile before its puzzle selection opens.
    for (const Country& country : openCountries) {
        if (country.button->serial != id)
            continue;
        if (gCurrentProfileState)
            gCurrentProfileState->currentCountry = country.set;
        CloseSourceScreen();
        RemoveFromParent();
        OpenGameScreen(gGameScreens.puzzleSelect, 0, static_cast<int>(country.set), -1);
        return;
    }
}

void MapMenu::CustomRequest(const std::wstring& action, const std::wstring&, int)
{
    if (action != L"back")
        return;
    CloseSourceScreen();
    RemoveFromParent();
    if (gGameApp && gGameApp->board)
        gGameApp->board->ShowMainMenu();
}

Widget* MapMenu::LiveSourceButton() const
{
    if (!sourceButton || !sourceMenu || !gGameApp)
        return nullptr;
    // A closed screen leaves the stack before it is deleted; the serial tells a new screen at
    // the same address apart.
    for (Menu* menu : gGameApp->menuStack)
        if (menu == sourceMenu && menu->serial == sourceMenuSerial && !menu->removeRequested)
            return sourceButton;
    return nullptr;
}

void MapMenu::CloseSourceScreen()
{
    // sourceMenu may point to a deleted screen, so it is used only after the check has found it on
    // the stack. Clearing it makes later checks report no source.
    if (LiveSourceButton())
        sourceMenu->RemoveFromParent();
    sourceMenu = nullptr;
}

ButtonWidget* MapMenu::NewestCountryButton() const
{
    // Null when nothing is introduced, which makes the signal handlers skip the merge and the
    // highlight.
    return introduce && !openCountries.empty() ? openCountries.back().button : nullptr;
}

void MapMenu::SetInputAndDrawing(int32_t flags, bool on)
{
    // Switching on only lifts the earlier removal; it adds no flag. Bits not passed stay as they
    // are, so drawing and mouse can return at different times.
    if (on)
        flagsMod.removeFlags &= ~flags;
    else
        flagsMod.removeFlags |= flags;
    SetNeedsRedraw();
}
