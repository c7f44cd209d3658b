// DynamicWidget: the operations that set animations going. Each only fills fields; the
// updates in DynamicWidget.cpp carry the animation out.
#include "engine/widgets/DynamicWidget.h"

#include "framework/Random.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Bob and wave indices come from scripts; an index past this grows no array further.
constexpr int kMaxComponentIndex = 63;

// The slot an index names in a growable array of components: a negative index appends; the
// array grows to hold the index, which is capped.
template <typename T> T& ComponentAt(std::vector<T>& items, int index)
{
    // With a negative index the new slot is the current size, so an append to three items yields
    // index 3. The reference returned is good only until the array next grows.
    if (index < 0)
        index = static_cast<int>(items.size());
    // At 64 items an append is capped to slot 63, so it reuses the last component instead of
    // adding one.
    index = std::min(index, kMaxComponentIndex);
    if (static_cast<size_t>(index) >= items.size())
        items.resize(static_cast<size_t>(index) + 1);
    return items[static_cast<size_t>(index)];
}

// The coefficients of the parabola y = a t^2 + b t + c through three points.
void Parabola(double t0, double y0, double t1, double y1, double t2, double y2, double* a, double* b, double* c)
{
    // The three times must differ, or this divisor is zero. MoveInArc passes 0, a time strictly
    // inside the flight, and the full flight time.
    const double d = (t0 - t1) * (t0 - t2) * (t1 - t2);
    *a = (t2 * (y1 - y0) + t1 * (y0 - y2) + t0 * (y2 - y1)) / d;
    *b = (t2 * t2 * (y0 - y1) + t1 * t1 * (y2 - y0) + t0 * t0 * (y1 - y2)) / d;
    *c = (t1 * t2 * (t1 - t2) * y0 + t2 * t0 * (t2 - t0) * y1 + t0 * t1 * (t0 - t1) * y2) / d;
}

// The argument is already a period divided by pi, so the bound works out at twice the period: for
// a period of 100 it is 200.
float RandomPhase(float periodOverPi) { return RandFloatD(2 * kPi * periodOverPi); }

// The signed speed that takes current toward target; a negative speed asks for the fallback.
float TowardTarget(float current, float target, float speed, float fallback)
{
    // Callers pass a magnitude or a negative value, and the sign comes from the direction alone:
    // going from 1 to 0.25 with speed -1 and fallback 0.02 gives -0.02.
    if (speed < 0)
        speed = fallback;
    return current <= target ? speed : -speed;
}

} // namespace

// Motion.

void DynamicWidget::MoveTo(float toX, float toY, float dx, float dy, bool remove, float speed, float accel,
                           float newDecay, bool queue)
{
    // A queued move is stored before kKeepValue is resolved, because the widget's position when
    // the move starts is not yet known.
    if (queue && IsMoving()) {
        moveQueue.push_back({toX, toY, dx, dy, speed, accel, newDecay});
        return;
    }
    // Resolving to the current coordinate before dx and dy are added makes a relative move
    // possible: kKeepValue with dx 5 ends five units right of x.
    if (toX == kKeepValue)
        toX = x;
    if (toY == kKeepValue)
        toY = y;
    const float endX = toX + dx;
    const float endY = toY + dy;
    if (speed == 0 && accel == 0) {
        Move(endX, endY);
    } else {
        targetX = endX;
        targetY = endY;
        const float ddx = endX - x;
        const float ddy = endY - y;
        const float dist = std::sqrt(ddx * ddx + ddy * ddy);
        if (dist > 0) {
            // A negative speed is derived from the distance and grows with its logarithm, so long
            // moves are faster but not proportionally: a distance of 100 gives about 8.19.
            if (speed < 0)
                speed = std::log(dist) * 1.8f - 0.1f;
            // The speed is shared between the axes along the line to the end point. Offsets of 30
            // and 40 with speed 10 give velocities of 6 and 8.
            velocityX = ddx * speed / dist;
            velocityY = ddy * speed / dist;
        }
        // Acceleration points along the same line as the velocity. The other branch clears what an
        // earlier move left behind, which would otherwise bend this one.
        if (accel != 0 && dist != 0)
            SetAcceleration(ddx * accel / dist, ddy * accel / dist);
        else
            SetAcceleration(0, 0);
        SetDecay(newDecay);
    }
    // The request is sticky: a later move without remove does not cancel an earlier one.
    removeWhenDone = removeWhenDone || remove;
    // After a jump there may be no animation left whose end could trigger the removal, so it
    // happens here. The flag is cleared first, and no field is touched after RemoveFromParent.
    if (removeWhenDone && !IsAnimating()) {
        removeWhenDone = 0;
        RemoveFromParent();
    }
}

