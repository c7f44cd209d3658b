#pragma once
// The mistake jar: fills one step per arriving mistake and never empties; shows the mistakes
// that arrived over the limit under it. At the limit, once idle, it explodes and leaves.
#include "game/widgets/JarMeter.h"

class AnimationListener;
class AnimationWidget;
class HintMeter;

class MistakeMeter : public JarMeter {
public:
    int32_t shown = 0;
    int32_t limit = 0;
    HintMeter* hintMeter = nullptr; // not owned

    MistakeMeter(int gridSize, HintMeter* hints);

    void Draw(Graphics* g) override;
    int32_t FrameForLevel(int32_t value) const override;

    void AddMistake();
    bool IsIdle() const { return shown == limit && level == target; }
    // The explosion widget, added to the jar's parent; the jar leaves the screen. Null when
    // there is no parent to show it or its script ended at once (it sends no "explode" then).
    AnimationWidget* Explode(AnimationListener* listener);
    std::wstring CountText() const;
};
