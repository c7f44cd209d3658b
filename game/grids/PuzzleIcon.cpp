#include "game/grids/PuzzleIcon.h"

#include "engine/widgets/AnimationWidget.h"
#include "framework/Color.h"
#include "game/data/ArtTiles.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace {
constexpr int32_t kMargin = 3;
constexpr int32_t kPicture = 40;
} // namespace

PuzzleIcon::PuzzleIcon(int x, int y, const PuzzleRecord& record, bool isNew)
    : DynamicWidget(x, y, nullptr, 1.0f), picture(std::make_unique<Image>(false))
{
    picture->Create(kSide, kSide);
    image = picture.get();
    Resize(static_cast<float>(x), static_cast<float>(y), kSide, kSide);
    // A move at speed 0 is a jump: the icon is centred on (x, y) from the start.
    MoveTo(static_cast<float>(x - kSide / 2), static_cast<float>(y - kSide / 2), 0, 0, false, 0, 0, 1.0f, false);
    {
        Graphics g(picture.get());
        g.SetColor(Color(189, 170, 148, 255));
        g.FillRect(0, 0, kSide, kSide);
        g.Translate(kMargin, kMargin);
        const size_t n = record.solution.size();
        const double scale = n > 0 ? static_cast<double>(kPicture) / static_cast<double>(n) : 0.0;
        for (size_t cx = 0; cx < record.art.size(); ++cx)
            for (size_t cy = 0; cy < record.art[cx].size(); ++cy)
                ArtTiles::DrawTile(&g, scale, record.art[cx][cy], static_cast<int32_t>(cx), static_cast<int32_t>(cy));
        g.FlushBatch();
    }
    if (isNew) {
        FadeTo(0.0f, 0.0f, false);
        FadeTo(1.0f, 0.01f, false);
        auto* sparkles = new AnimationWidget(L"new_puzzle_sparkles", 0, 0, true);
        sparkles->SetVariableInt(L"width", kSide);
        sparkles->SetVariableInt(L"height", kSide);
        AddWidget(sparkles);
    }
}

PuzzleIcon::~PuzzleIcon()
{
    // The widget's image is ours: drop it before the base could look at it.
    image = nullptr;
}