// Changes only the goal; the velocity keeps the direction and size that MoveTo or MoveInArc gave
// it.
void DynamicWidget::SetTarget(float tx, float ty)
{
    if (tx != kKeepValue)
        targetX = tx;
    if (ty != kKeepValue)
        targetY = ty;
}

void DynamicWidget::SetAcceleration(float ax, float ay)
{
    accelerationX = ax;
    accelerationY = ay;
}

void DynamicWidget::SetDecay(float newDecay) { decay = newDecay; }

void DynamicWidget::MoveInArc(int toX, int toY, int minDy, int maxDy, int time, float angle, bool init)
{
    // A zero minDy or a time of zero or less switches off an arc in progress and leaves the other
    // fields as they are.
    arcActive = minDy != 0 && time > 0;
    if (!arcActive)
        return;
    // An arc straight up or down would have no horizontal velocity; stepping one unit aside first
    // keeps velocityX from being zero.
    if (x == static_cast<float>(toX))
        Move(x - 1, y);
    const int fromY = static_cast<int>(y);
    const int lo = std::min(fromY, toY);
    const int hi = std::max(fromY, toY);
    // The sign of minDy picks the side of the turning point, which lies at least minDy beyond both
    // ends. From y 100 to 160 with minDy -20 and maxDy -90, it is the smaller of 70 and 80, so 70.
    const int apex = minDy > 0 ? std::max(lo + maxDy, hi + minDy) : std::min(hi + maxDy, lo + minDy);

    arcClock = 0;
    const double t0 = 0;
    const double t1 = time;
    targetX = static_cast<float>(toX);
    targetY = static_cast<float>(toY);
    velocityX = (static_cast<float>(toX) - x) / static_cast<float>(time);
    velocityY = 0;

    const double y0 = y;
    // The first guess splits the flight time in proportion to the vertical distances before and
    // after the apex. Both have the same sign, so the guess falls strictly between 0 and time.
    double tm = (t1 - t0) * (apex - y0) / (2.0 * apex - y0 - toY) + t0;
    double a = 0, b = 0, c = 0;
    for (int pass = 0; pass < 10; ++pass) {
        Parabola(t0, y0, tm, apex, t1, toY, &a, &b, &c);
        // Each pass moves the guess halfway to the fitted parabola's own vertex, so the curve
        // comes to turn at the apex height rather than merely pass through it. From 100 back to
        // 100 with apex 50 and time 20, the guess is 10 at once, with a = 0.5, b = -10, c = 100.
        tm = (tm - b / (2 * a)) / 2;
    }
    arcA = static_cast<float>(a);
    arcB = static_cast<float>(b);
    arcC = static_cast<float>(c);

    arcAngleOffset = angle;
    arcTurns = angle != kKeepValue;
    // The offset is chosen so that it and the starting direction's angle add up to the present
    // rotation. It replaces the angle passed in, but arcTurns still depends on that angle.
    if (init)
        arcAngleOffset = rotation - static_cast<float>(std::atan2(2 * a * t0 + b, -velocityX) * kDegreesPerRadian - 90);
}

void DynamicWidget::Circle(int cx, int cy, float degrees, float speed)
{
    circleCenterX = cx;
    circleCenterY = cy;
    const double dx = static_cast<double>(x) - cx;
    const double dy = static_cast<double>(y) - cy;
    circleRadius = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    // The sign is turned because y grows downward: a widget directly above the centre gets 90
    // degrees, not -90.
    circleAngle = static_cast<float>(-std::atan2(dy, dx) * kDegreesPerRadian);
    circleEndAngle = circleAngle + degrees;
    if (speed < 0)
        speed = 1.0f;
    // The direction comes from the sign of degrees, so a caller passes speed as a magnitude; a
    // negative speed has already become 1.
    circleSpeed = degrees > 0 ? speed : -speed;
}

