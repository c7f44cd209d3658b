/*
 * Hands the end points and the delay to the script as variables; a script counts as ended only
 * when finished with no wait pending.
 */
#include "game/widgets/TrailWidget.h"

TrailWidget::TrailWidget(const std::wstring& script, int sourceX, int sourceY, int targetX, int targetY, int delay)
    : AnimationWidget(script, 0, 0, true)
{
    SetVariableInt(L"delay", delay);
    SetVariableInt(L"source-x", sourceX);
    SetVariableInt(L"source-y", sourceY);
    SetVariableInt(L"target-x", targetX);
    SetVariableInt(L"target-y", targetY);
}

bool TrailWidget::EndedAtOnce() const { return IsFinished() && waitState == WaitNone; }
