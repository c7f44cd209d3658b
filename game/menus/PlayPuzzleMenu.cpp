// The play screen's states: the set script and "play_intro" ending, its script commands, the
// update (the numbers' wait, the timer, the end checks, the end of the reveal), the tools,
// keys and buttons, the end of play, the recording of a solved puzzle, and the fail panel.
#include "game/menus/PlayPuzzleMenu.h"

#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "framework/Random.h"
#include "framework/SafeFormat.h"
#include "game/GameScreens.h"
#include "game/data/GameTables.h"
#include "game/data/ProfileManager.h"
#include "game/data/ProfileRecord.h"
#include "game/data/PuzzleLabel.h"
#include "game/data/PuzzleLookup.h"
#include "game/grids/PlayArtGrid.h"
#include "game/grids/PlayTileGrid.h"
#include "game/menus/OptionsMenu.h"
#include "game/widgets/HintIcon.h"
#include "game/widgets/HintMeter.h"
#include "game/widgets/MistakeMeter.h"
#include "graphics/D3DInterface.h"
#include "graphics/fonts/Font.h"
#include "widgets/Icon.h"
#include "widgets/PassiveWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <utility>

namespace {

// Grows a mode's progress to hold the set, each new entry with one record per puzzle.
void EnsureSetProgress(std::vector<SetProgress>& progress, int mode, int set)
{
    while (static_cast<int>(progress.size()) <= set) {
        const size_t index = progress.size();
        SetProgress entry;
        if (index < gPuzzles[mode].size())
            entry.puzzles.resize(gPuzzles[mode][index].size());
        progress.push_back(std::move(entry));
    }
}

} // namespace

std::wstring PlayPuzzleMenu::SetScriptName(int mode, int set)
{
    const SetRecord* record = FindSetRecord(mode, set);
    return record ? record->name + L"_play" : L"default_play";
}

PlayPuzzleMenu::PlayPuzzleMenu(int puzzleMode, int puzzleSet, int puzzleIndex)
    : InterpreterMenu(SetScriptName(puzzleMode, puzzleSet)), mode(puzzleMode), set(puzzleSet), puzzle(puzzleIndex)
{
    const SetRecord* record = FindSetRecord(mode, set);
    if (record && gGameApp) {
        const std::vector<int32_t>& music = record->music;
        if (!music.empty())
            gGameApp->CrossfadeMusic(music[static_cast<size_t>(RandInt(static_cast<int>(music.size())))]);
    }
    hintSlots.assign(static_cast<size_t>(std::max(0, GetIntConstant(L"max_hints"))), nullptr);
    hudLayer = new PassiveWidget(0, 0, nullptr, false);
    hudLayer->zOrder = 1;
    hudLayer->batchLayerDelta = 1;
    hudLayer->flagsMod.addFlags |= WIDGETFLAGS_BATCHING;
    AddWidget(hudLayer);
    label = SafeFormat(GetLocalizedText(L"puzzle"), {FormatPuzzleLabel(mode, set, puzzle)});
    Font* small = gFonts[L"small"];
    labelX = 721 - (small ? small->StringWidth(label) : 0) / 2;
    playState = SetScript;
    if (gCurrentProfileState)
        toggleMode = &gCurrentProfileState->toggleMode;
}

PlayPuzzleMenu::~PlayPuzzleMenu()
{
    ProfileManager::SaveProfiles();
    if (artGrid) {
        if (artGrid->parent)
            artGrid->RemoveFromParent();
        delete artGrid;
        artGrid = nullptr;
    }
}

void PlayPuzzleMenu::OnAddedToManager(WidgetManager* widgetManager)
{
    InterpreterMenu::OnAddedToManager(widgetManager);
    // The set script started in the base's constructor, where an empty one could not reach
    // OnScriptEmpty here: without this the screen would wait in its first state for good.
    if (playState == SetScript && manager && definition && definition->statements.empty())
        OnScriptDone();
}

void PlayPuzzleMenu::OnScriptEmpty()
{
    // An empty or missing script has nothing to wait for: it counts as done.
    if (playState == SetScript || playState == Intro)
        OnScriptDone();
}

