/*
 * Draws a titled dialog and, when it has a parent, runs a cross-fade between pictures of the two.
 * Adding such a dialog to the manager starts kFadingIn, and UpdateUnpaused moves it to kShown when
 * the fade ends; Close starts kFadingOut, after which UpdateUnpaused removes the dialog. While
 * fading, the real dialog and its parent have their draw flags removed and the pictures stand in
 * for them. A dialog in kNoParent takes no part in this and closes by plain removal.
 */
#include "engine/menus/DialogMenu.h"

#include "engine/content/AnimationListener.h"
#include "engine/content/ContentTables.h"
#include "engine/widgets/DynamicWidget.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/fonts/Font.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

namespace {

// A picture of the widget at the given place, drawn whatever its own flags say.
DynamicWidget* PictureOf(WidgetManager* manager, Widget* widget, float atX, float atY)
{
    // The place is in the dialog's own coordinates: for a dialog at x 150 over a parent at x 100,
    // OnAddedToManager passes 100 - 150 = -50.
    auto* picture = new DynamicWidget(static_cast<int>(atX), static_cast<int>(atY),
                                      manager->RenderWidgetToImage(widget), 1.0f);
    // The image was rendered for this picture alone, so the picture takes ownership of it.
    picture->ownsImage = 1;
    picture->flagsMod.addFlags |= WIDGETFLAGS_DRAW;
    return picture;
}

} // namespace

DialogMenu::DialogMenu(const std::wstring& titleText, Widget* parent)
    : PopupMenu(gImages[L"Dialog"]), title(titleText), titleY(gIntConstants[L"dialog_title_y"])
{
    if (parent) {
        parentDialog = parent->serial;
        usePopupAnimation = false;
        // A state other than kNoParent is what makes OnAddedToManager start the cross-fade.
        state = kShown;
    }
    closeButton = new ButtonWidget(gIntConstants[L"close-x"], gIntConstants[L"close-y"], L"CloseButton", L"", false);
    closeButton->pixelHitTest = 1;
    AddWidget(closeButton);
}

DialogMenu::~DialogMenu() = default;

Widget* DialogMenu::GetParentDialog() const
{
    if (!parentDialog || !gZarnApp)
        return nullptr;
    return gZarnApp->GetDialog(parentDialog);
}

void DialogMenu::ShowParent()
{
    // parentHidden records that this dialog took the draw flag, so the several calls on the way
    // out give it back once only.
    if (!parentHidden)
        return;
    parentHidden = false;
    if (Widget* parentWidget = GetParentDialog())
        parentWidget->flagsMod.removeFlags &= ~WIDGETFLAGS_DRAW;
}

void DialogMenu::OnAddedToManager(WidgetManager* widgetManager)
{
    PopupMenu::OnAddedToManager(widgetManager);
    if (state == kNoParent)
        return;
    // The dialog takes no mouse input until UpdateUnpaused ends the fade.
    flagsMod.removeFlags |= WIDGETFLAGS_MOUSE;
    widgetManager->RefreshMouseOver();

    Widget* parentWidget = GetParentDialog();
    // The fade is cleared before the parent is rendered, so that its picture does not keep a
    // button in a hovered look.
    if (parentWidget)
        for (Widget* child : parentWidget->widgets)
            if (auto* button = dynamic_cast<ButtonWidget*>(child))
                button->overFade = 0;

    // A parent that is not (or no longer) registered has nothing to show: the fade starts from
    // an empty picture.
    parentPicture = parentWidget ? PictureOf(widgetManager, parentWidget, parentWidget->x - x, parentWidget->y - y)
                                 : new DynamicWidget(0, 0, nullptr, 1.0f);
    // PictureOf has already added this flag; the empty picture made without a parent needs it too.
    parentPicture->flagsMod.addFlags |= WIDGETFLAGS_DRAW;
    if (parentWidget) {
        parentWidget->flagsMod.removeFlags |= WIDGETFLAGS_DRAW;
        parentHidden = true;
    }
    // Taken before parentPicture joins the dialog's tree, or the dialog's picture would contain
    // the parent's.
    ownPicture = PictureOf(widgetManager, this, 0, 0);
    flagsMod.removeFlags |= WIDGETFLAGS_DRAW;

    parentPicture->AddWidget(ownPicture);
    parentPicture->flagsMod.addFlags |= WIDGETFLAGS_OFFSCREEN_LAYER;
    AddWidget(parentPicture);

    const float speed = gRealConstants[L"dialog_fade_speed"];
    parentPicture->FadeTo(0, speed, false);
    // ownPicture is sent to 0 first so that its fade to 1 has a start to rise from while
    // parentPicture falls.
    ownPicture->FadeTo(0, 0, false);
    ownPicture->FadeTo(1, speed, false);
    state = kFadingIn;
}

