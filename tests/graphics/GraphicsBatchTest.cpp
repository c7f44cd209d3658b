// Batch records, their replay order, offscreen-layer pooling and the batching faults, seen
// through a recording destination.
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Transform2D.h"
#include "graphics/fonts/Font.h"
#include "tests/graphics/RecordingImage.h"

#include <gtest/gtest.h>

#include <cmath>

using graphicstest::RecordedCall;
using graphicstest::RecordingImage;

namespace {

// Each test draws through a Graphics whose destination is a RecordingImage and then reads the
// calls that reached it. While batching is on, image draws wait in g.batch, so dest.calls stays
// empty until something forces a replay: switching batching off, a state change that records can't
// carry, a direct draw, or the destruction of the Graphics. That is why many tests put the
// Graphics in an inner scope and look at the batches after it closes.
class GraphicsBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // a and b have the same size and are told apart by address alone. mask is twice as large
        // each way, so a cut in a must appear doubled in the second rectangle of a dual-texture
        // record.
        a.Create(20, 20);
        b.Create(20, 20);
        mask.Create(40, 40);
    }
    // The layer pool is global and outlives each Graphics. Without this, a layer left by one test
    // would upset the pool counts of the next.
    void TearDown() override { Graphics::ClearLayerPool(); }

    // The result points into dest.calls, so dest must stay alive and unchanged while it is in use.
    std::vector<const RecordedCall*> Batches(const RecordingImage& dest)
    {
        std::vector<const RecordedCall*> out;
        for (const auto& c : dest.calls)
            if (c.op == "DrawBatch" || c.op == "DrawBatchDualTexture")
                out.push_back(&c);
        return out;
    }

    Image a, b, mask;
};

TEST_F(GraphicsBatch, RecordsAreClippedInSoftware)
{
    // The destination is 100 x 100 and the image 20 x 20. At (90, 90) a 10 x 10 part is visible,
    // so the source shrinks to that. At x = -5 five columns are lost: the source starts at 5 with
    // width 15 and the record moves to x = 0. Only x and y of "at" are compared.
    struct Case {
        const char* name;
        int x, y;
        bool transform;
        bool recorded;
        FRect at; // x, y of the record and the source size
        FRect source;
    } cases[] = {
        {"partly outside: the visible part", 90, 90, false, true, {90, 90, 0, 0}, {0, 0, 10, 10}},
        {"touching the corner: nothing", 100, 100, false, false, {}, {}},
        {"transformed: the whole source", 90, 90, true, true, {90, 90, 0, 0}, {0, 0, 20, 20}},
        {"inside: unchanged", 10, 10, false, true, {10, 10, 0, 0}, {0, 0, 20, 20}},
        {"cut on the left", -5, 0, false, true, {0, 0, 0, 0}, {5, 0, 15, 20}},
    };
    for (const auto& c : cases) {
        RecordingImage dest(100, 100);
        {
            Graphics g(&dest);
            // Even an untouched matrix counts as a transform once concatenated. The final position
            // is then no longer known from x and y, so the record keeps its whole source.
            if (c.transform) {
                Matrix4 m;
                g.ConcatTransform(m);
            }
            // Batching starts after the transform is set, since changing the transform with
            // records pending would replay them.
            g.SetBatching(true, 0);
            g.DrawImage(&a, c.x, c.y);
            // Checked before batching is switched off, because the replay would fill dest.calls.
            ASSERT_TRUE(dest.calls.empty()) << c.name;
            g.SetBatching(false, 0);
        }
        auto batches = Batches(dest);
        // At (100, 100) the image starts one pixel past the last column and row, so no record is
        // made and the replay has nothing to send.
        if (!c.recorded) {
            EXPECT_TRUE(batches.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(batches.size(), 1u) << c.name;
        ASSERT_EQ(batches[0]->records.size(), 1u) << c.name;
        const BatchRecord& r = batches[0]->records[0];
        // Kind 1 is what a positioned DrawImage leaves; a matrix draw leaves kind 0, as the matrix
        // test below checks.
        EXPECT_EQ(r.kind, 1) << c.name;
        EXPECT_EQ(r.x, c.at.x) << c.name;
        EXPECT_EQ(r.y, c.at.y) << c.name;
        EXPECT_EQ(r.source, c.source) << c.name;
    }
}

TEST_F(GraphicsBatch, DualTextureRecordFollowsTheSourceInProportion)
{
    RecordingImage dest(100, 100);
    {
        Graphics g(&dest);
        g.SetBatching(true, 0);
        // Five of the 20 source columns fall off the left, a quarter of the width. The second
        // rectangle must lose the same quarter of its 40 columns: it starts at 10 and keeps 30.
        // Its height stays whole because nothing is cut vertically. The record goes out when g is
        // destroyed.
        g.DrawImageDualTexture(&a, -5, 0, FRect(0, 0, 20, 20), &mask, FRect(0, 0, 40, 40));
    }
    auto batches = Batches(dest);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->op, "DrawBatchDualTexture");
    EXPECT_EQ(batches[0]->second, &mask);
    ASSERT_EQ(batches[0]->dualRecords.size(), 1u);
    const auto& r = batches[0]->dualRecords[0];
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.source, FRect(5, 0, 15, 20));
    EXPECT_EQ(r.secondRect, FRect(10, 0, 30, 40));
}

