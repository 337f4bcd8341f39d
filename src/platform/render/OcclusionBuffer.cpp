/*
 * Rasterises big boxes into a small depth picture on the CPU and answers whether another box could
 * show past them. begin() stores the view and clears the picture, addBox() sends the faces through
 * triangle() and rasterise(), and visible() reads the texels. Occluders and questions are
 * projected with the same matrix, so their depths compare directly. An occluder counts only for
 * questions asked after it was added. Unclear cases are answered as visible, because a wrong
 * "hidden" would make an object vanish while a wrong "visible" only costs a draw.
 */
#include "platform/render/OcclusionBuffer.h"

#include <algorithm>
#include <cmath>

namespace nr::render {

namespace {

// Behind every depth an occluder can write: what lies this much beyond an occluder's surface is hidden.
constexpr float kDepthSlack = 1e-5f;

}  // namespace

void OcclusionBuffer::begin(const Mat4& viewProj, Vec3 eye, int width, int height) {
    viewProj_ = viewProj;
    eye_ = eye;
    width_ = std::max(1, width), height_ = std::max(1, height);
    // 1 is the far plane, so whatever lies nearer replaces it. The sizes are at least 1, so after
    // begin() the picture is never empty.
    depth_.assign(size_t(width_) * size_t(height_), 1.0f);
}

void OcclusionBuffer::addBox(const float r[12]) {
    // The matrix comes row by row, so its columns are every fourth value: three full edge vectors
    // and the centre. The box reaches half an edge to either side of the centre.
    const Vec3 c0{r[0], r[4], r[8]}, c1{r[1], r[5], r[9]}, c2{r[2], r[6], r[10]};
    const Vec3 t{r[3], r[7], r[11]};
    const Vec3 axis[3] = {c0, c1, c2};
    // A mirrored matrix makes the cross products point inwards. Edges x, y and -z give -x as the
    // first normal, and the flip turns it back to +x.
    const float flip = dot(c0, cross(c1, c2)) < 0 ? -1.0f : 1.0f;
    const Vec3 normal[3] = {cross(c1, c2) * flip, cross(c2, c0) * flip, cross(c0, c1) * flip};
    auto clip = [&](Vec3 p) {
        const float* m = viewProj_.m;
        return Clip{
            m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
    };
    for (int f = 0; f < 6; ++f) {
        // Faces pair up by axis, even ones on the plus side and odd ones on the minus side: face 3
        // is the minus side of axis 1.
        const int a = f / 2;
        const float s = (f & 1) ? -1.0f : 1.0f;
        const Vec3 centre = t + axis[a] * (0.5f * s);
        // Only the sign matters, so the normals need no unit length. An eye inside the box is
        // behind all six faces, and the box then hides nothing.
        if (dot(eye_ - centre, normal[a] * s) <= 0) continue;
        const Vec3 u = axis[(a + 1) % 3] * 0.5f, v = axis[(a + 2) % 3] * 0.5f;
        Clip q[4] = {clip(centre - u - v), clip(centre + u - v), clip(centre + u + v), clip(centre - u + v)};
        triangle(q[0], q[1], q[2]);
        triangle(q[0], q[2], q[3]);
    }
}

void OcclusionBuffer::triangle(Clip a, Clip b, Clip c) {
    // Clipped at the near plane (z = -w); a corner behind it would project to nonsense.
    const Clip in[3] = {a, b, c};
    // Cutting a triangle with one plane leaves at most four corners: three when one corner is in
    // front, four when two are.
    Clip out[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const Clip& p = in[i];
        const Clip& q = in[(i + 1) % 3];
        const float dp = p.z + p.w, dq = q.z + q.w;
        if (dp >= 0) out[n++] = p;
        if ((dp >= 0) != (dq >= 0)) {
            // One distance is negative and the other is not, so the divisor cannot be zero.
            // Distances 1 and -3 give t = 0.25, a quarter of the way from p to q.
            const float t = dp / (dp - dq);
            out[n++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t,
                        p.w + (q.w - p.w) * t};
        }
    }
    if (n < 3) return;
    rasterise(out);
    if (n == 4) {
        // The cut shape is convex and its corners are in order, so a fan from the first corner
        // covers it.
        const Clip second[3] = {out[0], out[2], out[3]};
        rasterise(second);
    }
}

void OcclusionBuffer::rasterise(const Clip* v) {
    float x[3], y[3], z[3];
    for (int i = 0; i < 3; ++i) {
        const float iw = 1.0f / std::max(v[i].w, 1e-6f);
        // From -1 .. 1 to texels: in a picture 256 wide, 0 lands at 128 and 0.5 at 192. y is not
        // flipped, so row 0 is the bottom.
        x[i] = (v[i].x * iw * 0.5f + 0.5f) * float(width_);
        y[i] = (v[i].y * iw * 0.5f + 0.5f) * float(height_);
        z[i] = v[i].z * iw;
    }
    const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    // A triangle seen edge-on covers no texels, and its area would make the division below blow
    // up.
    if (std::fabs(area) < 1e-8f) return;
    const float inv = 1.0f / area;
    const int x0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}))));
    const int x1 = std::min(width_ - 1, int(std::ceil(std::max({x[0], x[1], x[2]}))));
    const int y0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}))));
    const int y1 = std::min(height_ - 1, int(std::ceil(std::max({y[0], y[1], y[2]}))));
    // Edge functions at texel centres, each divided by the area so that both windings count and the
    // three are the barycentric weights of the corners facing them.
    auto edge = [&](int i, int j, float px, float py) {
        return ((x[j] - x[i]) * (py - y[i]) - (px - x[i]) * (y[j] - y[i])) * inv;
    };
    for (int ty = y0; ty <= y1; ++ty) {
        const float py = float(ty) + 0.5f;
        float* row = &depth_[size_t(ty) * size_t(width_)];
        for (int tx = x0; tx <= x1; ++tx) {
            const float px = float(tx) + 0.5f;
            const float w0 = edge(1, 2, px, py), w1 = edge(2, 0, px, py), w2 = edge(0, 1, px, py);
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // Depth after the division by w is linear across the screen, so the plain weights give
            // it without perspective correction.
            const float d = w0 * z[0] + w1 * z[1] + w2 * z[2];
            if (d < row[tx]) row[tx] = std::max(d, -1.0f);
        }
    }
}

