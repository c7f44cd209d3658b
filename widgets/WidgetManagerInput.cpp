// The widget manager's routing of mouse, wheel, keyboard and focus.
#include "framework/ZarnAppBase.h"
#include "widgets/ClickListener.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <vector>

namespace {

// While the app's cursor equals this value, LeaveWidget skips the hand cursor reset.
constexpr int kCursorHidden = 11;
constexpr int kMaxRecordedKey = 254;

// Only the sign of a click code selects the held bit, so 1 and 2 both give bit 1, -1 and -2 give
// bit 2, and 0 gives bit 4. ReleaseCode can't restore the magnitude: a press with code 2 is
// released as 1, and one with 0 as 3.
int ButtonBit(int code)
{
    if (code > 0)
        return 1;
    if (code < 0)
        return 2;
    return 4;
}

// The code a widget's OnMouseUp receives for a released button bit.
int ReleaseCode(int bit)
{
    if (bit == 1)
        return 1;
    if (bit == 2)
        return -1;
    return 3;
}

} // namespace

void WidgetManager::SetMouseRects(const Rect& dest, const Rect& source)
{
    mouseDestRect = dest;
    mouseSourceRect = source;
    // Takes the margin to be the same on both sides: a dest at x 80 with width 640 gives a full
    // width of 800.
    width = dest.width + 2 * dest.x;
    height = dest.height + 2 * dest.y;
}

void WidgetManager::MapMousePoint(int& px, int& py)
{
    const Rect& s = mouseSourceRect;
    const Rect& d = mouseDestRect;
    // An empty source leaves the point unmapped and avoids a division by zero. Otherwise, with an
    // 800 wide source at 0 and a 640 wide dest at 80, x 200 becomes 200 * 640 / 800 + 80 = 240.
    if (s.width <= 0 || s.height <= 0)
        return;
    // Wide intermediates: the products may not fit 32 bits; the quotient truncates toward zero.
    px = static_cast<int>(static_cast<int64_t>(px - s.x) * d.width / s.width + d.x);
    py = static_cast<int>(static_cast<int64_t>(py - s.y) * d.height / s.height + d.y);
}

Widget* WidgetManager::HitTestAny(float px, float py, float* localX, float* localY)
{
    return GetWidgetAtHelper(px, py, GetWidgetFlags(), localX, localY);
}

Widget* WidgetManager::HitTest(float px, float py, float* localX, float* localY)
{
    Widget* w = HitTestAny(px, py, localX, localY);
    // A disabled widget that is hit yields null; the search is not resumed for another widget
    // beneath it.
    return w && w->disabled ? nullptr : w;
}

void WidgetManager::MousePosition(int px, int py)
{
    const int oldX = mouseX, oldY = mouseY;
    mouseX = px;
    mouseY = py;
    float lx = 0, ly = 0;
    Widget* w = HitTest(static_cast<float>(px), static_cast<float>(py), &lx, &ly);
    if (w != overWidget) {
        if (Widget* old = overWidget) {
            // Cleared before the leave callback, so a DisownWidget call made from it finds no
            // hover and sends no second leave.
            overWidget = nullptr;
            LeaveWidget(old);
        }
        // The leave may have taken the new widget out of the tree.
        if (w && w->manager != this)
            w = nullptr;
        overWidget = w;
        if (w) {
            EnterWidget(w);
            // The enter callback may itself change the hover, in which case the move is dropped.
            if (overWidget == w)
                w->OnMouseMove(static_cast<int>(lx), static_cast<int>(ly));
        }
    } else if (w && (px != oldX || py != oldY)) {
        // Needs a changed position, so RefreshMouseOver, which passes the stored coordinates back
        // in, sends no move to a widget that stays hovered.
        w->OnMouseMove(static_cast<int>(lx), static_cast<int>(ly));
    }
}

void WidgetManager::RefreshMouseOver()
{
    // While a button is held, a refresh can only take the hover away. MouseDrag gives it back once
    // the cursor is over the pressed widget again.
    if (pressedButtons != 0) {
        if (overWidget &&
            HitTest(static_cast<float>(mouseX), static_cast<float>(mouseY), nullptr, nullptr) != pressedWidget) {
            Widget* over = overWidget;
            overWidget = nullptr;
            LeaveWidget(over);
        }
        return;
    }
    if (mouseInWindow)
        MousePosition(mouseX, mouseY);
}

void WidgetManager::EnterWidget(Widget* w)
{
    w->isOver = 1;
    if (w->handCursor)
        w->SetHandCursor(true);
    w->OnMouseEnter();
}