TEST_F(GraphicsBatch, MatrixDrawsAreRecordedOnlyWhenKnownInsideTheClip)
{
    Matrix4 rotate;
    rotate.RotateZ(0.785398f); // 45 degrees: the corners reach 14.1 from the centre
    // The clip of the last two cases ends at 90. Centred on (50, 50) the corners stay within 35.9
    // to 64.1, so the draw can be recorded. Centred on x = 12 they reach -2.1, so it can't. With
    // the clip equal to the whole destination, corners outside it need no extra clipping and the
    // draw is recorded even at (2, 2).
    struct Case {
        const char* name;
        bool smallClip;
        float x, y;
        bool recorded;
    } cases[] = {
        {"whole destination: always recorded", false, 2, 2, true},
        {"inside a smaller clip", true, 50, 50, true},
        {"corners outside a smaller clip: drawn at once", true, 12, 50, false},
    };
    for (const auto& c : cases) {
        RecordingImage dest(100, 100);
        {
            Graphics g(&dest);
            if (c.smallClip)
                g.SetClipRect(0, 0, 90, 90);
            g.SetBatching(true, 0);
            g.DrawImage(&b, 0, 0); // a record made before the matrix draw
            g.DrawImageWithMatrix(&a, rotate, FRect(0, 0, 20, 20), c.x, c.y);
            if (c.recorded) {
                // Both draws must still be pending here; the closing scope replays them.
                EXPECT_TRUE(dest.calls.empty()) << c.name;
            } else {
                // The earlier record goes out first, then the matrix draw itself.
                ASSERT_EQ(dest.Ops(), (std::vector<std::string>{"DrawBatch", "DrawWithMatrix"})) << c.name;
                EXPECT_EQ(dest.calls[0].src, &b);
            }
        }
        if (c.recorded) {
            // Two images in one layer give two batches in an order that depends on their
            // addresses, so the one for a is searched for instead of indexed.
            bool found = false;
            for (const auto* batch : Batches(dest))
                if (batch->src == &a) {
                    ASSERT_EQ(batch->records.size(), 1u);
                    EXPECT_EQ(batch->records[0].kind, 0);
                    // The recorded matrix equals the one passed in: the draw position is not
                    // folded into it.
                    EXPECT_EQ(batch->records[0].matrix, rotate);
                    found = true;
                }
            EXPECT_TRUE(found) << c.name;
        }
    }
}

