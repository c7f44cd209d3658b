/*
 * Splits the text at spaces and turns each word into one value per column, pushed at the column's
 * bottom; the kind sets how many characters make a value.
 */
#include "game/data/CellText.h"

namespace {

int32_t DecodeArtCell(wchar_t first, wchar_t second)
{
    if (first == L'0')
        return -1;
    // Two capital letters as a base-26 number: 26 * 'A' + 'A' is 1755.
    return 26 * static_cast<int32_t>(first) + static_cast<int32_t>(second) - 1755;
}

} // namespace

bool AppendCellText(const std::wstring& text, CellTextKind kind, CellColumns* columns)
{
    bool whole = true;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == L' ') {
            ++at;
            continue;
        }
        size_t end = text.find(L' ', at);
        if (end == std::wstring::npos)
            end = text.size();
        const size_t step = kind == CellTextKind::Art ? 2 : 1;
        // An odd art word only clears the result: its complete pairs are still appended below.
        if ((end - at) % step != 0)
            whole = false;
        size_t column = 0;
        for (size_t i = at; i + step <= end; i += step, ++column) {
            // Columns grow with the longest word; a shorter word adds nothing to the later ones,
            // so their lengths can differ.
            if (columns->size() <= column)
                columns->resize(column + 1);
            int32_t value = kind == CellTextKind::Art ? DecodeArtCell(text[i], text[i + 1])
                                                      : static_cast<int32_t>(text[i]) - L'0';
            (*columns)[column].push_back(value);
        }
        at = end;
    }
    return whole;
}
