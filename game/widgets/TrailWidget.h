#pragma once
// A script-driven trail flying from a source to a target point after a delay; its script's
// completion, reported to its listener with its widget id, is the arrival.
#include "engine/widgets/AnimationWidget.h"

class TrailWidget : public AnimationWidget {
public:
    TrailWidget(const std::wstring& script, int sourceX, int sourceY, int targetX, int targetY, int delay);

    // Its script is empty or missing: it would end at once, so it counts as arrived.
    bool EndedAtOnce() const;
};
