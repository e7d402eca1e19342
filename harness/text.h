// The tests' text: output split into lines, placeholders replaced, lines matched as patterns.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> lines(const std::string& text);  // without their newlines

std::string replaceAll(std::string text, const std::string& from, const std::string& to);

/* True when `observed` has one line per line of `expected`, each matching it as a shell
   pattern (* is any text within the line), and ends with a newline. */
bool matchesLines(const std::string& expected, const std::string& observed);
