// DynamicWidget: the lazily built transform and its inverse, the draw with its clips, blend
// mode, shader clock, tint and extra additive passes, the tree draw that carries the
// displacement (and optionally the transform and colour) to the children, the coordinate
// mappings, the hit tests, mouse reporting and tree membership.
#include "engine/widgets/DynamicWidget.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ShaderEffect.h"
#include "widgets/ButtonListener.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>

namespace {

// One normal pass and up to 255 additive ones: by then every channel that adds anything at
// all is saturated, so a huge opacity draws the same picture in bounded time.
constexpr int kMaxOpacityPasses = 256;
// A transform that shrinks the picture's area below this maps no point back onto it.
constexpr float kSingularArea = 1e-6f;
// Where a point that maps onto no point of the widget is sent: outside every rectangle.
constexpr float kNowhere = -1e9f;

int32_t ToChannel(double value) { return static_cast<int32_t>(std::clamp(value, 0.0, 255.0) + 0.5); }

// The premultiplied grey (v, v, v, A) of an opacity and an alpha share, each component clamped
// to 0..255: beyond that range the colour would spill into the neighbouring channels.
Color PremultipliedGrey(double opacityValue, double alphaShare)
{
    const double v = 255.0 * opacityValue;
    const int32_t grey = ToChannel(v);
    return Color(grey, grey, grey, ToChannel(v * std::clamp(alphaShare, 0.0, 1.0)), true);
}

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

} // namespace

bool DynamicWidget::CelRect(int32_t cel, FRect* out) const
{
    if (!image || cel < 0 || cel >= CelCount(image))
        return false;
    const Rect r = image->GetCelRect(cel);
    *out = FRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                 static_cast<float>(r.height));
    return true;
}

bool DynamicWidget::MaskSource(FRect* out) const
{
    if (useMaskRect) {
        *out = maskRect;
        return true;
    }
    if (!mask || maskFrame < 0 || maskFrame >= CelCount(mask))
        return false;
    const Rect r = mask->GetCelRect(maskFrame);
    *out = FRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                 static_cast<float>(r.height));
    return true;
}

Transform2D& DynamicWidget::GetTransform()
{
    if (!transformDirty)
        return transform;
    transform.Reset();
    hasTransform = 0;
    if (shearX != 0 || shearY != 0) {
        transform.EnsureMatrixMode();
        float* m = transform.matrix.m;
        m[1] = shearX;
        m[3] = -shearX * shearOffsetY;
        m[4] = shearY;
        m[7] = -shearY * shearOffsetX;
        hasTransform = 1;
    }
    const bool centred = centerX != 0 || centerY != 0 || centerZ != 0;
    if (centred) {
        transform.Translate(centerX, centerY, centerZ);
        hasTransform = 1;
    }
    if (mirrorX != 1 || mirrorY != 1 || scaleX != 1 || scaleY != 1) {
        transform.Scale(static_cast<float>(mirrorX) * scaleX, static_cast<float>(mirrorY) * scaleY);
        hasTransform = 1;
    }
    // A zero axis (a script may set one) names no turn; turning about it would fill the
    // matrix with NaN.
    const bool hasAxis = rotationAxis[0] != 0 || rotationAxis[1] != 0 || rotationAxis[2] != 0;
    if (rotation != 0 && hasAxis) {
        transform.RotateAxis(rotation, rotationAxis[0], rotationAxis[1], rotationAxis[2]);
        hasTransform = 1;
    }
    if (centred)
        transform.Translate(-centerX, -centerY, -centerZ);
    transformDirty = 0;
    inverseStale = 1;
    return transform;
}

Matrix4& DynamicWidget::GetInverseMatrix()
{
    if (!transformDirty && !inverseStale)
        return inverseMatrix;
    const Matrix4& m = GetTransform().GetMatrix();
    // The picture lies in the plane z = 0 and is seen along z: a screen point maps back
    // through the plane's own mapping. The full inverse would mix in the depth a turn about
    // an in-plane axis gives, and misplace every hit of a turned picture.
    Matrix4 plane;
    plane.m[0] = m.m[0];
    plane.m[1] = m.m[1];
    plane.m[3] = m.m[3];
    plane.m[4] = m.m[4];
    plane.m[5] = m.m[5];
    plane.m[7] = m.m[7];
    const float area = m.m[0] * m.m[5] - m.m[1] * m.m[4];
    inverseSingular = !(std::fabs(area) > kSingularArea);
    inverseMatrix.SetIdentity();
    if (!inverseSingular)
        Matrix4::Inverse(plane, inverseMatrix);
    inverseStale = 0;
    return inverseMatrix;
}

