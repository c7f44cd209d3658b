/*
 * Runs the logo as a chain driven by flags its children raise: UpdateFraction turns each letter's
 * landed into the next letter's drop, and the ball's justHit into a strike on a letter. Draw
 * derives the trail from the ball's current position and keeps no record of its own. A timeout and
 * a click both end in Finish.
 */
#include "engine/menus/LogoScreen.h"

#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "engine/menus/LogoBall.h"
#include "engine/menus/LogoLetter.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>

namespace {

constexpr int kLastUpdate = 500;
constexpr int kTrailSplit = 408;
const wchar_t* const kLetterImages[] = {L"T", L"R", L"A", L"V", L"O"};
const int kLetterOffsets[] = {0, 88, 172, 263, 354};

} // namespace

LogoScreen::LogoScreen() : Menu(nullptr, false, false)
{
    trailImage = gImages[L"Trail"];
    signImage = gImages[L"TravokTM"];
    const int w = gZarnApp ? gZarnApp->width : 800;
    const int h = gZarnApp ? gZarnApp->height : 600;
    // On an 800 by 600 screen the letters start at y -250, above the top edge, with the first at x
    // 130. Only that one is dropped here.
    for (int i = 0; i < 5; ++i) {
        auto* letter = new LogoLetter(w / 2 - 270 + kLetterOffsets[i], h / 2 - 550, gImages[kLetterImages[i]]);
        letters.push_back(letter);
        AddWidget(letter);
    }
    letters[0]->Drop();
}

// The letters and the ball are children: the tree deletes them with the screen.
LogoScreen::~LogoScreen() = default;

void LogoScreen::Finish()
{
    RemoveFromParent();
    if (gGameApp)
        gGameApp->ShowNextSplash();
}

void LogoScreen::Update()
{
    Menu::Update();
    if (updateCount++ == kLastUpdate)
        Finish();
}

void LogoScreen::OnMouseDown(int x, int y, int clickCount)
{
    Menu::OnMouseDown(x, y, clickCount);
    if (clickCount > 0)
        Finish();
}

void LogoScreen::UpdateFraction(float frac)
{
    Menu::UpdateFraction(frac);
    for (size_t i = 0; i + 1 < letters.size(); ++i) {
        // Clearing the flag makes each landing count once. The last letter is outside the loop, as
        // it has no successor to drop.
        if (!letters[i]->landed)
            continue;
        letters[i]->landed = false;
        letters[i + 1]->Drop();
        if (i == 0 && !ball) {
            ball = new LogoBall();
            AddWidget(ball);
        }
    }
    if (!ball || !ball->justHit)
        return;
    ball->justHit = false;
    // bounceCount already includes this landing. The ball keeps its falling speed until its squash
    // ends, so the letter takes over the speed of the impact. The third landing strikes no letter.
    if (ball->bounceCount == 1)
        letters[1]->Strike(gImages[L"R_Tilt"], ball, -4, 5, ball->velocityY);
    else if (ball->bounceCount == 2)
        letters[3]->Strike(gImages[L"V_Tilt"], ball, -6, 17, ball->velocityY);
}

void LogoScreen::Draw(Graphics* g)
{
    g->SetColor(gColorWhite);
    g->FillRect(0, 0, width, height);
    if (!ball || !trailImage)
        return; // without its picture the trail is left out; the ball still flies
    const int w = gZarnApp ? gZarnApp->width : 800;
    const int h = gZarnApp ? gZarnApp->height : 600;
    const int cx = w / 2 - 229;
    const int cy = h / 2 - 73;
    const int m = static_cast<int>(ball->x + ball->width / 2);
    if (m <= cx)
        return;
    // Up to the split the trail is uncovered from left to right: on an 800 wide screen cx is 171,
    // so a ball centred at 300 shows the first 129 columns.
    if (m <= cx + kTrailSplit) {
        g->DrawImage(trailImage, cx, cy, Rect(0, 0, std::min(m - cx, trailImage->width), trailImage->height));
        return;
    }
    // Past the split the remaining columns are uncovered downwards as far as the ball's middle,
    // while the left part is drawn whole below.
    const int drop = std::min(static_cast<int>(ball->y + ball->height / 2 - cy), trailImage->height);
    if (drop > 0 && trailImage->width > kTrailSplit)
        g->DrawImage(trailImage, cx + kTrailSplit, cy, Rect(kTrailSplit, 0, trailImage->width - kTrailSplit, drop));
    // The ball's velocityX becomes 0 only at its third landing, so the sign waits for that.
    if (ball->velocityX == 0.0 && signImage)
        g->DrawImage(signImage, static_cast<int>(ball->x + ball->width - 15),
                     static_cast<int>(ball->y + ball->height - signImage->height - 5));
    g->DrawImage(trailImage, cx, cy, Rect(0, 0, std::min(kTrailSplit, trailImage->width), trailImage->height));
}
