// Animator: the attribute readers of the current statement, variable substitution, the truth
// rule and the variable writers.
#include "engine/content/ContentTables.h"
#include "engine/script/Animator.h"
#include "engine/script/ScriptValues.h"
#include "framework/Debug.h"

namespace {
const std::wstring kEmpty;
}

// The result is not looked up again: with a = "b" and b = "c", the text "a" gives "b". Empty text
// never names a variable.
std::wstring Animator::Substitute(const std::wstring& text) const
{
    if (text.empty())
        return text;
    auto it = variables.find(text);
    return it == variables.end() ? text : it->second;
}

// Literal text is judged more strictly than a variable's value: "2" is false when no variable has
// that name, but a variable holding "2" is true.
bool Animator::IsTrue(const std::wstring& text) const
{
    auto it = variables.find(text);
    if (it == variables.end())
        return text == L"true" || text == L"1";
    const std::wstring& value = it->second;
    if (value.empty() || value == L"false")
        return false;
    // Only a value starting with 0 is tested as a number, so "0.0" is false, "0.5" is true, and a
    // word stays true whatever number it would read as.
    return !(value[0] == L'0' && ScriptTextToFloat(value) == 0.0f);
}

bool Animator::HasAttribute(const std::wstring& attr) const
{
    const AnimationStatement* s = CurrentStatement();
    return s && s->attributes.count(attr) != 0;
}

// An absent attribute and an empty one both read as empty text; callers that must tell them apart
// use HasAttribute or the readers with a default.
std::wstring Animator::GetText(const std::wstring& attr) const
{
    const AnimationStatement* s = CurrentStatement();
    if (!s)
        return kEmpty;
    auto it = s->attributes.find(attr);
    return it == s->attributes.end() ? kEmpty : Substitute(it->second);
}

// The default replaces only an absent attribute, not an empty one, and is returned without
// substitution.
std::wstring Animator::GetTextOr(const std::wstring& attr, const std::wstring& def) const
{
    return HasAttribute(attr) ? GetText(attr) : def;
}

int32_t Animator::GetInt(const std::wstring& attr) const { return ScriptTextToInt(GetText(attr)); }

int32_t Animator::GetIntOr(const std::wstring& attr, int32_t def) const
{
    return HasAttribute(attr) ? GetInt(attr) : def;
}

float Animator::GetFloat(const std::wstring& attr) const { return ScriptTextToFloat(GetText(attr)); }

float Animator::GetFloatOr(const std::wstring& attr, float def) const
{
    return HasAttribute(attr) ? GetFloat(attr) : def;
}

bool Animator::GetBool(const std::wstring& attr) const
{
    const AnimationStatement* s = CurrentStatement();
    if (!s)
        return false;
    auto it = s->attributes.find(attr);
    if (it == s->attributes.end() || it->second.empty())
        return false;
    // The raw text is passed on because IsTrue does its own lookup. Had GetText replaced x by its
    // value "2" first, "2" would be judged as literal text and come out false.
    return IsTrue(it->second);
}

bool Animator::GetBoolOr(const std::wstring& attr, bool def) const
{
    return HasAttribute(attr) ? GetBool(attr) : def;
}

Image* Animator::GetImage(const std::wstring& attr) const { return gImages[GetText(attr)]; }
int32_t Animator::GetSound(const std::wstring& attr) const { return gSounds[GetText(attr)]; }
int32_t Animator::GetMusic(const std::wstring& attr) const { return gMusic[GetText(attr)]; }
int32_t Animator::GetVoice(const std::wstring& attr) const { return gVoices[GetText(attr)]; }
Font* Animator::GetFont(const std::wstring& attr) const { return gFonts[GetText(attr)]; }

void Animator::SetVariable(const std::wstring& name, const std::wstring& value)
{
    // A value of exactly 65536 characters is stored whole; a longer one keeps its beginning.
    if (value.size() > static_cast<size_t>(kMaxVariableLength)) {
        DebugPrint(L"Script variable %s cut to %d characters\r\n", name.c_str(), kMaxVariableLength);
        variables[name] = value.substr(0, kMaxVariableLength);
        return;
    }
    variables[name] = value;
}

void Animator::SetVariableInt(const std::wstring& name, int32_t value) { variables[name] = ScriptIntText(value); }

void Animator::SetVariableFloat(const std::wstring& name, double value)
{
    variables[name] = ScriptFloatText(value);
}
