#pragma once
// A menu that opens and closes with a short script played over a picture of itself: on entry
// an overlay runs "popup_intro" on the picture "screenshot" while the live menu is switched
// off; asked to leave, it runs "popup_outro" and the menu goes when that script completes.
// An empty or missing script completes at once.
#include "engine/Menu.h"

class OverlayAnimation;

class PopupMenu : public Menu {
public:
    OverlayAnimation* introOverlay = nullptr; // a child of the menu while it runs
    OverlayAnimation* outroOverlay = nullptr;
    bool usePopupAnimation = true;

    explicit PopupMenu(Image* background);

    void OnAddedToManager(WidgetManager* manager) override;
    void RemoveFromParent() override;
    void OnAnimationComplete(int hostId) override;

private:
    // An overlay running the script over a picture of the menu, with the live menu switched
    // off; added as a child, with the menu as its script's listener.
    OverlayAnimation* StartOverlay(const std::wstring& scriptName);
};