TEST_F(GraphicsBatch, ImagesReplayPerImageAndLayersStack)
{
    // A, B, A in one layer: both A records come out together, never interleaved with B.
    RecordingImage dest(100, 100);
    {
        Graphics g(&dest);
        g.SetBatching(true, 0);
        g.DrawImage(&a, 0, 0);
        g.DrawImage(&b, 10, 0);
        g.DrawImage(&a, 20, 0);
    }
    auto batches = Batches(dest);
    ASSERT_EQ(batches.size(), 2u);
    // The batch for a may be first or second, as images within one layer have no promised order.
    // The order of the records inside a batch is promised, and is checked next.
    const RecordedCall* forA = batches[0]->src == &a ? batches[0] : batches[1];
    ASSERT_EQ(forA->records.size(), 2u);
    EXPECT_EQ(forA->records[0].x, 0);
    EXPECT_EQ(forA->records[1].x, 20);

    // B on a higher layer is drawn after every A, whatever the addresses.
    RecordingImage layered(100, 100);
    {
        Graphics g(&layered);
        g.SetBatching(true, 0);
        g.DrawImage(&a, 0, 0);
        // This slices g down to its state, with batching on and layer 0. Because the saved state
        // is batching too, copying it back below returns to layer 0 without a replay, and the
        // second draw of a can still join the first.
        GraphicsState saved = g;
        g.SetBatching(true, 1);
        g.DrawImage(&b, 10, 0);
        g.CopyState(saved);
        EXPECT_EQ(g.batchLayer, 0);
        g.DrawImage(&a, 20, 0);
    }
    auto stacked = Batches(layered);
    ASSERT_EQ(stacked.size(), 2u);
    EXPECT_EQ(stacked[0]->src, &a);
    EXPECT_EQ(stacked[0]->records.size(), 2u);
    EXPECT_EQ(stacked[1]->src, &b);
}

TEST_F(GraphicsBatch, DrawModesReplayInAscendingOrderWithTheirMode)
{
    // The additive draw is made first but replayed second, so the draw order is not kept between
    // modes in one layer. Images that overlap and differ in mode need separate layers if their
    // order matters. Changing the mode does not force a replay: both draws are still pending until
    // batching is switched off.
    RecordingImage dest(100, 100);
    {
        Graphics g(&dest);
        g.SetBatching(true, 0);
        g.SetDrawMode(DRAWMODE_ADDITIVE);
        g.DrawImage(&a, 0, 0);
        g.SetDrawMode(DRAWMODE_NORMAL);
        g.DrawImage(&a, 5, 0);
        g.SetBatching(false, 0);
        // The additive batch is the last to go out, so a replay that left its own mode behind
        // would be seen here.
        EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL); // restored after the replay
    }
    auto batches = Batches(dest);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0]->state.drawMode, DRAWMODE_NORMAL);
    EXPECT_EQ(batches[0]->records[0].x, 5);
    EXPECT_EQ(batches[1]->state.drawMode, DRAWMODE_ADDITIVE);
}

TEST_F(GraphicsBatch, LayerDeltaIsRelativeAndSwitchingOffReplays)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // The second argument is added to the current layer: 0 + 1 gives 1, and -1 later brings it
    // back to 0. Callers must therefore pair their deltas.
    g.SetBatching(true, 1);
    EXPECT_EQ(g.batchLayer, 1);
    g.DrawImage(&a, 0, 0);
    EXPECT_TRUE(dest.calls.empty());
    g.SetBatching(false, -1);
    // The layer change and the replay happen in the same call, and the batch must be empty
    // afterwards or the destructor would draw the image again.
    EXPECT_EQ(g.batchLayer, 0);
    EXPECT_EQ(dest.Ops(), std::vector<std::string>{"DrawBatch"});
    EXPECT_TRUE(g.batch.empty());
}

