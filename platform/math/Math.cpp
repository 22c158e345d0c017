/*
 * Implements the vector, quaternion and matrix operations behind positions, poses and cameras,
 * plus two damped followers. Quaternion and matrix products both apply the right operand first,
 * and the formulas for rotating a vector or building a matrix take unit quaternions, which is why
 * the functions that build or blend rotations mostly end by normalising. Degenerate input, such as
 * a zero length or a singular matrix, is generally caught by a small threshold and given a plain
 * fallback. Apart from the velocity that smoothDamp updates for its caller, no state survives a
 * call.
 */
#include "platform/math/Math.h"

#include <bit>
#include <cstdint>

namespace sf {

float angleBetween(Vec3 a, Vec3 b) {
    float la = a.length(), lb = b.length();
    if (la < 1e-9f || lb < 1e-9f) return 0.f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN.
    float c = std::clamp(dot(a, b) / (la * lb), -1.f, 1.f);
    return std::acos(c) * kRadToDeg;
}

// Splits each vector into direction and length, rotates the first and blends the second. From (0,
// 0, 1) to (3, 0, 0) at t 0.5 the length is 2 and the turn is 45 degrees about +y, giving about
// (1.41, 0, 1.41).
Vec3 slerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    float la = a.length(), lb = b.length();
    float len = la + (lb - la) * t;
    // A zero vector has no direction to turn from or to, so the blend is a straight line.
    if (la < 1e-9f || lb < 1e-9f) return lerp(a, b, t);
    Vec3 da = a / la, db = b / lb;
    float c = std::clamp(dot(da, db), -1.f, 1.f);
    float theta = std::acos(c);
    // Nearly equal directions give a cross product too short to serve as an axis.
    if (theta < 1e-6f) return da * len;
    Vec3 axis = cross(da, db);
    if (axis.lengthSquared() < 1e-12f) {
        // Opposite directions: any perpendicular axis is a shortest arc.
        axis = cross(da, Vec3::up());
        // When the vectors lie along y, the cross product with up vanishes too; right is then
        // perpendicular to them.
        if (axis.lengthSquared() < 1e-12f) axis = cross(da, Vec3::right());
    }
    Quat q = Quat::angleAxis(theta * t * kRadToDeg, axis.normalized());
    return (q * da) * len;
}

// The axis may have any usable length, since it is normalised here. The quaternion holds half the
// angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    float h = degrees * kDegToRad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

namespace {
// Sine and cosine of half the angle, as angleAxis takes them. A zero angle's are exactly its
// own zero and one, so a turn about one axis (most animated ones) costs one sine and cosine.
void halfTurn(float degrees, float& s, float& c) {
    float h = degrees * kDegToRad * 0.5f;
    if (h == 0) {
        s = h;
        c = 1;
    } else {
        s = std::sin(h);
        c = std::cos(h);
    }
}

// Hamilton product: rotating by the result equals rotating by b and then by a. It does not
// normalise.
inline Quat mul(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
}  // namespace

Quat Quat::euler(Vec3 d) {
    // A turn about one axis, the other two angles +0 (an animated limb, a door, a drum): the
    // composition below multiplies by two identity turns, which for a sine and a cosine that
    // are neither zero nor NaN leaves exactly (s, c) on that axis and +0 on the others (the
    // signed zeros of the products cancel to +0 in every order the products are summed), and
    // its normalisation divides by sqrt(s * s + c * c). Written out, it is the same bits for
    // a quarter of the work.
    const uint32_t bx = std::bit_cast<uint32_t>(d.x), by = std::bit_cast<uint32_t>(d.y), bz = std::bit_cast<uint32_t>(d.z);
    // With all three angles +0 this picks axis 0, but the half angle is then zero and control
    // falls through to the general path.
    const int axis = (by | bz) == 0 ? 0 : (bx | bz) == 0 ? 1 : (bx | by) == 0 ? 2 : -1;
    if (axis >= 0) {
        const float h = d[axis] * kDegToRad * 0.5f;
        if (h != 0) {
            const float s = std::sin(h), c = std::cos(h);
            if (std::fabs(s) > 0 && std::fabs(c) > 0) {
                const float l = std::sqrt(s * s + c * c);
                Quat q{0, 0, 0, c / l};
                (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = s / l;
                return q;
            }
        }
    }
    // angleAxis about each unit axis, written out (a unit axis normalises to itself): the
    // same operations on the same values, so the same bits as composing angleAxis calls.
    float sx, cx, sy, cy, sz, cz;
    halfTurn(d.x, sx, cx);
    halfTurn(d.y, sy, cy);
    halfTurn(d.z, sz, cz);
    // The products with 0.f are deliberate: a negative sine yields -0, just as angleAxis would
    // produce.
    Quat qx{sx, 0.f * sx, 0.f * sx, cx};
    Quat qy{0.f * sy, sy, 0.f * sy, cy};
    Quat qz{0.f * sz, 0.f * sz, sz, cz};
    // The right operand acts first, so this nesting gives roll, then pitch, then yaw.
    return mul(mul(qy, qx), qz).normalized();
}

// Since fmod keeps the sign, -90 stays -90 and becomes 270. Values within 1e-4 of 360 become 0,
// which also catches a tiny negative angle that rounds to 360 after the addition.
static float wrap360(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0) a += 360.f;
    if (a >= 360.f - 1e-4f) a = 0.f;
    return a;
}

Vec3 Quat::eulerAngles() const {
    // Inverse of R = Ry * Rx * Rz.
    Quat q = normalized();
    // This is the sine of the pitch, the negated row 1, column 2 entry of the rotation matrix.
    float sinx = 2.f * (q.w * q.x - q.y * q.z);
    sinx = std::clamp(sinx, -1.f, 1.f);
    float ex, ey, ez;
    if (std::fabs(sinx) > 0.99999f) {
        // Gimbal lock: put everything into yaw.
        ex = std::asin(sinx);
        // At a pitch of 90 or -90 degrees yaw and roll turn about the same line, so only their
        // combination can be recovered. With roll set to zero the matrix's first column is (cos
        // yaw, 0, -sin yaw), and yaw is read from that.
        ey = std::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z));
        ez = 0.f;
    } else {
        ex = std::asin(sinx);
        // Both atan2 arguments carry the same factor, the cosine of the pitch, which cancels. It
        // is positive here because asin keeps the pitch between -90 and 90 degrees.
        ey = std::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z));
    }
    return {wrap360(ex * kRadToDeg), wrap360(ey * kRadToDeg), wrap360(ez * kRadToDeg)};
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    // A quaternion too short to normalise becomes the identity rather than a division by almost
    // zero.
    if (l < 1e-9f) return {};
    return {x / l, y / l, z / l, w / l};
}

