// The object commands that change how a script object looks: opacity and alpha fades and
// waves, blending, culling, shader, flashing, cels and their cycles, the mask, the image,
// scaling, zooming and pulsing, shearing, the recursive transform and colour, clipping and the
// object's own clock.
#include "engine/content/ContentTables.h"
#include "engine/script/Animator.h"
#include "engine/script/ScriptCommandTable.h"
#include "engine/widgets/DynamicWidget.h"
#include "framework/StringUtils.h"
#include "graphics/DrawState.h"
#include "graphics/Image.h"
#include "graphics/ShaderEffect.h"

namespace {

using R = CommandResult;

// Mode -1 runs back, 0 back and forth, 1 forward.
int CycleMode(const Animator& a)
{
    const std::wstring dir = a.GetText(L"dir");
    if (dir == L"back")
        return -1;
    // Any other word, or no dir at all, means forward.
    return dir == L"both" ? 0 : 1;
}

// One body serves two command words: the template argument is the only difference between fade and
// fade-out.
template <bool removeWhenDone>
R Fade(CommandContext& c)
{
    c.object->FadeTo(c.animator.GetFloat(L"opacity"), c.animator.GetFloatOr(L"speed", -1.0f), removeWhenDone);
    return R::GoOn;
}

// Has two forms. With a center it sets only the range of the wave, and index, amplitude, speed,
// start and timer are not read; without one it adds a wave and ignores min and max.
R FadeInOut(CommandContext& c)
{
    const Animator& a = c.animator;
    DynamicWidget* obj = c.object;
    if (a.HasAttribute(L"center")) {
        // A missing bound keeps the object's present one: with a range of 0.2 to 0.9, a statement
        // giving only max 1 passes 0.2 and 1.
        obj->SetOpacityWaveRange(a.GetFloat(L"center"), a.GetFloatOr(L"min", obj->waveMin),
                                 a.GetFloatOr(L"max", obj->waveMax));
        return R::GoOn;
    }
    // An absent or unknown start word leaves the code at 0.
    const std::wstring start = a.GetText(L"start");
    int code = 0;
    if (start == L"top")
        code = 1;
    else if (start == L"bottom")
        code = -1;
    else if (start == L"random")
        code = -2;
    // A missing timer is passed as kKeepValue, which keeps it distinct from a timer given as 0.
    obj->AddOpacityWave(a.GetInt(L"index"), a.GetFloat(L"amplitude"), a.GetFloat(L"speed"), code,
                        a.GetFloatOr(L"timer", kKeepValue));
    return R::GoOn;
}

R FadeAlpha(CommandContext& c)
{
    c.object->FadeAlphaTo(c.animator.GetFloat(L"alpha"), c.animator.GetFloatOr(L"speed", -1.0f));
    return R::GoOn;
}

// An unknown or missing mode sets normal drawing, so a bare blend statement undoes an earlier
// additive or none.
R Blend(CommandContext& c)
{
    const std::wstring mode = c.animator.GetText(L"mode");
    if (mode == L"additive")
        c.object->drawMode = DRAWMODE_ADDITIVE;
    else if (mode == L"none")
        c.object->drawMode = DRAWMODE_OPAQUE;
    else
        c.object->drawMode = DRAWMODE_NORMAL;
    return R::GoOn;
}

// A bare cull statement turns culling on; turning it off takes an enable that reads as false.
R Cull(CommandContext& c)
{
    c.object->cullBackFaces = c.animator.GetBoolOr(L"enable", true) ? 1 : 0;
    return R::GoOn;
}

R Shader(CommandContext& c)
{
    c.object->shader = LoadShaderEffect(WStringToString(c.animator.GetText(L"name")));
    return R::GoOn;
}

R Flash(CommandContext& c)
{
    const Animator& a = c.animator;
    c.object->Flash(a.GetInt(L"interval"), a.GetInt(L"cycles"), a.GetIntOr(L"timer-init", -20));
    return R::GoOn;
}

R Time(CommandContext& c)
{
    c.object->SetTimeScale(c.animator.GetFloat(L"rate"), c.animator.GetFloatOr(L"speed", -1.0f));
    return R::GoOn;
}

// Both flags are written each time: a statement that gives only a false transform also turns the
// recursive colour on, whatever it was before.
R Recursive(CommandContext& c)
{
    c.object->SetRecursiveTransform(c.animator.GetBoolOr(L"transform", true));
    c.object->SetRecursiveColor(c.animator.GetBoolOr(L"color", true));
    return R::GoOn;
}

R SetFrame(CommandContext& c)
{
    c.object->SetFrame(c.animator.GetInt(L"frame"));
    return R::GoOn;
}

R SetMaskFrame(CommandContext& c)
{
    c.object->SetMaskFrame(c.animator.GetInt(L"frame"));
    return R::GoOn;
}

R Cycle(CommandContext& c)
{
    const Animator& a = c.animator;
    DynamicWidget* obj = c.object;
    const int32_t max = a.GetIntOr(L"max", -1);
    // A last cel counted back from the end needs cels to count.
    if (max < 0 && !obj->image)
        return R::GoOn;
    // Guarded because a missing frame would still be read as a number and change the cel; without
    // the attribute this handler leaves the cel alone.
    if (a.HasAttribute(L"frame"))
        obj->SetFrame(a.GetInt(L"frame"));
    obj->Cycle(a.GetFloat(L"rate"), a.GetInt(L"min"), a.GetFloat(L"timer"), a.GetInt(L"cycles"), max, CycleMode(a));
    return R::GoOn;
}

// Follows Cycle but works on the mask: the mask must exist when max is counted back from the end,
// and there is no timer to pass.
R CycleMask(CommandContext& c)
{
    const Animator& a = c.animator;
    DynamicWidget* obj = c.object;
    const int32_t max = a.GetIntOr(L"max", -1);
    if (max < 0 && !obj->mask)
        return R::GoOn;
    if (a.HasAttribute(L"frame"))
        obj->SetMaskFrame(a.GetInt(L"frame"));
    obj->CycleMask(a.GetFloat(L"rate"), a.GetInt(L"min"), a.GetInt(L"cycles"), max, CycleMode(a));
    return R::GoOn;
}

R SetMask(CommandContext& c)
{
    // A statement without an image attribute is the way to remove the mask, and no table is
    // searched for it.
    c.object->mask = c.animator.HasAttribute(L"image") ? c.animator.GetImage(L"image") : nullptr;
    return R::GoOn;
}

R MaskRect(CommandContext& c)
{
    const Animator& a = c.animator;
    DynamicWidget* obj = c.object;
    // The rectangle is overwritten even when the statement turns the mask off, so a later
    // statement that turns it on again has to repeat the coordinates.
    obj->useMaskRect = a.GetBoolOr(L"enable", true) ? 1 : 0;
    obj->maskRect = FRect(static_cast<float>(a.GetInt(L"x")), static_cast<float>(a.GetInt(L"y")),
                          static_cast<float>(a.GetInt(L"width")), static_cast<float>(a.GetInt(L"height")));
    obj->SetNeedsRedraw();
    return R::GoOn;
}

R Replace(CommandContext& c)
{
    // Without a picture there is nothing to measure the new size by.
    if (Image* image = c.animator.GetImage(L"image"))
        c.object->ReplaceImage(image);
    return R::GoOn;
}

R Scale(CommandContext& c)
{
    const Animator& a = c.animator;
    const float factor = a.GetFloatOr(L"factor", kKeepValue);
    // A factor applies to both axes and makes horiz and vert ignored. Without it each axis is read
    // alone, and a missing one is multiplied by 1.
    if (factor != kKeepValue)
        c.object->MultiplyScale(factor, factor);
    else
        c.object->MultiplyScale(a.GetFloatOr(L"horiz", 1.0f), a.GetFloatOr(L"vert", 1.0f));
    return R::GoOn;
}

R Expand(CommandContext& c)
{
    const Animator& a = c.animator;
    // Expand has a default speed, whereas Zoom reads a missing speed as empty text.
    c.object->Expand(a.GetFloat(L"scale"), a.GetFloatOr(L"speed", 0.01f), a.GetBool(L"queue"));
    return R::GoOn;
}

R Zoom(CommandContext& c)
{
    c.object->Zoom(c.animator.GetFloat(L"scale"), c.animator.GetFloat(L"speed"));
    return R::GoOn;
}

R ScaleInOut(CommandContext& c)
{
    const Animator& a = c.animator;
    const std::wstring start = a.GetText(L"start");
    // Takes fewer start words than the opacity wave: "random" is not known here and gives 0 like
    // any other word.
    const int code = start == L"top" ? 1 : (start == L"bottom" ? -1 : 0);
    c.object->ScaleInOut(a.GetFloat(L"center"), a.GetFloat(L"amplitude"), a.GetFloat(L"speed"), code);
    return R::GoOn;
}

// The offset of a shear's fixed line from the middle: given from the near edge, or by an
// alignment word naming that edge.
float ShearOffset(const Animator& a, const wchar_t* offset, const wchar_t* alignAttr, const wchar_t* nearWord,
                  const wchar_t* farWord, int32_t size)
{
    // For a width of 200, an offset of 50 gives -50, the near word -100, the far word 100, and
    // anything else 0, the middle. A numeric offset wins over the alignment word. The division is
    // done in floats, so an odd size keeps its half.
    const float half = static_cast<float>(size) / 2.0f;
    if (a.HasAttribute(offset))
        return a.GetFloat(offset) - half;
    const std::wstring align = a.GetText(alignAttr);
    if (align == nearWord)
        return -half;
    return align == farWord ? half : 0.0f;
}

R Shear(CommandContext& c)
{
    const Animator& a = c.animator;
    DynamicWidget* obj = c.object;
    // Both offsets come from the object's size at the moment the statement runs, the horizontal
    // one from the width and the vertical one from the height.
    const float offsetX = ShearOffset(a, L"x-offset", L"align", L"left", L"right", obj->width);
    const float offsetY = ShearOffset(a, L"y-offset", L"valign", L"top", L"bottom", obj->height);
    // A missing x or y is passed as kKeepValue and not as 0, so a statement can name one axis
    // without giving a number for the other.
    obj->Shear(a.GetFloatOr(L"x", kKeepValue), a.GetFloatOr(L"y", kKeepValue), offsetX, offsetY,
               a.GetFloatOr(L"speed", -1.0f), a.GetFloat(L"accel"), a.GetFloatOr(L"decay", 1.0f));
    return R::GoOn;
}

R Clip(CommandContext& c)
{
    const Animator& a = c.animator;
    // Each edge is optional on its own, and a missing one goes in as kKeepValueInt. The last
    // argument is false only for the exact word "absolute"; an absent position counts as not
    // absolute.
    c.object->SetClipRect(a.GetIntOr(L"x1", kKeepValueInt), a.GetIntOr(L"y1", kKeepValueInt),
                          a.GetIntOr(L"x2", kKeepValueInt), a.GetIntOr(L"y2", kKeepValueInt),
                          a.GetText(L"position") != L"absolute");
    return R::GoOn;
}

} // namespace

