/*
 * Flips a checked flag on a press, reports it and draws the image for the current mix of checked,
 * disabled and hovered. SetChecked is the path for code, with an optional report, while the mouse
 * handlers play sounds and request redraws.
 */
#include "widgets/Checkbox.h"

#include "engine/content/ContentTables.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "widgets/CheckboxListener.h"

Checkbox::Checkbox(Image* off, Image* offOver, Image* on, Image* onOver, CheckboxListener* checkboxListener)
    : listener(checkboxListener), offImage(off), onImage(on), offOverImage(offOver), onOverImage(onOver)
{
    // Read without inserting: the loading thread may be filling the table.
    gSounds.TryGet(L"Highlight", &highlightSound);
    gSounds.TryGet(L"Button", &pressSound);
    handCursor = 1;
}

// Reports even when the value is unchanged; pass notify as false to set the state silently.
void Checkbox::SetChecked(bool on, bool notify)
{
    isChecked = on;
    if (notify && listener)
        listener->OnCheckboxChanged(serial, on);
    SetNeedsRedraw();
}

bool Checkbox::IsChecked() { return isChecked != 0; }

// Disabled outranks hover, and either falls back to the plain image; when that is missing too,
// nothing is drawn.
void Checkbox::Draw(Graphics* g)
{
    Image* plain = isChecked ? onImage : offImage;
    Image* over = isChecked ? onOverImage : offOverImage;
    Image* disabledLook = isChecked ? onDisabledImage : offDisabledImage;
    Image* image = plain;
    if (disabled && disabledLook)
        image = disabledLook;
    else if (isOver && over)
        image = over;
    if (image)
        g->DrawImage(image, 0, 0);
}

void Checkbox::OnMouseButtonDown(int, int, int, int)
{
    isChecked = !isChecked;
    if (listener)
        listener->OnCheckboxChanged(serial, isChecked != 0);
    if (playSounds && gZarnApp)
        gZarnApp->PlaySoundEffectPanned(pressSound, 0);
    SetNeedsRedraw();
}

void Checkbox::OnMouseEnter()
{
    SetNeedsRedraw();
    if (playSounds && gZarnApp)
        gZarnApp->PlaySoundEffectPanned(highlightSound, 0);
}

void Checkbox::OnMouseLeave() { SetNeedsRedraw(); }
