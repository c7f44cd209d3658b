#pragma once
// The base of every menu and dialog: a widget drawn at priority 1, so overlays queued below it
// are drawn before it; the dialog registry makes it modal when IsModal says so.
#include "widgets/Widget.h"

class Dialog : public Widget {
public:
    uint8_t modal = 1;

    Dialog();

    virtual bool IsModal();
    // Called by the dialog registry once the dialog is in the tree.
    virtual void OnDialogAdded();
};
