/*
 * Ends the link from the widget's side, on removal or destruction. NotifyRemoved calls through a
 * local copy because the member is already null.
 */
#include "widgets/RemovalWidget.h"

#include "widgets/RemovalListener.h"

void RemovalWidget::NotifyRemoved(int serial)
{
    RemovalListener* listener = removalListener;
    if (!listener)
        return;
    listener->removalWidgets.erase(this);
    removalListener = nullptr;
    listener->OnWidgetRemoved(serial);
}

RemovalWidget::~RemovalWidget()
{
    if (removalListener)
        removalListener->removalWidgets.erase(this);
}