void WidgetManager::LeaveWidget(Widget* w)
{
    w->isOver = 0;
    if (w->handCursor && !(app && app->GetCursor() == kCursorHidden))
        w->SetHandCursor(false);
    w->OnMouseLeave();
}

// Sends one OnMouseUp per held bit, in the order 1, 2, 4, at the last stored mouse position: mask
// 5 produces codes 1 and 3. Callers clear pressedWidget and pressedButtons first, so callbacks see
// no capture.
void WidgetManager::ReleaseButtonsOn(int buttonMask, Widget* w)
{
    if (!w)
        return;
    for (int bit : {1, 2, 4}) {
        if (!(buttonMask & bit))
            continue;
        w->isDown = 0;
        const FPoint p = w->GetRelPos(static_cast<float>(mouseX), static_cast<float>(mouseY));
        w->OnMouseUp(static_cast<int>(p.x), static_cast<int>(p.y), ReleaseCode(bit));
    }
}

void WidgetManager::ReleaseMouseCapture()
{
    // Buttons held over no widget are dropped too, so the held state never sticks.
    Widget* w = pressedWidget;
    const int32_t held = pressedButtons;
    pressedWidget = nullptr;
    pressedButtons = 0;
    if (w && held)
        ReleaseButtonsOn(held, w);
}

// Drops the manager's pointers to a widget, clearing each one before its callback so that a nested
// call finds nothing left to do. Held buttons are delivered as releases; the modal role ends
// without a callback.
void WidgetManager::DisownWidget(Widget* w)
{
    if (!w)
        return;
    if (w == overWidget) {
        overWidget = nullptr;
        LeaveWidget(w);
    }
    if (w == pressedWidget) {
        const int32_t held = pressedButtons;
        pressedWidget = nullptr;
        pressedButtons = 0;
        ReleaseButtonsOn(held, w);
    }
    if (w == focusWidget) {
        focusWidget = nullptr;
        w->OnLostFocus();
    }
    if (w == modalWidget)
        modalWidget = nullptr;
}

void WidgetManager::MouseMove(int px, int py)
{
    // Any held button makes this a drag, even one pressed over empty space, where pressedWidget is
    // null.
    if (pressedButtons != 0) {
        MouseDrag(px, py);
        return;
    }
    mouseInWindow = 1;
    MousePosition(px, py);
}

void WidgetManager::MouseDrag(int px, int py)
{
    mouseInWindow = 1;
    mouseX = px;
    mouseY = py;
    // During a drag only the pressed widget may be hovered, so others get no enter until the
    // release.
    if (overWidget && overWidget != pressedWidget) {
        Widget* over = overWidget;
        overWidget = nullptr;
        LeaveWidget(over);
    }
    if (!pressedWidget)
        return;
    Widget* pressed = pressedWidget;
    const FPoint p = pressed->GetRelPos(static_cast<float>(px), static_cast<float>(py));
    pressed->OnMouseDrag(static_cast<int>(p.x), static_cast<int>(p.y));
    // Tested again because OnMouseDrag may have ended the capture.
    if (pressedWidget &&
        HitTest(static_cast<float>(px), static_cast<float>(py), nullptr, nullptr) == pressedWidget) {
        if (overWidget != pressedWidget) {
            overWidget = pressedWidget;
            EnterWidget(overWidget);
        }
    } else if (Widget* over = overWidget) {
        overWidget = nullptr;
        LeaveWidget(over);
    }
}

bool WidgetManager::IsMouseHook(ClickListener* hook) const
{
    return std::find(mouseHooks.begin(), mouseHooks.end(), hook) != mouseHooks.end();
}

void WidgetManager::MouseDown(int px, int py, int code)
{
    MousePosition(px, py);
    // Over a copy, each checked again: an earlier hook may remove a later one.
    const std::vector<ClickListener*> before(mouseHooks.begin(), mouseHooks.end());
    for (ClickListener* hook : before)
        if (IsMouseHook(hook))
            hook->OnBeforeMouseDown(code);

    float lx = 0, ly = 0;
    // Hit tested after the hooks, since they may have changed the widget tree.
    Widget* w = HitTest(static_cast<float>(px), static_cast<float>(py), &lx, &ly);
    // A further press goes to the widget already holding a button, wherever the cursor is, with
    // coordinates relative to it. Bit 2 added to a held bit 1 gives mask 3.
    if (pressedWidget) {
        w = pressedWidget;
        const FPoint p = w->GetRelPos(static_cast<float>(px), static_cast<float>(py));
        lx = p.x;
        ly = p.y;
    }
    const int bit = ButtonBit(code);
    // A widget pressed while a button is held over empty space holds only its own button:
    // releasing the other must not reach it as a click it never had.
    if (w != pressedWidget)
        pressedButtons = bit;
    else
        pressedButtons |= bit;
    // Set before SetFocus, so that DisownWidget can clear it if a focus callback removes the
    // widget. The manager check below then withholds the press.
    pressedWidget = w;
    if (w) {
        if (w->AcceptsFocus())
            SetFocus(w);
        if (w->manager == this) {
            w->isDown = 1;
            w->OnMouseDown(static_cast<int>(lx), static_cast<int>(ly), code);
        }
    }

    const std::vector<ClickListener*> after(mouseHooks.begin(), mouseHooks.end());
    for (ClickListener* hook : after)
        if (IsMouseHook(hook))
            hook->OnAfterMouseDown(code);
}