TEST_F(GraphicsBatch, CopyStateWithoutBatchingReplaysFirst)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // Taken before batching starts, so copying it back switches batching off. Records left pending
    // at that point would come out after later direct draws.
    GraphicsState plain = g;
    g.SetBatching(true, 0);
    g.DrawImage(&a, 0, 0);
    g.CopyState(plain);
    EXPECT_EQ(dest.Ops(), std::vector<std::string>{"DrawBatch"});
    EXPECT_FALSE(g.batching);
}

TEST_F(GraphicsBatch, CelDraws)
{
    Image sheet;
    // Three columns of 90 and two rows of 40 make cels of 30 x 20. A single index counts along the
    // rows: 4 gives column 4 % 3 = 1 and row 4 / 3 = 1, hence the source (30, 20).
    sheet.Create(90, 40);
    sheet.numCols = 3;
    sheet.numRows = 2;
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.Translate(7, 8);
    g.DrawImageCel(&sheet, 2); // column 2, row 0, at the origin
    g.DrawImageCel(&sheet, 4); // column 1, row 1
    // Valid columns are 0 to 2 and valid rows 0 to 1. The three calls from here on must draw
    // nothing, which the count of two calls confirms.
    g.DrawImageCel(&sheet, 1, 1, 3, 0); // column out of range
    g.DrawImageCel(&sheet, 1, 1, 0, 2); // row out of range
    g.DrawImageCel(&sheet, 1, 1, -1, 0);
    ASSERT_EQ(dest.calls.size(), 2u);
    EXPECT_EQ(dest.calls[0].source, FRect(60, 0, 30, 20));
    EXPECT_EQ(dest.calls[0].x, 7);
    EXPECT_EQ(dest.calls[0].y, 8);
    EXPECT_EQ(dest.calls[1].source, FRect(30, 20, 30, 20));
}

TEST_F(GraphicsBatch, TransformedDrawCentresAPlainTransformOnItsPosition)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // The position names the centre of the image, while DrawClipped takes the top-left. Half of
    // the 20 pixels is therefore taken off: x = 1 + 30 - 10 = 21 and y = 2 + 40 - 10 = 32.
    Transform2D plain; // position only: no matrix needed
    plain.posX = 30;
    plain.posY = 40;
    g.DrawImageTransformed(&a, plain, Rect(0, 0, 20, 20), 1, 2);
    Transform2D scaled;
    scaled.Scale(2, 2);
    g.DrawImageTransformed(&a, scaled, Rect(0, 0, 20, 20), 50, 50);
    ASSERT_EQ(dest.Ops(), (std::vector<std::string>{"DrawClipped", "DrawWithMatrix"}));
    EXPECT_EQ(dest.calls[0].x, 1 + 30 - 10);
    EXPECT_EQ(dest.calls[0].y, 2 + 40 - 10);
    // The matrix draw centres the source itself, so its x is passed on without subtracting half
    // the width.
    EXPECT_EQ(dest.calls[1].x, 50);
}

TEST(GraphicsLayers, PooledImageIsReusedAndASecondContextGetsAnother)
{
    // These layer tests don't use the fixture, so each clears the pool itself at the end.
    RecordingImage dest(60, 40);
    ImageInterface* first = nullptr;
    {
        Graphics g(&dest);
        g.SetOffscreenLayer(true);
        first = g.destination;
        EXPECT_NE(first, &dest);
        EXPECT_EQ(first->width, 60);
        EXPECT_EQ(first->height, 40);
        {
            // The pool is empty and the first layer is in use, so a second image has to be made.
            // The destructor of this context closes its layer and puts that image in the pool,
            // below the one that g returns next.
            Graphics other(&dest);
            other.SetOffscreenLayer(true);
            EXPECT_NE(other.destination, first);
        }
        g.SetOffscreenLayer(false);
        EXPECT_EQ(g.destination, &dest);
        g.SetOffscreenLayer(true);
        // Last in, first out: the image put back last is taken again.
        EXPECT_EQ(g.destination, first);
        g.SetOffscreenLayer(false);
    }
    // Every close composites the layer onto the real destination from its top-left.
    int composites = 0;
    for (const auto& c : dest.calls)
        if (c.op == "DrawAt") {
            ++composites;
            EXPECT_EQ(c.x, 0);
            EXPECT_EQ(c.source, FRect(0, 0, 60, 40));
            EXPECT_EQ(c.colour, gColorWhite);
            EXPECT_EQ(c.state.drawMode, DRAWMODE_NORMAL);
        }
    // One composite comes from the inner context on destruction and two from the explicit closes
    // of g. The pool holds two images because the second opening by g reused one.
    EXPECT_EQ(composites, 3);
    EXPECT_EQ(gLayerImagePool.size(), 2u);
    Graphics::ClearLayerPool();
    EXPECT_TRUE(gLayerImagePool.empty());
}

