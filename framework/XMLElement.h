#pragma once
// One item read by XMLParser.
#include <map>
#include <string>

class XMLElement {
public:
    enum Type {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2,
        TYPE_TEXT = 3,
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5,
    };

    int type = TYPE_NONE;
    // The open elements around the item, joined by "/"; an end tag's includes its own name.
    std::wstring section;
    std::wstring value;       // tag name, text, or instruction target
    std::wstring instruction; // the rest of an instruction, or a comment's body
    std::map<std::wstring, std::wstring> attributes;
};
