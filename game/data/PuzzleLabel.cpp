/*
 * Turns zero-based indices into the label: mode 1, set 0, puzzle 2 gives "X1-C".
 */
#include "game/data/PuzzleLabel.h"

#include "framework/StringUtils.h"

std::wstring FormatPuzzleLabel(int mode, int set, int puzzle)
{
    return WStrFormat(L"%s%d-%c", mode == 1 ? L"X" : L"", set + 1, static_cast<wchar_t>(L'A' + puzzle));
}
