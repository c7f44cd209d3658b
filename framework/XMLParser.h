#pragma once
// A small, forgiving reader of the program's XML files: tags with attributes, text,
// processing instructions and comments, one item per call; stops at the first error. Elements
// still open at the end of the file are an error, and so is nesting deeper than kMaxDepth.
#include "framework/EncodingParser.h"
#include "framework/XMLElement.h"

#include <map>
#include <string>
#include <vector>

class XMLParser : public EncodingParser {
public:
    // Far deeper than any content file nests, far shallower than a loader's recursion allows.
    static constexpr int kMaxDepth = 256;

    std::wstring section; // the open elements, outermost first, joined by "/"

    XMLParser();
    void Init() override;
    ~XMLParser() override;

    // The next item; false at the end of the input or on an error (see HasFailed). The item's
    // section is brought up to date from what this parser put into the same record last time.
    bool NextElement(XMLElement* element);
    // The last of two equal names wins.
    void AddAttribute(XMLElement* element, const std::wstring& name, const std::wstring& value);

private:
    // Attribute nodes of earlier items, reused so that a file does not cost an allocation per
    // attribute.
    std::vector<std::map<std::wstring, std::wstring>::node_type> spareNodes;
    int depth = 0; // elements open
    // The record given the section last, and the length given: the path is then changed by
    // the last item's tag alone, since a copy of the whole path into every item would cost the
    // square of the depth.
    const XMLElement* sectionRecord = nullptr;
    size_t sectionRecordSize = 0;

    void RecycleAttributes(XMLElement* element);
    void UpdateSection(XMLElement* element);
};
