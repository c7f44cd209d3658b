/*
 * Turns descriptor text into value trees and resolves the names in them. LoadDescriptor gathers
 * characters into one statement at a time, HandleLine has ParseToList split it into words and
 * lists, and the derived class receives the result in HandleCommand. Its commands fill the
 * defines, which the Dereference and DataTo methods then look up, so a define must come before the
 * statement that uses it. Quotes stay on words through parsing, since they tell a string from a
 * name later on.
 */
#include "framework/DescParser.h"

#include "framework/StringUtils.h"

namespace {

// Far deeper than any descriptor needs, far shallower than the stack allows.
constexpr int kMaxListDepth = 256;

bool IsQuote(wchar_t c) { return c == L'\'' || c == L'"'; }

// A comma counts as a blank, so "a, b" and "a b" parse alike. A carriage return is not listed
// because LoadDescriptor drops it.
bool IsSeparator(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L','; }

// Null for a null value as well as for a list, so callers can test and cast in one step.
const SingleDataElement* AsWord(const DataElement* value)
{
    return value && !value->isList ? static_cast<const SingleDataElement*>(value) : nullptr;
}

const ListDataElement* AsList(const DataElement* value)
{
    return value && value->isList ? static_cast<const ListDataElement*>(value) : nullptr;
}

} // namespace

DescParser::DescParser() = default;

void DescParser::Init() { EncodingParser::Init(); }

// The values belong to the derived class's commands, which delete them.
DescParser::~DescParser() { defines.clear(); }

// Only the name asked for is lowered here, so commands must store their keys in lower case. The
// value stays owned by the defines; duplicate it to keep it.
DataElement* DescParser::GetDefine(const std::wstring& name)
{
    auto it = defines.find(WStringToLower(name));
    return it == defines.end() ? nullptr : it->second;
}

bool DescParser::LoadDescriptor(const std::string& path)
{
    if (!OpenFile(path))
        return false;

    commandText.clear();
    bool lineStart = true;
    bool inComment = false;
    bool inSingle = false;
    bool inDouble = false;
    bool holdNext = false;

    // Runs the gathered statement and resets the state for the next one. An empty statement, as
    // from ";;", counts as success.
    auto endStatement = [&]() {
        bool ok = commandText.empty() || HandleLine(commandText);
        commandText.clear();
        inSingle = inDouble = holdNext = false;
        lineStart = true;
        return ok;
    };

    // A character that cannot be decoded ends the input like the end of the file; the error
    // stays recorded.
    wchar_t c;
    while (GetChar(&c)) {
        if (c == L'\r')
            continue;
        if (inComment) {
            if (c == L'\n') {
                inComment = false;
                lineStart = true;
            }
            continue;
        }
        // Indentation is skipped before the test, so an indented '#' still opens a comment. One
        // further along a line is plain text, except straight after a ';', which also sets
        // lineStart.
        if (lineStart) {
            if (c == L' ' || c == L'\t' || c == L'\n')
                continue;
            lineStart = false;
            if (c == L'#') {
                inComment = true;
                continue;
            }
        }
        if (holdNext) {
            commandText += c;
            holdNext = false;
            continue;
        }
        bool quoted = inSingle || inDouble;
        // The backslash is kept here and removed by ParseToList. In 'a\'b;c' the held quote does
        // not close the string, so the ';' does not end the statement.
        if (c == L'\\' && quoted) {
            commandText += c;
            holdNext = true;
        } else if (c == L'\'' && !inDouble) {
            inSingle = !inSingle;
            commandText += c;
        } else if (c == L'"' && !inSingle) {
            inDouble = !inDouble;
            commandText += c;
        } else if (c == L';' && !quoted) {
            if (!endStatement())
                return false;
        } else {
            // The newline is kept, because ParseToList needs it to separate the words of a
            // statement spread over lines.
            commandText += c;
            if (c == L'\n')
                lineStart = true;
        }
    }
    // A last statement without its ';' is still handled.
    return endStatement();
}