// All entries go into the Object row, which runs only after the statement's id has found an
// object, so the handlers use c.object without a null test. Each of them answers GoOn, even when
// it changes nothing, so a statement handled here does not go on to the widget commands. A new
// handler must keep to this or return NotHandled on purpose.
void RegisterAppearanceCommands(ScriptCommandTable& table)
{
    table.Add(CommandRow::Object, L"fade", Fade<false>);
    table.Add(CommandRow::Object, L"fade-out", Fade<true>);
    table.Add(CommandRow::Object, L"fade-in-out", FadeInOut);
    table.Add(CommandRow::Object, L"fade-alpha", FadeAlpha);
    table.Add(CommandRow::Object, L"blend", Blend);
    table.Add(CommandRow::Object, L"cull", Cull);
    table.Add(CommandRow::Object, L"shader", Shader);
    table.Add(CommandRow::Object, L"flash", Flash);
    table.Add(CommandRow::Object, L"cycle", Cycle);
    table.Add(CommandRow::Object, L"cycle-mask", CycleMask);
    table.Add(CommandRow::Object, L"set-frame", SetFrame);
    table.Add(CommandRow::Object, L"set-mask-frame", SetMaskFrame);
    table.Add(CommandRow::Object, L"mask-rect", MaskRect);
    table.Add(CommandRow::Object, L"scale", Scale);
    table.Add(CommandRow::Object, L"expand", Expand);
    table.Add(CommandRow::Object, L"zoom", Zoom);
    table.Add(CommandRow::Object, L"scale-in-out", ScaleInOut);
    table.Add(CommandRow::Object, L"recursive", Recursive);
    table.Add(CommandRow::Object, L"clip", Clip);
    table.Add(CommandRow::Object, L"shear", Shear);
    table.Add(CommandRow::Object, L"time", Time);
    table.Add(CommandRow::Object, L"set-mask", SetMask);
    table.Add(CommandRow::Object, L"replace", Replace);
}