TEST(GraphicsLayers, AReusedLayerGrowsForALargerDestination)
{
    // The pool passes one image along: made at 30 x 20, enlarged to 50 x 60, then handed back to
    // the small destination. A layer can thus be larger than the destination it stands for, and
    // code must not take the size of one for the other. The last two contexts close their layers
    // on destruction.
    RecordingImage small(30, 20), large(50, 60);
    {
        Graphics g(&small);
        g.SetOffscreenLayer(true);
        g.SetOffscreenLayer(false);
    }
    {
        Graphics g(&large);
        g.SetOffscreenLayer(true);
        EXPECT_EQ(g.destination->width, 50);
        EXPECT_EQ(g.destination->height, 60);
    }
    {
        Graphics g(&small);
        g.SetOffscreenLayer(true);
        EXPECT_EQ(g.destination->width, 50); // keeps its larger size
    }
    Graphics::ClearLayerPool();
}

// Regression tests of the batching faults.

TEST_F(GraphicsBatch, OpeningOrClosingALayerFlushesFirst)
{
    RecordingImage dest(100, 100);
    {
        Graphics g(&dest);
        g.SetBatching(true, 0);
        g.DrawImage(&a, 0, 0); // belongs to the real destination
        g.SetOffscreenLayer(true);
        // The replay has to come before the destination is swapped. Otherwise the record of a
        // would be drawn into the layer and pass through its composite.
        ASSERT_EQ(dest.Ops(), std::vector<std::string>{"DrawBatch"});
        g.DrawImage(&b, 0, 0); // belongs to the layer
        g.SetOffscreenLayer(false);
    }
    // The layer's record was replayed into the layer (which draws nothing without a device),
    // never onto the real destination.
    for (const auto& c : dest.calls) {
        if (c.op == "DrawBatch") {
            EXPECT_NE(c.src, &b);
        }
    }
    // Closing replays b into the layer first and composites afterwards, so the real destination
    // sees one batch for a and one DrawAt.
    EXPECT_EQ(dest.Ops(), (std::vector<std::string>{"DrawBatch", "DrawAt"}));
}