// Builds an orthonormal right, up, forward basis and converts that matrix to a quaternion. A zero
// forward gives the identity.
Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.lengthSquared() < 1e-12f) return {};
    Vec3 r = cross(up, f);
    // When up is parallel to forward, as when looking straight up with the default up, world z
    // takes its place to define right.
    if (r.lengthSquared() < 1e-12f) r = cross(Vec3::forward(), f);
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch solves first for a component known to be large, so the division by s, four times
    // that component, stays well conditioned. Looking along -z gives diagonal (-1, 1, -1): the
    // trace is negative, the third branch runs with s = 4, and the result is (0, 1, 0, 0), a half
    // turn about y.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.f) * 2.f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat operator*(Quat a, Quat b) { return mul(a, b); }

// Expands q * v * inverse(q) into two cross products, which avoids building a matrix. It holds for
// unit quaternions only; any other length distorts the result.
Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.f;
    return v + t * q.w + cross(u, t);
}

float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    float c = dot(a, b);
    // q and -q are the same rotation. Negating one when the dot product is negative makes the
    // blend take the shorter way round.
    if (c < 0) { b = {-b.x, -b.y, -b.z, -b.w}; c = -c; }
    // For close rotations sin(th) nears zero and would ruin the weights below, so a normalised
    // straight blend stands in. The limit is an angle of about 1.8 degrees between the
    // quaternions, or 3.6 degrees of rotation.
    if (c > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float th = std::acos(c);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float angleBetween(Quat a, Quat b) {
    // The absolute value treats q and -q as equal, so the result lies in 0..180. The cap at 1
    // keeps rounding from making acos return NaN.
    float c = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.f);
    return 2.f * std::acos(c) * kRadToDeg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = angleBetween(from, to);
    // Ends exactly on the target and avoids dividing by a zero angle. Otherwise the step is a
    // fraction of the arc: 90 degrees apart with a limit of 30 gives t = 1/3. A negative limit is
    // clamped to 0 inside slerp, so nothing turns.
    if (angle < 1e-4f) return to;
    return slerp(from, to, std::min(1.f, maxDegrees / angle));
}

// Equals translation * rotation * scale: a point is scaled, then rotated, then moved. Each of the
// first three columns is a rotated axis times its scale factor. q must be of unit length.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.m[0] = (1 - 2 * (yy + zz)) * s.x;
    r.m[1] = (2 * (xy + wz)) * s.x;
    r.m[2] = (2 * (xz - wy)) * s.x;
    r.m[3] = 0;
    r.m[4] = (2 * (xy - wz)) * s.y;
    r.m[5] = (1 - 2 * (xx + zz)) * s.y;
    r.m[6] = (2 * (yz + wx)) * s.y;
    r.m[7] = 0;
    r.m[8] = (2 * (xz + wy)) * s.z;
    r.m[9] = (2 * (yz - wx)) * s.z;
    r.m[10] = (1 - 2 * (xx + yy)) * s.z;
    r.m[11] = 0;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1;
    return r;
}

