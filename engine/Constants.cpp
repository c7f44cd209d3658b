/*
 * Turns constant elements into table entries under their tag, the element's name choosing the
 * table and how the value is read. The constructor runs the whole parse, so the entries are there
 * when it returns.
 */
#include "engine/Constants.h"

#include "engine/content/ContentTables.h"
#include "framework/Color.h"

// Virtual calls made here stop at Constants: an override in a derived class would not be reached.
Constants::Constants() { Load("constants.xml"); }

void Constants::OnElementStart(const std::wstring& name)
{
    const std::wstring& tag = GetAttribute(L"tag");
    if (name == L"int")
        gIntConstants.Set(tag, GetIntAttribute(L"value"));
    else if (name == L"real")
        gRealConstants.Set(tag, GetFloatAttribute(L"value"));
    else if (name == L"color")
        gColorConstants.Set(tag, Color(GetIntAttribute(L"red"), GetIntAttribute(L"green"), GetIntAttribute(L"blue"),
                                       GetIntAttributeOr(L"alpha", 255)));
    else if (name == L"sound")
        gIntConstants.Set(tag, gSounds[GetAttribute(L"value")]);
    else if (name == L"voice")
        gIntConstants.Set(tag, gVoices[GetAttribute(L"value")]);
    else if (name == L"music")
        gIntConstants.Set(tag, gMusic[GetAttribute(L"value")]);
}