bool DescParser::HandleLine(const std::wstring& text)
{
    // Owns everything parsed, so each return frees it, a failed one too. A command that wants to
    // keep a value must duplicate it.
    ListDataElement list;
    size_t position = 0;
    if (!ParseToList(text, &list, false, &position))
        return false;
    if (list.items.empty())
        return true;
    if (list.items[0]->isList) {
        Fail(L"Missing Command");
        return false;
    }
    return HandleCommand(list);
}

// Each '(' is parsed by a nested call. All levels advance the same position, so the outer one
// resumes right after the inner ')'. The text "set a, (b c)" gives the items set, a and a list of
// b and c.
bool DescParser::ParseToList(const std::wstring& text, ListDataElement* target, bool insideList,
                             size_t* position)
{
    bool inSingle = false;
    bool inDouble = false;
    // The word being extended, already owned by target; null means the next character starts a new
    // one.
    SingleDataElement* word = nullptr;

    auto append = [&](wchar_t c) {
        if (!word) {
            word = new SingleDataElement();
            target->items.push_back(word);
        }
        word->text += c;
    };

    while (*position < text.size()) {
        wchar_t c = text[(*position)++];
        if (c == L'\\') {
            if (*position < text.size())
                append(text[(*position)++]);
            continue;
        }
        if (c == L'\'' && !inDouble) {
            inSingle = !inSingle;
            append(c);
            continue;
        }
        if (c == L'"' && !inSingle) {
            inDouble = !inDouble;
            // The quote becomes part of the word; the other kind of quote inside it is plain text.
            append(c);
            continue;
        }
        if (inSingle || inDouble) {
            append(c);
            continue;
        }
        if (c == L')') {
            if (insideList)
                return true;
            Fail(L"Unexpected List End");
            return false;
        }
        if (c == L'(') {
            // A list must be set off from the word before it: "a (b)" parses, "a(b)" fails.
            if (word) {
                Fail(L"Unexpected List Start");
                return false;
            }
            // Each level is a frame here and in the list's destructor and copy: a deep nest
            // from a damaged or hostile file would overflow the stack.
            if (listDepth_ >= kMaxListDepth) {
                Fail(L"Lists Nested Too Deeply");
                return false;
            }
            auto* list = new ListDataElement();
            // Handed to target before it is filled, so a failure further in leaks nothing.
            target->items.push_back(list);
            ++listDepth_;
            const bool parsed = ParseToList(text, list, true, position);
            // Lowered on failure too, or later statements would start with part of the depth used
            // up.
            --listDepth_;
            if (!parsed)
                return false;
            continue;
        }
        if (IsSeparator(c)) {
            word = nullptr;
            continue;
        }
        append(c);
    }

    // Reached only when the text runs out, so a quote or list still open here was never closed.
    if (inSingle) {
        Fail(L"Unterminated Single Quotes");
        return false;
    }
    if (inDouble) {
        Fail(L"Unterminated Double Quotes");
        return false;
    }
    if (insideList) {
        Fail(L"Unterminated List");
        return false;
    }
    return true;
}

// Judges by the first character alone: "-5" and "3x" are literals, so DereferenceList never looks
// such a word up as a define.
bool DescParser::IsLiteral(const std::wstring& text)
{
    if (text.empty())
        return false;
    wchar_t c = text[0];
    return (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || IsQuote(c);
}

std::wstring DescParser::Unquote(const std::wstring& text)
{
    if (text.empty() || !IsQuote(text[0]))
        return text;
    wchar_t quote = text[0];
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops a quote unless another stands right before it, so a doubled quote inside a string
        // gives one: 'it''s' becomes it's.
        if (text[i] != quote || (i > 0 && text[i - 1] == quote))
            out += text[i];
    }
    return out;
}

void DescParser::FailDereference(const std::wstring& name)
{
    Fail(L"Unable to Dereference \"" + name + L"\"");
}

