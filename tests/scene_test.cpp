// The angle's step and wrap, and the aspect ratio, as pure computations.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/scene.h"

TEST(Angle, FirstFramesStepByATenth)
{
    const float expected[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    float angle = 0.0f;
    for (float want : expected) {
        EXPECT_FLOAT_EQ(angle, want);
        angle = nextAngle(angle);
    }
}

TEST(Angle, WrapsToNearZeroAfterOneTurn)
{
    float angle = 0.0f;
    for (int i = 0; i < 3600; ++i)
        angle = nextAngle(angle);
    EXPECT_GE(angle, 0.0f);
    EXPECT_LT(angle, 0.1f) << "after 3600 frames the angle is " << angle;
    // A step across the full turn keeps its tenth of a degree: from 359.95 to 0.05.
    EXPECT_NEAR(nextAngle(359.95f), 0.05f, 1e-4f);
}

TEST(Angle, KeepsAdvancingForeverWithoutFreezeOrDrift)
{
    // 30 million frames: past the point where an unwrapped float would stop at 2^21.
    const long frames = 30000000;
    float angle = 0.0f;
    double turned = 0.0;
    double smallest = 1.0, largest = 0.0;
    for (long i = 0; i < frames; ++i) {
        float next = nextAngle(angle);
        double step = next >= angle ? next - angle : next + 360.0 - angle;
        smallest = std::min(smallest, step);
        largest = std::max(largest, step);
        turned += step;
        ASSERT_TRUE(next >= 0.0f && next < 360.0f) << "frame " << i << ": " << next;
        angle = next;
    }
    EXPECT_NEAR(smallest, 0.1, 1e-4);
    EXPECT_NEAR(largest, 0.1, 1e-4);
    EXPECT_NEAR(turned / frames, 0.1, 1e-5);
}

TEST(AspectRatio, IsAFloatingPointQuotientAndFiniteAtZeroHeight)
{
    EXPECT_FLOAT_EQ(aspectRatio(400, 400), 1.0f);
    EXPECT_FLOAT_EQ(aspectRatio(800, 400), 2.0f);
    EXPECT_FLOAT_EQ(aspectRatio(400, 800), 0.5f);
    EXPECT_FLOAT_EQ(aspectRatio(401, 400), 1.0025f);
    EXPECT_FLOAT_EQ(aspectRatio(400, 0), 400.0f);
    EXPECT_TRUE(std::isfinite(aspectRatio(0, 0)));
}
