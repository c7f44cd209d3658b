#pragma once
// Makes the notice menus that scripts open. The dialogs register one on the application;
// until then a script's notice is not shown.
#include <string>

class Menu;
class MenuListener;

class NoticeMenuFactory {
public:
    // A notice with the localized texts under keyPrefix, no parent dialog, drawn in the font,
    // telling listener when it leaves the widget manager; not yet opened. Null when none can
    // be made.
    virtual Menu* CreateNoticeMenu(const std::wstring& keyPrefix, const std::wstring& fontName,
                                   MenuListener* listener) = 0;
    // Clears the notice's menu listener when it is this one.
    virtual void ForgetMenuListener(Menu* notice, MenuListener* listener) = 0;

protected:
    ~NoticeMenuFactory() = default;
};
