/*
 * Reads XML one item per NextElement call, pulling characters from the base class and building a
 * tag, text or instruction in the caller's record. The section path holds the names of the open
 * tags: a start tag extends it, an end tag must match its last name and shortens it, and depth
 * counts along. A self-closing tag becomes a start and an end by pushing the end tag back into the
 * input. Path and depth carry over between calls, so Init has to run before another text is
 * parsed.
 */
#include "framework/XMLParser.h"

#include "framework/StringUtils.h"

#include <cwctype>

namespace {

bool IsXmlSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

bool EndsWith(const std::wstring& text, const wchar_t* tail, size_t length)
{
    return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

} // namespace

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() = default;

void XMLParser::Init()
{
    EncodingParser::Init();
    section.clear();
    depth = 0;
}

// One lower_bound search serves both as the duplicate check and as the insertion hint. A repeated
// name keeps the last value.
void XMLParser::AddAttribute(XMLElement* element, const std::wstring& name, const std::wstring& value)
{
    auto& attributes = element->attributes;
    auto it = attributes.lower_bound(name);
    if (it != attributes.end() && it->first == name) {
        it->second = value;
        return;
    }
    if (spareNodes.empty()) {
        attributes.emplace_hint(it, name, value);
        return;
    }
    auto node = std::move(spareNodes.back());
    spareNodes.pop_back();
    node.key() = name;
    node.mapped() = value;
    attributes.insert(it, std::move(node));
}

void XMLParser::RecycleAttributes(XMLElement* element)
{
    auto& attributes = element->attributes;
    // Keeps at most 64 nodes for later attributes, which saves allocations; the rest are freed by
    // clear().
    while (!attributes.empty() && spareNodes.size() < 64)
        spareNodes.push_back(attributes.extract(attributes.begin()));
    attributes.clear();
}

// Brings the record's path up to date without copying all of it. With "a/b" held and c just
// opened, only "/c" is appended; after a close the held path is cut. Another record, or one whose
// path has changed length, gets a full copy.
void XMLParser::UpdateSection(XMLElement* element)
{
    std::wstring& held = element->section;
    // Since that record was given the path, one tag was opened (the path grew behind it) or
    // closed (the path is a prefix of it).
    if (element != sectionRecord || held.size() != sectionRecordSize)
        held = section;
    else if (held.size() < section.size())
        held.append(section, held.size(), std::wstring::npos);
    else
        held.resize(section.size());
    sectionRecord = element;
    sectionRecordSize = held.size();
}

bool XMLParser::NextElement(XMLElement* element)
{
    for (;;) {
        element->type = XMLElement::TYPE_NONE;
        // Set before the tag is read, so a start tag gets the path around it and an end tag a path
        // that still includes its own name.
        UpdateSection(element);
        element->value.clear();
        element->instruction.clear();
        RecycleAttributes(element);

        bool inQuote = false;
        bool quoteClosed = false;
        bool pendingSpace = false;
        bool attributeMode = false;
        bool afterEquals = false;
        // Whether the last character of the attribute value came outside double quotes: only
        // such a trailing '/' closes the tag (path="fonts/" keeps its slash).
        bool valueEndsOutsideQuotes = false;
        std::wstring attrName;
        std::wstring attrValue;
        bool finished = false;

        // Entities are decoded after the attribute has been split, so a decoded quote or '<'
        // cannot act as markup.
        auto commit = [&]() {
            if (attrName.find(L'&') == std::wstring::npos && attrValue.find(L'&') == std::wstring::npos)
                AddAttribute(element, attrName, attrValue);
            else
                AddAttribute(element, DecodeXmlEntities(attrName), DecodeXmlEntities(attrValue));
            attrName.clear();
            attrValue.clear();
            valueEndsOutsideQuotes = false;
        };

        // Adds one character to the part being built. In text, a run of whitespace is held in
        // pendingSpace and written as one space only when more follows, so " a   b " gives "a b".
        // In the same way a space before the '>' of an end tag stays out of its name.
        auto store = [&](wchar_t c) {
            int& type = element->type;
            if (type == XMLElement::TYPE_NONE)
                type = XMLElement::TYPE_TEXT;
            if (type == XMLElement::TYPE_TEXT || type == XMLElement::TYPE_END) {
                if (pendingSpace) {
                    element->value += L' ';
                    pendingSpace = false;
                }
                element->value += c;
                return;
            }
            // A start tag: its name, then its attributes.
            if (pendingSpace) {
                bool committed = false;
                if (!attributeMode) {
                    attributeMode = true;
                } else if (!afterEquals) {
                    // A space before '=' does not end the name, so a = "1" is one attribute;
                    // another character here starts a new one and stores the old with an empty
                    // value.
                    if (c != L'=') {
                        commit();
                        committed = true;
                    }
                } else if (!attrValue.empty() || quoteClosed) {
                    // quoteClosed marks an empty quoted value as complete; without it, in a=""
                    // b="1" the b would run into the value of a.
                    commit();
                    committed = true;
                }
                pendingSpace = false;
                if (committed)
                    afterEquals = false;
            }
            if (!attributeMode) {
                element->value += c;
            } else if (c == L'=' && !inQuote) {
                afterEquals = true;
                quoteClosed = false;
            } else if (afterEquals) {
                attrValue += c;
                valueEndsOutsideQuotes = !inQuote;
            } else {
                attrName += c;
            }
        };

        wchar_t c;
        while (!finished) {
            if (!GetChar(&c)) {
                // Whitespace alone leaves the type at TYPE_NONE, so blank lines after the last tag
                // are a normal end: false without a failure.
                if (element->type != XMLElement::TYPE_NONE) {
                    Fail(L"Unexpected End of File");
                } else if (!section.empty() && !HasFailed()) {
                    // A file cut after a tag would read as whole, and what it lost go unseen.
                    const size_t slash = section.rfind(L'/');
                    Fail(L"Unexpected End of File Inside '" +
                         section.substr(slash == std::wstring::npos ? 0 : slash + 1) + L"'");
                }
                return false;
            }
            int type = element->type;

            if (type == XMLElement::TYPE_COMMENT) {
                element->instruction += c;
                if (c == L'>' && EndsWith(element->instruction, L"-->", 3)) {
                    element->instruction.resize(element->instruction.size() - 3);
                    finished = true;
                }
                continue;
            }
            if (type == XMLElement::TYPE_INSTRUCTION) {
                // The target runs up to the first whitespace, and everything from there on, that
                // space included, goes to instruction: <?xml version="1.0"?> gives "xml" and then
                // the rest with its leading space.
                std::wstring& target = (element->instruction.empty() && !std::iswspace(c))
                                           ? element->value
                                           : element->instruction;
                target += c;
                if (c == L'>' && EndsWith(target, L"?>", 2)) {
                    target.resize(target.size() - 2);
                    finished = true;
                }
                continue;
            }
            if (c == L'"') {
                // In text the quotes are kept and still switch inQuote, so '<' and '>' between
                // them are plain characters. In tags they are dropped.
                inQuote = !inQuote;
                if (type == XMLElement::TYPE_NONE || type == XMLElement::TYPE_TEXT) {
                    store(c);
                } else if (!inQuote) {
                    quoteClosed = true;
                }
                continue;
            }
            if (inQuote) {
                store(c);
                continue;
            }
            if (c == L'<') {
                if (type == XMLElement::TYPE_TEXT) {
                    putBack.push_back(c);
                    finished = true;
                } else if (type == XMLElement::TYPE_NONE) {
                    element->type = XMLElement::TYPE_START;
                } else {
                    Fail(L"Unexpected '<'");
                    return false;
                }
                continue;
            }
            if (c == L'>') {
                if (type == XMLElement::TYPE_START) {
                    bool selfClosing = false;
                    // The closing slash can sit in three places. After a space it stands alone as
                    // an attribute name and is not committed; directly after a value it is the
                    // last character of attrValue; directly after the tag name it is the last
                    // character of that name.
                    if (attrName == L"/") {
                        selfClosing = true;
                    } else if (!attrName.empty()) {
                        // Committed once, without the slash that closes the tag.
                        if (valueEndsOutsideQuotes && !attrValue.empty() && attrValue.back() == L'/') {
                            attrValue.pop_back();
                            selfClosing = true;
                        }
                        commit();
                    } else if (!element->value.empty() && element->value.back() == L'/') {
                        element->value.pop_back();
                        selfClosing = true;
                    }
                    if (depth >= kMaxDepth) {
                        Fail(L"Elements Nested Too Deeply");
                        return false;
                    }
                    ++depth;
                    const std::wstring& name = element->value;
                    if (selfClosing) {
                        // Read back next, in order: "</", the name, ">".
                        putBack.push_back(L'>');
                        for (auto it = name.rbegin(); it != name.rend(); ++it)
                            putBack.push_back(*it);
                        putBack.push_back(L'/');
                        putBack.push_back(L'<');
                    }
                    if (!section.empty())
                        section += L'/';
                    section += name;
                    finished = true;
                } else if (type == XMLElement::TYPE_END) {
                    if (section.empty()) {
                        Fail(L"Unexpected End");
                        return false;
                    }
                    // The last name in the path is the innermost open tag: with "a/b" only an end
                    // of b is accepted, and "a" remains. Both names are compared before entities
                    // are decoded.
                    size_t slash = section.rfind(L'/');
                    size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
                    std::wstring open = section.substr(nameStart);
                    if (open != element->value) {
                        Fail(L"End '" + element->value + L"' Doesn't Match Start '" + open + L"'");
                        return false;
                    }
                    section.resize(slash == std::wstring::npos ? 0 : slash);
                    --depth;
                    finished = true;
                } else {
                    // Reached by a bare '>' outside quotes, in text or between tags; a text has to
                    // write it as &gt;.
                    Fail(L"Unexpected '>'");
                    return false;
                }
                continue;
            }
            if (type == XMLElement::TYPE_START && element->value.empty() && c == L'/') {
                element->type = XMLElement::TYPE_END;
                continue;
            }
            if (type == XMLElement::TYPE_START && element->value.empty() && c == L'?') {
                element->type = XMLElement::TYPE_INSTRUCTION;
                continue;
            }
            if (IsXmlSpace(c)) {
                if (!element->value.empty()) {
                    pendingSpace = true;
                    // A comment is recognised when whitespace follows the name "!--"; from then on
                    // characters go to the comment branch above, where '<' and quotes have no
                    // meaning.
                    if (type == XMLElement::TYPE_START && element->value.size() == 3 &&
                        element->value.compare(L"!--") == 0)
                        element->type = XMLElement::TYPE_COMMENT;
                }
                continue;
            }
            if (c < 0x20) {
                Fail(L"Illegal Character");
                return false;
            }
            store(c);
        }

        // Decoded last: an &lt; cannot open a tag, and the space from &nbsp; survives the
        // collapsing of whitespace.
        if (element->value.find(L'&') != std::wstring::npos)
            element->value = DecodeXmlEntities(element->value);
        // A comment is read to its end and dropped; the outer loop then clears the record and
        // reads the next item.
        if (element->type != XMLElement::TYPE_COMMENT)
            return true;
    }
}
