#include "engine/menus/NoticeMenu.h"

#include "engine/NoticeMenuFactory.h"
#include "engine/content/ContentTables.h"
#include "widgets/ButtonWidget.h"

#include <set>

namespace {

// Knows the notices alive, so that a script going away can clear the listener it set on its
// notice without reaching a notice already deleted.
class NoticeMaker : public NoticeMenuFactory {
public:
    std::set<NoticeMenu*> alive;

    Menu* CreateNoticeMenu(const std::wstring& keyPrefix, const std::wstring& fontName,
                           MenuListener* listener) override
    {
        auto* notice = new NoticeMenu(keyPrefix, nullptr, fontName);
        notice->menuListener = listener;
        return notice;
    }

    void ForgetMenuListener(Menu* notice, MenuListener* listener) override
    {
        for (NoticeMenu* known : alive)
            if (known == notice && known->menuListener == listener)
                known->menuListener = nullptr;
    }
};

// Never destroyed: a notice deleted late in the program's end still leaves the set.
NoticeMaker& Maker()
{
    static auto* maker = new NoticeMaker;
    return *maker;
}

} // namespace

NoticeMenu::NoticeMenu(const std::wstring& prefix, Widget* parent, const std::wstring& font)
    : DialogMenu(gLocalizedTexts[prefix + L"_title"], parent), fontName(font), text(gLocalizedTexts[prefix + L"_text"])
{
    Maker().alive.insert(this);
    noticeButton = AddAppButton(width / 2, gIntConstants[L"notice_button_y"], L"notice_button");
    const int32_t buttonY = noticeButton ? static_cast<int32_t>(noticeButton->y) : gIntConstants[L"notice_button_y"];
    textY = PlaceTextBlock(gFonts[fontName], text, buttonY);
}

NoticeMenu::~NoticeMenu() { Maker().alive.erase(this); }

void NoticeMenu::Draw(Graphics* g)
{
    DialogMenu::Draw(g);
    DrawTextBlock(g, gFonts[fontName], text, textY, gIntConstants[L"justification"]);
}

void NoticeMenu::OnButtonClick(int id)
{
    DialogMenu::OnButtonClick(id);
    if (noticeButton && id == noticeButton->serial)
        Close();
}

NoticeMenuFactory* NoticeMenu::GetFactory() { return &Maker(); }
