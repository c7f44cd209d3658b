#pragma once
// The start tags of a content file with their attributes, and for assets.xml the group each
// lies in: what the content check and the content benchmark walk.
#include "framework/Parser.h"

#include <map>
#include <string>
#include <vector>

namespace contentcheck {

struct Entry {
    std::wstring element;
    std::map<std::wstring, std::wstring> attributes;
    int group; // assets.xml: 0 intro, 1 persistent, 2 game (a group element's own tag too)

    std::wstring Get(const std::wstring& name) const
    {
        auto found = attributes.find(name);
        return found == attributes.end() ? std::wstring() : found->second;
    }
    // path + "/" + name, as the asset loader joins them.
    std::string AssetPath() const
    {
        const std::wstring path = Get(L"path") + L"/" + Get(L"name");
        return std::string(path.begin(), path.end());
    }
};

class Recorder : public Parser {
public:
    std::vector<Entry> entries;
    int group = 0;

    void OnElementStart(const std::wstring& name) override
    {
        if (name == L"intro")
            group = 0;
        else if (name == L"persistent")
            group = 1;
        else if (name == L"game")
            group = 2;
        entries.push_back({name, element.attributes, group});
    }
};

// The entries of properties/<name>.
inline std::vector<Entry> ReadEntries(const std::string& name)
{
    Recorder recorder;
    recorder.Load(name);
    return recorder.entries;
}

} // namespace contentcheck
