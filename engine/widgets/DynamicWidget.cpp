// DynamicWidget: construction, the resting test, the displacement, and the fixed-step and
// per-frame updates that carry every animation.
#include "engine/widgets/DynamicWidget.h"

#include "graphics/Image.h"

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.141592653589793;
// A zoom toward a scale of 0 or below only comes this close to 0.
constexpr float kZoomEpsilon = 0.001f;

// One cel step of an image or mask cycle; true when the cel changed.
bool StepCycle(int32_t& cel, int32_t& cycles, int32_t& step, int32_t mode, int32_t minCel, int32_t maxCel,
               float& timer, float& interval, float t)
{
    if (!(interval > 0))
        return false;
    timer += t;
    if (timer < interval)
        return false;
    const int32_t before = cel;
    cel += step;
    timer -= interval;
    // One cel per frame at most: time beyond one interval is dropped, or a rate below the
    // frame time would pile up a timer that never runs down.
    if (timer > interval)
        timer = interval;
    bool end = false;
    if (mode == 0) {
        // A run of one cel has both ends at once: without this a counted cycle over it would
        // never count an end and never come to rest.
        if ((step > 0 && cel == maxCel) || (step < 0 && cel == minCel) || minCel >= maxCel) {
            step = -step;
            end = true;
        }
    } else if (mode == 1) {
        end = cel > maxCel;
    } else if (mode == -1) {
        end = cel < minCel;
    }
    if (end && cycles != 0 && --cycles == 0) {
        interval = 0;
        if (mode == 1 || mode == -1)
            cel = before;
    }
    if (cel < minCel)
        cel = maxCel;
    else if (cel > maxCel)
        cel = minCel;
    return true;
}

// Moves value toward target at speed; true once it is there (at or beyond it).
bool Approach(float& value, float& speed, float target, float t)
{
    value += speed * t;
    if ((speed > 0 && value >= target) || (speed < 0 && value <= target)) {
        value = target;
        return true;
    }
    return false;
}

// Moves value toward target at speed; once it has passed the target (strictly) it is set to it
// and the speed to 0, so an exact hit goes on for one more frame.
void Fade(float& value, float& speed, float target, float t)
{
    value += speed * t;
    if ((speed > 0 && value > target) || (speed < 0 && value < target)) {
        value = target;
        speed = 0;
    }
}

} // namespace

// One scale axis: its step in progress, then the next queued one.
void DynamicWidget::StepScale(float& scale, float& speed, float& target, std::deque<ScaleStep>& queue, float t)
{
    transformDirty = 1;
    if (!Approach(scale, speed, target, t))
        return;
    if (!queue.empty())
        queue.pop_front();
    speed = NextScaleStep(queue, scale, target);
}

int32_t CelCount(const Image* image)
{
    if (!image)
        return 0;
    return image->numCols * image->numRows;
}

DynamicWidget::DynamicWidget(int x, int y, Image* image, float startOpacity)
    : PassiveWidget(x, y, image, false), opacity(std::fabs(startOpacity))
{
    waveCenter = opacity;
}

DynamicWidget::~DynamicWidget()
{
    if (ownsImage)
        delete image;
    image = nullptr;
}

bool DynamicWidget::IsMoving() const
{
    return velocityX != 0 || velocityY != 0 || accelerationX != 0 || accelerationY != 0;
}

bool DynamicWidget::IsAnimating() const
{
    return IsMoving() || ((angularAcceleration != 0 || angularSpeed != 0) && !spinning) || circleSpeed != 0 ||
           fadeSpeed != 0 || alphaSpeed != 0 || scaleSpeedX != 0 || scaleSpeedY != 0 || zoomRate != 0 ||
           shearSpeedX != 0 || shearSpeedY != 0 || shearAccelX != 0 || shearAccelY != 0 || flashCycles != 0 ||
           frameCycles != 0 || maskCycles != 0;
}

FPoint DynamicWidget::GetBobOffset() const
{
    FPoint offset;
    if (swayWidth != 0 || swayHeight != 0) {
        const float s = std::sin(swayTime / swayPeriod);
        offset.x += swayWidth * s;
        offset.y += swayHeight * std::fabs(s);
    }
    for (const BobWave& bob : bobs) {
        if (bob.amplitudeX == 0 && bob.amplitudeY == 0)
            continue;
        const float s = std::sin(bob.time / bob.period);
        offset.x += bob.amplitudeX * s;
        offset.y += bob.amplitudeY * s;
    }
    return offset;
}

void DynamicWidget::UpdateWaveOpacity()
{
    float value = waveCenter;
    for (const OpacityWave& wave : waves)
        if (wave.amplitude != 0)
            value += wave.amplitude * std::sin(wave.phase);
    opacity = std::fmin(std::fmax(value, waveMin), waveMax);
    SetNeedsRedraw();
}

float DynamicWidget::NextScaleStep(std::deque<ScaleStep>& queue, float currentScale, float& target)
{
    if (queue.empty())
        return 0;
    target = queue.front().target;
    // The sign comes from the direction alone: a negative speed would otherwise run away
    // from the target for ever.
    const float speed = std::fabs(queue.front().speed);
    return currentScale <= target ? speed : -speed;
}

