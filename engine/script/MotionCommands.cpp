// The object commands that move and turn a script object, and the button's "move". Each reads
// its attributes and hands them to one or two DynamicWidget operations; the widget's updates
// carry the motion out.
#include "engine/script/Animator.h"
#include "engine/script/ScriptCommandTable.h"
#include "engine/script/ScriptValues.h"
#include "engine/widgets/DynamicWidget.h"
#include "widgets/ButtonWidget.h"

#include <cmath>

namespace {

using R = CommandResult;

constexpr double kPi = 3.141592653589793;

// Makes (x, y) the right or bottom edge, or the middle, of a widget of the given size. A
// coordinate that holds the keep value stays kept: an offset would turn it into a real
// position far off the screen.
void Align(const Animator& a, int32_t width, int32_t height, float& x, float& y)
{
    // An absent or unknown word shifts nothing, so x and y stay the left and top edge. Centering
    // halves in whole numbers: a width of 101 moves x by 50.
    const std::wstring align = a.GetText(L"align");
    const std::wstring valign = a.GetText(L"valign");
    if (x != kKeepValue) {
        if (align == L"right")
            x -= static_cast<float>(width);
        else if (align == L"center")
            x -= static_cast<float>(width / 2);
    }
    if (y != kKeepValue) {
        if (valign == L"bottom")
            y -= static_cast<float>(height);
        else if (valign == L"center")
            y -= static_cast<float>(height / 2);
    }
}

// "rotate" and "spin" set the axis first when any of its components is given.
void AxisWhenGiven(const Animator& a, DynamicWidget* obj)
{
    // One given component is enough to replace the whole axis; with none given the object's axis
    // stays as it was.
    if (a.HasAttribute(L"x") || a.HasAttribute(L"y") || a.HasAttribute(L"z"))
        obj->SetRotationAxis(a.GetFloat(L"x"), a.GetFloat(L"y"), a.GetFloat(L"z"));
}

// An omitted coordinate travels as the keep value through Align to MoveTo, while dx and dy are
// handed over apart from it. On an object 100 wide, x="400" with align="right" asks for x 300.
R Move(CommandContext& c)
{
    const Animator& a = c.animator;
    DynamicWidget* obj = c.object;
    float x = a.GetFloatOr(L"x", kKeepValue);
    float y = a.GetFloatOr(L"y", kKeepValue);
    Align(a, obj->width, obj->height, x, y);
    obj->MoveTo(x, y, a.GetFloat(L"dx"), a.GetFloat(L"dy"), false, a.GetFloatOr(L"speed", -1.0f),
                a.GetFloat(L"accel"), a.GetFloatOr(L"decay", 1.0f), a.GetBool(L"queue"));
    return R::GoOn;
}

// Unlike Move, an omitted coordinate here becomes the object's current position, so MoveInArc gets
// a real end point. Align shifts that position too, and dx and dy are added before the conversion
// to whole numbers: x 200, width 100, align "right" and dx 30 end at 130.
R Arc(CommandContext& c)
{
    const Animator& a = c.animator;
    DynamicWidget* obj = c.object;
    float x = a.GetFloatOr(L"x", obj->x);
    float y = a.GetFloatOr(L"y", obj->y);
    Align(a, obj->width, obj->height, x, y);
    // The attribute holds either the word init or a number. The word sends 0 together with a true
    // flag; a missing attribute sends the keep value and false.
    const bool init = a.GetText(L"angle") == L"init";
    const float angle = init ? 0.0f : a.GetFloatOr(L"angle", kKeepValue);
    obj->MoveInArc(ScriptFloatToInt(static_cast<double>(x) + a.GetFloat(L"dx")),
                   ScriptFloatToInt(static_cast<double>(y) + a.GetFloat(L"dy")), a.GetInt(L"min-dy"),
                   a.GetInt(L"max-dy"), a.GetInt(L"time"), angle, init);
    return R::GoOn;
}

// Clears the queued moves and the arc along with velocity and acceleration, so none of them is
// left to carry the object on. Decay returns to 1, the value Move uses when none is given.
R Stop(CommandContext& c)
{
    DynamicWidget* obj = c.object;
    obj->moveQueue.clear();
    obj->arcActive = 0;
    obj->velocityX = obj->velocityY = 0;
    obj->accelerationX = obj->accelerationY = 0;
    obj->decay = 1.0f;
    return R::GoOn;
}

R Decay(CommandContext& c)
{
    c.object->SetDecay(c.animator.GetFloatOr(L"rate", 1.0f));
    return R::GoOn;
}

R Accelerate(CommandContext& c)
{
    c.object->SetAcceleration(c.animator.GetFloat(L"horiz"), c.animator.GetFloat(L"vert"));
    return R::GoOn;
}

// Writes the fields directly and leaves an omitted component at its current value. Queued moves,
// an active arc and the acceleration stay as they are.
R SetVelocity(CommandContext& c)
{
    DynamicWidget* obj = c.object;
    obj->velocityX = c.animator.GetFloatOr(L"horiz", obj->velocityX);
    obj->velocityY = c.animator.GetFloatOr(L"vert", obj->velocityY);
    return R::GoOn;
}

// The absolute attribute wins over the relative one, and with neither the axis is kept. From a
// current 50, dx="20" gives 70, while x="10" with dx="20" gives 10.
float TargetCoordinate(const Animator& a, const wchar_t* absolute, const wchar_t* relative, float current)
{
    if (a.HasAttribute(absolute))
        return a.GetFloat(absolute);
    if (a.HasAttribute(relative))
        return current + a.GetFloat(relative);
    return kKeepValue;
}

R SetTarget(CommandContext& c)
{
    DynamicWidget* obj = c.object;
    obj->SetTarget(TargetCoordinate(c.animator, L"x", L"dx", obj->x),
                   TargetCoordinate(c.animator, L"y", L"dy", obj->y));
    return R::GoOn;
}

R Rotate(CommandContext& c)
{
    const Animator& a = c.animator;
    AxisWhenGiven(a, c.object);
    c.object->Rotate(a.GetFloat(L"angle"), a.GetFloatOr(L"speed", -1.0f), a.GetFloat(L"accel"));
    return R::GoOn;
}

R Spin(CommandContext& c)
{
    const Animator& a = c.animator;
    AxisWhenGiven(a, c.object);
    c.object->Spin(a.GetFloat(L"velocity"), a.GetFloat(L"accel"));
    return R::GoOn;
}

R RotationAxis(CommandContext& c)
{
    const Animator& a = c.animator;
    c.object->SetRotationAxis(a.GetFloat(L"x"), a.GetFloat(L"y"), a.GetFloat(L"z"));
    return R::GoOn;
}

R SetCenter(CommandContext& c)
{
    const Animator& a = c.animator;
    c.object->SetCenter(a.GetFloatOr(L"x", kKeepValue), a.GetFloatOr(L"y", kKeepValue), a.GetFloatOr(L"z", kKeepValue));
    return R::GoOn;
}

R Flip(CommandContext& c)
{
    c.object->Flip(c.animator.GetText(L"dir") == L"vertical");
    return R::GoOn;
}

R Circle(CommandContext& c)
{
    const Animator& a = c.animator;
    c.object->Circle(a.GetInt(L"x"), a.GetInt(L"y"), a.GetFloat(L"angle"), a.GetFloat(L"speed"));
    return R::GoOn;
}

R Bob(CommandContext& c)
{
    const Animator& a = c.animator;
    float ampX = 0, ampY = 0;
    // An amplitude, with its angle in degrees, replaces width and height, which are then not read.
    // Amplitude 10 at angle 30 gives about 8.66 in x and 5 in y.
    if (a.HasAttribute(L"amplitude")) {
        const double amplitude = a.GetFloat(L"amplitude");
        const double r = a.GetFloat(L"angle") * kPi / 180.0;
        ampX = static_cast<float>(amplitude * std::cos(r));
        ampY = static_cast<float>(amplitude * std::sin(r));
    } else {
        ampX = a.GetFloat(L"width");
        ampY = a.GetFloat(L"height");
    }
    // A timer attribute wins over rand: mode 2 is chosen even when both are given. Mode 0 is left
    // for no timer and no true rand.
    const int timerMode = a.HasAttribute(L"timer") ? 2 : (a.GetBool(L"rand") ? 1 : 0);
    c.object->Bob(ampX, ampY, a.GetFloat(L"speed"), timerMode, a.GetFloat(L"timer"), a.GetBool(L"same-pos"),
                  a.GetInt(L"index"));
    return R::GoOn;
}

R Sway(CommandContext& c)
{
    const Animator& a = c.animator;
    c.object->Sway(a.GetFloat(L"width"), a.GetFloat(L"height"), a.GetFloat(L"speed"), a.GetBool(L"rand"),
                   a.GetBool(L"same-pos"));
    return R::GoOn;
}

// Buttons do not animate: they jump.
R MoveButton(CommandContext& c)
{
    const Animator& a = c.animator;
    ButtonWidget* button = c.button->button;
    // An omitted coordinate starts from the button's own place, so dx alone nudges it. Align
    // applies to that place too.
    float x = a.GetFloatOr(L"x", button->x);
    float y = a.GetFloatOr(L"y", button->y);
    Align(a, button->width, button->height, x, y);
    button->Move(x + static_cast<float>(a.GetInt(L"dx")), y + static_cast<float>(a.GetInt(L"dy")));
    return R::GoOn;
}

} // namespace