// Turning.

void DynamicWidget::Rotate(float angle, float speed, float accel)
{
    if (speed == 0 && accel == 0) {
        // An immediate turn also completes what was pending: rotation 10 with 30 left and an angle
        // of 20 ends at 60.
        rotation += rotationLeft + angle;
        rotationLeft = 0;
        angularSpeed = 0;
        transformDirty = 1;
        SetNeedsRedraw();
        return;
    }
    spinning = 0;
    // Turns add up, so the direction is taken from the total and not from the new angle: 30 left
    // plus -50 leaves -20 and turns the other way.
    rotationLeft += angle;
    if (speed < 0)
        speed = 1.0f;
    const float signedSpeed = rotationLeft > 0 ? speed : rotationLeft < 0 ? -speed : 0;
    angularAcceleration = accel;
    // With acceleration the speed is only a limit, and angularSpeed carries on from its present
    // value. Spin follows the same rule.
    if (accel != 0)
        maxAngularSpeed = signedSpeed;
    else
        angularSpeed = signedSpeed;
}

void DynamicWidget::Spin(float speed, float accel)
{
    // An endless spin has no remaining angle, so a turn begun by Rotate is dropped. Rotate clears
    // spinning in return.
    rotationLeft = 0;
    spinning = speed != 0;
    angularAcceleration = accel;
    if (accel != 0)
        maxAngularSpeed = speed;
    else
        angularSpeed = speed;
}

void DynamicWidget::SetRotationAxis(float ax, float ay, float az)
{
    const float length = std::sqrt(ax * ax + ay * ay + az * az);
    // A zero vector has no direction to normalise and is stored unchanged.
    if (length > 0) {
        ax /= length;
        ay /= length;
        az /= length;
    }
    rotationAxis[0] = ax;
    rotationAxis[1] = ay;
    rotationAxis[2] = az;
}

void DynamicWidget::SetCenter(float cx, float cy, float cz)
{
    // Centres are kept as offsets from the widget's middle: with width 100, a cx of 30 is stored
    // as 20, and the middle itself as 0.
    if (cx != kKeepValue)
        centerX = static_cast<float>(width) * 0.5f - cx;
    if (cy != kKeepValue)
        centerY = static_cast<float>(height) * 0.5f - cy;
    if (cz != kKeepValue)
        centerZ = -cz;
    transformDirty = 1;
}

void DynamicWidget::Flip(bool vertical)
{
    // Negating the sign makes a second flip undo the first. The mirror signs are separate from the
    // scale, so SetScale does not undo a flip.
    if (vertical)
        mirrorY = -mirrorY;
    else
        mirrorX = -mirrorX;
    transformDirty = 1;
}

// Scale and shear.

void DynamicWidget::Expand(float scale, float speed, bool queue)
{
    // Dropping the waiting steps makes both axes idle, so the new step starts at once below.
    if (!queue) {
        scaleQueueX.clear();
        scaleQueueY.clear();
    }
    if (speed == 0) {
        SetScale(scale, scale);
        return;
    }
    // Must be read before the pushes. An axis that already has steps queued keeps its running step
    // and reaches the new one later.
    const bool idleX = scaleQueueX.empty();
    const bool idleY = scaleQueueY.empty();
    scaleQueueX.push_back({scale, speed});
    scaleQueueY.push_back({scale, speed});
    if (idleX)
        scaleSpeedX = NextScaleStep(scaleQueueX, scaleX, scaleTargetX);
    if (idleY)
        scaleSpeedY = NextScaleStep(scaleQueueY, scaleY, scaleTargetY);
}

void DynamicWidget::MultiplyScale(float fx, float fy)
{
    scaleX *= fx;
    scaleY *= fy;
    transformDirty = 1;
}

void DynamicWidget::SetScale(float sx, float sy)
{
    scaleX = sx;
    scaleY = sy;
    transformDirty = 1;
}

void DynamicWidget::Zoom(float scale, float speed)
{
    // pulseBase is shared with ScaleInOut, so starting either effect replaces the other's base.
    pulseBase = scaleX;
    zoomTarget = scale;
    // The rate is positive when the target is below the current X scale, the reverse of
    // TowardTarget's convention.
    zoomRate = scale < scaleX ? speed : -speed;
    zoomTime = 0;
}

