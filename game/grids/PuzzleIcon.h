#pragma once
// A framed miniature of a puzzle's picture, 46 x 46 and centred on its place: the picture in
// 40 x 40 pixels inside a 3-pixel margin, drawn once into the icon's own image. A new puzzle's
// icon fades in with sparkles.
#include "engine/widgets/DynamicWidget.h"
#include "game/data/GameTables.h"

#include <memory>

class PuzzleIcon : public DynamicWidget {
public:
    static constexpr int32_t kSide = 46;

    std::unique_ptr<Image> picture; // also the widget's image

    PuzzleIcon(int x, int y, const PuzzleRecord& record, bool isNew);
    ~PuzzleIcon() override;
};
