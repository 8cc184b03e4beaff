/*
 * Checks vectors, scalar helpers, quaternions, colours and matrices against hand-worked values,
 * closed forms and round trips. Comparisons with a tolerance go through four predicate functions,
 * wrapped in macros, that report both expressions with their values; exact ones use EXPECT_EQ and
 * print through the PrintTo overloads. The tests share just these helpers and a few constants, so
 * they can run in any order. Together they pin down the conventions that callers rely on: x right,
 * y up, z forward, angles in degrees, roll before pitch before yaw, and column-major matrices.
 */
#include "host/math/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace host {

// Readable failure output for EXPECT_EQ.
static void PrintTo(const Vector3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
// GoogleTest finds these overloads by argument-dependent lookup in the namespace of the printed
// type. That lookup does not reach into the unnamed namespace below, so they have to stay outside
// it.
static void PrintTo(const Vector2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
static void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
static void PrintTo(const Color& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace {

// An absolute tolerance, about 84 float steps at a value of 1. It suits results near unit size;
// larger values below get a wider one.
constexpr float kEps = 1e-5f;
// Passed to smoothDamp as the speed limit when a test wants no limit.
constexpr float kInf = std::numeric_limits<float>::infinity();
// sin and cos of 45, 22.5 and 11.25 degrees.
constexpr float kS45 = 0.70710678f;
// A quaternion holds the sine and cosine of half its angle, so a turn by 45 degrees is checked
// with the values for 22.5.
constexpr float kS22 = 0.38268343f, kC22 = 0.92387953f;
// Half of 22.5 degrees, which is a quarter of the way to a 90 degree turn.
constexpr float kS11 = 0.19509032f, kC11 = 0.98078528f;

::testing::AssertionResult vecNear(const char* aExpr, const char* bExpr, const char*, Vector3 a, Vector3 b,
                                   float eps) {
    // Each component is compared by itself. A NaN makes its comparison false and so ends in the
    // failure below.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    // The unnamed third parameter is the text of the tolerance expression, which GoogleTest passes
    // along and the message leaves out.
    return ::testing::AssertionFailure() << aExpr << " = (" << a.x << ", " << a.y << ", " << a.z << ") but "
                                         << bExpr << " = (" << b.x << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult quatNear(const char* aExpr, const char* bExpr, const char*, Quaternion a,
                                    Quaternion b, float eps) {
    // This comparison takes q and -q as equal, because both stand for the same rotation and a
    // computed result may come out with either sign.
    if (approximatelyEqual(a, b, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << aExpr << " = (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") but " << bExpr
           << " = (" << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Read-back angles must lie in [0, 360) and match up to wrapping, so that 359.99999 matches 0.
::testing::AssertionResult eulerNear(const char* aExpr, const char* bExpr, const char*, Vector3 a, Vector3 b,
                                     float eps) {
    // The range has to be checked first: deltaAngle ignores whole turns, so it would accept -10
    // where 350 is required.
    for (const float v : {a.x, a.y, a.z}) {
        // Written as a negated range test so that NaN, which fails both comparisons, is reported
        // too.
        if (!(v >= 0.0f && v < 360.0f))
            return ::testing::AssertionFailure() << aExpr << " has " << v << ", outside [0, 360)";
    }
    if (std::fabs(deltaAngle(a.x, b.x)) <= eps && std::fabs(deltaAngle(a.y, b.y)) <= eps &&
        std::fabs(deltaAngle(a.z, b.z)) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << aExpr << " = (" << a.x << ", " << a.y << ", " << a.z << ") but "
                                         << bExpr << " = (" << b.x << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult matNear(const char* aExpr, const char* bExpr, const char*, const Matrix4& a,
                                   const Matrix4& b, float eps) {
    // Stops at the first element that differs. The index is the flat column-major one, so m[13]
    // means row 1 of column 3.
    for (int i = 0; i < 16; ++i) {
        // Negating the test makes a NaN element count as a difference; asking for a distance
        // greater than eps would let it pass.
        if (!(std::fabs(a.m[i] - b.m[i]) <= eps))
            return ::testing::AssertionFailure() << aExpr << " and " << bExpr << " differ at m[" << i
                                                 << "]: " << a.m[i] << " vs " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

// These macros hand the source text of their arguments to the predicates, so a failure names the
// expressions as written in the test.
#define EXPECT_VEC_NEAR(a, b, eps) EXPECT_PRED_FORMAT3(vecNear, a, b, eps)
#define EXPECT_QUAT_NEAR(a, b, eps) EXPECT_PRED_FORMAT3(quatNear, a, b, eps)
#define EXPECT_EULER_NEAR(a, b, eps) EXPECT_PRED_FORMAT3(eulerNear, a, b, eps)
// With a tolerance of 0 this demands equal values, though 0 and -0 still match.
#define EXPECT_MAT_NEAR(a, b, eps) EXPECT_PRED_FORMAT3(matNear, a, b, eps)

// ---------------------------------------------------------------------------------------------------------
// Vector3, Vector2

TEST(Vector3, Arithmetic) {
    // Small whole numbers keep the results exact in float, so plain equality can be used without a
    // tolerance.
    const Vector3 a{1, 2, 3};
    const Vector3 b{4, -5, 6};
    EXPECT_EQ(a + b, Vector3(5, -3, 9));
    EXPECT_EQ(a - b, Vector3(-3, 7, -3));
    EXPECT_EQ(-a, Vector3(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
    EXPECT_EQ(a / 2.0f, Vector3(0.5f, 1, 1.5f));
    // 1 * 4 + 2 * -5 + 3 * 6 = 12.
    EXPECT_EQ(dot(a, b), 12.0f);
    // The first component is 2 * 6 - 3 * -5 = 27; swapping the operands would flip all three
    // signs.
    EXPECT_EQ(cross(a, b), Vector3(27, 6, -13));
    EXPECT_EQ(scale(a, b), Vector3(4, -10, 18));
    EXPECT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
    EXPECT_EQ(Vector3(3, 4, 0).sqrMagnitude(), 25.0f);
    EXPECT_EQ(distance(Vector3(1, 1, 1), Vector3(4, 5, 1)), 5.0f);

    Vector3 c = a;
    c += b;
    EXPECT_EQ(c, Vector3(5, -3, 9));
    // Subtracting b brings c back to (1, 2, 3), and the tripling that follows gives the (3, 6, 9)
    // checked next.
    c -= b;
    c *= 3.0f;
    EXPECT_EQ(c, Vector3(3, 6, 9));
    c /= 3.0f;
    EXPECT_EQ(c, a);

    // Equality is exact: one ulp apart is different.
    EXPECT_NE(a, Vector3(1, 2, std::nextafter(3.0f, 4.0f)));
}

TEST(Vector3, AxesAreRightUpForward) {
    EXPECT_EQ(Vector3::right(), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::up(), Vector3(0, 1, 0));
    EXPECT_EQ(Vector3::forward(), Vector3(0, 0, 1));
    EXPECT_EQ(Vector3::left(), -Vector3::right());
    EXPECT_EQ(Vector3::down(), -Vector3::up());
    EXPECT_EQ(Vector3::back(), -Vector3::forward());
    EXPECT_EQ(Vector3::zero(), Vector3());
    EXPECT_EQ(Vector3::one(), Vector3(1, 1, 1));
    // The three products run in the cycle x, y, z. With x right, y up and z forward this makes the
    // axes left-handed, which decides the sign of every rotation tested below.
    EXPECT_EQ(cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(cross(Vector3::forward(), Vector3::right()), Vector3::up());
}

TEST(Vector3, NormalizedLeavesTinyVectorsZero) {
    EXPECT_VEC_NEAR(Vector3(3, 4, 0).normalized(), Vector3(0.6f, 0.8f, 0), kEps);
    // Dividing by a length of 0 would give NaN; the zero vector comes back instead.
    EXPECT_EQ(Vector3().normalized(), Vector3::zero());
    // The cut-off lies between the two lengths tried here: 1e-6 counts as zero, while 2e-5 still
    // yields a proper unit vector.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
    EXPECT_VEC_NEAR(Vector3(0, -2e-5f, 0).normalized(), Vector3(0, -1, 0), kEps);
}

TEST(Vector3, AngleInDegrees) {
    struct Case {
        Vector3 a, b;
        float degrees;
    };
    // The inputs need not be unit length, as (1, 1, 0) and (5, 0, 0) show, and a zero vector has
    // an angle of 0 to anything.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90},
        {{1, 0, 0}, {-1, 0, 0}, 180},
        {{1, 0, 0}, {1, 1, 0}, 45},
        {{1, 0, 0}, {5, 0, 0}, 0},
        {{0, 0, 0}, {0, 1, 0}, 0},
        // atan(1e-3) in degrees; an acos of the normalised dot product gets only the first digit right.
        {{1, 0, 0}, {1, 1e-3f, 0}, 0.05729576f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(angle(c.a, c.b), c.degrees, 1e-5f) << c.b.x << ", " << c.b.y;
}

TEST(Vector3, ProjectionAndClampMagnitude) {
    const Vector3 v{3, 4, 5};
    // The target direction need not be normalised: the dot product 8 over the squared length 4
    // gives 2, and 2 * (0, 2, 0) = (0, 4, 0).
    EXPECT_VEC_NEAR(project(v, Vector3(0, 2, 0)), Vector3(0, 4, 0), kEps);
    EXPECT_VEC_NEAR(project(v, Vector3(1, 1, 0)), Vector3(3.5f, 3.5f, 0), kEps);
    // This is what remains of v after taking away its projection onto the normal, (3, 4, 5) - (0,
    // 4, 0).
    EXPECT_VEC_NEAR(projectOnPlane(v, Vector3(0, 2, 0)), Vector3(3, 0, 5), kEps);
    // A zero direction has no projection, so the plane version hands back v untouched; the two
    // parts still add up to v.
    EXPECT_EQ(project(v, Vector3::zero()), Vector3::zero());
    EXPECT_EQ(projectOnPlane(v, Vector3::zero()), v);

    // The length is 5 and the limit 2.5, so the vector is halved and keeps its direction.
    EXPECT_VEC_NEAR(clampMagnitude(Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0), kEps);
    // A vector within the limit must come back bit for bit, not rescaled by a factor close to 1.
    EXPECT_EQ(clampMagnitude(Vector3(3, 4, 0), 10.0f), Vector3(3, 4, 0));
}

TEST(Vector3, LerpClampsAndHitsEndsExactly) {
    const Vector3 a{0, 10, -4};
    const Vector3 b{10, 20, 4};
    EXPECT_VEC_NEAR(lerp(a, b, 0.25f), Vector3(2.5f, 12.5f, -2), kEps);
    // The exact comparison shows that t is clamped to the range 0 to 1 and that the ends are
    // returned without rounding.
    EXPECT_EQ(lerp(a, b, -1.0f), a);
    EXPECT_EQ(lerp(a, b, 2.0f), b);
    // Without clamping, t = 2 goes as far past b as b is from a: 0 + 10 * 2 = 20 for x.
    EXPECT_VEC_NEAR(lerpUnclamped(a, b, 2.0f), Vector3(20, 30, 12), kEps);
    EXPECT_VEC_NEAR(lerpUnclamped(a, b, -0.5f), Vector3(-5, 5, -8), kEps);

    // Values where a + (b - a) * t rounds off at t == 1.
    const Vector3 p{0.1f, 0.7f, -3.3f};
    const Vector3 q{1e4f, 0.3f, 7.9f};
    EXPECT_EQ(lerp(p, q, 1.0f), q);
    EXPECT_EQ(lerp(p, q, 0.0f), p);
}

TEST(Vector3, MoveTowardsStopsOnTarget) {
    const Vector3 target{3, 4, 0};
    // The target is 5 away, so a step of 1 covers a fifth of (3, 4, 0).
    EXPECT_VEC_NEAR(moveTowards(Vector3(), target, 1.0f), Vector3(0.6f, 0.8f, 0), kEps);
    // A step equal to the distance already counts as arrival and returns the target itself, not a
    // rounded neighbour.
    EXPECT_EQ(moveTowards(Vector3(), target, 5.0f), target);
    EXPECT_EQ(moveTowards(Vector3(), target, 50.0f), target);
    // With no distance left there is no direction to divide out, and the point stays put.
    EXPECT_EQ(moveTowards(target, target, 1.0f), target);

    // 5 units in steps of 0.7: seven short steps, and the eighth lands exactly.
    Vector3 p{};
    int steps = 0;
    // The loop needs exact equality to finish; the limit of 100 turns a near miss into a failed
    // check instead of a hang.
    while (p != target && steps < 100) {
        p = moveTowards(p, target, 0.7f);
        ++steps;
        // The walk starts at the origin, so the remaining way points along target until p passes
        // it, when the dot product turns negative.
        EXPECT_GE(dot(target - p, target), 0.0f) << "overshot at step " << steps;
    }
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(p, target);
}

TEST(Vector2, Arithmetic) {
    EXPECT_EQ(Vector2(1, 2) + Vector2(3, 4), Vector2(4, 6));
    EXPECT_EQ(Vector2(1, 2) - Vector2(3, 4), Vector2(-2, -2));
    EXPECT_EQ(Vector2(1, 2) * 3.0f, Vector2(3, 6));
    EXPECT_EQ(3.0f * Vector2(1, 2), Vector2(3, 6));
    EXPECT_EQ(-Vector2(1, 2), Vector2(-1, -2));
    EXPECT_EQ(Vector2(3, 4).magnitude(), 5.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Scalar helpers

TEST(Mathf, ClampLerpInverseLerp) {
    EXPECT_EQ(clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(clamp(2.0f, 0.0f, 3.0f), 2.0f);
    EXPECT_EQ(clamp(7, 0, 3), 3);
    // Integer bounds must not pull the value into int, where 0.25 would be cut to 0.
    EXPECT_EQ(clamp(0.25f, 0, 1), 0.25f);
    EXPECT_EQ(clamp01(1.5f), 1.0f);
    EXPECT_EQ(clamp01(-0.5f), 0.0f);

    EXPECT_EQ(lerp(10.0f, 20.0f, 0.25f), 12.5f);
    EXPECT_EQ(lerp(10.0f, 20.0f, 2.0f), 20.0f);
    EXPECT_EQ(lerp(10.0f, 20.0f, -1.0f), 10.0f);
    // The unclamped form carries on past the ends: 10 + 10 * 2 = 30.
    EXPECT_EQ(lerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
    EXPECT_EQ(lerpUnclamped(10.0f, 20.0f, -0.5f), 5.0f);

    EXPECT_EQ(inverseLerp(10.0f, 20.0f, 12.5f), 0.25f);
    // The range may run downwards: (12.5 - 20) / (10 - 20) = 0.75.
    EXPECT_EQ(inverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
    // The raw ratio would be 2; the result is clamped to 1.
    EXPECT_EQ(inverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    // An empty range would divide 0 by 0, so its result is fixed at 0.
    EXPECT_EQ(inverseLerp(5.0f, 5.0f, 5.0f), 0.0f);

    EXPECT_FLOAT_EQ(90.0f * kDeg2Rad, 1.5707964f);
    EXPECT_FLOAT_EQ(kPi * kRad2Deg, 180.0f);
}

TEST(Mathf, MoveTowardsStopsOnTarget) {
    EXPECT_EQ(moveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // The step is a positive amount and the direction comes from the two values, so moving down
    // needs no negative step.
    EXPECT_EQ(moveTowards(10.0f, 0.0f, 3.0f), 7.0f);
    EXPECT_EQ(moveTowards(0.0f, 10.0f, 20.0f), 10.0f);
    EXPECT_EQ(moveTowards(5.0f, 5.0f, 1.0f), 5.0f);

    float v = 0.0f;
    int steps = 0;
    // 0.3 has no exact float value, yet the loop ends: after 0.3, 0.6 and 0.9 the remainder is
    // smaller than a step, so the fourth lands on 1.
    while (v != 1.0f && steps < 100) {
        v = moveTowards(v, 1.0f, 0.3f);
        ++steps;
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_EQ(steps, 4);
}

TEST(Mathf, NormalizeAngleAndRepeat) {
    struct Case {
        float in, out;
    };
    // Results lie in [0, 360). Several turns are taken off at once: -725 + 3 * 360 = 355.
    const Case cases[] = {
        {0, 0},
        {-10, 350},
        {370, 10},
        {720, 0},
        {-360, 0},
        {359.5f, 359.5f},
        {-725, 355},
        {-0.0f, 0},
        // 360 - 1e-6 rounds to 360 in float, which is not in range; it wraps to 0.
        {-1e-6f, 0},
    };
    for (const Case& c : cases) {
        const float r = normalizeAngle(c.in);
        EXPECT_EQ(r, c.out) << c.in;
        // EXPECT_EQ takes -0 and 0 as equal, so a negative zero has to be caught by its sign bit.
        EXPECT_FALSE(std::signbit(r)) << c.in;
    }
    // Unlike -1e-6 above, this angle is far enough from 360 to be held in float, so it must not
    // wrap to 0.
    EXPECT_NEAR(normalizeAngle(-1e-3f), 359.999f, 1e-4f);
    EXPECT_EQ(repeat(7.5f, 2.5f), 0.0f);
    // A plain remainder would keep the sign and give -1; repeat moves it up into the range from 0
    // to 3.
    EXPECT_EQ(repeat(-1.0f, 3.0f), 2.0f);
    EXPECT_EQ(repeat(5.5f, 2.0f), 1.5f);
}

TEST(Mathf, DeltaAngleTakesShortestWay) {
    struct Case {
        float from, to, delta;
    };
    // Differences lie above -180 and up to 180, so a half turn comes out as +180 from either side.
    // 190 is past the half turn and becomes -170.
    const Case cases[] = {
        {10, 350, -20}, {350, 10, 20}, {0, 180, 180},  {180, 0, 180},  {0, -180, 180},
        {0, 190, -170}, {0, 540, 180}, {-720, 45, 45}, {1080, -1, -1}, {90, 90, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(deltaAngle(c.from, c.to), c.delta, 1e-4f) << c.from << " -> " << c.to;

    // The result is not wrapped: 350 plus half of the 20 degree difference is 360, not 0.
    EXPECT_NEAR(lerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(lerpAngle(10, 350, 0.5f), 0.0f, 1e-4f);
    // t is clamped to 1 here, so the result is 350 + 20 = 370 and not 390.
    EXPECT_NEAR(lerpAngle(350, 10, 2.0f), 370.0f, 1e-4f);
}

TEST(Mathf, Approximately) {
    EXPECT_TRUE(approximately(1.0f, 1.000001f));
    EXPECT_FALSE(approximately(1.0f, 1.001f));
    // Close to zero a relative tolerance would shrink to nothing, so an absolute one has to take
    // over: 1e-6 passes and 1e-4 does not.
    EXPECT_TRUE(approximately(0.0f, 1e-6f));
    EXPECT_FALSE(approximately(0.0f, 1e-4f));
    // Relative for large magnitudes.
    EXPECT_TRUE(approximately(1e6f, 1e6f + 5.0f));
    // 50 in a million is a relative difference of 5e-5, ten times the one accepted above.
    EXPECT_FALSE(approximately(1e6f, 1e6f + 50.0f));
}

TEST(Mathf, SmoothDampFollowsCriticallyDampedSpring) {
    // Closed form for a critically damped spring starting at rest 10 units short of its goal:
    // x(t) = goal + (x0 - goal) * (1 + w t) * exp(-w t), with w = 2 / smoothTime.
    const float smoothTime = 0.3f, dt = 1.0f / 60.0f, goal = 10.0f;
    const double w = 2.0 / smoothTime;
    float x = 0.0f, velocity = 0.0f, previous = 0.0f;
    // 180 frames are 3 seconds, or w * t = 20, by which time the closed form is less than 1e-6
    // from the goal.
    for (int i = 1; i <= 180; ++i) {
        // velocity is read and updated by the call, so the same variable has to be carried from
        // frame to frame.
        x = smoothDamp(x, goal, velocity, smoothTime, kInf, dt);
        const double t = i * dt;
        const double expected = goal - 10.0 * (1.0 + w * t) * std::exp(-w * t);
        ASSERT_NEAR(x, expected, 0.02) << "frame " << i;
        // Starting at rest, a critically damped spring neither turns back nor passes its goal, and
        // the stepped version has to keep both properties.
        ASSERT_GE(x, previous) << "frame " << i;
        ASSERT_LE(x, goal) << "frame " << i;
        previous = x;
    }
    EXPECT_NEAR(x, goal, 1e-3f);
    EXPECT_NEAR(velocity, 0.0f, 1e-3f);
}

TEST(Mathf, SmoothDampCapsSpeedAndNeverOvershoots) {
    float x = 0.0f, velocity = 0.0f;
    // 2000 steps of 0.02 are 40 seconds. At the limit of 5 units a second the 100 units take at
    // least 20, which leaves time to settle.
    for (int i = 0; i < 2000; ++i) {
        const float next = smoothDamp(x, 100.0f, velocity, 1.0f, 5.0f, 0.02f);
        // One step may cover 5 * 0.02 = 0.1 units, plus a little for rounding.
        ASSERT_LE(next - x, 5.0f * 0.02f + 1e-5f) << "step " << i;
        ASSERT_LE(velocity, 5.0f) << "step " << i;
        x = next;
    }
    EXPECT_NEAR(x, 100.0f, 1e-3f);

    // Carried velocity would take it past the goal this frame: it stops there instead.
    velocity = 10.0f;
    // At speed 10 for 0.1 seconds the value would run about 1 unit on from 0.9, well past the goal
    // at 1.
    EXPECT_EQ(smoothDamp(0.9f, 1.0f, velocity, 0.3f, kInf, 0.1f), 1.0f);
    // The speed has to be cleared with the stop, or the next frame would start by pushing past the
    // goal again.
    EXPECT_EQ(velocity, 0.0f);
    // The same from above, where the overshoot test has to work with its signs reversed.
    velocity = -10.0f;
    EXPECT_EQ(smoothDamp(1.1f, 1.0f, velocity, 0.3f, kInf, 0.1f), 1.0f);

    // No time passing moves nothing.
    velocity = 0.0f;
    EXPECT_EQ(smoothDamp(3.0f, 7.0f, velocity, 0.5f, kInf, 0.0f), 3.0f);
    // A speed worked out as distance over time would be 0 / 0 here, and the NaN would spread to
    // later frames.
    EXPECT_EQ(velocity, 0.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Quaternion

TEST(Quaternion, RotationsFollowAxisConventions) {
    struct Case {
        Quaternion q;
        Vector3 in, out;
    };
    // The arguments are pitch about x, yaw about y and roll about z. A pitch of 30 sends forward
    // to (0, -sin 30, cos 30). A turn of 120 about (1, 1, 1) moves x to y, and a zero axis gives
    // no rotation.
    const Case cases[] = {
        // Pitch tilts forward down and up forward.
        {Quaternion::fromEuler(90, 0, 0), {0, 0, 1}, {0, -1, 0}},
        {Quaternion::fromEuler(90, 0, 0), {0, 1, 0}, {0, 0, 1}},
        {Quaternion::fromEuler(-90, 0, 0), {0, 0, 1}, {0, 1, 0}},
        {Quaternion::fromEuler(30, 0, 0), {0, 0, 1}, {0, -0.5f, 0.8660254f}},
        // Yaw turns forward to the right, and right to the back.
        {Quaternion::fromEuler(0, 90, 0), {0, 0, 1}, {1, 0, 0}},
        {Quaternion::fromEuler(0, 90, 0), {1, 0, 0}, {0, 0, -1}},
        {Quaternion::fromEuler(0, 45, 0), {0, 0, 1}, {kS45, 0, kS45}},
        {Quaternion::fromEuler(0, 180, 0), {0, 0, 1}, {0, 0, -1}},
        // Roll turns right to up, and up to the left.
        {Quaternion::fromEuler(0, 0, 90), {1, 0, 0}, {0, 1, 0}},
        {Quaternion::fromEuler(0, 0, 90), {0, 1, 0}, {-1, 0, 0}},
        // Axis-angle agrees, for axes of any length.
        {Quaternion::angleAxis(90, Vector3::right()), {0, 0, 1}, {0, -1, 0}},
        {Quaternion::angleAxis(90, Vector3(0, 3, 0)), {0, 0, 1}, {1, 0, 0}},
        {Quaternion::angleAxis(90, Vector3::forward()), {1, 0, 0}, {0, 1, 0}},
        {Quaternion::angleAxis(120, Vector3(1, 1, 1)), {1, 0, 0}, {0, 1, 0}},
        {Quaternion::angleAxis(90, Vector3::zero()), {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_VEC_NEAR(c.q * c.in, c.out, kEps);

    // The components are checked directly as well: the sine of the half angle, 45 degrees, sits on
    // the turning axis and the cosine in w.
    EXPECT_QUAT_NEAR(Quaternion::fromEuler(0, 90, 0), Quaternion(0, kS45, 0, kS45), kEps);
    EXPECT_QUAT_NEAR(Quaternion::fromEuler(90, 0, 0), Quaternion(kS45, 0, 0, kS45), kEps);
    EXPECT_QUAT_NEAR(Quaternion::fromEuler(Vector3(0, 0, 90)), Quaternion(0, 0, kS45, kS45), kEps);
    EXPECT_EQ(Quaternion::fromEuler(0, 0, 0), Quaternion::identity());
}

TEST(Quaternion, EulerComposesRollThenPitchThenYaw) {
    struct Case {
        Vector3 euler, in, out;
    };
    // In each case a different order would send the vector elsewhere.
    const Case cases[] = {
        // Pitch: up -> forward; yaw: forward -> right.
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
        // Roll: right -> up; pitch: up -> forward.
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        // Roll: right -> up; yaw leaves up alone.
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        // Roll: up -> left; pitch leaves left alone; yaw: left -> forward.
        {{90, 90, 90}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_VEC_NEAR(Quaternion::fromEuler(c.euler) * c.in, c.out, kEps);

    const Quaternion yaw = Quaternion::angleAxis(90, Vector3::up());
    const Quaternion pitch = Quaternion::angleAxis(90, Vector3::right());
    // a * b applies b first.
    EXPECT_VEC_NEAR((yaw * pitch) * Vector3::up(), Vector3(1, 0, 0), kEps);
    // With the factors swapped, yaw goes first and leaves up alone, then pitch sends it forward.
    EXPECT_VEC_NEAR((pitch * yaw) * Vector3::up(), Vector3(0, 0, 1), kEps);
    EXPECT_QUAT_NEAR(yaw * pitch, Quaternion(0.5f, 0.5f, -0.5f, 0.5f), kEps);
    // Matching the product yaw * pitch component by component confirms the order fromEuler uses.
    EXPECT_QUAT_NEAR(Quaternion::fromEuler(90, 90, 0), Quaternion(0.5f, 0.5f, -0.5f, 0.5f), kEps);
}

TEST(Quaternion, EulerReadBack) {
    struct Case {
        Vector3 in, out;
    };
    // Yaw and roll read back in [0, 360), pitch in 0 to 90 or from 270 up to 360. A pitch of 100
    // is therefore expressed as 80 with yaw and roll both turned by 180.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{370, 400, 725}, {10, 40, 5}},
        {{0, -90, 0}, {0, 270, 0}},
        {{45, 180, 0}, {45, 180, 0}},
        {{-45, 0, 0}, {315, 0, 0}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, 0, -1080}, {0, 0, 0}},
        // Pitch past 90 reads back as the same rotation with pitch in range.
        {{100, 0, 0}, {80, 180, 180}},
        {{200, 0, 0}, {340, 180, 180}},
        // Close to, but not at, the gimbal.
        {{89, 30, 20}, {89, 30, 20}},
        {{-89, 30, 20}, {271, 30, 20}},
        // At pitch +-90 yaw and roll share an axis: roll reads back 0 and yaw takes the difference (pitch
        // 90) or the sum (pitch 270).
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{90, 0, 45}, {90, 315, 0}},
        {{450, 0, 0}, {90, 0, 0}},
        {{270, 30, 20}, {270, 50, 0}},
        {{-90, 0, -30}, {270, 330, 0}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::fromEuler(c.in);
        const Vector3 e = q.toEuler();
        EXPECT_EULER_NEAR(e, c.out, 1e-3f) << "from (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")";
        // Building the rotation again shows that the angles describe the same orientation, even
        // where they differ from those put in.
        EXPECT_QUAT_NEAR(Quaternion::fromEuler(e), q, 1e-5f);
    }
}

// Built from products, rounding leaves a gimbal rotation slightly off +-90 and yaw and roll ill-defined;
// it must still read back the canonical way.
TEST(Quaternion, ComposedGimbalRotationsReadBackWithRollZero) {
    // Single-axis turns let the cases spread one pitch over several factors, such as 10 and 80, so
    // that rounding gathers as it would in real use.
    const auto yaw = [](float d) { return Quaternion::angleAxis(d, Vector3::up()); };
    const auto pitch = [](float d) { return Quaternion::angleAxis(d, Vector3::right()); };
    const auto roll = [](float d) { return Quaternion::angleAxis(d, Vector3::forward()); };
    struct Case {
        Quaternion q;
        Vector3 euler;
    };
    // Multiplying by this pose and its inverse cancels out except for rounding, so the case still
    // means (90, 30, 20), read back as yaw 30 - 20 = 10.
    const Quaternion pose = Quaternion::fromEuler(10, 20, 30);
    // At pitch 90 the yaw read back is yaw minus roll, 37 + 41 = 78 in the first case. At pitch
    // 270 it is the sum, -20 + 50 = 30 in the fourth.
    const Case cases[] = {
        {yaw(37) * pitch(10) * pitch(80) * roll(-41), {90, 78, 0}},
        {yaw(30) * pitch(100) * pitch(-10) * roll(20), {90, 10, 0}},
        {pose.inverse() * (pose * Quaternion::fromEuler(90, 30, 20)), {90, 10, 0}},
        {yaw(-20) * pitch(-10) * pitch(-80) * roll(50), {270, 30, 0}},
        {yaw(200) * pitch(250) * pitch(20) * roll(15), {270, 215, 0}},
        {yaw(30) * Quaternion::lookRotation(Vector3::down()), {90, 30, 0}},
        {yaw(-15) * Quaternion::lookRotation(Vector3::up()) * roll(25), {270, 10, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EULER_NEAR(c.q.toEuler(), c.euler, 1e-3f);
}

TEST(Quaternion, EulerReadBackReproducesRotationNearGimbal) {
    // The values crowd around +-90 and 270, a hundredth or a thousandth of a degree to either
    // side, where the read-back changes over to its gimbal form.
    const float pitches[] = {-180,   -135,    -90.001f, -90,     -89.999f, -89.99f, -45,      0,   30,
                             89.99f, 89.999f, 90,       90.001f, 135,      180,     269.999f, 270, 270.001f};
    for (const float p : pitches) {
        // Steps of 37 and 41 do not divide a full turn, so yaw and roll land on many uneven angles
        // instead of repeating the right ones.
        for (float y = -360; y <= 360; y += 37) {
            for (float r = -360; r <= 360; r += 41) {
                // Pitch in two parts, so that rounding leaves the noise a real rotation pipeline has.
                const Quaternion q = Quaternion::angleAxis(y, Vector3::up()) *
                                     Quaternion::angleAxis(p - 10, Vector3::right()) *
                                     Quaternion::angleAxis(10, Vector3::right()) *
                                     Quaternion::angleAxis(r, Vector3::forward());
                // The checks in this loop are fatal, so a fault stops at its first combination
                // instead of printing thousands of lines.
                const Vector3 e = q.toEuler();
                ASSERT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << e.x;
                for (const float v : {e.x, e.y, e.z})
                    ASSERT_TRUE(v >= 0.0f && v < 360.0f) << v;
                // Rotations are compared and not angles, because close to the gimbal yaw and roll
                // can trade against each other without changing the orientation.
                ASSERT_PRED_FORMAT3(quatNear, Quaternion::fromEuler(e), q, 2e-5f)
                    << "(" << p << ", " << y << ", " << r << ") read back as (" << e.x << ", " << e.y << ", "
                    << e.z << ")";
            }
        }
    }
}

TEST(Quaternion, LookRotation) {
    struct Case {
        Vector3 forward, up, euler;
    };
    const Vector3 up = Vector3::up();
    // Forward may have any length. (0, 1, 1) looks up by 45, which is pitch -45 or 315. An up
    // vector of (1, 0, 0) needs a roll of -90, read back as 270, since a positive roll tips up to
    // the left.
    const Case cases[] = {
        {{0, 0, 1}, up, {0, 0, 0}},
        {{1, 0, 0}, up, {0, 90, 0}},
        {{-1, 0, 0}, up, {0, 270, 0}},
        {{0, 0, -1}, up, {0, 180, 0}},
        {{5, 0, 5}, up, {0, 45, 0}},
        {{0, 1, 1}, up, {315, 0, 0}},
        {{1, -1, 0}, up, {45, 90, 0}},
        // Straight down and straight up: no roll to keep, so a pure pitch.
        {{0, -1, 0}, up, {90, 0, 0}},
        {{0, 3, 0}, up, {270, 0, 0}},
        // Other up vectors roll the view.
        {{0, 0, 1}, {1, 0, 0}, {0, 0, 270}},
        {{0, 0, 1}, {0, -1, 0}, {0, 0, 180}},
        {{0, 0, 1}, {1, 1, 0}, {0, 0, 315}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::lookRotation(c.forward, c.up);
        EXPECT_EULER_NEAR(q.toEuler(), c.euler, 1e-3f)
            << c.forward.x << ", " << c.forward.y << ", " << c.forward.z;
        EXPECT_VEC_NEAR(q * Vector3::forward(), c.forward.normalized(), kEps);
        // A quaternion that is not of unit length would distort the vectors it is meant to turn.
        EXPECT_NEAR(q.sqrNorm(), 1.0f, kEps);
    }

    // Degenerate inputs still give a rotation onto forward.
    const Vector3 degenerate[][2] = {
        {{1, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 0, -2}}, {{1, 2, 3}, {0, 0, 0}}, {{0, 1, 1e-4f}, {0, 1, 0}}};
    // The hints are parallel, opposite, zero and almost parallel to forward, so they fix no usable
    // roll. The direction and the unit length are therefore all that is checked.
    for (const auto& [forward, upHint] : degenerate) {
        const Quaternion q = Quaternion::lookRotation(forward, upHint);
        EXPECT_NEAR(q.sqrNorm(), 1.0f, kEps);
        EXPECT_VEC_NEAR(q * Vector3::forward(), forward.normalized(), 1e-4f)
            << forward.x << ", " << forward.y;
    }
    // With no direction to look in, the result is no rotation at all.
    EXPECT_EQ(Quaternion::lookRotation(Vector3::zero()), Quaternion::identity());
}

TEST(Quaternion, FromToRotation) {
    struct Case {
        Vector3 a, b;
    };
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}},
        {{0, 1, 0}, {3, 3, 0}},
        {{1, 2, 3}, {-2, 0.5f, 4}},
        // Opposite directions, where the axis has to be made up.
        {{1, 0, 0}, {-1, 0, 0}},
        {{0, 0, 1}, {0, 0, -1}},
        {{0, 1, 0}, {0, -1, 0}},
        {{1, 2, 3}, {-1, -2, -3}},
        {{1, 2, 3}, {2, 4, 6}},
    };
    for (const Case& c : cases) {
        // For opposite vectors any axis at right angles to them would do, so the test checks where
        // the vector ends up and not which axis was chosen.
        const Quaternion q = Quaternion::fromToRotation(c.a, c.b);
        EXPECT_NEAR(q.sqrNorm(), 1.0f, kEps);
        EXPECT_VEC_NEAR(q * c.a.normalized(), c.b.normalized(), kEps);
        // The shortest such rotation turns by exactly the angle between them.
        EXPECT_NEAR(angle(Quaternion::identity(), q), angle(c.a, c.b), 1e-3f);
    }
    EXPECT_QUAT_NEAR(Quaternion::fromToRotation(Vector3::forward(), Vector3::right()),
                     Quaternion(0, kS45, 0, kS45), kEps);
    // A zero vector has no direction to turn from, so the identity comes back.
    EXPECT_EQ(Quaternion::fromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

TEST(Quaternion, SlerpAndLerp) {
    const Quaternion id = Quaternion::identity();
    const Quaternion yaw90 = Quaternion::fromEuler(0, 90, 0);
    const Quaternion yaw270 = Quaternion::fromEuler(0, 270, 0);
    // The same rotation as yaw90 with the signs flipped. Interpolation has to notice the negative
    // dot product and flip it back, or it would go the long way round.
    const Quaternion minusYaw90{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w};

    EXPECT_QUAT_NEAR(slerp(id, yaw90, 0.5f), Quaternion(0, kS22, 0, kC22), kEps);
    EXPECT_QUAT_NEAR(slerp(id, yaw90, 0.25f), Quaternion(0, kS11, 0, kC11), kEps);
    EXPECT_QUAT_NEAR(slerp(id, minusYaw90, 0.5f), Quaternion(0, kS22, 0, kC22), kEps);
    // 270 is 90 the other way round: the midpoint is -45, not 135.
    EXPECT_QUAT_NEAR(slerp(id, yaw270, 0.5f), Quaternion(0, -kS22, 0, kC22), kEps);
    // One degree short of a half turn, the short way is still clear, so the midpoint is 89.5.
    EXPECT_EULER_NEAR(slerp(id, Quaternion::fromEuler(0, 179, 0), 0.5f).toEuler(), Vector3(0, 89.5f, 0),
                      1e-3f);
    // Nearly equal rotations (the straight-line branch).
    EXPECT_EULER_NEAR(slerp(id, Quaternion::fromEuler(0, 0.01f, 0), 0.5f).toEuler(), Vector3(0, 0.005f, 0),
                      1e-4f);
    // Equal ends have an angle of 0 between them, and the usual formula divides by the sine of
    // that angle.
    EXPECT_QUAT_NEAR(slerp(yaw90, yaw90, 0.3f), yaw90, 1e-7f);

    EXPECT_QUAT_NEAR(slerp(id, yaw90, 1.5f), yaw90, kEps);
    EXPECT_QUAT_NEAR(slerp(id, yaw90, -1.0f), id, kEps);
    // Twice the way to 45 degrees is 90: the unclamped form keeps turning about the same axis.
    EXPECT_QUAT_NEAR(slerpUnclamped(id, Quaternion::fromEuler(0, 45, 0), 2.0f), yaw90, kEps);

    // At the midpoint the normalised straight line meets the arc by symmetry, so the slerp value
    // can serve here.
    EXPECT_QUAT_NEAR(lerp(id, yaw90, 0.5f), Quaternion(0, kS22, 0, kC22), kEps);
    EXPECT_QUAT_NEAR(lerp(id, yaw270, 0.5f), Quaternion(0, -kS22, 0, kC22), kEps);
    EXPECT_QUAT_NEAR(lerp(id, yaw90, 2.0f), yaw90, kEps);
    // A straight line between unit quaternions cuts inside the sphere, so the result has to be
    // scaled back to length 1.
    EXPECT_NEAR(lerp(id, yaw90, 0.3f).sqrNorm(), 1.0f, kEps);
}

TEST(Quaternion, AngleBetweenRotations) {
    const Quaternion id = Quaternion::identity();
    const Quaternion q = Quaternion::fromEuler(10, 20, 30);
    EXPECT_NEAR(angle(id, Quaternion::fromEuler(0, 90, 0)), 90.0f, 1e-4f);
    // The angle is the shorter of the two ways round, so a turn by 270 is 90 away from no turn.
    EXPECT_NEAR(angle(id, Quaternion::fromEuler(0, 270, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(angle(id, Quaternion::fromEuler(0, 180, 0)), 180.0f, 1e-4f);
    EXPECT_NEAR(angle(Quaternion::fromEuler(0, 30, 0), Quaternion::fromEuler(0, 70, 0)), 40.0f, 1e-4f);
    EXPECT_NEAR(angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f, 1e-4f);
    // Small angles stay accurate (acos of the dot product would read 0 here).
    EXPECT_NEAR(angle(id, Quaternion::fromEuler(0, 1e-3f, 0)), 1e-3f, 1e-5f);
}

TEST(Quaternion, InverseAndNormalized) {
    const Quaternion q = Quaternion::fromEuler(10, 20, 30);
    const Vector3 v{1, 2, 3};
    EXPECT_QUAT_NEAR(q * q.inverse(), Quaternion::identity(), kEps);
    EXPECT_VEC_NEAR(q.inverse() * (q * v), v, kEps);
    // The inverse divides by the squared length: 2 / 4 = 0.5. Merely negating x, y and z would
    // leave w at 2 and hold for unit quaternions alone.
    EXPECT_EQ(Quaternion(0, 0, 0, 2).inverse(), Quaternion(0, 0, 0, 0.5f));

    EXPECT_EQ(Quaternion(1, 1, 1, 1).normalized(), Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    // A zero quaternion has no direction to keep and becomes the identity, so it turns nothing.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
}

TEST(Quaternion, RotateTowards) {
    const Quaternion id = Quaternion::identity();
    const Quaternion yaw90 = Quaternion::fromEuler(0, 90, 0);
    EXPECT_QUAT_NEAR(rotateTowards(id, yaw90, 30), Quaternion::fromEuler(0, 30, 0), kEps);
    // A step beyond the remaining angle returns the target itself, which is why exact equality is
    // asked for.
    EXPECT_EQ(rotateTowards(id, yaw90, 200), yaw90);
    EXPECT_EQ(rotateTowards(id, id, 5), id);
    // Takes the short way round.
    EXPECT_EULER_NEAR(rotateTowards(id, Quaternion::fromEuler(0, 270, 0), 30).toEuler(), Vector3(0, 330, 0),
                      1e-3f);

    // Repeated steps arrive exactly.
    Quaternion r = id;
    int steps = 0;
    // The comparison is exact, so the loop relies on that last step landing on the target: 25, 50,
    // 75, then 90.
    while (r != yaw90 && steps < 100) {
        r = rotateTowards(r, yaw90, 25);
        ++steps;
    }
    EXPECT_EQ(steps, 4);
}

TEST(Quaternion, EqualityIsExactApproximatelyEqualIsNot) {
    const Quaternion a = Quaternion::fromEuler(10, 20, 30);
    const Quaternion negated{-a.x, -a.y, -a.z, -a.w};
    // One float step in a single component is enough to break exact equality.
    const Quaternion nudged{a.x, a.y, a.z, std::nextafter(a.w, 2.0f)};
    EXPECT_FALSE(a == negated);
    EXPECT_FALSE(a == nudged);
    EXPECT_TRUE(a != nudged);
    EXPECT_TRUE(approximatelyEqual(a, negated));
    EXPECT_TRUE(approximatelyEqual(a, nudged));
    EXPECT_FALSE(approximatelyEqual(a, Quaternion::fromEuler(10, 20, 31)));
    // One degree moves a component by at most the sine of half a degree, about 0.0087, which the
    // wider tolerance of 0.01 accepts and the default does not.
    EXPECT_TRUE(approximatelyEqual(a, Quaternion::fromEuler(10, 20, 31), 1e-2f));
}

// ---------------------------------------------------------------------------------------------------------
// Color

TEST(Color, LerpAndScale) {
    // A colour made without arguments is opaque white, not black.
    EXPECT_EQ(Color(), Color(1, 1, 1, 1));
    const Color from{0, 0, 0, 0};
    const Color to{1, 0.5f, 0.25f, 1};
    EXPECT_EQ(lerp(from, to, 0.5f), Color(0.5f, 0.25f, 0.125f, 0.5f));
    EXPECT_EQ(lerp(from, to, 2.0f), to);
    EXPECT_EQ(lerp(from, to, -1.0f), from);
    // Scaling includes alpha and does not clamp, so components may go above 1.
    EXPECT_EQ(Color(0.5f, 0.25f, 1, 1) * 2.0f, Color(1, 0.5f, 2, 2));
    EXPECT_EQ(2.0f * Color(0.5f, 0.25f, 1, 1), Color(1, 0.5f, 2, 2));
    EXPECT_NE(Color(1, 1, 1, 0), Color());
}

// ---------------------------------------------------------------------------------------------------------
// Matrix4

TEST(Matrix4, TrsTransformsPointsAndDirections) {
    const Matrix4 m = Matrix4::trs({1, 2, 3}, Quaternion::fromEuler(0, 90, 0), {2, 2, 2});
    // Scale, then yaw right, then move.
    EXPECT_VEC_NEAR(m.multiplyPoint({1, 0, 0}), Vector3(1, 2, 1), kEps);
    // (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved to (3, 2, 3).
    EXPECT_VEC_NEAR(m.multiplyPoint({0, 0, 1}), Vector3(3, 2, 3), kEps);
    // The affine version has to agree wherever the bottom row is (0, 0, 0, 1), as it is for a
    // matrix of move, turn and scale.
    EXPECT_VEC_NEAR(m.multiplyPointAffine({0, 0, 1}), Vector3(3, 2, 3), kEps);
    // A direction is scaled and turned but not moved, so the translation (1, 2, 3) has no part in
    // the result.
    EXPECT_VEC_NEAR(m.multiplyVector({1, 0, 0}), Vector3(0, 0, -2), kEps);
    EXPECT_VEC_NEAR(Matrix4::trs({}, {}, {1, 2, 3}).multiplyPoint({1, 1, 1}), Vector3(1, 2, 3), kEps);

    // Column-major: the translation is in m[12..14], and (row, col) indexes accordingly.
    const Matrix4 t = Matrix4::trs({1, 2, 3}, {}, Vector3::one());
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    // Row 1 of column 3 is element 3 * 4 + 1 = 13, the y part of the translation.
    EXPECT_EQ(t(1, 3), 2.0f);
    EXPECT_MAT_NEAR(Matrix4{}, Matrix4::trs({}, {}, Vector3::one()), 0.0f);
}

TEST(Matrix4, ProductAppliesRightOperandFirst) {
    const Matrix4 move = Matrix4::trs({10, 0, 0}, {}, Vector3::one());
    const Matrix4 turn = Matrix4::trs({}, Quaternion::fromEuler(0, 90, 0), Vector3::one());
    // The turn takes forward to (1, 0, 0) and the move adds 10.
    EXPECT_VEC_NEAR((move * turn).multiplyPoint({0, 0, 1}), Vector3(11, 0, 0), kEps);
    // Here the move comes first and gives (10, 0, 1), which the turn then swings about the origin
    // to (1, 0, -10).
    EXPECT_VEC_NEAR((turn * move).multiplyPoint({0, 0, 1}), Vector3(1, 0, -10), kEps);
    EXPECT_MAT_NEAR(move * Matrix4::identity(), move, 0.0f);
}

TEST(Matrix4, InverseRoundTrips) {
    // Column by column.
    const Matrix4 expected{{0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1}};
    // The inverse divides the negated move by the scale: -1 / 2, -2 / 4 and -3 / 8 are the last
    // column.
    EXPECT_MAT_NEAR(Matrix4::trs({1, 2, 3}, {}, {2, 4, 8}).inverse(), expected, 1e-6f);

    // Uneven scale together with a rotation rules out the shortcut of transposing the upper part
    // as an inverse.
    const Matrix4 m = Matrix4::trs({1, -2, 3}, Quaternion::fromEuler(10, 20, 30), {2, 0.5f, 3});
    const Matrix4 inv = m.inverse();
    EXPECT_MAT_NEAR(m * inv, Matrix4::identity(), 1e-5f);
    EXPECT_MAT_NEAR(inv * m, Matrix4::identity(), 1e-5f);
    EXPECT_VEC_NEAR(inv.multiplyPoint(m.multiplyPoint({4, 5, -6})), Vector3(4, 5, -6), 1e-4f);

    // A projection is not affine; unprojecting a projected point gives it back.
    const Matrix4 p = Matrix4::perspective(60, 1.5f, 0.1f, 100);
    EXPECT_MAT_NEAR(p.inverse() * p, Matrix4::identity(), 1e-5f);
    // With the near plane at 0.1, a depth of 10 already maps to about 0.98, so little float
    // precision is left for telling depths apart and the tolerance is wider.
    EXPECT_VEC_NEAR(p.inverse().multiplyPoint(p.multiplyPoint({1, 2, 10})), Vector3(1, 2, 10), 1e-3f);

    // Zero scale cannot be undone.
    EXPECT_MAT_NEAR(Matrix4::trs({1, 2, 3}, {}, {1, 0, 1}).inverse(), Matrix4::zero(), 0.0f);
}

TEST(Matrix4, PerspectiveMapsFrustumOntoClipCube) {
    // 90 degrees vertically, twice as wide as high, depth 1..101.
    const Matrix4 p = Matrix4::perspective(90, 2, 1, 101);
    const Matrix4 expected{{0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.02f, 1, 0, 0, -2.02f, 0}};
    // The depth entries are (101 + 1) / 100 = 1.02 and -2 * 101 / 100 = -2.02. The lone 1 beside
    // 1.02 copies z into w for the perspective division.
    EXPECT_MAT_NEAR(p, expected, 1e-6f);

    // The near plane maps to -1 and the far plane to 1, so depth runs over -1 to 1 and not 0 to 1.
    EXPECT_VEC_NEAR(p.multiplyPoint({0, 0, 1}), Vector3(0, 0, -1), kEps);
    EXPECT_VEC_NEAR(p.multiplyPoint({0, 0, 101}), Vector3(0, 0, 1), kEps);
    // The top-right edge at depth 10; depth there is (1.02 * 10 - 2.02) / 10.
    EXPECT_VEC_NEAR(p.multiplyPoint({20, 10, 10}), Vector3(1, 1, 0.818f), kEps);
    EXPECT_VEC_NEAR(p.multiplyPoint({-20, -10, 10}), Vector3(-1, -1, 0.818f), kEps);
}

TEST(Matrix4, ViewPutsCameraAtOriginLookingAlongZ) {
    // The arguments are the eye and the point looked at, and what lies ahead of the camera has
    // positive z: the origin is 10 in front.
    EXPECT_VEC_NEAR(Matrix4::lookAt({0, 0, -10}, {}).multiplyPoint({}), Vector3(0, 0, 10), kEps);
    // From +x looking back at the origin, world +z is on the camera's right.
    const Matrix4 side = Matrix4::lookAt({10, 0, 0}, {});
    EXPECT_VEC_NEAR(side.multiplyPoint({0, 0, 1}), Vector3(1, 0, 10), kEps);
    // World up stays up in the view, and the point keeps its distance of 10.
    EXPECT_VEC_NEAR(side.multiplyPoint({0, 5, 0}), Vector3(0, 5, 10), kEps);

    const Vector3 pos{3, -1, 7};
    const Quaternion rot = Quaternion::fromEuler(25, 140, -15);
    // A view matrix undoes the camera's own placement, so it must equal the inverse of that
    // placement at scale 1.
    EXPECT_MAT_NEAR(Matrix4::view(pos, rot), Matrix4::trs(pos, rot, Vector3::one()).inverse(), 1e-5f);
}

} // namespace
} // namespace host
