// Test fixture for what runs with no display at all: a fresh working directory and a child.
#include "headless.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

void HeadlessTest::SetUp()
{
    // Whatever runs here must do without a display, or start one of its own.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    dir = makeTempDir("kolory-headless");
    ASSERT_FALSE(dir.empty()) << "no working directory";
}

void HeadlessTest::TearDown()
{
    killChild(child);
    if (HasFailure())
        std::printf("kept the working directory %s\n", dir.c_str());
    else
        fs::remove_all(dir);
}
