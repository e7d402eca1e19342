// Test fixture for the tools run without any display: a fresh working directory, a child
// process, and its output matched line by line.
#include "headless.h"

#include <fnmatch.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

void HeadlessTest::SetUp()
{
    // Whatever runs here must do without a display, or start one of its own.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string pattern = (fs::temp_directory_path() / "kolory-headless-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = fs::canonical(pattern).string();
}

void HeadlessTest::TearDown()
{
    killChild(child);
    if (HasFailure())
        std::printf("kept the working directory %s\n", dir.c_str());
    else
        fs::remove_all(dir);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool matchesLines(const std::string& expected, const std::string& observed)
{
    std::vector<std::string> want = lines(expected), got = lines(observed);
    if (want.size() != got.size() || (!observed.empty() && observed.back() != '\n'))
        return false;
    for (size_t i = 0; i < want.size(); ++i) {
        if (fnmatch(want[i].c_str(), got[i].c_str(), 0) != 0)
            return false;
    }
    return true;
}
