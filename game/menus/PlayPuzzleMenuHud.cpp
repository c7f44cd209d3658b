// The play screen's HUD: building it with the grid and the tool cursors, awarding hints,
// pictures of widgets for the intro script and the end of play, and the time text.
#include "game/menus/PlayPuzzleMenu.h"

#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "engine/widgets/DynamicWidget.h"
#include "framework/Color.h"
#include "framework/Debug.h"
#include "framework/SafeFormat.h"
#include "framework/ZarnAppBase.h"
#include "game/GameScreens.h"
#include "game/data/GameTables.h"
#include "game/data/PuzzleLookup.h"
#include "game/grids/PlayTileGrid.h"
#include "game/widgets/HintIcon.h"
#include "game/widgets/HintMeter.h"
#include "game/widgets/MistakeMeter.h"
#include "game/widgets/TrailWidget.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Icon.h"
#include "widgets/PassiveWidget.h"

#include <algorithm>

namespace {

// Both sizes fall back to 800 by 600 without an app or while its size is not positive, so
// PictureOf does not ask for an empty image.
int ScreenWidth() { return gZarnApp && gZarnApp->width > 0 ? gZarnApp->width : 800; }
int ScreenHeight() { return gZarnApp && gZarnApp->height > 0 ? gZarnApp->height : 600; }

// A null entry is a free slot. With no slots at all the answer is false, which leaves the hint
// meter disabled.
bool HasFreeSlot(const std::vector<HintIcon*>& slots)
{
    return std::find(slots.begin(), slots.end(), nullptr) != slots.end();
}

} // namespace

// Runs once the set script is done and before "play_intro" starts, because the intro's commands
// draw these widgets and the grid. All of them enter the screen hidden; OnScriptDone shows the HUD
// and hint icons when the intro ends.
void PlayPuzzleMenu::BuildHud()
{
    const int w = ScreenWidth();
    // The order of these calls is also the order in which PictureOf draws the widgets. Hint icons
    // must not pass through here: HudAndHints adds them from hintSlots and would list them twice.
    auto addHidden = [this](Widget* widget) {
        widget->SetVisible(false);
        AddWidget(widget);
        hudWidgets.push_back(widget);
    };

    Image* boxImage = gImages[L"hud_box"];
    auto* box = new PassiveWidget(w - (boxImage ? boxImage->width : 0), 100, boxImage, false);
    addHidden(box);
    // The box's centre line, on which the controls are placed: a box 160 wide at x 640 gives 720,
    // so the tool buttons are created at 675 and 765.
    const int cx = static_cast<int>(box->x) + box->width / 2;
    Image* placardImage = gImages[L"time_placard"];
    addHidden(new PassiveWidget(w - (placardImage ? placardImage->width : 0), 0, placardImage, false));

    if (ButtonWidget* button = gGameApp ? gGameApp->CreateButton(cx, 510, L"playing_options_menu") : nullptr) {
        optionsButton = button;
        addHidden(button);
    }

    // A puzzle the tables do not hold (damaged or edited content) has nothing to play: the
    // options button alone offers the way out.
    const PuzzleRecord* record = FindPuzzleRecord(mode, set, puzzle);
    if (!record) {
        DebugPrint(L"play screen: no puzzle %d in set %d of mode %d: nothing to play\n", puzzle, set, mode);
        return;
    }

    const bool firstSet = mode == 0 && set == 0;
    // With "puzzles_without_shovel" at 3, puzzles 0 to 2 of the first set get the brush alone;
    // puzzle 3 and all other sets get both tools.
    const bool shovel = !(firstSet && puzzle < GetIntConstant(L"puzzles_without_shovel"));
    auto tool = [](Icon* button, const wchar_t* cursor) {
        return ToolRecord{button, button->x - 11, button->y - 11, cursor};
    };
    Icon* shovelButton = shovel ? new Icon(cx + 45, 444, gImages[L"shovelcursor_button"]) : nullptr;
    // The brush has to be entry 0: SelectTool tells the grid that the shovel is selected for any
    // other index.
    tools.push_back(tool(new Icon(cx - 45, 444, gImages[L"brushcursor_button"]), L"brushcursor"));
    if (shovelButton)
        tools.push_back(tool(shovelButton, L"shovelcursor"));
    for (ToolRecord& record : tools)
        addHidden(record.button);
    currentTool = 0;

    toolOutline = new DynamicWidget(static_cast<int>(tools[0].x), static_cast<int>(tools[0].y),
                                    gImages[L"cursor_buttonoutline"], 1.0f);
    addHidden(toolOutline);

    const bool hintsOff = firstSet && puzzle < GetIntConstant(L"puzzles_without_hints");
    if (!hintsOff) {
        // Clamped at both ends: a negative constant would turn into a huge size_t, and a count
        // above the slots would write past them. 5 starting hints with 3 slots give 3.
        const size_t starting =
            std::min(static_cast<size_t>(std::max(0, GetIntConstant(L"starting_hints"))), hintSlots.size());
        for (size_t slot = 0; slot < starting; ++slot) {
            auto* icon = new HintIcon(static_cast<int>(slot), false);
            icon->SetVisible(false);
            AddWidget(icon);
            hintSlots[slot] = icon;
        }
    }

    const int n = static_cast<int>(record->solution.size());
    hintMeter = new HintMeter(cx, 220, n, hintsOff);
    hintMeter->host = this;
    // With every slot taken from the start the jar's first hint would have nowhere to go.
    if (!HasFreeSlot(hintSlots))
        hintMeter->SetEnabled(false);
    addHidden(hintMeter);
    mistakeMeter = new MistakeMeter(n, hintMeter);
    mistakeMeter->host = this;
    addHidden(mistakeMeter);

    // The grid takes both meters as trail targets, so they must exist by now, and the cursors
    // below need the grid.
    MakeGrid();
    // One cursor per tool in the same order, so that both lists share an index. They stay out of
    // hudWidgets and therefore out of the HUD pictures.
    for (ToolRecord& entry : tools) {
        auto* cursor = new AnimationWidget(entry.cursorName, 0, 0, true);
        cursor->SetVisible(false);
        grid->cursorWidgets.push_back(cursor);
        AddWidget(cursor);
    }
    grid->singleTool = tools.size() == 1;
}

