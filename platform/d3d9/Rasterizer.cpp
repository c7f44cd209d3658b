// Direct3D 9 stand-in, rasterizer: clipping, triangle and rectangle setup, spans, lines.
// Not provided: anything beyond triangles and lines.
#include "platform/d3d9/Rasterizer.h"

#include <algorithm>
#include <cmath>

namespace platform::d3d9 {

namespace {

// Guard band: clip-space x and y within 8 w keep every snapped coordinate well inside int64
// arithmetic while ordinary off-screen geometry is never cut.
constexpr double kGuard = 8.0;
// Smallest w let through, so that 1 / w in Project stays finite and positive, at most 1e9.
constexpr double kMinW = 1.0e-9;
constexpr int kPlaneCount = 7;
// Clipping a convex polygon by one plane adds at most one vertex, so a triangle cut by all seven
// has at most 10.
constexpr int kMaxPolygon = 3 + kPlaneCount;

// Signed distance in clip space, zero or more inside. Planes 0 and 1 keep z within 0 to w, 2 to 5
// are the guard band, the last keeps w positive. With w = 1, x = 3 is off screen but inside, left
// to the clip rectangle, while x = 9 gives 8 - 9 = -1 at plane 3 and is cut.
double Distance(const ClipVertex& v, int plane)
{
    switch (plane) {
    case 0:
        return v.z;
    case 1:
        return v.w - v.z;
    case 2:
        return kGuard * v.w + v.x;
    case 3:
        return kGuard * v.w - v.x;
    case 4:
        return kGuard * v.w + v.y;
    case 5:
        return kGuard * v.w - v.y;
    default:
        return v.w - kMinW;
    }
}

// The negated comparison also rejects a NaN distance.
bool Inside(const ClipVertex& v)
{
    for (int p = 0; p < kPlaneCount; ++p)
        if (!(Distance(v, p) >= 0.0))
            return false;
    return true;
}

// Checked before clipping, since an infinity or NaN would spoil the distances and has no
// meaningful result from llround in Project.
bool Finite(const ClipVertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Interpolates before the division by w, where attributes are linear along an edge, so vertices
// made by clipping keep perspective-correct values.
ClipVertex Mix(const ClipVertex& a, const ClipVertex& b, double t)
{
    ClipVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    r.w = a.w + (b.w - a.w) * t;
    for (int i = 0; i < kAttrCount; ++i)
        r.attr[i] = float(a.attr[i] + (b.attr[i] - a.attr[i]) * t);
    return r;
}

// C++ division truncates towards zero, which is wrong for negative coordinates: -300 / 256 gives
// -1 with a remainder, corrected here to -2.
int64_t FloorDiv(int64_t a, int64_t b) // b > 0
{
    int64_t q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

// Rounds up by rounding the negated value down: for 300 and 256, FloorDiv(-300, 256) is -2, so the
// result is 2.
int64_t CeilDiv(int64_t a, int64_t b) // b > 0
{
    return -FloorDiv(-a, b);
}

// Rounds to the nearest of 0 to 255. The negated test sends NaN to 0 along with negative values,
// so the conversion to unsigned stays defined.
uint32_t Channel(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return uint32_t(v + 0.5);
}

// Takes channels on a scale of 0 to 255, in the order in which the vertex attributes hold them:
// alpha, red, green, blue.
uint32_t PackColour(double a, double r, double g, double b)
{
    return (Channel(a) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

// A value that varies linearly over the target; c is its value at pixel (0, 0), dx and dy its
// change per pixel right and down.
struct Plane {
    double c = 0, dx = 0, dy = 0;
    double At(double x, double y) const { return c + dx * x + dy * y; }
};

} // namespace

// Keeps references to the pipeline and the scratch memory, which must outlive the rasterizer. The
// clip rectangle must lie inside the target, because the spans handed to ShadeRow are limited by
// it and by nothing later. Quads try TryRect first and otherwise become triangles; triangles are
// clipped, projected and cut into spans, and lines are drawn pixel by pixel. Each path records its
// area through Wrote.
Rasterizer::Rasterizer(PixelPipeline& pixels, const D3DVIEWPORT9& viewport, const RECT& clip, DWORD cullMode,
                       RasterScratch& scratch)
    : pixels_(pixels), vpX_(viewport.X), vpY_(viewport.Y), vpW_(viewport.Width), vpH_(viewport.Height),
      clip_(clip), cull_(cullMode), scratch_(scratch)
{
}

// Divides by w and maps -1 to 1 onto the viewport, turning y over because rows grow downwards.
// Needs a vertex that passed the w plane. In a viewport 640 wide at X = 0, a vertex with x = 0
// lands at 320. Pixel centres are at whole coordinates, so no half pixel is added.
Rasterizer::ScreenVertex Rasterizer::Project(const ClipVertex& v) const
{
    ScreenVertex s;
    s.invW = 1.0 / v.w;
    const double sx = vpX_ + (v.x * s.invW + 1.0) * 0.5 * vpW_;
    const double sy = vpY_ + (1.0 - v.y * s.invW) * 0.5 * vpH_;
    // Snaps to 1/256 pixel so that coverage can be decided in exact integers: 10.3 becomes 2637.
    s.fx = std::llround(sx * 256.0);
    s.fy = std::llround(sy * 256.0);
    // Attributes must be laid over the snapped position, the one the edges use, or they would
    // shift against the covered pixels.
    s.x = double(s.fx) / 256.0;
    s.y = double(s.fy) / 256.0;
    std::copy(v.attr, v.attr + kAttrCount, s.attr);
    return s;
}

// Draws a triangle wholly inside the planes directly. Otherwise it is cut plane by plane, the two
// buffers taking turns as input and output, and the convex polygon that remains is drawn as a fan.
void Rasterizer::DrawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    if (!Finite(a) || !Finite(b) || !Finite(c))
        return;
    if (Inside(a) && Inside(b) && Inside(c)) {
        RasterTriangle(Project(a), Project(b), Project(c));
        return;
    }
    ClipVertex buffers[2][kMaxPolygon];
    buffers[0][0] = a;
    buffers[0][1] = b;
    buffers[0][2] = c;
    int count = 3;
    int from = 0;
    for (int plane = 0; plane < kPlaneCount && count >= 3; ++plane) {
        const ClipVertex* in = buffers[from];
        ClipVertex* out = buffers[1 - from];
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const ClipVertex& cur = in[i];
            const ClipVertex& next = in[(i + 1) % count];
            const double dc = Distance(cur, plane), dn = Distance(next, plane);
            const bool curIn = dc >= 0.0, nextIn = dn >= 0.0;
            // A vertex exactly on the plane counts as inside and is kept.
            if (curIn)
                out[n++] = cur;
            // An edge that changes sides adds its crossing point. The signs differ, so the divisor
            // is not zero: distances 3 and -1 give t = 0.75, three quarters of the way to next.
            if (curIn != nextIn && n < kMaxPolygon)
                out[n++] = Mix(cur, next, dc / (dc - dn));
        }
        count = n;
        from = 1 - from;
    }
    if (count < 3)
        return;
    ScreenVertex screen[kMaxPolygon];
    for (int i = 0; i < count; ++i)
        screen[i] = Project(buffers[from][i]);
    // The fan keeps the winding of the original triangle, so culling treats its parts alike, and
    // the edge rule in RasterTriangle gives pixels on their shared edges to one part.
    for (int i = 1; i + 1 < count; ++i)
        RasterTriangle(screen[0], screen[i], screen[i + 1]);
}

// Takes the corners in strip order; the second triangle starts with v2, v1 so that both have the
// same winding. TryRect also returns true when there is nothing to draw, so only false calls for
// the triangles.
void Rasterizer::DrawQuad(const ClipVertex& v0, const ClipVertex& v1, const ClipVertex& v2, const ClipVertex& v3)
{
    const ClipVertex* v[4] = {&v0, &v1, &v2, &v3};
    if (TryRect(v))
        return;
    DrawTriangle(v0, v1, v2);
    DrawTriangle(v2, v1, v3);
}

// Finds the covered pixels with integer edge functions and the attributes with planes over the
// target, then shades row by row in chunks. The order of the corners decides culling and has no
// other effect on coverage.
void Rasterizer::RasterTriangle(const ScreenVertex& a, const ScreenVertex& bIn, const ScreenVertex& cIn)
{
    // Twice the signed area, in units of 1/256 pixel squared. Corners at (0, 0), (256, 0) and (0,
    // 256) give 65536, which is clockwise.
    int64_t area = (bIn.fx - a.fx) * (cIn.fy - a.fy) - (cIn.fx - a.fx) * (bIn.fy - a.fy);
    if (area == 0)
        return;
    // Positive area is clockwise on the target (y grows downwards).
    if ((cull_ == D3DCULL_CW && area > 0) || (cull_ == D3DCULL_CCW && area < 0))
        return;
    const ScreenVertex* p[3] = {&a, &bIn, &cIn};
    // Makes the area positive so that inside means zero or more for all three edges. It has to
    // follow the cull test, which needs the original sign.
    if (area < 0) {
        std::swap(p[1], p[2]);
        area = -area;
    }

    const int64_t minFy = std::min({p[0]->fy, p[1]->fy, p[2]->fy});
    const int64_t maxFy = std::max({p[0]->fy, p[1]->fy, p[2]->fy});
    const int64_t minFx = std::min({p[0]->fx, p[1]->fx, p[2]->fx});
    const int64_t maxFx = std::max({p[0]->fx, p[1]->fx, p[2]->fx});
    // First and last rows whose centres can be covered, both inclusive: 300 to 1300 in 1/256 pixel
    // gives rows 2 to 5.
    const int64_t yTop = std::max<int64_t>(clip_.top, CeilDiv(minFy, 256));
    const int64_t yBottom = std::min<int64_t>(clip_.bottom - 1, FloorDiv(maxFy, 256));
    const int64_t xLeft = std::max<int64_t>(clip_.left, CeilDiv(minFx, 256));
    const int64_t xRight = std::min<int64_t>(clip_.right - 1, FloorDiv(maxFx, 256));
    if (yTop > yBottom || xLeft > xRight)
        return;
    // Records the whole bounding box, which can be larger than the pixels covered but never leaves
    // one out.
    Wrote(xLeft, yTop, xRight, yBottom);

    // Edge a->b includes pixel centre P when dx (P.y - a.y) - dy (P.x - a.x) - bias >= 0;
    // top edges (horizontal, going right) and left edges (going up) have bias 0.
    struct Edge {
        int64_t a;    // coefficient of the pixel x
        int64_t k;    // the rest, at the current row
        int64_t step; // k's change per row
    } edges[3];
    for (int e = 0; e < 3; ++e) {
        const ScreenVertex& from = *p[e];
        const ScreenVertex& to = *p[(e + 1) % 3];
        const int64_t dx = to.fx - from.fx, dy = to.fy - from.fy;
        // In integers, subtracting 1 turns >= 0 into > 0. A centre exactly on a right or bottom
        // edge is thus left to the neighbouring triangle, and a shared edge is drawn once.
        const int64_t bias = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
        edges[e].a = -256 * dy;
        // The edge function at row yTop without its pixel x term; the centre is scaled by 256 to
        // match the snapped corners.
        edges[e].k = dx * (yTop * 256 - from.fy) + dy * from.fx - bias;
        edges[e].step = 256 * dx;
    }

    // Attribute planes over the snapped positions; with varying w, the planes hold attr / w
    // and 1 / w for perspective-correct interpolation.
    const double x0 = p[0]->x, y0 = p[0]->y;
    const double ex1 = p[1]->x - x0, ey1 = p[1]->y - y0, ex2 = p[2]->x - x0, ey2 = p[2]->y - y0;
    // Twice the area in pixels, and not zero because triangles without area have returned above.
    const double det = ex1 * ey2 - ex2 * ey1;
    // Solves for the plane through the three corner values. Values 0, 10, 0 at (0, 0), (10, 0),
    // (0, 10) give det 100, dx = 1, dy = 0 and c = 0.
    auto planeOf = [&](double v0, double v1, double v2) {
        Plane pl;
        pl.dx = ((v1 - v0) * ey2 - (v2 - v0) * ey1) / det;
        pl.dy = ((v2 - v0) * ex1 - (v1 - v0) * ex2) / det;
        pl.c = v0 - pl.dx * x0 - pl.dy * y0;
        return pl;
    };
    const double w0 = p[0]->invW;
    // Corners with the same w, as in flat 2D drawing, need no division per pixel. The tolerance is
    // relative, so it works at any depth.
    const bool perspective = std::fabs(p[1]->invW - w0) > 1e-12 * std::fabs(w0) ||
                             std::fabs(p[2]->invW - w0) > 1e-12 * std::fabs(w0);
    const Plane q = planeOf(p[0]->invW, p[1]->invW, p[2]->invW);
    auto attrPlane = [&](int i) {
        if (perspective)
            return planeOf(p[0]->attr[i] * p[0]->invW, p[1]->attr[i] * p[1]->invW, p[2]->attr[i] * p[2]->invW);
        return planeOf(p[0]->attr[i], p[1]->attr[i], p[2]->attr[i]);
    };

    // One colour for the whole triangle is passed to ShadeRow as a constant, which opens its
    // shortcut for white.
    bool flat = true;
    for (int i = kAttrColour; i < kAttrColour + 4; ++i)
        flat = flat && p[0]->attr[i] == p[1]->attr[i] && p[0]->attr[i] == p[2]->attr[i];
    const uint32_t flatColour = PackColour(p[0]->attr[0], p[0]->attr[1], p[0]->attr[2], p[0]->attr[3]);
    Plane colour[4];
    if (!flat)
        for (int i = 0; i < 4; ++i)
            colour[i] = attrPlane(kAttrColour + i);

    bool active[kMaxStages];
    bool linear[kMaxStages] = {};
    Plane uPlane[kMaxStages], vPlane[kMaxStages];
    for (int k = 0; k < kMaxStages; ++k) {
        active[k] = pixels_.UnitActive(k);
        if (!active[k])
            continue;
        uPlane[k] = attrPlane(kAttrUV + 2 * k);
        vPlane[k] = attrPlane(kAttrUV + 2 * k + 1);
        // Texels per pixel at the centroid decides between the magnifying and minifying filter.
        const double cx = (p[0]->x + p[1]->x + p[2]->x) / 3.0, cy = (p[0]->y + p[1]->y + p[2]->y) / 3.0;
        double dudx = uPlane[k].dx, dudy = uPlane[k].dy, dvdx = vPlane[k].dx, dvdy = vPlane[k].dy;
        if (perspective) {
            // The planes hold u / w and v / w, so the slope of u itself comes from the quotient
            // rule, with u and 1 / w taken at the centroid.
            const double qc = q.At(cx, cy), uc = uPlane[k].At(cx, cy) / qc, vc = vPlane[k].At(cx, cy) / qc;
            dudx = (dudx - uc * q.dx) / qc;
            dudy = (dudy - uc * q.dy) / qc;
            dvdx = (dvdx - vc * q.dx) / qc;
            dvdy = (dvdy - vc * q.dy) / qc;
        }
        const double W = pixels_.Sampler(k).Width(), H = pixels_.Sampler(k).Height();
        // The longer of the texel steps for one pixel right and one pixel down. Steps of (2, 0)
        // and (0, 0.5) give 2, so the minifying filter is used.
        const double scale = std::max(std::hypot(dudx * W, dvdx * H), std::hypot(dudy * W, dvdy * H));
        linear[k] = pixels_.LinearFilter(k, scale);
    }

    const uint32_t* texPointers[kMaxStages] = {texels_[0], texels_[1]};
    float wOf[kChunk];
    for (int64_t y = yTop; y <= yBottom; ++y) {
        // Starts from the bounding box; each edge can only narrow the span.
        int64_t lo = xLeft, hi = xRight;
        for (const Edge& e : edges) {
            // Solves a * x + k >= 0 for x. With a = 512 and k = -1300 the first pixel is 3, since
            // 2 gives -276 and 3 gives 236. A negative a bounds the right end instead, and a
            // horizontal edge (a = 0) leaves the row as it is or empties it.
            if (e.a > 0)
                lo = std::max(lo, CeilDiv(-e.k, e.a));
            else if (e.a < 0)
                hi = std::min(hi, FloorDiv(e.k, -e.a));
            else if (e.k < 0)
                hi = lo - 1;
        }
        // Stepped before the test for an empty span, since a skipped row must still move the edges
        // on.
        for (Edge& e : edges)
            e.k += e.step;
        if (lo > hi)
            continue;
        const double py = double(y);
        // The row buffers take kChunk pixels, so longer spans are shaded in pieces.
        for (int64_t xs = lo; xs <= hi; xs += kChunk) {
            const int n = int(std::min<int64_t>(kChunk, hi - xs + 1));
            if (perspective) {
                // One reciprocal per pixel serves colours and texture coordinates alike.
                const double rowQ = q.c + q.dy * py;
                for (int i = 0; i < n; ++i)
                    wOf[i] = float(1.0 / (rowQ + q.dx * double(xs + i)));
            }
            auto eval = [&](const Plane& pl, int i) {
                const double v = pl.c + pl.dy * py + pl.dx * double(xs + i);
                return perspective ? v * wOf[i] : v;
            };
            if (!flat)
                for (int i = 0; i < n; ++i)
                    diffuse_[i] = PackColour(eval(colour[0], i), eval(colour[1], i), eval(colour[2], i),
                                             eval(colour[3], i));
            for (int k = 0; k < kMaxStages; ++k) {
                if (!active[k])
                    continue;
                const TextureSampler& s = pixels_.Sampler(k);
                // Linear filtering weighs texels from their centres: coordinate 2.5 less 0.5 is
                // exactly texel 2 with no weight on its neighbour. Point sampling takes the texel
                // the coordinate falls in.
                const double off = linear[k] ? 0.5 : 0.0, W = s.Width(), H = s.Height();
                const bool lin = linear[k];
                if (!perspective) {
                    // Affine: texel coordinates step by a constant along the row.
                    const double tu = (uPlane[k].c + uPlane[k].dy * py + uPlane[k].dx * double(xs)) * W - off;
                    const double tv = (vPlane[k].c + vPlane[k].dy * py + vPlane[k].dx * double(xs)) * H - off;
                    const double du = uPlane[k].dx * W, dv = vPlane[k].dx * H;
                    const double endU = tu + du * n, endV = tv + dv * n;
                    // kOne is 2^32. A coordinate of 1e7 texels becomes about 4.3e16, far below the
                    // int64 limit of about 9.2e18, so neither the start nor the steps up to the
                    // checked end can overflow.
                    constexpr double kRange = 1.0e7, kOne = 4294967296.0;
                    if (s.Clamps() && std::fabs(tu) < kRange && std::fabs(tv) < kRange && std::fabs(endU) < kRange &&
                        std::fabs(endV) < kRange) {
                        // 32.32 fixed point: an exact step, no float work per pixel.
                        s.SampleRow(std::llround(tu * kOne), std::llround(tv * kOne), std::llround(du * kOne),
                                    std::llround(dv * kOne), lin, n, texels_[k]);
                    } else {
                        // Wrapping or very large coordinates are worked out from the start of the
                        // chunk for each pixel, so rounding errors do not add up.
                        for (int i = 0; i < n; ++i)
                            texels_[k][i] = s.Sample(s.TapU(tu + du * i, lin), s.TapV(tv + dv * i, lin));
                    }
                } else {
                    for (int i = 0; i < n; ++i)
                        texels_[k][i] = s.Sample(s.TapU(eval(uPlane[k], i) * W - off, lin),
                                                 s.TapV(eval(vPlane[k], i) * H - off, lin));
                }
            }
            pixels_.ShadeRow(int(y), int(xs), n, flat ? nullptr : diffuse_, flatColour, texPointers);
        }
    }
}

// Draws an axis-aligned, evenly coloured rectangle without edge tests. Returns false, with nothing
// drawn, when the corners do not fit, and true when the quad is dealt with, including when it is
// culled, empty or clipped away. Equal w in all corners makes the mapping affine.
bool Rasterizer::TryRect(const ClipVertex* v[4])
{
    for (int i = 0; i < 4; ++i)
        if (!Finite(*v[i]) || !Inside(*v[i]) || v[i]->w != v[0]->w)
            return false;
    ScreenVertex s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = Project(*v[i]);

    // Columns (equal x) and rows (equal y) of the corners, by index.
    int colA[2], colB[2], rowA[2], rowB[2];
    // Corners 0 and 1 may share a column or a row, depending on the order in which the quad was
    // built; both layouts are reduced to the same column and row indices.
    if (s[0].fx == s[1].fx && s[2].fx == s[3].fx && s[0].fy == s[2].fy && s[1].fy == s[3].fy) {
        colA[0] = 0, colA[1] = 1, colB[0] = 2, colB[1] = 3;
        rowA[0] = 0, rowA[1] = 2, rowB[0] = 1, rowB[1] = 3;
    } else if (s[0].fy == s[1].fy && s[2].fy == s[3].fy && s[0].fx == s[2].fx && s[1].fx == s[3].fx) {
        colA[0] = 0, colA[1] = 2, colB[0] = 1, colB[1] = 3;
        rowA[0] = 0, rowA[1] = 1, rowB[0] = 2, rowB[1] = 3;
    } else {
        return false;
    }
    // Column A may lie to the right of column B, and row A below row B, in a mirrored quad. The
    // bounds below sort them, while the texture steps keep their sign.
    const int64_t xa = s[colA[0]].fx, xb = s[colB[0]].fx, ya = s[rowA[0]].fy, yb = s[rowB[0]].fy;
    if (xa == xb || ya == yb)
        return true; // no area: nothing to draw
    // The first triangle decides for both, as they have the same winding.
    const int64_t area = (s[1].fx - s[0].fx) * (s[2].fy - s[0].fy) - (s[2].fx - s[0].fx) * (s[1].fy - s[0].fy);
    if ((cull_ == D3DCULL_CW && area > 0) || (cull_ == D3DCULL_CCW && area < 0))
        return true;
    for (int i = 1; i < 4; ++i)
        for (int c = kAttrColour; c < kAttrColour + 4; ++c)
            if (s[i].attr[c] != s[0].attr[c])
                return false;
    for (int k = 0; k < kMaxStages; ++k) {
        if (!pixels_.UnitActive(k))
            continue;
        const int u = kAttrUV + 2 * k, vv = u + 1;
        // u must depend on the column alone and v on the row alone; a texture turned by 90 degrees
        // goes to the triangles.
        if (s[colA[0]].attr[u] != s[colA[1]].attr[u] || s[colB[0]].attr[u] != s[colB[1]].attr[u] ||
            s[rowA[0]].attr[vv] != s[rowA[1]].attr[vv] || s[rowB[0]].attr[vv] != s[rowB[1]].attr[vv])
            return false;
    }

    // The pixels whose centres lie in [left, right) x [top, bottom): the top-left rule on an
    // axis-aligned rectangle, exactly what its two triangles cover.
    const int64_t px0 = std::max<int64_t>(clip_.left, CeilDiv(std::min(xa, xb), 256));
    // The right edge is exclusive: at 10.0 pixels (2560) the last column is 9, at 2561 it is 10.
    const int64_t px1 = std::min<int64_t>(clip_.right - 1, CeilDiv(std::max(xa, xb), 256) - 1);
    const int64_t py0 = std::max<int64_t>(clip_.top, CeilDiv(std::min(ya, yb), 256));
    const int64_t py1 = std::min<int64_t>(clip_.bottom - 1, CeilDiv(std::max(ya, yb), 256) - 1);
    if (px0 > px1 || py0 > py1)
        return true;
    Wrote(px0, py0, px1, py1);
    const int nx = int(px1 - px0 + 1);
    const uint32_t colour = PackColour(s[0].attr[0], s[0].attr[1], s[0].attr[2], s[0].attr[3]);

    // How one texture unit maps pixels to texels, worked out once per rectangle. Contiguous
    // columns or rows need just a first index; other columns use the taps in scratch_, and other
    // rows compute v as they come.
    struct UnitMap {
        bool active = false, linear = false, contiguous = false, rowsContiguous = false;
        bool separable = false; // bilinear columns mixed once per texture row (ScaleKernels)
        int firstTexel = 0; // of a contiguous unit
        int firstRow = 0;   // of contiguous rows
        // v at row position yA, its change per row, yA itself, and the half texel taken off for
        // linear filtering.
        double vA = 0, dv = 0, yA = 0, offset = 0;
    } maps[kMaxStages];
    int activeUnits = 0, lastActive = 0;
    // Whether positions p0..p1 take consecutive texels from first on with no weight, t being the
    // texel coordinate at p0 and p1. The error against that is linear, so the two ends decide
    // (the same outcome as taps one by one).
    auto consecutive = [](double t0, double t1, int64_t p0, int64_t p1, bool linear, int size, int* first) {
        // The texel that position p0 should take, the nearest for linear filtering; l is the texel
        // p1 must then reach.
        const double f = linear ? std::floor(t0 + 0.5) : std::floor(t0);
        const double l = f + double(p1 - p0);
        bool ok;
        if (linear) {
            // Linear taps may stray from a texel centre by just under 1/512: 3.001 passes as texel
            // 3, 3.01 does not.
            const double tolerance = 1.0 / 512 - 1e-9;
            ok = std::fabs(t0 - f) < tolerance && std::fabs(t1 - l) < tolerance;
        } else {
            // For point sampling each end must fall within its own texel: 5.2 to 14.2 over ten
            // pixels takes texels 5 to 14.
            ok = t0 - f < 1.0 && t1 - l >= 0.0 && t1 - l < 1.0;
        }
        // The run must stay inside the texture, because contiguous texels are read without
        // wrapping or clamping.
        ok = ok && f >= 0 && l < size;
        *first = ok ? int(f) : 0;
        return ok;
    };
    for (int k = 0; k < kMaxStages; ++k) {
        UnitMap& m = maps[k];
        m.active = pixels_.UnitActive(k);
        if (!m.active)
            continue;
        const TextureSampler& sampler = pixels_.Sampler(k);
        const int u = kAttrUV + 2 * k;
        const double uA = s[colA[0]].attr[u], uB = s[colB[0]].attr[u];
        const double xA = s[colA[0]].x, xB = s[colB[0]].x;
        // Not zero in the divisor, as rectangles without width have returned. A mirrored texture
        // gives a negative step, which over more than one pixel is not contiguous.
        const double du = (uB - uA) / (xB - xA);
        m.vA = s[rowA[0]].attr[u + 1];
        m.yA = s[rowA[0]].y;
        m.dv = (double(s[rowB[0]].attr[u + 1]) - m.vA) / (s[rowB[0]].y - m.yA);
        // On an axis-aligned rectangle each texture axis follows one target axis, so the larger of
        // the two steps is the scale.
        const double scale = std::max(std::fabs(du) * sampler.Width(), std::fabs(m.dv) * sampler.Height());
        m.linear = pixels_.LinearFilter(k, scale);
        m.offset = m.linear ? 0.5 : 0.0;
        ++activeUnits;
        lastActive = k;
        // Unscaled on texel centres: columns (and rows) take consecutive texels with no weight.
        const double W = sampler.Width(), H = sampler.Height();
        // Measured at the first and last pixels left after clipping, so a sprite cut by the clip
        // rectangle starts at the right texel.
        m.contiguous = consecutive((uA + (double(px0) - xA) * du) * W - m.offset,
                                   (uA + (double(px1) - xA) * du) * W - m.offset, px0, px1, m.linear,
                                   sampler.Width(), &m.firstTexel);
        m.rowsContiguous = consecutive((m.vA + (double(py0) - m.yA) * m.dv) * H - m.offset,
                                       (m.vA + (double(py1) - m.yA) * m.dv) * H - m.offset, py0, py1, m.linear,
                                       sampler.Height(), &m.firstRow);
        if (m.contiguous)
            continue;
        // One tap per visible column, used again for all rows of the rectangle. The vectors live
        // in scratch_, so their memory can be reused by later draws.
        std::vector<AxisTap>& taps = scratch_.columnTaps[k];
        taps.resize(size_t(nx));
        for (int i = 0; i < nx; ++i) {
            const double uu = uA + (double(px0 + i) - xA) * du;
            taps[i] = sampler.TapU(uu * W - m.offset, m.linear);
        }
        // Mixing columns first and rows second rounds twice, so it is limited to blends that do
        // not enlarge the error. The pairs are built only once the other conditions hold.
        m.separable = m.linear && pixels_.BlendLinearInSource() &&
                      BuildColumnPairs(taps.data(), nx, sampler.Width(), &scratch_.pairs[k]);
        // Mixed rows are recognised by their row number alone. Those of an earlier rectangle or
        // texture would match wrongly, so both slots are emptied here.
        for (RasterScratch::MixedRow& mixed : scratch_.mixed[k])
            mixed.row = -1;
    }
    const bool writeMixed = activeUnits == 1 && maps[lastActive].separable &&
                            pixels_.WritesSamplesAsTheyStand(lastActive, colour);

    // The common sprite: one texture, unscaled in both directions, on texel centres.
    if (activeUnits == 1 && maps[lastActive].contiguous && maps[lastActive].rowsContiguous) {
        pixels_.ShadeTexelRect(int(py0), int(py1 - py0 + 1), int(px0), nx, lastActive, maps[lastActive].firstTexel,
                               maps[lastActive].firstRow, colour);
        return true;
    }
    const uint32_t* rows[kMaxStages] = {};
    for (int64_t y = py0; y <= py1; ++y) {
        AxisTap tapV[kMaxStages];
        // Stays true while the active units have contiguous columns and a row without weight; with
        // no active unit the row is drawn in the plain colour.
        bool direct = true;
        for (int k = 0; k < kMaxStages; ++k) {
            if (!maps[k].active)
                continue;
            const TextureSampler& sampler = pixels_.Sampler(k);
            if (maps[k].rowsContiguous) {
                // A single texel row with no weight on a second.
                tapV[k].i0 = tapV[k].i1 = maps[k].firstRow + int(y - py0);
                tapV[k].f = 0;
            } else {
                const double vv = maps[k].vA + (double(y) - maps[k].yA) * maps[k].dv;
                tapV[k] = sampler.TapV(vv * sampler.Height() - maps[k].offset, maps[k].linear);
            }
            direct = direct && maps[k].contiguous && tapV[k].f == 0;
        }
        if (writeMixed) {
            // Scaled, opaque: the mix of two rows goes straight into the target.
            const uint32_t *a = nullptr, *b = nullptr;
            // Without a weight the same row is asked for twice, which spares mixing a second row
            // that would not be used.
            MixedRows(lastActive, nx, tapV[lastActive].i0, tapV[lastActive].f ? tapV[lastActive].i1 : tapV[lastActive].i0,
                      &a, &b);
            // ShadeRow and its blend are passed over here, so the target's alpha fill has to be
            // applied in the mix.
            MixRows(a, b, tapV[lastActive].f, nx, pixels_.Target().AlphaFill(), pixels_.Target().Row(int(y)) + px0);
            continue;
        }
        if (direct) {
            // Unscaled and on texel centres: the texture rows are the samples.
            if (activeUnits == 1) {
                // The rows as a whole are not contiguous, but this one lies on a texture row and
                // can still use its opacity runs.
                pixels_.ShadeTexelRect(int(y), 1, int(px0), nx, lastActive, maps[lastActive].firstTexel,
                                       tapV[lastActive].i0, colour);
                continue;
            }
            for (int k = 0; k < kMaxStages; ++k)
                rows[k] = maps[k].active ? pixels_.Sampler(k).Row(tapV[k].i0) + maps[k].firstTexel : nullptr;
            pixels_.ShadeRow(int(y), int(px0), nx, nullptr, colour, rows);
            continue;
        }
        for (int start = 0; start < nx; start += kChunk) {
            const int n = std::min(kChunk, nx - start);
            for (int k = 0; k < kMaxStages; ++k) {
                // Inactive units get a valid pointer too, though ShadeRow does not read it.
                rows[k] = texels_[k];
                if (!maps[k].active)
                    continue;
                const TextureSampler& sampler = pixels_.Sampler(k);
                uint32_t* out = texels_[k];
                const uint32_t* r0 = sampler.Row(tapV[k].i0);
                if (maps[k].contiguous) {
                    // Consecutive texels, mixed between two rows.
                    const uint32_t* r1 = sampler.Row(tapV[k].i1);
                    // start counts from the left edge of the rectangle, as firstTexel does, so
                    // later chunks continue where the last one ended.
                    const int first = maps[k].firstTexel + start;
                    for (int i = 0; i < n; ++i)
                        out[i] = Lerp(r0[first + i], r1[first + i], tapV[k].f);
                    continue;
                }
                if (maps[k].separable) {
                    const uint32_t *a = nullptr, *b = nullptr;
                    // Asked for again in each chunk, but MixedRows prepares the full width nx and
                    // finds the rows held after the first chunk, so the columns are mixed once.
                    MixedRows(k, nx, tapV[k].i0, tapV[k].f ? tapV[k].i1 : tapV[k].i0, &a, &b);
                    if (tapV[k].f == 0)
                        rows[k] = a + start; // in line with a texture row: the mixed row is the samples
                    else
                        MixRows(a + start, b + start, tapV[k].f, n, 0, out);
                    continue;
                }
                const AxisTap* taps = scratch_.columnTaps[k].data() + start;
                if (tapV[k].f == 0) {
                    // A tap without weight takes its texel as it stands, sparing the mix.
                    for (int i = 0; i < n; ++i)
                        out[i] = taps[i].f == 0 ? r0[taps[i].i0] : Lerp(r0[taps[i].i0], r0[taps[i].i1], taps[i].f);
                } else {
                    const uint32_t* r1 = sampler.Row(tapV[k].i1);
                    const uint32_t fy = tapV[k].f;
                    for (int i = 0; i < n; ++i)
                        out[i] = Bilerp(r0[taps[i].i0], r0[taps[i].i1], r1[taps[i].i0], r1[taps[i].i1], taps[i].f, fy);
                }
            }
            pixels_.ShadeRow(int(y), int(px0) + start, n, nullptr, colour, rows);
        }
    }
    return true;
}

// Grows the written rectangle to include the given pixels. The arguments are inclusive while the
// stored right and bottom are exclusive: a first call with (10, 5) to (19, 9) stores 10, 5, 20,
// 10.
void Rasterizer::Wrote(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    RECT& w = written_;
    // A rectangle without width means nothing was written yet; taking the minimum with it would
    // wrongly pull in the corner at zero.
    if (w.left >= w.right) {
        w = RECT{LONG(x0), LONG(y0), LONG(x1 + 1), LONG(y1 + 1)};
        return;
    }
    w.left = std::min<LONG>(w.left, LONG(x0));
    w.top = std::min<LONG>(w.top, LONG(y0));
    w.right = std::max<LONG>(w.right, LONG(x1 + 1));
    w.bottom = std::max<LONG>(w.bottom, LONG(y1 + 1));
}

// Returns texture rows i0 and i1 with their columns already mixed, keeping the last two per unit.
// Going from rows 4 and 5 to rows 5 and 6 finds 5 held and mixes just 6, over row 4. The pointers
// hold until the next call for the same unit, which may refill a slot.
void Rasterizer::MixedRows(int unit, int count, int i0, int i1, const uint32_t** a, const uint32_t** b)
{
    RasterScratch::MixedRow* slots = scratch_.mixed[unit];
    auto held = [&](int row) -> RasterScratch::MixedRow* {
        for (int s = 0; s < 2; ++s)
            if (slots[s].row == row)
                return &slots[s];
        return nullptr;
    };
    auto mix = [&](RasterScratch::MixedRow* slot, int row) {
        slot->texels.resize(size_t(count));
        MixColumns(pixels_.Sampler(unit).Row(row), scratch_.pairs[unit], count, slot->texels.data());
        slot->row = row;
    };
    RasterScratch::MixedRow* first = held(i0);
    if (!first) {
        first = &slots[slots[0].row == i1 ? 1 : 0]; // keep the other row when it is still needed
        mix(first, i0);
    }
    RasterScratch::MixedRow* second = i1 == i0 ? first : held(i1);
    if (!second) {
        // Takes the slot that first does not use; otherwise the row just found or mixed for a
        // would be overwritten.
        second = first == &slots[0] ? &slots[1] : &slots[0];
        mix(second, i1);
    }
    *a = first->texels.data();
    *b = second->texels.data();
}

// Shades one pixel of a line, dropping it outside the clip rectangle. attr holds values already
// divided back from perspective.
void Rasterizer::ShadePixel(int x, int y, const float* attr)
{
    if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom)
        return;
    Wrote(x, y, x, y);
    uint32_t diffuse = PackColour(attr[0], attr[1], attr[2], attr[3]);
    const uint32_t* rows[kMaxStages] = {texels_[0], texels_[1]};
    for (int k = 0; k < kMaxStages; ++k) {
        if (!pixels_.UnitActive(k))
            continue;
        // A scale of 0 is never above 1, so lines use the magnifying filter.
        const bool linear = pixels_.LinearFilter(k, 0.0);
        texels_[k][0] = pixels_.Sampler(k).Sample(attr[kAttrUV + 2 * k], attr[kAttrUV + 2 * k + 1], linear);
    }
    // The colour goes in as a one-pixel row, so an untextured line takes the direct blend in
    // ShadeRow.
    pixels_.ShadeRow(y, x, 1, &diffuse, diffuse, rows);
}

// Clips the line as a range of t, then steps one pixel at a time along its longer axis. The end
// pixel is left out unless lastPixel asks for it, so joined lines do not draw their common point
// twice.
void Rasterizer::DrawLine(const ClipVertex& a, const ClipVertex& b, bool lastPixel)
{
    if (!Finite(a) || !Finite(b))
        return;
    // The part of the line still visible, as fractions of the way from a to b.
    double t0 = 0.0, t1 = 1.0;
    for (int plane = 0; plane < kPlaneCount; ++plane) {
        const double da = Distance(a, plane), db = Distance(b, plane);
        if (da < 0.0 && db < 0.0)
            return;
        // Entering moves the start up, leaving moves the end down: distances -1 and 3 put the
        // start at 0.25.
        if (da < 0.0)
            t0 = std::max(t0, da / (da - db));
        else if (db < 0.0)
            t1 = std::min(t1, da / (da - db));
    }
    // The line crosses some planes but misses the volume, as when it passes outside a corner.
    if (t0 > t1)
        return;
    // If the end was clipped off, the last pixel of the line is not the one reached here.
    const bool last = lastPixel && t1 >= 1.0;
    const ScreenVertex sa = Project(t0 > 0.0 ? Mix(a, b, t0) : a);
    const ScreenVertex sb = Project(t1 < 1.0 ? Mix(a, b, t1) : b);
    const double dx = sb.x - sa.x, dy = sb.y - sa.y;

    float attr[kAttrCount];
    // Interpolates attr / w and 1 / w linearly on the screen and divides, which keeps perspective.
    // The array is shared, so a result holds until the next call.
    auto at = [&](double s) {
        const double q = sa.invW + (sb.invW - sa.invW) * s;
        for (int i = 0; i < kAttrCount; ++i)
            attr[i] = float((sa.attr[i] * sa.invW + (sb.attr[i] * sb.invW - sa.attr[i] * sa.invW) * s) / q);
        return attr;
    };
    // Stepping along the longer axis moves the other by at most one pixel per step, so the line
    // has no gaps.
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double start = xMajor ? sa.x : sa.y, end = xMajor ? sb.x : sb.y;
    const double minorStart = xMajor ? sa.y : sa.x, minorDelta = xMajor ? dy : dx;
    const double majorDelta = xMajor ? dx : dy;
    const int64_t first = int64_t(std::floor(start + 0.5)), stop = int64_t(std::floor(end + 0.5));
    const int64_t step = stop >= first ? 1 : -1;
    // From 2.0 to 6.0 this gives 4, pixels 2 to 5, or 5 with the last pixel. Backwards, step is -1
    // and pixels 6 to 3 are drawn.
    const int64_t count = (stop - first) * step + (last ? 1 : 0);
    // Pixels beyond the clip rectangle are skipped one by one; the guard band bounds the count.
    for (int64_t j = 0; j < count; ++j) {
        const int64_t major = first + j * step;
        // A line shorter than one pixel may have no length to divide by. The clamp is needed
        // because rounding can put the first pixel before the start: 2.4 begins at pixel 2.
        const double s = majorDelta == 0.0 ? 0.0 : std::clamp((double(major) - start) / majorDelta, 0.0, 1.0);
        const int64_t minor = int64_t(std::floor(minorStart + s * minorDelta + 0.5));
        const int64_t px = xMajor ? major : minor, py = xMajor ? minor : major;
        // Tested before at(s), so pixels outside cost no attribute work.
        if (px < clip_.left || px >= clip_.right || py < clip_.top || py >= clip_.bottom)
            continue;
        ShadePixel(int(px), int(py), at(s));
    }
}

} // namespace platform::d3d9