TEST_F(GraphicsBatch, RecordsReplayWithTheStateTheyWereMadeIn)
{
    // A record holds no copy of the transform, culling or effect; those are applied to the whole
    // batch at replay. Changing one of them must therefore send out the pending records first,
    // under the old values.
    Matrix4 move;
    move.Translate(10, 0, 0);
    struct Case {
        const char* name;
        // A plain function pointer can't hold captures, so the matrix is passed in as an argument.
        void (*change)(Graphics& g, const Matrix4& m);
    } cases[] = {
        {"concatenating a transform", [](Graphics& g, const Matrix4& m) { g.ConcatTransform(m); }},
        {"switching culling", [](Graphics& g, const Matrix4&) { g.SetCullBackFaces(true); }},
        {"copying a state with a transform",
         [](Graphics& g, const Matrix4& m) {
             // The copied state keeps batching on, so the replay in this case comes from the
             // changed transform and not from batching being switched off.
             GraphicsState s = g;
             s.drawState.hasTransform = 1;
             s.drawState.transform = m;
             g.CopyState(s);
         }},
        {"setting an effect",
         [](Graphics& g, const Matrix4&) { g.SetEffect(reinterpret_cast<ShaderEffect*>(uintptr_t(0x40))); }},
    };
    for (const auto& c : cases) {
        RecordingImage dest(100, 100);
        {
            Graphics g(&dest);
            g.SetBatching(true, 0);
            g.DrawImage(&a, 0, 0);
            c.change(g, move);
            ASSERT_EQ(dest.Ops(), std::vector<std::string>{"DrawBatch"}) << c.name;
            EXPECT_FALSE(dest.calls[0].state.hasTransform) << c.name;
            EXPECT_FALSE(dest.calls[0].state.cullBackFaces) << c.name;
            EXPECT_EQ(dest.calls[0].state.effect, nullptr) << c.name;
            // The effect set by the last case points at no real object, so it is cleared before g
            // is destroyed.
            g.SetEffect(nullptr);
        }
    }
}

TEST_F(GraphicsBatch, DirectDrawsKeepTheirPlaceAfterRecordedImages)
{
    // None of these draws is recorded. Each must first send out the pending image, or it would end
    // up beneath an image that was drawn before it. The cases cover both ways of stretching as
    // well as the shapes.
    struct Case {
        const char* name;
        const char* op;
        void (*draw)(Graphics& g, Image* image);
    } cases[] = {
        {"stretched image", "DrawStretched", [](Graphics& g, Image* image) { g.DrawImage(image, 0, 0, 40, 40); }},
        {"stretched to a rectangle", "DrawStretched",
         [](Graphics& g, Image* image) { g.DrawImageStretchedTo(image, Rect(0, 0, 5, 5), Rect(0, 0, 20, 20)); }},
        {"rectangle", "FillRect", [](Graphics& g, Image*) { g.FillRect(0, 0, 5, 5); }},
        {"line", "DrawLine", [](Graphics& g, Image*) { g.DrawLine(0, 0, 5, 5); }},
    };
    for (const auto& c : cases) {
        RecordingImage dest(100, 100);
        Graphics g(&dest);
        g.SetBatching(true, 0);
        g.DrawImage(&a, 0, 0);
        c.draw(g, &b);
        // g is still alive, so the batch was sent by the direct draw and not by the destructor.
        ASSERT_EQ(dest.calls.size(), 2u) << c.name;
        EXPECT_EQ(dest.calls[0].op, "DrawBatch") << c.name;
        EXPECT_EQ(dest.calls[1].op, c.op) << c.name;
    }
}

// A font that draws nothing itself, for the order of a direct text draw.
class DirectFont : public Font {
public:
    // Not owned, and used without a null check, so it must be set before text is drawn. A
    // duplicate copies the pointer and writes to the same log.
    std::vector<std::string>* log = nullptr;
    int32_t GetAscent() override { return 8; }
    int32_t GetAscentPadding() override { return 0; }
    int32_t GetDescent() override { return 2; }
    int32_t GetLineSpacing() override { return 12; }
    int32_t StringWidth(const std::wstring& text) override { return static_cast<int32_t>(text.size()) * 6; }
    int32_t KernedCharWidth(wchar_t, wchar_t) override { return 6; }
    void DrawString(Graphics*, int32_t, int32_t, const std::wstring&, const Color&, const FRect&) override
    {
        log->push_back("text");
    }
    Font* Duplicate() override { return new DirectFont(*this); }
};

TEST_F(GraphicsBatch, TextOfANonBatchingFontComesAfterRecordedImages)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    DirectFont font;
    std::vector<std::string> log;
    font.log = &log;
    g.SetFont(&font);
    g.SetBatching(true, 0);
    g.DrawImage(&a, 0, 0); // the button
    g.DrawString(L"label", 2, 10);
    // Only DrawString can have caused this replay, as g is still alive and batching is still on.
    ASSERT_EQ(dest.Ops(), std::vector<std::string>{"DrawBatch"});
    EXPECT_EQ(log, std::vector<std::string>{"text"});
}