void DynamicWidget::ScaleInOut(float center, float amplitude, float period, int start)
{
    pulseBase = center;
    pulseAmplitude = amplitude;
    // The start is counted in quarter turns of the sine: start 1 with centre 1.0 and amplitude 0.1
    // sets the scale to 1.1 right away.
    pulsePhase = static_cast<float>(start * kPi / 2);
    if (period <= 0)
        period = 100.0f;
    pulseRate = static_cast<float>(kPi / period);
    const float s = center + amplitude * std::sin(pulsePhase);
    SetScale(s, s);
}

void DynamicWidget::Shear(float sx, float sy, float offsetX, float offsetY, float speed, float accel, float newDecay)
{
    if (sx == kKeepValue)
        sx = shearX;
    if (sy == kKeepValue)
        sy = shearY;
    shearDecay = newDecay;
    shearOffsetX = offsetX;
    shearOffsetY = offsetY;
    if (speed == 0) {
        shearX = sx;
        shearY = sy;
        shearSpeedX = shearSpeedY = 0;
        shearAccelX = shearAccelY = 0;
        transformDirty = 1;
        return;
    }
    const float dx = sx - shearX;
    const float dy = sy - shearY;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // With no distance to cover there is no direction to divide by. The decay and offsets given
    // have already been stored.
    if (!(dist > 0))
        return;
    if (speed < 0)
        speed = 0.01f;
    shearTargetX = sx;
    shearTargetY = sy;
    shearMaxSpeedX = dx * speed / dist;
    shearMaxSpeedY = dy * speed / dist;
    if (accel == 0) {
        shearSpeedX = shearMaxSpeedX;
        shearSpeedY = shearMaxSpeedY;
        shearAccelX = shearAccelY = 0;
    } else {
        shearSpeedX = shearSpeedY = 0;
        // The sign follows the direction of travel, so the sign of the accel passed in does not
        // matter. The shear starts from rest, with the maximum speeds as its limits.
        shearAccelX = dx >= 0 ? std::fabs(accel) : -std::fabs(accel);
        shearAccelY = dy >= 0 ? std::fabs(accel) : -std::fabs(accel);
    }
}

// Opacity.

void DynamicWidget::FadeTo(float value, float speed, bool remove)
{
    if (speed == 0) {
        opacity = value;
        SetNeedsRedraw();
    } else {
        opacityTarget = value;
        fadeSpeed = TowardTarget(opacity, value, speed, 0.02f);
    }
    // Only records the request; unlike MoveTo, it does not remove a widget that is already idle.
    removeWhenDone = removeWhenDone || remove;
}

void DynamicWidget::FadeAlphaTo(float value, float speed)
{
    if (speed == 0) {
        alpha = value;
        return;
    }
    alphaTarget = value;
    alphaSpeed = TowardTarget(alpha, value, speed, 0.02f);
}

void DynamicWidget::AddOpacityWave(int index, float amplitude, float period, int start, float phase)
{
    if (index < 0 && amplitude == 0) {
        waves.clear();
        return;
    }
    // The first wave swings around the opacity of the moment unless a range was set. This must
    // come before ComponentAt, which makes the list non-empty.
    if (waves.empty() && !waveRangeSet)
        waveCenter = opacity;
    OpacityWave& wave = ComponentAt(waves, index);
    wave.amplitude = amplitude;
    // An explicit phase wins; then start counts quarter turns, -1 being the sine's lowest point; a
    // start below -1 asks for a random phase.
    if (phase != kKeepValue)
        wave.phase = phase;
    else if (start >= -1)
        wave.phase = static_cast<float>(start * kPi / 2);
    else
        wave.phase = RandFloatD(2 * kPi);
    if (period <= 0)
        period = 100.0f;
    wave.rate = static_cast<float>(kPi / period);
    UpdateWaveOpacity();
}

void DynamicWidget::SetOpacityWaveRange(float center, float minValue, float maxValue)
{
    waveCenter = center;
    waveMin = minValue;
    waveMax = maxValue;
    waveRangeSet = 1;
}

// Displacement.