// Rebuilds target from source. With x defined as 5, (x, 'a b', -2) becomes 5, a b and -2. Target
// is cleared first, so it must not be source or own it. On false it holds only the items resolved
// so far.
bool DescParser::DereferenceList(const ListDataElement* source, ListDataElement* target)
{
    target->Clear();
    for (const DataElement* item : source->items) {
        if (const ListDataElement* list = AsList(item)) {
            auto* copy = new ListDataElement();
            target->items.push_back(copy);
            if (!DereferenceList(list, copy))
                return false;
            continue;
        }
        const std::wstring& text = AsWord(item)->text;
        if (text.empty())
            continue;
        if (IsQuote(text[0])) {
            target->items.push_back(new SingleDataElement(Unquote(text)));
        } else if (IsLiteral(text)) {
            target->items.push_back(new SingleDataElement(text));
        } else if (DataElement* define = GetDefine(text)) {
            // Copied because the original belongs to the defines. Names inside the copied value
            // are not resolved again.
            target->items.push_back(define->Duplicate());
        } else {
            FailDereference(text);
            return false;
        }
    }
    return true;
}

bool DescParser::Dereference(const DataElement* value, ListDataElement* target)
{
    if (const ListDataElement* list = AsList(value))
        return DereferenceList(list, target);
    // A bare word counts only when it names a list; otherwise the result is false with target
    // untouched and no error recorded.
    if (const SingleDataElement* word = AsWord(value)) {
        if (const ListDataElement* defined = AsList(GetDefine(word->text))) {
            *target = *defined;
            return true;
        }
    }
    return false;
}

// Text for display: nested lists come out as "(a, (b, c))", quotes stay on, and null gives an
// empty string.
std::wstring DescParser::DataElementToString(const DataElement* value)
{
    if (const SingleDataElement* word = AsWord(value))
        return word->text;
    const ListDataElement* list = AsList(value);
    if (!list)
        return std::wstring();
    std::wstring out = L"(";
    for (size_t i = 0; i < list->items.size(); ++i) {
        if (i > 0)
            out += L", ";
        out += DataElementToString(list->items[i]);
    }
    out += L")";
    return out;
}

bool DescParser::DataToString(const DataElement* value, std::wstring* out)
{
    out->clear();
    const SingleDataElement* word = AsWord(value);
    if (!word)
        return false;
    // Unlike DereferenceList, an unknown name is no error: the word itself becomes the result.
    if (DataElement* define = GetDefine(word->text)) {
        const SingleDataElement* definedWord = AsWord(define);
        if (!definedWord)
            return false;
        *out = Unquote(definedWord->text);
        return true;
    }
    *out = Unquote(word->text);
    return true;
}

bool DescParser::DataToStringVector(const DataElement* value, std::vector<std::wstring>* out)
{
    out->clear();
    // Must outlive the pointer below, which refers either to this resolved copy or straight to a
    // define's own list.
    ListDataElement dereferenced;
    const ListDataElement* list = nullptr;
    if (const ListDataElement* source = AsList(value)) {
        if (!DereferenceList(source, &dereferenced))
            return false;
        list = &dereferenced;
    } else if (const SingleDataElement* word = AsWord(value)) {
        DataElement* define = GetDefine(word->text);
        if (!define) {
            FailDereference(word->text);
            return false;
        }
        list = AsList(define);
        if (!list)
            return false;
    } else {
        return false;
    }
    // The result must be flat: a nested list empties out and fails.
    for (const DataElement* item : list->items) {
        const SingleDataElement* word = AsWord(item);
        if (!word) {
            out->clear();
            return false;
        }
        out->push_back(word->text);
    }
    return true;
}

bool DescParser::DataToIntVector(const DataElement* value, std::vector<int>* out)
{
    out->clear();
    std::vector<std::wstring> texts;
    if (!DataToStringVector(value, &texts))
        return false;
    for (const std::wstring& text : texts) {
        int number = 0;
        // A failure here leaves the numbers before it in out, so use out only when the result is
        // true.
        if (!WStringToInt(text, &number))
            return false;
        out->push_back(number);
    }
    return true;
}

bool DescParser::DataToDoubleVector(const DataElement* value, std::vector<double>* out)
{
    out->clear();
    std::vector<std::wstring> texts;
    if (!DataToStringVector(value, &texts))
        return false;
    for (const std::wstring& text : texts) {
        double number = 0.0;
        // As with integers, one text that is no number fails the whole list.
        if (!WStringToDouble(text, &number))
            return false;
        out->push_back(number);
    }
    return true;
}