void DynamicWidget::StartQueuedMove()
{
    // A queued jump (or a move to where the widget already is) ends as it starts; the moves
    // behind it would otherwise wait for an end that never comes.
    do {
        if (moveQueue.empty())
            return;
        const QueuedMove m = moveQueue.front();
        moveQueue.pop_front();
        MoveTo(m.x, m.y, m.dx, m.dy, false, m.speed, m.acceleration, m.decay, false);
    } while (!IsMoving());
}

void DynamicWidget::UpdateUnpaused()
{
    if (flashPeriod > 0) {
        ++flashCounter;
        const int32_t half = flashPeriod / 2;
        if (half > 0 && flashCounter % half == 0) {
            if (flashCounter >= flashPeriod) {
                flashCounter = 0;
                if (flashCycles != 0 && --flashCycles == 0)
                    flashPeriod = 0;
            }
            SetVisible(flashPeriod == 0 || (flashCounter >= 0 && flashCounter < flashPeriod / 2));
        }
    }

    if (decay != 1.0f) {
        const float speed = std::sqrt(velocityX * velocityX + velocityY * velocityY);
        if (speed != 0) {
            float next = speed * decay;
            if (next > -0.05f && next < 0.05f)
                next = 0;
            velocityX = velocityX / speed * next;
            velocityY = velocityY / speed * next;
            // Decay that stops the motion ends it as an arrival would, without the snap: the
            // motion would otherwise rest with its decay, its arc and its queue left behind.
            if (next == 0 && accelerationX == 0 && accelerationY == 0) {
                velocityX = velocityY = 0;
                decay = 1.0f;
                arcActive = 0;
                StartQueuedMove();
            }
        }
    }

    if (shearSpeedX != 0 && shearAccelX == 0) {
        shearSpeedX *= shearDecay;
        if (shearSpeedX > -0.0001f && shearSpeedX < 0.0001f)
            shearSpeedX = 0;
    }
    if (shearSpeedY != 0 && shearAccelY == 0) {
        shearSpeedY *= shearDecay;
        if (shearSpeedY > -0.0001f && shearSpeedY < 0.0001f)
            shearSpeedY = 0;
    }
}