FPoint DynamicWidget::ToParentCoords(float px, float py)
{
    const FPoint d = GetBobOffset();
    px += d.x;
    py += d.y;
    if (!recursiveTransform)
        return WidgetContainer::ToParentCoords(px, py);
    const float halfW = static_cast<float>(width) * 0.5f;
    const float halfH = static_cast<float>(height) * 0.5f;
    const float in[3] = {px - halfW, py - halfH, 0};
    float out[3];
    Matrix4::TransformPoint3(out, GetTransform().GetMatrix(), in);
    return {out[0] + halfW + x, out[1] + halfH + y};
}

FPoint DynamicWidget::ToLocalCoords(float px, float py)
{
    const FPoint d = GetBobOffset();
    px -= d.x;
    py -= d.y;
    if (!recursiveTransform)
        return WidgetContainer::ToLocalCoords(px, py);
    const Matrix4& inverse = GetInverseMatrix();
    if (inverseSingular)
        return {kNowhere, kNowhere};
    const float halfW = static_cast<float>(width) * 0.5f;
    const float halfH = static_cast<float>(height) * 0.5f;
    const float in[3] = {px - halfW - x, py - halfH - y, 0};
    float out[3];
    Matrix4::TransformPoint3(out, inverse, in);
    if (!Finite(out[0], out[1]))
        return {kNowhere, kNowhere};
    return {out[0] + halfW, out[1] + halfH};
}

void DynamicWidget::Draw(Graphics* g)
{
    if (!image || opacity == 0)
        return;
    // A cel outside the picture (a script may name any number) draws nothing.
    FRect cel;
    if (!CelRect(frame, &cel))
        return;
    FRect maskSource;
    if (mask && !MaskSource(&maskSource))
        return;

    g->ClipRect(FRect(clipRect.x - x, clipRect.y - y, clipRect.width, clipRect.height));
    g->ClipRect(localClipRect);
    g->SetDrawMode(drawMode);
    g->SetCullBackFaces(cullBackFaces != 0);
    if (shader) {
        shader->SetFloat("Clock", clock);
        g->SetEffect(shader);
    }

    float o = opacity;
    float a = alpha;
    for (int pass = 0; pass < kMaxOpacityPasses; ++pass) {
        if ((o < 1 || a < 1) && !recursiveColor) {
            g->SetColor(PremultipliedGrey(std::min(o, 1.0f), a));
            g->SetTintImages(true);
        }
        if (mask) {
            g->DrawImageDualTexture(image, 0, 0, cel, mask, maskSource);
        } else if ((hasTransform || transformDirty) && !recursiveTransform) {
            Transform2D& t = GetTransform();
            if (hasTransform)
                g->DrawImageTransformedF(image, t, cel, static_cast<float>(width) * 0.5f,
                                         static_cast<float>(height) * 0.5f);
            else
                g->DrawImageFClipped(image, 0, 0, cel);
        } else {
            g->DrawImageFClipped(image, 0, 0, cel);
        }
        if (!(o > 1))
            break;
        o -= 1;
        a = 0;
    }
}

void DynamicWidget::DrawTree(ModalFlags* mf, Graphics* g)
{
    const FPoint d = GetBobOffset();
    g->Translate(d.x, d.y);
    if (recursiveTransform && (hasTransform || transformDirty)) {
        const Matrix4& m = GetTransform().GetMatrix();
        if (hasTransform) {
            const float cx = g->transX + static_cast<float>(width) * 0.5f;
            const float cy = g->transY + static_cast<float>(height) * 0.5f;
            Matrix4 back;
            back.Translate(-cx, -cy, 0);
            Matrix4 around;
            Matrix4::Multiply(around, m, back);
            around.Translate(cx, cy, 0);
            g->ConcatTransform(around);
        }
    }
    if (recursiveColor)
        g->MultiplyTint(PremultipliedGrey(opacity, alpha));
    PassiveWidget::DrawTree(mf, g);
}

