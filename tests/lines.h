// Output of the tools compared line by line with patterns.
#pragma once

#include <string>

std::string replaceAll(std::string text, const std::string& from, const std::string& to);

/* True when `observed` has one line per line of `expected`, each matching it as a shell
   pattern (* is any text within the line), and ends with a newline. */
bool matchesLines(const std::string& expected, const std::string& observed);
