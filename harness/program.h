// Test fixture: the real program in a fresh working directory, on an Xvfb of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

const Rgb teapotPink{255, 179, 179};  // the current colour (1.0, 0.7, 0.7)

/* The program's own lines, byte for byte. */
const char* const vertMessage = "** Błąd ładowania pliku *.vert";
const char* const fragMessage = "** Błąd ładowania pliku *.frag";
const char* const compileMessage = "GL_COMPILE_STATUS ERROR!";
const char* const linkMessage = "GL_LINK_STATUS ERROR!";

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Copies a shader of tests/fixtures/shaders, or a file of shaders/ when the
       name starts with "shipped/", into the working directory under `as`. */
    void useShader(const std::string& name, const std::string& as);
    void usePassthrough();
    void writeFile(const std::string& name, const std::string& content);
    void start(const std::vector<std::string>& args = {},
               const std::vector<std::string>& env = {}, Output output = Output::File);

    /* Each returns once the condition holds and fails the test at its deadline. */
    Window waitForWindow();
    Image waitForFrame();
    Image waitForFrameOfSize(int width, int height);
    Image waitForChange(const Image& before);
    void waitForExit();

    /* Keeps a capture beside the test's output for a human to look at. */
    void keep(const Image& img, const std::string& name);

    XServer server;
    Display* dpy = nullptr;
    std::string dir;
    Child child;
    Window win = 0;
};