void DynamicWidget::OnMouseEnter()
{
    if (buttonListener)
        buttonListener->OnButtonEnter(serial);
}

void DynamicWidget::OnMouseLeave()
{
    if (buttonListener)
        buttonListener->OnButtonLeave(serial);
}

void DynamicWidget::OnMouseMove(int mx, int my)
{
    if (buttonListener)
        buttonListener->OnButtonMouseMove(serial, mx, my);
}

void DynamicWidget::OnMouseDown(int, int, int clickCount)
{
    if (buttonListener)
        buttonListener->OnButtonPressClicks(serial, clickCount);
}

void DynamicWidget::OnMouseRelease(int, int)
{
    if (buttonListener && isOver && manager && manager->hasAppFocus)
        buttonListener->OnButtonClick(serial);
}

bool DynamicWidget::HitTest(float px, float py)
{
    if (!image)
        return Widget::HitTest(px, py);
    const FRect moved(std::trunc(clipRect.x - x), std::trunc(clipRect.y - y), std::trunc(clipRect.width),
                      std::trunc(clipRect.height));
    if (!moved.Intersection(localClipRect).Contains(px, py))
        return false;

    FRect cel;
    if (!CelRect(frame, &cel))
        return false;
    FRect maskSource;
    if (mask && !MaskSource(&maskSource))
        return false;

    GetTransform();
    if (hasTransform && !recursiveTransform) {
        const Matrix4& inverse = GetInverseMatrix();
        if (inverseSingular)
            return false;
        const float halfW = static_cast<float>(width) * 0.5f;
        const float halfH = static_cast<float>(height) * 0.5f;
        const float in[3] = {px - halfW, py - halfH, 0};
        float out[3];
        Matrix4::TransformPoint3(out, inverse, in);
        px = out[0] + halfW;
        py = out[1] + halfH;
    }
    // Also rejects NaN, which no conversion to a pixel index survives.
    if (!(px >= 0 && py >= 0 && px < cel.width && py < cel.height))
        return false;
    const int32_t column = static_cast<int32_t>(px) + static_cast<int32_t>(cel.x);
    const int32_t row = static_cast<int32_t>(py) + static_cast<int32_t>(cel.y);
    // Single-frame and device-only images keep no pixels to test: the cel decides.
    const uint32_t* pixels = image->GetBits();
    if (!pixels)
        return true;
    const uint32_t pixelAlpha = pixels[static_cast<size_t>(row) * static_cast<size_t>(image->width) + column] >> 24;
    return static_cast<int32_t>(pixelAlpha) > OpacityThreshold();
}

void DynamicWidget::OnAddedToContainer(WidgetContainer* newParent)
{
    PassiveWidget::OnAddedToContainer(newParent);
    if (!buttonListener)
        buttonListener = dynamic_cast<ButtonListener*>(newParent);
}

void DynamicWidget::OnRemovedFromContainer(WidgetContainer* oldParent)
{
    NotifyRemoved(serial);
    buttonListener = nullptr;
    PassiveWidget::OnRemovedFromContainer(oldParent);
}

bool DynamicWidget::Contains(int px, int py)
{
    const int32_t parentX = static_cast<int32_t>(static_cast<float>(px) + x);
    const int32_t parentY = static_cast<int32_t>(static_cast<float>(py) + y);
    const FPoint d = GetBobOffset();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    int32_t left, top, boxW, boxH;
    if (rotation == 0) {
        left = static_cast<int32_t>(x + w * (1 - scaleX) / 2 + d.x);
        top = static_cast<int32_t>(y + h * (1 - scaleY) / 2 + d.y);
        boxW = static_cast<int32_t>(w * scaleX);
        boxH = static_cast<int32_t>(h * scaleY);
    } else {
        const int32_t side = static_cast<int32_t>(w * scaleX) + static_cast<int32_t>(h * scaleY);
        left = static_cast<int32_t>(x + w * 0.5f + d.x - static_cast<float>(side) * 0.5f);
        top = static_cast<int32_t>(y + h * 0.5f + d.y - static_cast<float>(side) * 0.5f);
        boxW = boxH = side;
    }
    return parentX >= left && parentX < left + boxW && parentY >= top && parentY < top + boxH;
}
