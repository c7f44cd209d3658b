#pragma once
// A small, forgiving reader of the program's XML files: tags with attributes, text,
// processing instructions and comments, one item per call; stops at the first error.
#include "framework/EncodingParser.h"
#include "framework/XMLElement.h"

#include <map>
#include <string>
#include <vector>

class XMLParser : public EncodingParser {
public:
    std::wstring section; // the open elements, outermost first, joined by "/"

    XMLParser();
    void Init() override;
    ~XMLParser() override;

    // The next item; false at the end of the input or on an error (see HasFailed).
    bool NextElement(XMLElement* element);
    // The last of two equal names wins.
    void AddAttribute(XMLElement* element, const std::wstring& name, const std::wstring& value);

private:
    // Attribute nodes of earlier items, reused so that a file does not cost an allocation per
    // attribute.
    std::vector<std::map<std::wstring, std::wstring>::node_type> spareNodes;

    void RecycleAttributes(XMLElement* element);
};