void DynamicWidget::UpdateFractionUnpaused(float t)
{
    // Time scale; everything after it runs on the widget's own time.
    if (timeScaleRate != 0) {
        timeScale += t * timeScaleRate;
        if ((timeScaleRate > 0 && timeScale >= timeScaleTarget) || (timeScaleRate < 0 && timeScale <= timeScaleTarget)) {
            timeScale = timeScaleTarget;
            timeScaleRate = 0;
        }
    }
    t *= timeScale;
    clock += t;
    if (arcActive)
        arcClock += t;

    // Waves, bobs, sway and the scale pulse.
    if (!waves.empty()) {
        for (OpacityWave& wave : waves)
            wave.phase += wave.rate * t;
        UpdateWaveOpacity();
    }
    if (!bobs.empty()) {
        for (BobWave& bob : bobs)
            bob.time += t;
        SetNeedsRedraw();
    }
    if (swayWidth != 0 || swayHeight != 0) {
        swayTime += t;
        SetNeedsRedraw();
    }
    if (pulseAmplitude != 0) {
        pulsePhase += t * pulseRate;
        scaleX = scaleY = pulseBase + pulseAmplitude * std::sin(pulsePhase);
        transformDirty = 1;
        SetNeedsRedraw();
    }

    // Cels of the image and of the mask.
    if (StepCycle(frame, frameCycles, frameStep, frameMode, frameMin, frameMax, frameTimer, frameInterval, t))
        SetNeedsRedraw();
    if (StepCycle(maskFrame, maskCycles, maskStep, maskMode, maskMin, maskMax, maskTimer, maskInterval, t))
        SetNeedsRedraw();

    // Zoom.
    if (zoomRate != 0) {
        zoomTime += t;
        const float before = scaleX;
        const float denominator = zoomRate * zoomTime + 1;
        float s = zoomTarget;
        // Past the pole of a growing zoom the curve turns negative; a zoom from 0 stays at 0
        // until then; a zoom toward 0 or below only approaches 0. Each ends at its target.
        bool reached = !(denominator > 0);
        if (!reached) {
            s = pulseBase / denominator;
            reached = zoomRate > 0 ? s <= zoomTarget : s >= zoomTarget;
            if (!reached && zoomTarget <= 0 && std::fabs(s) <= kZoomEpsilon)
                reached = true;
        }
        if (reached)
            s = zoomTarget;
        scaleX = scaleY = s;
        transformDirty = 1;
        SetNeedsRedraw();
        // A zoom to the scale it starts from has no distance to share the centre move over.
        if ((centerX != 0 || centerY != 0) && zoomTarget != pulseBase) {
            const float share = (scaleX - before) / (zoomTarget - pulseBase);
            Move(x + centerX * share, y + centerY * share);
        }
        if (scaleX == zoomTarget)
            zoomRate = 0;
    }

    // Done actions.
    const bool resting = !IsAnimating();
    if (resting) {
        if (removeWhenDone) {
            removeWhenDone = 0;
            RemoveFromParent();
        } else {
            if (hideWhenDone) {
                hideWhenDone = 0;
                SetVisible(false);
            }
            if (stopCrossfadingWhenDone)
                StopCrossfading();
        }
    }

    // Turning, resting or not.
    if (angularAcceleration != 0) {
        angularSpeed += t * angularAcceleration;
        if ((angularAcceleration > 0 && angularSpeed >= maxAngularSpeed) ||
            (angularAcceleration < 0 && angularSpeed <= maxAngularSpeed)) {
            angularSpeed = maxAngularSpeed;
            angularAcceleration = 0;
        }
    }
    if (angularSpeed != 0) {
        float d = angularSpeed * t;
        if (!spinning && ((d > 0 && rotationLeft <= d) || (d < 0 && rotationLeft >= d))) {
            d = rotationLeft;
            angularSpeed = 0;
            angularAcceleration = 0;
        }
        rotation += d;
        rotationLeft -= d;
        transformDirty = 1;
        SetNeedsRedraw();
    }

    // A resting widget stops here (turning, above, goes on); a shader's clock still runs on
    // screen.
    if (resting) {
        if (shader)
            SetNeedsRedraw();
        return;
    }

    // Motion.
    velocityX += accelerationX * t;
    velocityY += accelerationY * t;
    const float oldX = x;
    if (velocityX != 0 || velocityY != 0) {
        const float oldY = y;
        float newX = x + velocityX * t;
        float newY = y + velocityY * t;
        const bool doneX = (velocityX > 0 && newX >= targetX && (accelerationX >= 0 || oldX < targetX)) ||
                           (velocityX < 0 && newX <= targetX && (accelerationX <= 0 || oldX > targetX)) ||
                           (velocityX == 0 && accelerationX == 0);
        const bool doneY = (velocityY > 0 && newY >= targetY && (accelerationY >= 0 || oldY < targetY)) ||
                           (velocityY < 0 && newY <= targetY && (accelerationY <= 0 || oldY > targetY)) ||
                           (velocityY == 0 && accelerationY == 0);
        if (doneX && doneY) {
            const bool still = accelerationX == 0 && accelerationY == 0;
            if (still || (oldX < targetX) != (newX < targetX))
                newX = targetX;
            if (still || (oldY < targetY) != (newY < targetY))
                newY = targetY;
            velocityX = velocityY = 0;
            accelerationX = accelerationY = 0;
            arcActive = 0;
            decay = 1.0f;
            Move(newX, newY);
            if (!moveQueue.empty())
                StartQueuedMove();
        } else {
            Move(newX, newY);
        }
    }

    // Arc.
    if (arcActive && x != oldX) {
        Move(x, arcA * arcClock * arcClock + arcB * arcClock + arcC);
        if (arcTurns) {
            rotation = static_cast<float>(std::atan2(2 * arcA * arcClock + arcB, -velocityX) * kDegreesPerRadian) +
                       arcAngleOffset - 90.0f;
            transformDirty = 1;
        }
    }

    // Circle.
    if (circleSpeed != 0) {
        circleAngle += circleSpeed * t;
        if ((circleSpeed > 0 && circleAngle >= circleEndAngle) || (circleSpeed < 0 && circleAngle <= circleEndAngle)) {
            circleAngle = circleEndAngle;
            circleSpeed = 0;
        }
        const double a = -circleAngle * kPi / 180.0;
        Move(static_cast<float>(circleCenterX + circleRadius * std::cos(a)),
             static_cast<float>(circleCenterY + circleRadius * std::sin(a)));
    }

    // Fades.
    if (fadeSpeed != 0)
        Fade(opacity, fadeSpeed, opacityTarget, t);
    if (alphaSpeed != 0)
        Fade(alpha, alphaSpeed, alphaTarget, t);

    // Scale steps.
    if (scaleSpeedX != 0)
        StepScale(scaleX, scaleSpeedX, scaleTargetX, scaleQueueX, t);
    if (scaleSpeedY != 0)
        StepScale(scaleY, scaleSpeedY, scaleTargetY, scaleQueueY, t);

    // Shear acceleration.
    if (shearAccelX != 0 && Approach(shearSpeedX, shearAccelX, shearMaxSpeedX, t))
        shearAccelX = 0;
    if (shearAccelY != 0 && Approach(shearSpeedY, shearAccelY, shearMaxSpeedY, t))
        shearAccelY = 0;

    // Shear; the y part ends only strictly past its target when it falls.
    if (shearSpeedX != 0) {
        if (Approach(shearX, shearSpeedX, shearTargetX, t))
            shearSpeedX = shearAccelX = 0;
        transformDirty = 1;
    }
    if (shearSpeedY != 0) {
        shearY += shearSpeedY * t;
        if ((shearSpeedY > 0 && shearY >= shearTargetY) || (shearSpeedY < 0 && shearY < shearTargetY)) {
            shearY = shearTargetY;
            shearSpeedY = shearAccelY = 0;
        }
        transformDirty = 1;
    }

    SetNeedsRedraw();
}