void PlayPuzzleMenu::OnScriptDone()
{
    if (playState == SetScript) {
        BuildHud();
        playState = Intro;
        StartByName(L"play_intro");
    } else if (playState == Intro) {
        for (Widget* w : HudAndHints())
            w->SetVisible(true);
        playState = Playing;
        if (grid)
            grid->OnPlayStart();
    }
}

int PlayPuzzleMenu::HandleCommand(AnimationStatement& statement)
{
    if (playState != Intro)
        return 0;
    // Without a grid (no such puzzle) its commands do nothing and the intro runs on.
    const std::wstring& command = statement.command;
    if (command == L"init-grid-holes") {
        if (grid)
            grid->InitGridHoles();
    } else if (command == L"add-grid") {
        AddPictureObject(PictureOf({grid}, false, false));
    } else if (command == L"add-hud") {
        AddPictureObject(PictureOf(HudAndHints(), true, false));
    } else if (command == L"show-grid") {
        if (grid)
            grid->SetVisible(true);
    } else if (command == L"enable-grid") {
        if (grid)
            grid->SetDisabled(false);
    } else if (command == L"show-numbers") {
        if (grid)
            grid->ShowClueNumbers();
    } else if (command == L"wait-for-numbers") {
        waitState = static_cast<AnimatorWaitState>(kWaitForNumbers);
        return 1;
    } else {
        return 0;
    }
    return 2;
}

void PlayPuzzleMenu::UpdateUnpaused()
{
    InterpreterMenu::UpdateUnpaused();
    OpenHeldNotices();
    if (waitState == kWaitForNumbers) {
        if (!grid || !grid->disabled)
            Execute(true);
        return;
    }
    if (playState == Playing && grid) {
        // At the limit the last mistake still has to reach the jar: only the lost check may end it.
        const bool solved = grid->remainingSolid == 0 && grid->pendingCellAnimations.empty() &&
                            grid->mistakes < grid->mistakeLimit;
        if (solved || grid->IsLost()) {
            FinishPuzzle();
        } else {
            ++timer;
            if (timer % 100 == 0)
                SetNeedsRedraw();
        }
    } else if (playState == Revealing && artGrid && artGrid->IsOver()) {
        const LevelResult result{mode, set, puzzle, timer / 100, grid ? grid->mistakes : 0, hintsUsed};
        OpenGameScreen(gGameScreens.levelComplete, result, artGrid, firstCompletion, setFinished);
        if (grid)
            FadeOutPicture({grid}, false, 0.01f);
        grid = nullptr;
        // The panel shows the picture; the screen keeps it until it goes.
        if (artGrid->parent == this)
            RemoveWidget(artGrid);
        playState = Done;
    }
}

void PlayPuzzleMenu::Draw(Graphics*)
{
    if (playState == Playing)
        QueueOnTopDraw(0);
}

void PlayPuzzleMenu::DrawOnTopAt(Graphics* g, int layer)
{
    if (layer == 0)
        DrawTime(g);
}

void PlayPuzzleMenu::OnGotFocus()
{
    InterpreterMenu::OnGotFocus();
    if (playState == Revealing || playState == Exploding)
        SetPauseWhenInactive(false);
}

void PlayPuzzleMenu::OnKeyChar(wchar_t c)
{
    InterpreterMenu::OnKeyChar(c);
    if (c == L' ')
        CycleTool();
    if (typedChars == L"mirtosel" && playState == Playing)
        FinishPuzzle();
}

void PlayPuzzleMenu::OnMouseDown(int x, int y, int clickCount)
{
    InterpreterMenu::OnMouseDown(x, y, clickCount);
    if (clickCount < 0 && toggleMode && *toggleMode)
        CycleTool();
}

void PlayPuzzleMenu::OnButtonPress(int id)
{
    for (size_t i = 0; i < tools.size(); ++i)
        if (tools[i].button && tools[i].button->serial == id)
            SelectTool(i);
}

