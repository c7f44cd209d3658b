// The mouse cursor over the window: chosen by number, shown as a standard cursor, one of the
// two hand cursors built at start-up, no cursor, or an image cursor of the device layer.
#include "framework/ZarnAppBase.h"

#include "graphics/D3DInterface.h"
#include "platform/win32/Cursors.h"

#include <cstdint>
#include <cstring>

namespace {

// Rows 4 to 25 of each built cursor; "." transparent, "#" black, "o" white.
const char* const kHandRows[] = {
    "...........##...................", "..........#oo#..................", "..........#oo#..................",
    "..........#oo#..................", "..........#oo#..................", "..........#oo###................",
    "..........#oo#oo###.............", "..........#oo#oo#oo##...........", "..........#oo#oo#oo#o#..........",
    "......###.#oo#oo#oo#oo#.........", "......#oo##oooooooo#oo#.........", "......#ooo#ooooooooooo#.........",
    "......##oo#ooooooooooo#.........", "........#o#ooooooooooo#.........", "........#ooooooooooooo#.........",
    ".........#oooooooooooo#.........", ".........#ooooooooooo#..........", "..........#oooooooooo#..........",
    "..........#oooooooooo#..........", "...........#oooooooo#...........", "...........#oooooooo#...........",
    "...........##########...........",
};

// Same format as the hand: 22 strings of 32 characters.
const char* const kDragRows[] = {
    "...............##...............", "..............#oo###............", "............###oo#oo#...........",
    "...........#oo#oo#oo###.........", "...........#oo#oo#oo#oo#........", "...........#oo#oo#oo#oo#........",
    "...........#oo#oo#oo#oo#........", "...........#oo#oo#oo#oo#........", ".......##..#oo#oo#oo#oo#........",
    "......#oo#.#oo#oo#oo#oo#........", "......#ooo##ooooooooooo#........", ".......#ooo#ooooooooooo#........",
    ".......#ooooooooooooooo#........", "........#oooooooooooooo#........", ".........#ooooooooooooo#........",
    ".........#oooooooooooo#.........", "..........#ooooooooooo#.........", "...........#oooooooooo#.........",
    "............#oooooooo#..........", ".............#ooooooo#..........", ".............#ooooooo#..........",
    ".............#########..........",
};

constexpr int kFirstRow = 4;
// Must match the number of strings in both tables, since BuildCursor reads that many; with
// kFirstRow the sum must stay within 32.
constexpr int kRowCount = 22;

// 32 x 32 one-bit masks, four bytes a row, the leftmost pixel in the highest bit.
HCURSOR BuildCursor(const char* const* rows, int hotX, int hotY)
{
    uint8_t andMask[32 * 4];
    uint8_t xorMask[32 * 4];
    // Starts fully transparent: AND 1 with XOR 0 leaves the screen as it is. Clearing the AND bit
    // gives black, and setting the XOR bit as well gives white.
    std::memset(andMask, 0xFF, sizeof(andMask));
    std::memset(xorMask, 0x00, sizeof(xorMask));
    for (int r = 0; r < kRowCount; ++r) {
        const int y = kFirstRow + r;
        for (int x = 0; x < 32; ++x) {
            const char c = rows[r][x];
            if (c == '.')
                continue;
            // For x = 11 in the first row the byte is 4 * 4 + 1 = 17 and the bit 0x80 >> 3 = 0x10.
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            andMask[y * 4 + x / 8] &= static_cast<uint8_t>(~bit);
            if (c == 'o')
                xorMask[y * 4 + x / 8] |= bit;
        }
    }
    return CreateCursor(gInstanceHandle, hotX, hotY, 32, 32, andMask, xorMask);
}

// ApplyCursor deals with 1, 2 and 11 itself; numbers without a case here, such as 0 or 10, get the
// arrow.
LPCSTR StandardCursor(int number)
{
    switch (number) {
    case 3:
        return IDC_IBEAM;
    case 4:
        return IDC_NO;
    case 5:
        return IDC_SIZEALL;
    case 6:
        return IDC_SIZENESW;
    case 7:
        return IDC_SIZENS;
    case 8:
        return IDC_SIZENWSE;
    case 9:
        return IDC_SIZEWE;
    default:
        return IDC_ARROW;
    }
}

} // namespace

void ZarnAppBase::CreateBuiltCursors()
{
    // The hot spot is in cursor pixels, with the empty rows counted: (11, 4) is the first black
    // pixel at the fingertip.
    handCursor = BuildCursor(kHandRows, 11, 4);
    dragCursor = BuildCursor(kDragRows, 15, 10);
}

// Works out the cursor anew from the stored state, so it is called after each change to that
// state. An image cursor comes first, then the built and standard ones.
void ZarnAppBase::ApplyCursor()
{
    // The chosen number stays stored, so a later call can still apply it.
    if (!d3dInterface)
        return;

    // Stays null for number 11, which hides the cursor.
    HCURSOR cursor = nullptr;
    if (crashed || !mouseInWindow) {
        cursor = LoadCursorA(nullptr, IDC_ARROW);
    } else {
        const int n = cursorNumber;
        // Only the table's numbers have images; any other shows the arrow.
        Image* image = n >= 0 && n <= 12 ? cursorImages[n] : nullptr;
        // Number 12 shows its image even with custom cursors switched off; the others need the
        // switch.
        if (image && (customCursors || n == 12)) {
            bool software = false;
            if (d3dInterface->SetCursorImage(image, &software))
                forceRedraw = 1;
            // The system cursor is removed so that it does not show together with the software
            // one.
            if (software)
                ::SetCursor(nullptr);
            return;
        }
        if (n == 1)
            cursor = handCursor;
        else if (n == 2)
            cursor = dragCursor;
        else if (n != 11)
            cursor = LoadCursorA(nullptr, StandardCursor(n));
    }

    ::SetCursor(cursor);
    // Takes away an image set earlier, which would otherwise remain beside the system cursor.
    if (d3dInterface->SetCursorImage(nullptr, nullptr))
        forceRedraw = 1;
}

void ZarnAppBase::SetCursor(int number)
{
    // The screensaver overrides the request: the arrow in a preview, no cursor otherwise.
    if (isScreenSaver)
        number = previewParent ? 0 : 11;
    cursorNumber = number;
    ApplyCursor();
}

int ZarnAppBase::GetCursor() { return cursorNumber; }

void ZarnAppBase::SetCustomCursors(bool on)
{
    customCursors = on;
    ApplyCursor();
}

// Keeps the pointer, not a copy, so the image must live as long as it is entered here; null
// removes the entry.
void ZarnAppBase::SetCursorImage(int number, Image* image)
{
    if (number < 0 || number > 12)
        return;
    cursorImages[number] = image;
    ApplyCursor();
}

void ZarnAppBase::SetSoftwareCursor(Widget* cursor)
{
    if (d3dInterface)
        d3dInterface->SetCustomCursor(cursor);
    forceRedraw = 1;
    // The system cursor is hidden while the widget stands in for it. On removal the arrow returns
    // only if the number is still 11, so another choice made meanwhile is kept.
    if (cursor)
        SetCursor(11);
    else if (cursorNumber == 11)
        SetCursor(0);
}
