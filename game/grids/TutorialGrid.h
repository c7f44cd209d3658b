#pragma once
// The play grid of a tutorial puzzle: the ordinary rules, narrowed by a script ("tutorial-%d",
// the puzzle index + 1) that explains the game in popups, opens cells for one tool at a time,
// makes them flash group by group, highlights clues and waits until exactly those cells are
// played; any other line is refused with a notice. Declining the tutorial, or the script's
// end, leaves the rest to free play. The script's objects and links live in a full-screen
// overlay beside the grid on the play screen, made when the grid joins its parent and removed
// when it leaves the widget manager. The script commands are in TutorialGridCommands.cpp.
// Main thread only.
#include "engine/script/Animation.h"
#include "game/grids/PlayTileGrid.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class HyperlinkWidget;
class PassiveWidget;
class TextboxPopup;

struct TutorialCell {
    int32_t allowed = 0;     // 1 the brush may play it, 2 the shovel, 0 closed
    int32_t flashGroups = 0; // bit g: the cell flashes in second g of the cycle
};

struct TutorialLink {
    HyperlinkWidget* link = nullptr; // in the overlay
    std::wstring popupText;          // the key prefix of its notice
};

class TutorialGrid : public Animation<PlayTileGrid, int, int, int> {
public:
    // The tutorial's own wait: "do-tiles" and "ok" stop the script here until the grid resumes it.
    static constexpr AnimatorWaitState kWaitTutorial = static_cast<AnimatorWaitState>(12);
    // Flash groups are bits of a 32-bit set.
    static constexpr int32_t kMaxFlashGroups = 32;

    bool freePlay = false;
    bool revealAll = false;
    std::wstring scriptName;
    DynamicWidget* popupText = nullptr; // registered in the script; hidden
    TextboxPopup* popup = nullptr;
    int32_t openCount = 0;
    std::vector<std::vector<TutorialCell>> cells; // column-major
    int32_t flashTimer = 0;
    int32_t flashPeriod = 2;
    bool lineDone = false;
    // kind (0 column, 1 row) -> line -> clue index -> highlighted.
    std::map<int32_t, std::map<int32_t, std::map<int32_t, bool>>> highlightedClues;
    std::map<std::wstring, TutorialLink> links;

    TutorialGrid(int mode, int set, int puzzle);

    // Replaced slots, in slot order.
    ~TutorialGrid() override;
    void UpdateUnpaused() override;
    void Draw(Graphics* g) override;
    void DrawOnTop(Graphics* g) override;
    void OnAnimationComplete(int id) override;
    void OnRemovedFromManager(WidgetManager* m) override;
    void OnAddedToContainer(WidgetContainer* newParent) override;
    void OnRemovedFromContainer(WidgetContainer* oldParent) override;
    void OnPlayStart() override;
    bool CanApplyAction(int x, int y, int requested) override;
    void OnLineStart(int startX, int startY, int endX, int endY, int stepX, int stepY) override;
    void OnLineEnd() override;
    void DrawClueNumber(Graphics* g, int x, int y, int kind, int line, int index, bool highlighted) override;
    void OnButtonClick(int id) override;
    int HandleCommand(AnimationStatement& statement) override;
    void OnScriptDone() override;
    void OnScriptEmpty() override;

    PassiveWidget* GetOverlay() const { return overlay; }

private:
    PassiveWidget* overlay = nullptr;
    // The ids the popup and its text had when shown: either may be gone without telling.
    int32_t popupId = 0;
    int32_t popupTextId = 0;
    // A line is being applied: its end hook decides about the script, not the cells it opens.
    bool inLine = false;
    // A hint's arrival took the last open cell outside any line.
    bool hintTookLastCell = false;

    void MakeOverlay(WidgetContainer* parent);
    // The overlay and everything the script showed outside it: the popup and the links.
    void RemoveOverlay();
    void ClosePopup();
    void RemoveLink(const std::wstring& id);
    // The play screen pauses while covered, or keeps playing under the tutorial's dialogs.
    void SetScreenPausesWhenCovered(bool on);
    void OpenNotice(const std::wstring& keyPrefix);
    // Resumes the script only where it waits for this: a resume elsewhere would skip a statement.
    void ResumeWaitingAt(const wchar_t* command);
    void ResumeAfterHint();
    bool InGrid(int x, int y) const { return x >= 0 && y >= 0 && x < GetSize() && y < GetSize(); }

    // Script commands (TutorialGridCommands.cpp); each returns HandleCommand's result.
    int ShowPopup();
    int WaitForOk();
    int OpenCells(int32_t tool);
    int WaitForTiles();
    int ClearTiles();
    int Highlight(bool on);
    int AddLink();
};
