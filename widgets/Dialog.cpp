/*
 * Starts dialogs at priority 1 and answers IsModal from the modal field.
 */
#include "widgets/Dialog.h"

Dialog::Dialog() { priority = 1; }

bool Dialog::IsModal() { return modal != 0; }

void Dialog::OnDialogAdded() {}
