/*
 * Ties a menu's life to the application: it sizes the menu, registers it while it is in the widget
 * manager and takes its mouse input away while it is paused. Entering the manager pushes the menu
 * on the application's stack and then asks for the focus; gaining the focus reports it as the
 * active menu. Changes of active or pauseWhenInactive go through UpdatePauseState, which turns the
 * answer of IsPaused into a removed mouse flag and records it in removedFlags, so that only its
 * own change is undone.
 */
#include "engine/Menu.h"

#include "engine/GameApp.h"
#include "graphics/D3DInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Icon.h"
#include "widgets/WidgetManager.h"

namespace {
constexpr size_t kTypedCodeLength = 8;
}

Menu::Menu(Image* image, bool raised, bool centred) : background(image)
{
    SetPauseOwner(this, false);
    if (raised)
        priority = zOrder = 2;
    const int appWidth = gZarnApp ? gZarnApp->width : 800;
    const int appHeight = gZarnApp ? gZarnApp->height : 600;
    // Both halves are cut to whole pixels before the subtraction: in an 800 by 600 application a
    // 301 by 201 picture goes to (400 - 150, 300 - 100) = (250, 200).
    if (background && centred)
        Resize(static_cast<float>(appWidth / 2 - background->width / 2),
               static_cast<float>(appHeight / 2 - background->height / 2), background->width, background->height);
    else if (background)
        Resize(0, 0, background->width, background->height);
    else
        Resize(0, 0, appWidth, appHeight);
    if (gZarnApp)
        gZarnApp->SetCursor(0);
}

Menu::~Menu()
{
    delete capturedImage;
    capturedImage = nullptr;
}

void Menu::Open(Menu* menu)
{
    if (!menu || !gZarnApp)
        return;
    // AddDialog is given a Dialog, so the menu itself is added unless the transition wrapper is
    // one too.
    Dialog* shown = menu;
    if (menu->openWithTransition)
        if (auto* wrapper = dynamic_cast<Dialog*>(menu->GetShownWidget()))
            shown = wrapper;
    gZarnApp->AddDialog(shown);
}

ButtonWidget* Menu::AddButton(int centreX, int y, const std::wstring& imageName, const std::wstring& label,
                              bool labelIsTextKey)
{
    ButtonWidget* button = ButtonWidget::ButtonWidgetFromImages(centreX, y, imageName, label, labelIsTextKey);
    AddWidget(button);
    return button;
}

Icon* Menu::AddIcon(int x, int y, Image* image)
{
    auto* icon = new Icon(x, y, image);
    AddWidget(icon);
    return icon;
}

ButtonWidget* Menu::AddAppButton(int centreX, int y, const std::wstring& label)
{
    // The result is null without an application or when it makes no button, so callers must test
    // it before use.
    ButtonWidget* button = gGameApp ? gGameApp->CreateButton(centreX, y, label) : nullptr;
    if (button)
        AddWidget(button);
    return button;
}

Widget* Menu::GetShownWidget() { return gGameApp ? gGameApp->WrapInTransition(this) : this; }

void Menu::SetActive(bool value)
{
    active = value;
    UpdatePauseState();
}

bool Menu::SetPauseWhenInactive(bool value)
{
    // The old setting is returned so that a caller can put it back later.
    const bool previous = pauseWhenInactive;
    if (value != previous) {
        pauseWhenInactive = value;
        UpdatePauseState();
    }
    return previous;
}

void Menu::UpdatePauseState()
{
    if (IsPaused()) {
        // A nonzero removedFlags means the mouse flag is already taken, so repeated calls while
        // paused change nothing.
        if (removedFlags == 0) {
            // A flag that somebody else removed stays theirs to give back.
            removedFlags = (flagsMod.removeFlags & WIDGETFLAGS_MOUSE) ? 0 : WIDGETFLAGS_MOUSE;
            flagsMod.removeFlags |= removedFlags;
        }
    } else {
        // With removedFlags at 0 the mask keeps every bit, so a flag removed by other code stays
        // removed.
        flagsMod.removeFlags &= ~removedFlags;
        removedFlags = 0;
    }
}

bool Menu::IsPaused()
{
    // The application's pause count holds even the active menu; the conditions below pause only a
    // menu in a manager that is not active.
    if (gGameApp && gGameApp->pauseCount >= 1)
        return true;
    const bool preview = gZarnApp && gZarnApp->previewParent;
    return pauseWhenInactive && manager && !active && !preview;
}

void Menu::CaptureScreen(bool drawWidgets)
{
    // The picture is owned, so the old one is freed first; capturedImage stays null when there is
    // no interface to capture from.
    delete capturedImage;
    capturedImage = nullptr;
    if (drawWidgets) {
        capturedImage = new Image(false);
        capturedImage->Create(width, height);
        // A menu not yet shown (a transition takes its picture when made) draws the
        // application's widget trees.
        WidgetManager* trees = manager ? manager : (gZarnApp ? gZarnApp->widgetManager : nullptr);
        if (trees) {
            Graphics g(capturedImage);
            trees->DrawWidgetsTo(&g);
        }
    } else if (gZarnApp && gZarnApp->d3dInterface) {
        capturedImage = gZarnApp->d3dInterface->CaptureScreen();
    }
}

void Menu::Draw(Graphics* g)
{
    if (background)
        g->DrawImage(background, 0, 0);
}

void Menu::OnGotFocus()
{
    Widget::OnGotFocus();
    if (gGameApp)
        gGameApp->SetActiveMenu(this);
    SetNeedsRedraw();
}

void Menu::OnKeyChar(wchar_t c)
{
    // The last eight characters form a sliding window, checked at each key once it is full: after
    // "abcdefgh", an "i" leaves "bcdefghi".
    typedChars += c;
    if (typedChars.size() > kTypedCodeLength)
        typedChars.erase(0, 1);
    if (typedChars.size() == kTypedCodeLength && gGameApp)
        gGameApp->CheckTypedCode(typedChars);
}

void Menu::OnMouseButtonDown(int, int, int, int)
{
    if (!IsPaused())
        return;
    if (manager)
        manager->SetFocus(this);
    UpdatePauseState();
}

void Menu::OnMouseDown(int x, int y, int clickCount) { Widget::OnMouseDown(x, y, clickCount); }

void Menu::OnAddedToManager(WidgetManager* widgetManager)
{
    // The menu is on the application's stack before it asks for the focus. One whose removal has
    // been requested by then must not take the focus.
    if (gGameApp)
        gGameApp->PushMenu(this);
    Widget::OnAddedToManager(widgetManager);
    if (!removeRequested)
        widgetManager->SetFocus(this);
}

void Menu::OnRemovedFromManager(WidgetManager* widgetManager)
{
    Widget::OnRemovedFromManager(widgetManager);
    if (gGameApp)
        gGameApp->OnMenuRemoved(this);
}

void Menu::RemoveFromParent()
{
    removeRequested = 1;
    if (gZarnApp && gZarnApp->GetDialog(serial) == this)
        gZarnApp->RemoveDialog(this);
    else
        Widget::RemoveFromParent(); // not registered (shown inside a wrapper): out of its parent
}