// Depth maps n to -1 and f to +1 after the divide by w. n and f are positive distances and must
// differ, and aspect is width over height. A fovY of 90 degrees gives t = 1.
Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
    // Right-handed clip space as OpenGL expects; the view matrix flips z for our left-handed world.
    Mat4 r;
    float t = 1.f / std::tan(fovY * kDegToRad * 0.5f);
    // A new Mat4 is the identity; its 1 in m[15] would otherwise be added to w.
    for (float& v : r.m) v = 0;
    r.m[0] = t / aspect;
    r.m[5] = t;
    r.m[10] = (f + n) / (n - f);
    // Copies -z into w, so the later divide shrinks things with distance.
    r.m[11] = -1;
    r.m[14] = 2 * f * n / (n - f);
    return r;
}

// Maps each range linearly onto -1..1, relying on the identity for the entries not set. With l = 0
// and rr = 200, x = 50 becomes 0.01 * 50 - 1 = -0.5. Opposite bounds must differ.
Mat4 Mat4::orthographic(float l, float rr, float b, float t, float n, float f) {
    Mat4 r;
    r.m[0] = 2 / (rr - l);
    r.m[5] = 2 / (t - b);
    r.m[10] = -2 / (f - n);
    r.m[12] = -(rr + l) / (rr - l);
    r.m[13] = -(t + b) / (t - b);
    r.m[14] = -(f + n) / (f - n);
    return r;
}

// The rows are the camera's axes, and the last column moves the eye to the origin. eye and target
// must differ, and up must not be parallel to the line between them, or the basis collapses to
// zero rows.
Mat4 Mat4::lookAt(Vec3 eye, Vec3 target, Vec3 up) {
    // View matrix for a left-handed world viewed by a right-handed GL camera looking down -z.
    Vec3 f = (target - eye).normalized();
    Vec3 r = cross(up, f).normalized();
    Vec3 u = cross(f, r);
    Mat4 m;
    m.at(0, 0) = r.x; m.at(0, 1) = r.y; m.at(0, 2) = r.z; m.at(0, 3) = -dot(r, eye);
    m.at(1, 0) = u.x; m.at(1, 1) = u.y; m.at(1, 2) = u.z; m.at(1, 3) = -dot(u, eye);
    // Forward is negated so that points ahead of the eye get a negative z, which is what
    // perspective expects; the translation term changes sign with it.
    m.at(2, 0) = -f.x; m.at(2, 1) = -f.y; m.at(2, 2) = -f.z; m.at(2, 3) = dot(f, eye);
    m.at(3, 0) = 0; m.at(3, 1) = 0; m.at(3, 2) = 0; m.at(3, 3) = 1;
    return m;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Only projective matrices need the divide; affine ones give w = 1 and skip it. A w near zero
    // has no finite image, so the undivided coordinates are returned.
    if (std::fabs(w) > 1e-9f && w != 1.f) return {x / w, y / w, z / w};
    return {x, y, z};
}

// Leaves out the translation column and the divide, as fits directions and offsets; scale still
// applies, so a unit vector may not stay one.
Vec3 Mat4::transformVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            // Row rr of a times column c of b. In this column-major layout k * 4 + rr walks along
            // a row and c * 4 + k down a column.
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + rr] * b.m[c * 4 + k];
            r.m[c * 4 + rr] = s;
        }
    return r;
}

Mat4 Mat4::inverse() const {
    const float* a = m;
    float inv[16];
    // The sixteen entries form the adjugate, the transposed matrix of cofactors. Dividing it by
    // the determinant gives the inverse, which works for projections as well as for poses.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands the determinant along the first column of the matrix, reusing cofactors already
    // computed.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A singular matrix yields the identity, with no other signal to the caller. The limit is
    // absolute: a uniform scale of 1e-5 has a determinant of 1e-15 and counts as singular.
    if (std::fabs(det) < 1e-12f) return r;
    det = 1.f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
    return r;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Critically damped spring (Game Programming Gems 4, 1.10), clamped so it never overshoots.
    smoothTime = std::max(0.0001f, smoothTime);
    // No time has passed, so velocity stays as it is; the division by dt further down also needs
    // this.
    if (dt <= 0) return current;
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Both sides agree when the step went past the target, whichever direction it came from.
    if ((target - current > 0.f) == (out > target)) {
        out = target;
        // out has just been set to target, so this stores zero and the next call starts at rest.
        velocity = (out - target) / dt;
    }
    return out;
}

// The scalar step applied to the whole vector with one shared decay. Velocity across the line to
// the target is kept, so the path may curve; overshoot is judged only along that line.
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (dt <= 0) return current;
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * e;
    Vec3 out = target + (change + temp) * e;
    // Never overshoot: if the step crossed the target, stop on it.
    if (dot(target - current, out - target) > 0.f) {
        out = target;
        velocity = Vec3{};
    }
    return out;
}

}  // namespace sf
