#include "engine/menus/PopupMenu.h"

#include "engine/content/ContentTables.h"
#include "engine/widgets/AnimationWidget.h"
#include "engine/widgets/DynamicWidget.h"
#include "framework/ZarnAppBase.h"
#include "widgets/WidgetManager.h"

namespace {
constexpr int32_t kAllFlags = -1;
constexpr int32_t kOverlayFlags = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_MOUSE;
} // namespace

PopupMenu::PopupMenu(Image* image) : Menu(image, true, true)
{
    // The overlay's picture may move and grow beyond the menu.
    clip = 0;
}

OverlayAnimation* PopupMenu::StartOverlay(const std::wstring& scriptName)
{
    auto* overlay = new OverlayAnimation(scriptName);
    auto* picture = new DynamicWidget(static_cast<int>(x), static_cast<int>(y),
                                      manager ? manager->RenderWidgetToImage(this) : nullptr, 1.0f);
    picture->ownsImage = 1;
    overlay->RegisterObject(L"screenshot", picture);
    flagsMod.removeFlags = kAllFlags;
    overlay->flagsMod.addFlags = kOverlayFlags;
    Listen(overlay);
    return overlay;
}

void PopupMenu::OnAddedToManager(WidgetManager* widgetManager)
{
    Menu::OnAddedToManager(widgetManager);
    if (!usePopupAnimation)
        return;
    introOverlay = StartOverlay(L"popup_intro");
    // An empty intro completes within this call and clears introOverlay.
    AddWidget(introOverlay);
}

void PopupMenu::RemoveFromParent()
{
    if (!usePopupAnimation || outroOverlay || !visible || (flagsMod.removeFlags & WIDGETFLAGS_DRAW) || !manager) {
        Menu::RemoveFromParent();
        return;
    }
    SetPauseWhenInactive(false);
    outroOverlay = StartOverlay(L"popup_outro");
    AddWidget(outroOverlay);
}

void PopupMenu::OnAnimationComplete(int hostId)
{
    if (introOverlay && introOverlay->serial == hostId) {
        introOverlay = nullptr;
        flagsMod.removeFlags = 0;
    } else if (outroOverlay && outroOverlay->serial == hostId) {
        outroOverlay = nullptr;
        // The overlay also completes when the menu itself is leaving (a second removal, the
        // close list): the menu is then already out of its parent and nothing more is done.
        if (parent && parent->HasChild(this))
            RemoveFromParent(); // at once: the menu is switched off
    }
}
