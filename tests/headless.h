// Test fixture for the tools run without any display: a fresh working directory, a child
// process, and its output matched line by line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xwin.h"

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string dir;  // the working directory, with no symbolic link in its path
    Child child;
};

std::vector<std::string> lines(const std::string& text);  // without their newlines

std::string replaceAll(std::string text, const std::string& from, const std::string& to);

/* True when `observed` has one line per line of `expected`, each matching it as a shell
   pattern (* is any text within the line), and ends with a newline. */
bool matchesLines(const std::string& expected, const std::string& observed);
