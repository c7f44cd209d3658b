#pragma once
#include <string>

// Told of Return in an edit field, and asked to vet keys, characters and whole texts; the
// defaults allow everything.
class EditListener {
public:
    virtual void OnEditEnter(int id, const std::wstring& text)
    {
        (void)id;
        (void)text;
    }
    virtual bool AllowKey(int id, int virtualKey)
    {
        (void)id;
        (void)virtualKey;
        return true;
    }
    virtual bool AllowChar(int id, wchar_t ch)
    {
        (void)id;
        (void)ch;
        return true;
    }
    virtual bool AllowText(int id, const std::wstring& text)
    {
        (void)id;
        (void)text;
        return true;
    }

protected:
    ~EditListener() = default;
};