bool OcclusionBuffer::visible(Vec3 mn, Vec3 mx) const {
    if (depth_.empty()) return true;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f, nearest = 1e30f;
    const float* m = viewProj_.m;
    for (int i = 0; i < 8; ++i) {
        const Vec3 p{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
        const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float cz = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (cz + cw <= 0 || cw <= 1e-6f) return true;  // reaches the near plane: in front of everything
        const float iw = 1.0f / cw;
        x0 = std::min(x0, cx * iw), x1 = std::max(x1, cx * iw);
        y0 = std::min(y0, cy * iw), y1 = std::max(y1, cy * iw);
        nearest = std::min(nearest, cz * iw);
    }
    // One texel wider all round: the occluders were sampled at texel centres.
    const int tx0 = std::max(0, int(std::floor((x0 * 0.5f + 0.5f) * float(width_))) - 1);
    const int tx1 = std::min(width_ - 1, int(std::floor((x1 * 0.5f + 0.5f) * float(width_))) + 1);
    const int ty0 = std::max(0, int(std::floor((y0 * 0.5f + 0.5f) * float(height_))) - 1);
    const int ty1 = std::min(height_ - 1, int(std::floor((y1 * 0.5f + 0.5f) * float(height_))) + 1);
    // A box beyond the picture has no texels to compare, so it counts as visible; this is no
    // substitute for a frustum test.
    if (tx0 > tx1 || ty0 > ty1) return true;
    // The whole outline is tested at the depth of the nearest corner. With that at 0.95, a texel
    // of 0.9 hides its part, while an empty texel of 1 shows the box. The slack also keeps an
    // occluder from being hidden by its own faces.
    const float limit = nearest - kDepthSlack;
    for (int ty = ty0; ty <= ty1; ++ty) {
        const float* row = &depth_[size_t(ty) * size_t(width_)];
        for (int tx = tx0; tx <= tx1; ++tx)
            if (row[tx] >= limit) return true;
    }
    return false;
}

}  // namespace nr::render