void DynamicWidget::Bob(float ampX, float ampY, float period, int timerMode, float timer, bool samePos, int index)
{
    // Taken before any change, so that samePos can cancel the jump in the offset afterwards.
    const FPoint before = GetBobOffset();
    if (period <= 0)
        period = 100.0f;
    const float p = static_cast<float>(period / kPi);
    if (index < 0 && ampX == 0 && ampY == 0) {
        bobs.clear();
    } else {
        BobWave& bob = ComponentAt(bobs, index);
        const float oldP = bob.period;
        bob.amplitudeX = ampX;
        bob.amplitudeY = ampY;
        bob.period = p;
        if (timerMode <= 0 && (ampX != 0 || ampY != 0)) {
            // Scaling the time with the period keeps the wave at the same point: doubling the
            // period turns a time of 50 into 100. An old period of 0 leaves nothing to scale from.
            if (samePos && oldP != 0)
                bob.time *= p / oldP;
            else
                bob.time = 0;
            return;
        }
        if (timerMode == 1)
            bob.time = RandomPhase(p);
        else if (timerMode == 2)
            bob.time = static_cast<float>(timer / kPi);
    }
    if (samePos) {
        const FPoint after = GetBobOffset();
        // Moves the base position by the change in offset so the visible place stays put: at x
        // 100, an offset going from 3 to -2 gives x 105, still shown at 103.
        MoveTo(x + before.x - after.x, y + before.y - after.y, 0, 0, false, 0, 0, 1.0f, false);
    }
}

void DynamicWidget::Sway(float swayW, float swayH, float period, bool random, bool samePos)
{
    const FPoint before = GetBobOffset();
    if (period <= 0)
        period = 100.0f;
    const float p = static_cast<float>(period / kPi);
    const float oldPeriod = swayPeriod;
    swayPeriod = p;
    swayWidth = swayW;
    swayHeight = swayH;
    // Stopping the sway with samePos also takes this branch, since the lost offset has to be made
    // up by moving the widget.
    if (random || (samePos && swayW == 0 && swayH == 0)) {
        swayTime = RandomPhase(p);
        if (samePos) {
            const FPoint after = GetBobOffset();
            MoveTo(x + before.x - after.x, y + before.y - after.y, 0, 0, false, 0, 0, 1.0f, false);
        }
    } else if (samePos && oldPeriod != 0) {
        swayTime *= p / oldPeriod;
    } else {
        swayTime = 0;
    }
}

// Cels, flashing and clipping.

void DynamicWidget::SetFrame(int newFrame)
{
    // The timer restarts even when the cel stays the same, while a redraw is requested only for a
    // real change.
    frameTimer = 0;
    if (newFrame != frame) {
        frame = newFrame;
        SetNeedsRedraw();
    }
}

void DynamicWidget::SetMaskFrame(int newFrame)
{
    maskTimer = 0;
    if (newFrame != maskFrame) {
        maskFrame = newFrame;
        SetNeedsRedraw();
    }
}

namespace {

// A negative last cel counts back from the number of cels; with nothing to count from (no
// image) the cycle stays on the first cel.
int LastCel(int maxFrame, const Image* image)
{
    // With 8 cels, -1 names cel 7, the last one.
    if (maxFrame >= 0)
        return maxFrame;
    return image ? CelCount(image) + maxFrame : 0;
}

} // namespace

void DynamicWidget::Cycle(float interval, int minFrame, float timer, int cycles, int maxFrame, int mode)
{
    frameInterval = interval;
    frameMin = minFrame;
    frameTimer = timer;
    frameCycles = cycles;
    frameMax = LastCel(maxFrame, image);
    frameMode = mode;
    // Only mode -1 starts backwards. The current frame is left alone, so the cycle goes on from
    // the cel now showing.
    frameStep = mode == -1 ? -1 : 1;
}

void DynamicWidget::CycleMask(float interval, int minFrame, int cycles, int maxFrame, int mode)
{
    maskInterval = interval;
    maskMin = minFrame;
    maskTimer = 0;
    maskCycles = cycles;
    maskMax = LastCel(maxFrame, mask);
    maskMode = mode;
    maskStep = mode == -1 ? -1 : 1;
}

