/*
 * Pulls elements out of an XML file one at a time and passes each to a virtual handler that a
 * loader overrides. Load and Parse both end in ParseElements, which refills the shared member
 * element on every step. The attribute getters read that member, so they answer for the element
 * being handled, and a handler must copy whatever it needs later. Errors are turned into one
 * message and sent to the hook or to stderr.
 */
#include "framework/Parser.h"

#include "engine/content/ContentTables.h"
#include "framework/StringUtils.h"
#include "framework/XMLParser.h"

#include <cstdio>

namespace {

void ReportToStderr(const std::wstring& text)
{
    std::fprintf(stderr, "FATAL ERROR: %s\n", WStringToString(text).c_str());
}

} // namespace

ParserFatalErrorHook gParserFatalErrorHook = nullptr;

void Parser::OnElementStart(const std::wstring&) {}
void Parser::OnElementEnd(const std::wstring&) {}
void Parser::OnElementText(const std::wstring&) {}
Parser::~Parser() = default;

Parser::ParseOutcome Parser::Load(const std::string& name) { return Parse("properties/" + name); }

Parser::ParseOutcome Parser::Parse(const std::string& path)
{
    XMLParser parser;
    parser.OpenFile(path);
    return ParseElements(&parser);
}

// Handlers run while the file is still being read, so on PARSE_SYNTAX_ERROR everything before the
// error has already been delivered.
Parser::ParseOutcome Parser::ParseElements(XMLParser* parser)
{
    // A file that failed to open is skipped without a message.
    if (parser->HasFailed())
        return PARSE_NOT_OPENED;
    while (parser->NextElement(&element)) {
        switch (element.type) {
        case XMLElement::TYPE_START: OnElementStart(element.value); break;
        case XMLElement::TYPE_END: OnElementEnd(element.value); break;
        case XMLElement::TYPE_TEXT: OnElementText(element.value); break;
        default: break;
        }
    }
    // NextElement stops the loop at the end of the file and on an error alike; only HasFailed
    // tells the two apart.
    if (!parser->HasFailed())
        return PARSE_COMPLETE;

    std::wstring message = parser->GetErrorText();
    if (parser->GetCurrentLineNum() > 0)
        message += WStrFormat(L" on Line %d", parser->GetCurrentLineNum());
    if (!parser->GetFileName().empty())
        message += WStrFormat(L" in File '%s'", StringToWString(parser->GetFileName()).c_str());
    if (gParserFatalErrorHook)
        gParserFatalErrorHook(message);
    else
        ReportToStderr(message);
    return PARSE_SYNTAX_ERROR;
}

const std::wstring& Parser::GetAttribute(const std::wstring& name) const
{
    // Static, because a reference to it is returned and must outlive the call.
    static const std::wstring empty;
    auto it = element.attributes.find(name);
    return it == element.attributes.end() ? empty : it->second;
}

bool Parser::HasAttribute(const std::wstring& name) const
{
    return element.attributes.count(name) != 0;
}

bool Parser::GetAttributeBool(const std::wstring& name) const
{
    const std::wstring& value = GetAttribute(name);
    return value == L"true" || value == L"1";
}

int Parser::GetIntAttribute(const std::wstring& name) const
{
    return WStringToIntValue(GetAttribute(name));
}

float Parser::GetFloatAttribute(const std::wstring& name) const
{
    return WStringToFloatValue(GetAttribute(name));
}

// The fallback covers only an absent attribute: one that is present but empty gives 0.
int Parser::GetIntAttributeOr(const std::wstring& name, int fallback) const
{
    return HasAttribute(name) ? GetIntAttribute(name) : fallback;
}

float Parser::GetFloatAttributeOr(const std::wstring& name, float fallback) const
{
    return HasAttribute(name) ? GetFloatAttribute(name) : fallback;
}

int Parser::GetMusicAttribute(const std::wstring& name) const
{
    return gMusic[GetAttribute(name)];
}

int WStringToIntValue(const std::wstring& text)
{
    // The result of WStringToInt is ignored, so this starting value is what a text without a
    // number yields.
    int value = 0;
    WStringToInt(text, &value);
    return value;
}

float WStringToFloatValue(const std::wstring& text)
{
    double value = 0.0;
    WStringToDouble(text, &value);
    return static_cast<float>(value);
}
