// Test fixture for what runs with no display at all: a fresh working directory and a child.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness.h"

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string dir;  // the working directory, with no symbolic link in its path
    Child child;
};