void DialogMenu::UpdateUnpaused()
{
    if (state == kFadingIn && parentPicture && !parentPicture->IsAnimating()) {
        // The picture is hidden, not deleted, because Close shows it again for the fade back.
        // ownPicture is its child and stays with it.
        parentPicture->SetVisible(false);
        flagsMod.removeFlags &= ~WIDGETFLAGS_DRAW;
        state = kShown;
        flagsMod.removeFlags &= ~WIDGETFLAGS_MOUSE;
    } else if (state == kFadingOut && ownPicture && !ownPicture->IsAnimating()) {
        // The parent gets its draw flag back before the dialog goes, so there is no moment with
        // neither of them shown.
        ShowParent();
        RemoveFromParent();
    }
}

void DialogMenu::Close()
{
    // A dialog already out of the manager (closed with the marked menus, say) is gone.
    if (!manager)
        return;
    if (state == kNoParent) {
        RemoveFromParent();
        return;
    }
    // A second Close during the fade must not start the fades again.
    if (state == kFadingOut)
        return;
    const float speed = gRealConstants[L"dialog_fade_speed"];
    if (parentPicture) {
        parentPicture->SetVisible(true);
        parentPicture->FadeTo(1, speed, false);
    }
    if (ownPicture)
        ownPicture->FadeTo(0, speed, false);
    // The dialog is only a picture now: it takes no more clicks.
    flagsMod.removeFlags |= WIDGETFLAGS_DRAW | WIDGETFLAGS_MOUSE;
    SetNeedsRedraw();
    state = kFadingOut;
}

void DialogMenu::OnButtonClick(int id)
{
    if (!closeButton || id != closeButton->serial)
        return;
    // The close button takes the parent away as well, whereas Close alone fades back to it.
    if (Widget* parentWidget = GetParentDialog()) {
        // Removed while still hidden, so a popping parent goes at once; its draw bit is given
        // back after, for a parent that is kept and shown again.
        parentWidget->RemoveFromParent();
        if (parentHidden)
            parentWidget->flagsMod.removeFlags &= ~WIDGETFLAGS_DRAW;
        parentHidden = false;
    }
    // Without a parent to return to, kNoParent makes Close skip the cross-fade and remove the
    // dialog directly.
    state = kNoParent;
    usePopupAnimation = true;
    Close();
}

void DialogMenu::OnRemovedFromManager(WidgetManager* widgetManager)
{
    // However the dialog leaves, a parent it hid is shown again.
    ShowParent();
    // The pointer is cleared before the call, so the listener is told once even if MenuClosed
    // leads back here.
    if (MenuListener* told = menuListener) {
        menuListener = nullptr;
        told->MenuClosed(serial);
    }
    Menu::OnRemovedFromManager(widgetManager);
}

void DialogMenu::Draw(Graphics* g)
{
    Menu::Draw(g);
    // A missing font name gives null, and the title is then left out.
    Font* font = gFonts[L"menu"];
    if (!font)
        return;
    g->SetFont(font);
    g->SetColor(gColorWhite);
    g->DrawTextAligned(title, width / 2, titleY, 0, 0, true, 0, -1);
}

int32_t DialogMenu::PlaceTextBlock(Font* font, const std::wstring& text, int32_t buttonY) const
{
    const int32_t margin = gIntConstants[L"dialog_text_x"];
    int32_t ascent = 0, lineSpacing = 0, textHeight = 0;
    if (font) {
        // This Graphics has no image behind it and serves only to measure the wrapped text.
        Graphics scratch(nullptr);
        scratch.SetFont(font);
        scratch.SetColor(gColorWhite);
        textHeight = Graphics::GetWordWrappedHeight(&scratch, width - 2 * margin, text, -1, nullptr);
        ascent = font->GetAscent();
        lineSpacing = font->GetLineSpacing();
    }
    // With titleY 60, ascent 20, line spacing 25, buttons at 300 and text 100 high, the space runs
    // from 65 to 300 and the top is (65 + 300 - 100) * 0.5 = 132.5, cut to 132.
    return static_cast<int32_t>((static_cast<double>((titleY - ascent) + lineSpacing) + buttonY - textHeight) * 0.5);
}

void DialogMenu::DrawTextBlock(Graphics* g, Font* font, const std::wstring& text, int32_t textY,
                               int32_t justification)
{
    if (!font)
        return;
    // The margin and wrapping width must match those in PlaceTextBlock, or the lines would break
    // differently from the measured block.
    const int32_t margin = gIntConstants[L"dialog_text_x"];
    g->SetFont(font);
    g->SetColor(gColorWhite);
    g->DrawWrappedText(Rect(margin, textY, width - 2 * margin, height), text, -1, justification, nullptr, -1, nullptr,
                       100000, nullptr);
}
