#pragma once
// The engine's script-animated picture: one cel of an image (or none) that moves, arcs,
// circles, turns, scales, zooms, pulses, shears, fades, bobs, sways, flashes and steps
// through the cels of its image and of a mask. The operations only fill fields; the fixed
// step (UpdateUnpaused) and the per-frame update (UpdateFractionUnpaused, t in update steps
// of 10 ms) carry the animations out. Every speed is per update step; angles are degrees,
// sine phases radians. Main thread only.
//
// Sources: DynamicWidget.cpp (record and updates), DynamicWidgetOps.cpp (the operations),
// DynamicWidgetDraw.cpp (transform, drawing, coordinates, hit tests and mouse reporting).
#include "framework/Rect.h"
#include "graphics/Matrix4.h"
#include "graphics/Transform2D.h"
#include "widgets/PassiveWidget.h"
#include "widgets/RemovalWidget.h"

#include <cstdint>
#include <deque>
#include <vector>

class ButtonListener;
class Image;
class ShaderEffect;

// A coordinate, edge or phase argument equal to this leaves the stored value unchanged.
constexpr float kKeepValue = 268435456.0f;
constexpr int32_t kKeepValueInt = 268435456;

// The clip rectangles' "no clipping". Far beyond any screen, yet small enough that a float
// holds every integer edge exactly: around 1e9 the floats lie 64 apart, and an edge set on one
// side would land up to 32 pixels off.
inline const FRect kNoClip{-4194304.0f, -4194304.0f, 8388608.0f, 8388608.0f};

struct BobWave {
    float amplitudeX = 0;
    float amplitudeY = 0;
    float time = 0;   // steps
    float period = 0; // divided by pi
};

struct OpacityWave {
    float amplitude = 0;
    float phase = 0; // radians
    float rate = 0;  // radians per step
};

struct ScaleStep {
    float target = 0;
    float speed = 0; // as given; the direction is chosen when the step starts
};

struct QueuedMove {
    float x = 0, y = 0, dx = 0, dy = 0, speed = 0, acceleration = 0, decay = 1;
};

class DynamicWidget : public PassiveWidget, public RemovalWidget {
public:
    float targetX = 0, targetY = 0;
    float velocityX = 0, velocityY = 0;
    float accelerationX = 0, accelerationY = 0;
    float rotation = 0;
    float rotationLeft = 0;
    float angularSpeed = 0, angularAcceleration = 0, maxAngularSpeed = 0;
    float rotationAxis[3] = {0, 0, 1};
    uint8_t spinning = 0;
    int32_t mirrorX = 1, mirrorY = 1;
    std::vector<BobWave> bobs;
    float swayWidth = 0, swayHeight = 0, swayTime = 0, swayPeriod = 0; // period divided by pi
    ButtonListener* buttonListener = nullptr; // not owned
    Image* mask = nullptr;                    // not owned
    FRect maskRect;
    uint8_t useMaskRect = 0;
    int32_t drawMode = 0;
    uint8_t cullBackFaces = 0;
    ShaderEffect* shader = nullptr; // not owned
    float waveCenter = 0;
    float waveMin = 0, waveMax = 100.0f;
    // Until a range is set the first wave starts from the opacity the widget has then.
    uint8_t waveRangeSet = 0;
    float centerX = 0, centerY = 0, centerZ = 0; // offset of the centre from the middle
    int32_t circleCenterX = 0, circleCenterY = 0;
    float circleAngle = 0, circleSpeed = 0, circleEndAngle = 0, circleRadius = 0;
    float decay = 1.0f;
    uint8_t arcActive = 0, arcTurns = 0;
    float arcA = 0, arcB = 0, arcC = 0; // the parabola in arcClock
    // Scaled steps since the arc began: on the widget's own clock a long-lived widget's
    // parabola terms would be too large for single precision.
    float arcClock = 0;
    float arcAngleOffset = 0;
    float scaleX = 1.0f, scaleSpeedX = 0, scaleTargetX = 0;
    float scaleY = 1.0f, scaleSpeedY = 0, scaleTargetY = 0;
    std::deque<ScaleStep> scaleQueueX, scaleQueueY; // the front is the step in progress
    float pulseBase = 0, pulseAmplitude = 0, pulsePhase = 0, pulseRate = 0;
    float zoomTarget = 0, zoomRate = 0, zoomTime = 0;
    std::deque<QueuedMove> moveQueue;
    int32_t flashCounter = 0, flashPeriod = 0, flashCycles = 0;
    int32_t frame = 0, frameCycles = 0;
    int32_t frameStep = 1, frameMode = 1, frameMin = 0, frameMax = 0;
    float frameTimer = 0, frameInterval = 0;
    int32_t maskFrame = 0, maskCycles = 0;
    int32_t maskStep = 1, maskMode = 1, maskMin = 0, maskMax = 0;
    float maskTimer = 0, maskInterval = 0;
    float opacity = 0, opacityTarget = 0, fadeSpeed = 0; // opacity may exceed 1
    std::vector<OpacityWave> waves;
    float alpha = 1.0f, alphaTarget = 0, alphaSpeed = 0;
    float shearX = 0, shearTargetX = 0, shearSpeedX = 0, shearOffsetX = 0;
    float shearY = 0, shearTargetY = 0, shearSpeedY = 0, shearOffsetY = 0;
    float shearAccelX = 0, shearMaxSpeedX = 0, shearAccelY = 0, shearMaxSpeedY = 0;
    float shearDecay = 1.0f;
    float timeScale = 1.0f, timeScaleTarget = 0, timeScaleRate = 0;
    float clock = 0; // scaled steps since construction
    uint8_t removeWhenDone = 0, hideWhenDone = 0, stopCrossfadingWhenDone = 0, ownsImage = 0;
    uint8_t transformDirty = 1, inverseStale = 1, hasTransform = 0, recursiveTransform = 0, recursiveColor = 0;
    Transform2D transform;
    Matrix4 inverseMatrix;
    // The transform flattens the picture to nothing (a zero scale, an edge-on turn): no point
    // maps back onto it. Set with inverseMatrix.
    uint8_t inverseSingular = 0;
    FRect clipRect = kNoClip;      // in the parent's space
    FRect localClipRect = kNoClip; // in the widget's own space

