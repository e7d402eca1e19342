// Files of the tests and the benchmark: read whole, and fresh working directories.
#pragma once

#include <string>

/* The whole file, or "" when it cannot be read. */
std::string readFile(const std::string& path);

/* A new directory PARENT/PREFIX-XXXXXX, its path with no symbolic link in it; "" on failure. */
std::string makeTempDir(const std::string& parent, const std::string& prefix);
/* The same in the system's temporary directory. */
std::string makeTempDir(const std::string& prefix);