void PlayPuzzleMenu::MakeGrid()
{
    PlayTileGrid* made = nullptr;
    // The tutorial maker may return null; the ordinary grid then takes its place.
    if (mode == 0 && set == 0 && puzzle < GetIntConstant(L"tutorials") && gGameScreens.tutorialGrid)
        made = gGameScreens.tutorialGrid(mode, set, puzzle);
    grid = made ? made : new PlayTileGrid(mode, set, puzzle);
    grid->host = this;
    grid->SetTrailTargets(hintMeter, mistakeMeter);
    grid->SetVisible(false);
    AddWidget(grid);
}

void PlayPuzzleMenu::AwardHint()
{
    // The lowest free slot is filled first, so a hint used from the middle leaves a gap that the
    // next award closes. With all slots taken the award is dropped.
    auto free = std::find(hintSlots.begin(), hintSlots.end(), nullptr);
    if (free == hintSlots.end())
        return;
    const int slot = static_cast<int>(free - hintSlots.begin());
    auto* icon = new HintIcon(slot, true);
    *free = icon;
    AddWidget(icon);
    if (hintMeter) {
        auto* trail = new TrailWidget(L"construct_hint_icon", static_cast<int>(hintMeter->x) + hintMeter->width / 2,
                                      static_cast<int>(hintMeter->y), static_cast<int>(icon->x) + icon->width / 2,
                                      static_cast<int>(icon->y) + icon->height / 2, 0);
        trail->zOrder = 1;
        icon->Listen(trail);
        hudLayer->AddWidget(trail);
        // Checked after the new icon took its slot: the last free one disables the meter until
        // OnButtonClick uses up a hint.
        hintMeter->SetEnabled(HasFreeSlot(hintSlots));
    }
}

std::vector<Widget*> PlayPuzzleMenu::HudAndHints() const
{
    std::vector<Widget*> all = hudWidgets;
    for (HintIcon* icon : hintSlots)
        if (icon)
            all.push_back(icon);
    return all;
}

// Must follow the FadeOutPicture call that takes HudAndHints, which would otherwise get an empty
// list. Afterwards input finds no tools, hints or options button, and CycleTool returns at once.
void PlayPuzzleMenu::ForgetHud()
{
    hudWidgets.clear();
    tools.clear();
    std::fill(hintSlots.begin(), hintSlots.end(), nullptr);
    optionsButton = nullptr;
    toolOutline = nullptr;
    hintMeter = nullptr;
    mistakeMeter = nullptr;
}

Image* PlayPuzzleMenu::PictureOf(const std::vector<Widget*>& widgets, bool withTime, bool remove)
{
    auto* picture = new Image(false);
    picture->Create(ScreenWidth(), ScreenHeight());
    {
        Graphics g(picture);
        for (Widget* widget : widgets) {
            // Null entries and widgets outside a manager are skipped, so "add-grid" without a grid
            // yields a picture with nothing drawn.
            if (!widget || !widget->manager)
                continue;
            ModalFlags flags;
            flags.flagsAboveModal = flags.flagsBelowModal = WIDGETFLAGS_DRAW;
            flags.aboveModal = 1;
            // A fresh copy for each widget keeps one widget's offset from adding to the next.
            Graphics at(g);
            at.Translate(widget->x, widget->y);
            widget->DrawTree(&flags, &at);
        }
        if (withTime)
            DrawTime(&g);
    }
    // A separate pass, so nothing leaves the screen before the whole picture is drawn.
    if (remove)
        for (Widget* widget : widgets)
            if (widget && widget->parent)
                widget->RemoveFromParent();
    return picture;
}

// One screen-sized picture at 0, 0 replaces the widgets where they stood, so they fade together
// while the real ones are already gone.
void PlayPuzzleMenu::FadeOutPicture(const std::vector<Widget*>& widgets, bool withTime, float speed)
{
    auto* picture = new DynamicWidget(0, 0, PictureOf(widgets, withTime, true), 1.0f);
    picture->ownsImage = 1;
    picture->FadeTo(0, speed, true);
    AddWidget(picture);
}

void PlayPuzzleMenu::AddPictureObject(Image* picture)
{
    // The text is tested because an explicit 0 must stay 0, while a missing value means fully
    // opaque.
    const std::wstring opacity = GetText(L"opacity");
    auto* object = new DynamicWidget(GetInt(L"x"), GetInt(L"y"), picture, opacity.empty() ? 1.0f : GetFloat(L"opacity"));
    object->ownsImage = 1;
    RegisterObject(GetText(L"id"), object);
}

void PlayPuzzleMenu::DrawTime(Graphics* g)
{
    Font* font = gFonts[L"small"];
    if (!font)
        return;
    g->SetFont(font);
    g->SetColor(gColorWhite);
    g->DrawString(label, labelX, 30);
    g->DrawString(TimeText(), labelX, 55);
}

std::wstring PlayPuzzleMenu::TimeText() const
{
    // The timer counts 100 updates to the second: 12345 gives 2 minutes and 123 % 60 = 3 seconds.
    // Minutes do not wrap at an hour.
    return SafeFormat(GetLocalizedText(L"time"), {timer / 6000, (timer / 100) % 60});
}
