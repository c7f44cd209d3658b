#pragma once
// Base of every XML content loader: runs an XMLParser over a file and hands each start tag,
// end tag and text to the loader, which reads the current element's attributes.
#include "framework/XMLElement.h"

#include <string>

class XMLParser;

// Where a syntax error is shown. The application points it at its fatal-error box; while it
// is unset the text goes to stderr.
using ParserFatalErrorHook = void (*)(const std::wstring& text);
extern ParserFatalErrorHook gParserFatalErrorHook;

class Parser {
public:
    // How a file went: callers that keep or guard the player's data need to tell a missing
    // file from a damaged one.
    enum ParseOutcome { PARSE_NOT_OPENED, PARSE_COMPLETE, PARSE_SYNTAX_ERROR };

    XMLElement element;

    virtual void OnElementStart(const std::wstring& name);
    virtual void OnElementEnd(const std::wstring& name);
    virtual void OnElementText(const std::wstring& text);
    // Loaders are deleted through this base too.
    virtual ~Parser();

    // Parses "properties/" + name.
    ParseOutcome Load(const std::string& name);
    ParseOutcome Parse(const std::string& path);
    ParseOutcome ParseElements(XMLParser* parser);

    const std::wstring& GetAttribute(const std::wstring& name) const;
    bool HasAttribute(const std::wstring& name) const;
    // True only for exactly "true" or "1".
    bool GetAttributeBool(const std::wstring& name) const;
    int GetIntAttribute(const std::wstring& name) const;
    float GetFloatAttribute(const std::wstring& name) const;
    int GetIntAttributeOr(const std::wstring& name, int fallback) const;
    float GetFloatAttributeOr(const std::wstring& name, float fallback) const;
    // The music id of the named track; a name not in gMusic is entered with id 0.
    int GetMusicAttribute(const std::wstring& name) const;
};

// Conversions that never fail: the leading number of the text, 0 for an empty text (ints);
// 0 for any text that is not a plain decimal number (floats).
int WStringToIntValue(const std::wstring& text);
float WStringToFloatValue(const std::wstring& text);