void DynamicWidget::Flash(int interval, int cycles, int timerInit)
{
    flashCounter = timerInit;
    // Saturated: the interval comes from script text.
    const int64_t period = 2 * static_cast<int64_t>(interval);
    flashPeriod = static_cast<int32_t>(std::clamp<int64_t>(period, INT32_MIN, INT32_MAX));
    flashCycles = cycles;
    // The first half of the period is the visible one: with interval 10, a timer of 0 to 9 shows
    // the widget and 10 hides it. An interval of 0 leaves it visible.
    SetVisible(flashPeriod == 0 || (timerInit >= 0 && timerInit < interval));
}

void DynamicWidget::SetClipRect(int left, int top, int right, int bottom, bool relative)
{
    FRect& r = relative ? localClipRect : clipRect;
    const float originX = relative ? x : 0;
    const float originY = relative ? y : 0;
    if (left != kKeepValueInt) {
        // Moving the left edge keeps the right edge in place: x 10 and width 100 with left 30
        // become x 30 and width 80. The top edge works alike.
        const float oldX = std::trunc(r.x);
        r.x = static_cast<float>(left) - originX;
        r.width += oldX - r.x;
    }
    if (top != kKeepValueInt) {
        const float oldY = std::trunc(r.y);
        r.y = static_cast<float>(top) - originY;
        r.height += oldY - r.y;
    }
    // Must follow the left edge, because the width is measured from the new r.x.
    if (right != kKeepValueInt)
        r.width = static_cast<float>(right) - (originX + r.x);
    if (bottom != kKeepValueInt)
        r.height = static_cast<float>(bottom) - (originY + r.y);
}

// Image.

void DynamicWidget::ReplaceImage(Image* newImage)
{
    // The same image again: clearing the ownership would leak it.
    if (newImage == image)
        return;
    // The size is that of one cel: an image 200 wide with 4 columns gives 50. The lower bound of 1
    // avoids a division by zero.
    const int32_t newWidth = newImage ? newImage->width / std::max(newImage->numCols, 1) : 0;
    const int32_t newHeight = newImage ? newImage->height / std::max(newImage->numRows, 1) : 0;
    if (image) {
        // Half the size difference keeps the picture centred: going from width 50 to 30 shifts x
        // by 10. The move target and circle centre shift equally, so running motion keeps its
        // course.
        const int32_t dx = (width - newWidth) / 2;
        const int32_t dy = (height - newHeight) / 2;
        MoveTo(x + static_cast<float>(dx), y + static_cast<float>(dy), 0, 0, false, 0, 0, 1.0f, false);
        targetX += static_cast<float>(dx);
        targetY += static_cast<float>(dy);
        circleCenterX += dx;
        circleCenterY += dy;
    }
    Resize(x, y, newWidth, newHeight);
    if (ownsImage)
        delete image;
    // The new image counts as borrowed; a caller that hands over ownership has to set the flag
    // after this call.
    ownsImage = 0;
    image = newImage;
    if (frame >= CelCount(image))
        frame = 0;
    SetNeedsRedraw();
}

// Time and done actions.

void DynamicWidget::SetTimeScale(float scale, float rate)
{
    if (scale == timeScale)
        return;
    if (rate == 0) {
        timeScale = scale;
        return;
    }
    timeScaleTarget = scale; // never the current scale here
    timeScaleRate = TowardTarget(timeScale, scale, rate, 0.01f);
}

void DynamicWidget::SetRemoveWhenDone(bool b)
{
    // An idle widget has no animation end to wait for, so the action happens at once.
    // SetHideWhenDone and SetStopCrossfadingWhenDone follow the same rule.
    if (b && !IsAnimating())
        RemoveFromParent();
    else
        removeWhenDone = b;
}

void DynamicWidget::SetHideWhenDone(bool b)
{
    if (b && !IsAnimating())
        SetVisible(false);
    else
        hideWhenDone = b;
}

void DynamicWidget::StopCrossfading()
{
    flagsMod.addFlags &= ~WIDGETFLAGS_OFFSCREEN_LAYER;
    stopCrossfadingWhenDone = 0;
}

void DynamicWidget::SetStopCrossfadingWhenDone(bool b)
{
    if (b && !IsAnimating())
        StopCrossfading();
    else
        stopCrossfadingWhenDone = b;
}

void DynamicWidget::SetRecursiveTransform(bool b) { recursiveTransform = b; }

void DynamicWidget::SetRecursiveColor(bool b) { recursiveColor = b; }