TEST_F(GraphicsBatch, TransformedDrawsStayInsideASmallerClip)
{
    Matrix4 move;
    move.Translate(1, 0, 0);
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // Done before batching starts, so that the transform itself causes no replay and the later
    // ones can be put down to the draws.
    g.ConcatTransform(move);
    g.SetBatching(true, 0);
    g.DrawImage(&b, 0, 0); // the clip is the whole destination: recorded
    EXPECT_TRUE(dest.calls.empty());
    g.SetClipRect(0, 0, 50, 50);
    // The image spans 40 to 60 and crosses the clip edge at 50. Under a transform the source can't
    // be cut in advance, so the clip has to travel with a direct draw.
    g.DrawImage(&a, 40, 40);
    // Drawn at once with the clip, after the record made before it.
    ASSERT_EQ(dest.Ops(), (std::vector<std::string>{"DrawBatch", "DrawClipped"}));
    EXPECT_EQ(dest.calls[1].clip, FRect(0, 0, 50, 50));
    Matrix4 rotate;
    rotate.RotateZ(0.1f);
    // The corners lie between about 14 and 36, well inside the clip, yet the draw is not recorded:
    // with a transform active, the matrix alone doesn't tell where they end up.
    g.DrawImageWithMatrix(&a, rotate, FRect(0, 0, 20, 20), 25, 25);
    EXPECT_EQ(dest.calls.back().op, "DrawWithMatrix");
}

TEST_F(GraphicsBatch, ACopyOwnsNeitherTheRecordsNorTheLayer)
{
    RecordingImage dest(100, 100);
    {
        Graphics g(&dest);
        g.SetOffscreenLayer(true);
        ImageInterface* layer = g.destination;
        g.SetBatching(true, 0);
        g.DrawImage(&a, 0, 0);
        {
            // Copying replays the records of g first, so both batches are empty and neither
            // context can draw them a second time.
            Graphics copy(g);
            EXPECT_TRUE(copy.batch.empty());
            EXPECT_TRUE(g.batch.empty()); // replayed once, before the copy
            EXPECT_EQ(copy.destination, layer);
            copy.DrawImage(&b, 0, 0);
        } // the copy replays its own record and closes nothing
        // An image in the pool here would mean that the copy had given back a layer still in use
        // by g.
        EXPECT_TRUE(gLayerImagePool.empty());
        EXPECT_EQ(g.destination, layer);
        // All the draws so far went into the layer, including the one made by the copy.
        EXPECT_TRUE(dest.calls.empty());
    }
    // One composite, by the context that opened the layer.
    EXPECT_EQ(dest.Ops(), std::vector<std::string>{"DrawAt"});
    EXPECT_EQ(gLayerImagePool.size(), 1u);
}

TEST(GraphicsMatrix, Is2D)
{
    // Rotation about z and movement or scaling in x and y keep the drawing in its plane. A turn
    // about the x axis mixes y with z, and a shift along z leaves the plane, so both must be
    // refused.
    Matrix4 identity;
    EXPECT_TRUE(Matrix4Is2D(identity));
    Matrix4 flat;
    flat.RotateZ(1.0f);
    flat.Translate(5, 6, 0);
    flat.Scale(2, 3, 1);
    EXPECT_TRUE(Matrix4Is2D(flat));
    Matrix4 tilted;
    tilted.RotateAxis(0.5f, 1, 0, 0);
    EXPECT_FALSE(Matrix4Is2D(tilted));
    Matrix4 deep;
    deep.Translate(0, 0, 1);
    EXPECT_FALSE(Matrix4Is2D(deep));
}

} // namespace
