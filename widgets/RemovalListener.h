#pragma once
#include <set>

class RemovalWidget;

// Learns, by serial, that an attached widget left its container. Either side may be destroyed
// first: each clears the other's pointer to it.
class RemovalListener {
public:
    std::set<RemovalWidget*> removalWidgets;

    virtual void OnWidgetRemoved(int serial) { (void)serial; }

    // Attaches w here, detaching it from the listener it had.
    void AttachWidget(RemovalWidget* w);

protected:
    RemovalListener() = default;
    ~RemovalListener();
    RemovalListener(const RemovalListener&) = delete;
    RemovalListener& operator=(const RemovalListener&) = delete;
};
