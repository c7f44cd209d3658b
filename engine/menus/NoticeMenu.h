#pragma once
// A message with one button that closes it; its title and text are the localized texts
// prefix + "_title" and prefix + "_text", the text drawn in a named font with the
// justification "justification". GetFactory is the maker of the notices that scripts open.
#include "engine/menus/DialogMenu.h"

#include <cstdint>
#include <string>

class NoticeMenuFactory;

class NoticeMenu : public DialogMenu {
public:
    ButtonWidget* noticeButton = nullptr; // null when the application makes no buttons
    std::wstring fontName;
    std::wstring text;
    int32_t textY = 0;

    NoticeMenu(const std::wstring& keyPrefix, Widget* parentDialog, const std::wstring& fontName);
    ~NoticeMenu() override;

    void Draw(Graphics* g) override;
    void OnButtonClick(int id) override;

    // The one factory, for the application's noticeMenuFactory.
    static NoticeMenuFactory* GetFactory();
};