    DynamicWidget(int x, int y, Image* image, float opacity);

    // Replaced slots, in slot order.
    ~DynamicWidget() override;
    FPoint ToParentCoords(float px, float py) override;
    FPoint ToLocalCoords(float px, float py) override;
    void UpdateUnpaused() override;
    void UpdateFractionUnpaused(float t) override;
    void Draw(Graphics* g) override;
    void DrawTree(ModalFlags* mf, Graphics* g) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int mx, int my) override;
    void OnMouseDown(int mx, int my, int clickCount) override;
    void OnMouseRelease(int mx, int my) override;
    bool HitTest(float px, float py) override;
    void OnAddedToContainer(WidgetContainer* newParent) override;
    void OnRemovedFromContainer(WidgetContainer* oldParent) override;
    bool Contains(int px, int py) override;

    // Queries and update helpers.
    bool IsAnimating() const;
    FPoint GetBobOffset() const;
    void UpdateWaveOpacity();
    static float NextScaleStep(std::deque<ScaleStep>& queue, float currentScale, float& target);
    void StartQueuedMove();

    // Motion.
    void MoveTo(float x, float y, float dx, float dy, bool removeWhenDone, float speed, float accel, float decay,
                bool queue);
    void SetTarget(float x, float y);
    void SetAcceleration(float ax, float ay);
    void SetDecay(float decay);
    void MoveInArc(int x, int y, int minDy, int maxDy, int time, float angle, bool init);
    void Circle(int centerX, int centerY, float degrees, float speed);

    // Turning.
    void Rotate(float angle, float speed, float accel);
    void Spin(float speed, float accel);
    void SetRotationAxis(float x, float y, float z);
    void SetCenter(float x, float y, float z);
    void Flip(bool vertical);

    // Scale and shear.
    void Expand(float scale, float speed, bool queue);
    void MultiplyScale(float fx, float fy);
    void SetScale(float sx, float sy);
    void Zoom(float scale, float speed);
    void ScaleInOut(float center, float amplitude, float period, int start);
    void Shear(float x, float y, float offsetX, float offsetY, float speed, float accel, float decay);

    // Opacity.
    void FadeTo(float opacity, float speed, bool removeWhenDone);
    void FadeAlphaTo(float alpha, float speed);
    void AddOpacityWave(int index, float amplitude, float period, int start, float phase);
    void SetOpacityWaveRange(float center, float min, float max);

    // Displacement.
    void Bob(float ampX, float ampY, float period, int timerMode, float timer, bool samePos, int index);
    void Sway(float width, float height, float period, bool random, bool samePos);

    // Cels, flashing and clipping.
    void SetFrame(int frame);
    void SetMaskFrame(int frame);
    void Cycle(float interval, int minFrame, float timer, int cycles, int maxFrame, int mode);
    void CycleMask(float interval, int minFrame, int cycles, int maxFrame, int mode);
    void Flash(int interval, int cycles, int timerInit);
    void SetClipRect(int left, int top, int right, int bottom, bool relative);

    // Image.
    void ReplaceImage(Image* image);

    // Time and done actions.
    void SetTimeScale(float scale, float rate);
    void SetRemoveWhenDone(bool b);
    void SetHideWhenDone(bool b);
    void SetStopCrossfadingWhenDone(bool b);
    void SetRecursiveTransform(bool b);
    void SetRecursiveColor(bool b);

    // Transform.
    Transform2D& GetTransform();
    Matrix4& GetInverseMatrix();

private:
    bool IsMoving() const;
    void StepScale(float& scale, float& speed, float& target, std::deque<ScaleStep>& queue, float t);
    void StopCrossfading();
    // Cel n of the image, or false when the image has no such cel.
    bool CelRect(int32_t cel, FRect* out) const;
    // The mask's source rectangle, or false when the mask frame is outside the mask's cels.
    bool MaskSource(FRect* out) const;
};

// The number of cels of an image laid out in rows and columns (0 without an image).
int32_t CelCount(const Image* image);