void PlayPuzzleMenu::OnButtonClick(int id)
{
    if (optionsButton && optionsButton->serial == id) {
        Menu::Open(new OptionsMenu(OptionsMenu::kPlaying, mode, set, this));
        return;
    }
    for (HintIcon*& slot : hintSlots) {
        if (!slot || slot->serial != id)
            continue;
        HintIcon* icon = slot;
        icon->Use();
        if (grid)
            grid->RevealHint(static_cast<int>(icon->x) + icon->width / 2, static_cast<int>(icon->y) + icon->height / 2,
                             hintMeter ? hintMeter->reward : 0);
        slot = nullptr; // the icon leaves by itself once covered
        if (hintMeter)
            hintMeter->SetEnabled(true);
        ++hintsUsed;
        return;
    }
}

void PlayPuzzleMenu::RemoveWidget(Widget* w)
{
    const int32_t id = w ? w->serial : 0;
    InterpreterMenu::RemoveWidget(w);
    if (grid)
        for (AnimationWidget*& cursor : grid->cursorWidgets)
            if (cursor == w) {
                // A cursor whose script ended is gone: the grid must not hand it to the device.
                cursor = nullptr;
                if (gZarnApp && gZarnApp->d3dInterface && gZarnApp->d3dInterface->cursorWidget == w)
                    gZarnApp->SetSoftwareCursor(nullptr);
            }
    if (debris.erase(id) && debris.empty())
        ShowFailPanel();
}

void PlayPuzzleMenu::OpenNotice(const std::wstring& keyPrefix, const std::wstring& fontName)
{
    if (manager && manager->pressedButtons != 0) {
        heldNotices.emplace_back(keyPrefix, fontName);
        return;
    }
    PlayGridHost::OpenNotice(keyPrefix, fontName);
}

void PlayPuzzleMenu::OpenHeldNotices()
{
    if (heldNotices.empty() || (manager && manager->pressedButtons != 0))
        return;
    for (const auto& [keyPrefix, fontName] : std::exchange(heldNotices, {}))
        PlayGridHost::OpenNotice(keyPrefix, fontName);
}

void PlayPuzzleMenu::StopInput()
{
    for (ToolRecord& tool : tools)
        if (tool.button)
            tool.button->SetDisabled(true);
    for (HintIcon* icon : hintSlots)
        if (icon)
            icon->SetDisabled(true);
}

void PlayPuzzleMenu::SelectTool(size_t index)
{
    if (index >= tools.size())
        return;
    currentTool = static_cast<int32_t>(index);
    if (toolOutline)
        toolOutline->MoveTo(tools[index].x, tools[index].y, 0, 0, false, 0, 0, 1, false);
    if (grid) {
        grid->shovelSelected = currentTool != 0;
        grid->UpdateCursor();
    }
}

void PlayPuzzleMenu::CycleTool()
{
    if (tools.empty())
        return;
    SelectTool((static_cast<size_t>(currentTool) + 1) % tools.size());
}

WidgetContainer* PlayPuzzleMenu::GetHudLayer() { return hudLayer; }

void PlayPuzzleMenu::AddDebris(Widget* piece)
{
    if (!piece)
        return;
    debris.insert(piece->serial);
    AddWidget(piece);
}

void PlayPuzzleMenu::ShowFailPanel()
{
    if (finishing) {
        // The explosion went off inside FinishPuzzle: the panel waits for its end.
        failPanelDue = true;
        return;
    }
    // Only once, for the explosion of this screen, and not while the screen is being taken down.
    if (playState != Exploding || !debris.empty() || !manager)
        return;
    const LevelResult result{mode, set, puzzle, timer / 100, grid ? grid->mistakes : 0, hintsUsed};
    OpenGameScreen(gGameScreens.levelFail, result);
    if (grid)
        FadeOutPicture({grid}, false, 0.02f);
    grid = nullptr;
    playState = Done;
}

void PlayPuzzleMenu::OpenPuzzleSelect(int puzzleMode, int puzzleSet)
{
    OpenGameScreen(gGameScreens.puzzleSelect, puzzleMode, puzzleSet, -1);
}