// The word move is in two rows with different handlers, so the target decides which one runs.
// Object handlers use c.object without a null test because their row is tried only once an id has
// named a script object.
void RegisterMotionCommands(ScriptCommandTable& table)
{
    table.Add(CommandRow::Object, L"move", Move);
    table.Add(CommandRow::Object, L"arc", Arc);
    table.Add(CommandRow::Object, L"stop", Stop);
    table.Add(CommandRow::Object, L"decay", Decay);
    table.Add(CommandRow::Object, L"accelerate", Accelerate);
    table.Add(CommandRow::Object, L"set-velocity", SetVelocity);
    table.Add(CommandRow::Object, L"set-target", SetTarget);
    table.Add(CommandRow::Object, L"rotate", Rotate);
    table.Add(CommandRow::Object, L"spin", Spin);
    table.Add(CommandRow::Object, L"rotation-axis", RotationAxis);
    table.Add(CommandRow::Object, L"set-center", SetCenter);
    table.Add(CommandRow::Object, L"flip", Flip);
    table.Add(CommandRow::Object, L"circle", Circle);
    table.Add(CommandRow::Object, L"bob", Bob);
    table.Add(CommandRow::Object, L"sway", Sway);
    table.Add(CommandRow::Button, L"move", MoveButton);
}