void WidgetManager::MouseUp(int px, int py, int code)
{
    const int bit = ButtonBit(code);
    if (pressedWidget && (pressedButtons & bit)) {
        Widget* w = pressedWidget;
        pressedButtons &= ~bit;
        // Capture lasts until the last button is up: releasing bit 1 from mask 3 leaves 2 and
        // keeps the widget pressed.
        if (!pressedButtons)
            pressedWidget = nullptr;
        w->isDown = 0;
        const FPoint p = w->GetRelPos(static_cast<float>(px), static_cast<float>(py));
        w->OnMouseUp(static_cast<int>(p.x), static_cast<int>(p.y), ReleaseCode(bit));
    } else {
        pressedButtons &= ~bit;
    }
    // Comes after the release callback, so the hover reflects any tree change it made and a widget
    // the drag ended on now gets its enter.
    MousePosition(px, py);
}

void WidgetManager::MouseWheel(int steps)
{
    if (overWidget)
        overWidget->OnMouseWheel(steps);
}

void WidgetManager::MouseExit()
{
    // Keeps RefreshMouseOver from hovering a widget at the old position. The pressed widget is
    // kept, so a drag can go on.
    mouseInWindow = 0;
    if (Widget* over = overWidget) {
        overWidget = nullptr;
        LeaveWidget(over);
    }
}

void WidgetManager::KeyDown(int virtualKey)
{
    // The check guards the array index only; keys outside the range still reach the focused
    // widget.
    if (virtualKey >= 0 && virtualKey <= kMaxRecordedKey)
        keyDown[virtualKey] = 1;
    if (focusWidget)
        focusWidget->OnKeyDown(virtualKey);
}

void WidgetManager::KeyUp(int virtualKey)
{
    if (virtualKey >= 0 && virtualKey <= kMaxRecordedKey)
        keyDown[virtualKey] = 0;
    if (focusWidget)
        focusWidget->OnKeyUp(virtualKey);
}

void WidgetManager::OnCharTyped(wchar_t ch)
{
    if (focusWidget)
        focusWidget->OnKeyChar(ch);
}

void WidgetManager::SetFocus(Widget* w)
{
    if (w == focusWidget)
        return;
    // Cleared before the call, so a lost-focus hook that removes its widget does not get a
    // second OnLostFocus from the removal.
    if (Widget* old = focusWidget) {
        focusWidget = nullptr;
        old->OnLostFocus();
    }
    // Checked after OnLostFocus, which may have removed the new widget. A null widget or one of
    // another manager leaves nothing focused.
    if (w && w->manager == this) {
        focusWidget = w;
        // Without app focus the widget is only remembered, and OnAppGotFocus notifies it later.
        if (hasAppFocus)
            w->OnGotFocus();
    } else {
        focusWidget = nullptr;
    }
}

void WidgetManager::OnAppGotFocus()
{
    if (hasAppFocus)
        return;
    hasAppFocus = 1;
    if (focusWidget)
        focusWidget->OnGotFocus();
}

void WidgetManager::OnAppLostFocus()
{
    if (!hasAppFocus)
        return;
    // Held keys are released while focusWidget is still set, so the widget gets each OnKeyUp
    // before OnLostFocus.
    for (int key = 0; key <= kMaxRecordedKey; ++key)
        if (keyDown[key])
            KeyUp(key);
    hasAppFocus = 0;
    if (focusWidget)
        focusWidget->OnLostFocus();
}

void WidgetManager::AddMouseHook(ClickListener* hook)
{
    // Refusing duplicates means the single erase in RemoveMouseHook removes a hook completely.
    if (hook && !IsMouseHook(hook))
        mouseHooks.push_back(hook);
}

void WidgetManager::RemoveMouseHook(ClickListener* hook)
{
    auto it = std::find(mouseHooks.begin(), mouseHooks.end(), hook);
    if (it != mouseHooks.end())
        mouseHooks.erase(it);
}
