/*
 * Keeps a log of drawing calls in place of drawing. A test passes a RecordingImage as the
 * destination, lets a Graphics draw on it, and then reads the calls vector in arrival order. The
 * overrides share one path: Base copies the colour and state, the override adds its own arguments,
 * and the finished record is appended. Rectangles, matrices and batch records are copied by value,
 * so they can be checked after the caller's originals are gone.
 */
#pragma once
// A destination that records the calls a Graphics makes on it, for tests of what a Graphics
// sends (clipping, colours, batch records, their order) without a device.
#include "graphics/ImageInterface.h"

#include <string>
#include <vector>

namespace graphicstest {

// One record type serves the nine operations, and op tells which fields were filled. A field that
// its operation does not take is left as constructed, so it says nothing about the call.
struct RecordedCall {
    std::string op;
    // These image pointers are borrowed. They serve to check which image was passed, and must not
    // be followed once that image has been deleted.
    ImageInterface* src = nullptr;
    ImageInterface* second = nullptr;
    float x = 0, y = 0;
    FRect source, clip, dest, secondRect;
    Rect rect;
    float x2 = 0, y2 = 0;
    Color colour;
    DrawState state;
    Matrix4 matrix;
    // Whole copies of the batches, so a caller may clear or reuse its own vector after the call.
    std::vector<BatchRecord> records;
    std::vector<DualTextureBatchRecord> dualRecords;
};

class RecordingImage : public ImageInterface {
public:
    std::vector<RecordedCall> calls;

    RecordingImage(int w, int h)
    {
        // The size members are inherited, so they are assigned here and cannot go in an
        // initializer list. No pixels are allocated for them.
        width = w;
        height = h;
    }

    void FillRect(const Rect* r, const Color* colour, const DrawState* state) override
    {
        RecordedCall c = Base("FillRect", colour, state);
        // The rectangle and the state must not be null. The colour may be, as Base tests for it.
        c.rect = *r;
        calls.push_back(c);
    }
    void DrawLine(float x1, float y1, float x2, float y2, const Color* colour, const DrawState* state) override
    {
        RecordedCall c = Base("DrawLine", colour, state);
        c.x = x1;
        c.y = y1;
        c.x2 = x2;
        c.y2 = y2;
        calls.push_back(c);
    }
    void DrawAt(ImageInterface* src, float x, float y, const FRect* source, const Color* colour,
                const DrawState* state) override
    {
        RecordedCall c = Base("DrawAt", colour, state);
        c.src = src;
        c.x = x;
        c.y = y;
        c.source = *source;
        calls.push_back(c);
    }
    void DrawClipped(ImageInterface* src, float x, float y, const FRect* source, const FRect* clip,
                     const Color* colour, const DrawState* state) override
    {
        RecordedCall c = Base("DrawClipped", colour, state);
        c.src = src;
        c.x = x;
        c.y = y;
        c.source = *source;
        c.clip = *clip;
        calls.push_back(c);
    }
    void DrawStretched(ImageInterface* src, const FRect* dest, const FRect* source, const FRect* clip,
                       const Color* colour, const DrawState* state) override
    {
        RecordedCall c = Base("DrawStretched", colour, state);
        c.src = src;
        c.dest = *dest;
        c.source = *source;
        c.clip = *clip;
        calls.push_back(c);
    }
    void DrawWithMatrix(ImageInterface* src, float x, float y, const Matrix4* matrix, const FRect* clip,
                        const Color* colour, const DrawState* state, const FRect* source) override
    {
        // The source rectangle is the last parameter here, unlike in the other image calls, but it
        // lands in the same field of the record.
        RecordedCall c = Base("DrawWithMatrix", colour, state);
        c.src = src;
        c.x = x;
        c.y = y;
        c.matrix = *matrix;
        c.clip = *clip;
        c.source = *source;
        calls.push_back(c);
    }
    void DrawDualTexture(ImageInterface* src, float x, float y, const FRect* source, ImageInterface* second,
                         const FRect* secondRect, const Color* colour, const DrawState* state) override
    {
        RecordedCall c = Base("DrawDualTexture", colour, state);
        c.src = src;
        c.second = second;
        c.x = x;
        c.y = y;
        c.source = *source;
        c.secondRect = *secondRect;
        calls.push_back(c);
    }
    void DrawBatch(ImageInterface* src, const std::vector<BatchRecord>& records, const DrawState* state) override
    {
        // Batch calls have no colour argument. Null makes Base leave the record's colour as
        // constructed, so colours are to be checked in the records.
        RecordedCall c = Base("DrawBatch", nullptr, state);
        c.src = src;
        c.records = records;
        calls.push_back(c);
    }
    void DrawBatchDualTexture(ImageInterface* src, ImageInterface* second,
                              const std::vector<DualTextureBatchRecord>& records, const DrawState* state) override
    {
        RecordedCall c = Base("DrawBatchDualTexture", nullptr, state);
        c.src = src;
        c.second = second;
        c.dualRecords = records;
        calls.push_back(c);
    }

    // Gives just the names in order, so a test can compare a sequence such as DrawAt, DrawBatch
    // with one vector comparison.
    std::vector<std::string> Ops() const
    {
        std::vector<std::string> ops;
        for (const auto& c : calls)
            ops.push_back(c.op);
        return ops;
    }

private:
    static RecordedCall Base(const char* op, const Color* colour, const DrawState* state)
    {
        RecordedCall c;
        c.op = op;
        if (colour)
            c.colour = *colour;
        // The state is copied field by field, and a DrawState field not named here does not reach
        // the record. A test of another field needs a line added. The effect is copied as a
        // pointer and is not owned.
        c.state.drawMode = state->drawMode;
        c.state.cullBackFaces = state->cullBackFaces;
        c.state.effect = state->effect;
        c.state.hasTransform = state->hasTransform;
        c.state.transform = state->transform;
        return c;
    }
};

} // namespace graphicstest