void PlayPuzzleMenu::FinishPuzzle()
{
    if (playState != Playing || !grid)
        return;
    finishing = true;
    const bool lost = grid->IsLost();
    // Reveals still in flight would uncover cells after the end that nothing fades or throws.
    grid->hintReveals.clear();
    if (lost) {
        grid->StartExplosion();
        // The jar left the screen with the explosion.
        if (mistakeMeter && !mistakeMeter->parent) {
            hudWidgets.erase(std::remove(hudWidgets.begin(), hudWidgets.end(), mistakeMeter), hudWidgets.end());
            mistakeMeter = nullptr;
        }
    } else {
        grid->StartClueFade();
    }
    SetPauseWhenInactive(false);
    grid->SetDisabled(true);
    grid->SetTrailTargets(nullptr, nullptr);
    FadeOutPicture(HudAndHints(), true, 0.01f);
    ForgetHud();
    finishing = false;
    if (lost) {
        playState = Exploding;
        if (failPanelDue) {
            failPanelDue = false;
            ShowFailPanel();
        }
        return;
    }
    playState = Revealing;
    if (gGameApp)
        gGameApp->PlaySoundByName(L"reveal" + std::to_wstring(grid->GetSize()));
    if (const PuzzleRecord* record = FindPuzzleRecord(mode, set, puzzle)) {
        artGrid = new PlayArtGrid(*record, grid);
        artGrid->deleteWhenRemoved = 0; // the panel draws it after it left the screen
        AddWidget(artGrid);
    }
    RecordSolved();
    ProfileManager::SaveProfiles();
}

void PlayPuzzleMenu::RecordSolved()
{
    ProfileState* state = gCurrentProfileState;
    // The lookup checks every index used below against the tables.
    if (!state || !FindPuzzleRecord(mode, set, puzzle))
        return;
    std::vector<SetProgress>& progress = state->progress[mode];
    EnsureSetProgress(progress, mode, set);
    SetProgress& current = progress[static_cast<size_t>(set)];
    if (static_cast<int>(current.puzzles.size()) <= puzzle)
        current.puzzles.resize(static_cast<size_t>(puzzle) + 1);
    PuzzleProgress& record = current.puzzles[static_cast<size_t>(puzzle)];
    const int32_t seconds = timer / 100;
    if (record.bestTime == 0 || seconds < record.bestTime)
        record.bestTime = seconds;
    firstCompletion = !record.completed;
    record.completed = true;
    gPuzzles[mode][set][puzzle].tested = true;

    const int32_t puzzles = static_cast<int32_t>(gPuzzles[mode][set].size());
    // A count past the set's puzzles (a profile made with more of them) opens them all.
    const int32_t open = std::min(current.unlock, puzzles);
    if (puzzle != open - 1)
        return;
    if (open < puzzles) {
        ++current.unlock;
        return;
    }
    std::wstring notice;
    if (static_cast<size_t>(set) + 1 < progress.size()) {
        SetProgress& next = progress[static_cast<size_t>(set) + 1];
        if (next.unlock == 0) {
            setFinished = true;
            ++next.unlock;
            if (mode == 1)
                notice = L"completed_extra_puzzle_set";
        }
    } else {
        // The last set: a replay of its last puzzle finishes it again.
        setFinished = true;
        if (mode == 1)
            notice = L"completed_final_extra_puzzle_set";
    }
    if (mode == 0 && setFinished && set + 1 == GetIntConstant(L"sets_before_extra_puzzles") && !gPuzzles[1].empty()) {
        std::vector<SetProgress>& extra = state->progress[1];
        EnsureSetProgress(extra, 1, 0);
        // Only the first time: a replay of a last main set would open more and more of it.
        if (extra[0].unlock == 0) {
            ++extra[0].unlock;
            notice = L"unlocked_extra_puzzles";
        }
    }
    if (!notice.empty()) {
        SetPauseWhenInactive(true);
        OpenNotice(notice, L"menu");
    }
}
