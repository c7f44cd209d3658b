/*
 * Keeps the set of widgets and their back pointers in step: attaching changes both, and
 * destruction clears every back pointer.
 */
#include "widgets/RemovalListener.h"

#include "widgets/RemovalWidget.h"

void RemovalListener::AttachWidget(RemovalWidget* w)
{
    if (!w || w->removalListener == this)
        return;
    if (w->removalListener)
        w->removalListener->removalWidgets.erase(w);
    w->removalListener = this;
    removalWidgets.insert(w);
}

RemovalListener::~RemovalListener()
{
    for (RemovalWidget* w : removalWidgets)
        w->removalListener = nullptr;
}
