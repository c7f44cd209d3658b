#pragma once
// What the play grid and the jars need of the play screen: stopping input, cycling the tool,
// awarding a hint, the HUD layer that trails fly in, the debris of an explosion, the fail
// panel, and opening a notice. The play screen implements it; tests use a fake.
#include <string>

class Widget;
class WidgetContainer;

class PlayGridHost {
public:
    virtual void StopInput() = 0;
    virtual void CycleTool() = 0;
    virtual void AwardHint() = 0;
    // Null when there is none: a trail then arrives at once.
    virtual WidgetContainer* GetHudLayer() = 0;
    // Takes a flying tile of the explosion; the play screen adds it to itself.
    virtual void AddDebris(Widget* debris) = 0;
    virtual void ShowFailPanel() = 0;
    // Opens the notice with the localized texts under keyPrefix in the font, through the
    // dialogs' notice factory on the application (nothing when none is registered).
    virtual void OpenNotice(const std::wstring& keyPrefix, const std::wstring& fontName);

protected:
    ~PlayGridHost() = default;
};
