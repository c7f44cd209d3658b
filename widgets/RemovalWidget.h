#pragma once

class RemovalListener;

// The widget side of a removal notification: a second base of the widgets that report
// leaving their container.
class RemovalWidget {
public:
    RemovalListener* removalListener = nullptr;

    // Called by the widget class when it leaves its container: tells the listener once, then
    // the attachment is gone. The link is cut before the call, so a listener that destroys
    // itself in OnWidgetRemoved leaves nothing dangling.
    void NotifyRemoved(int serial);

protected:
    RemovalWidget() = default;
    ~RemovalWidget();
    RemovalWidget(const RemovalWidget&) = delete;
    RemovalWidget& operator=(const RemovalWidget&) = delete;
};
