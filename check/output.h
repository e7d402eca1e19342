// The checker's report in the forms that tools read: JSON of its own, and SARIF 2.1.0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "remedy.h"

enum class Format : std::uint8_t { Text, Json, Sarif };

/* What opens and what closes the whole report of one call. */
std::string reportStart(Format format);
std::string reportEnd(Format format);

/* One pair's part of the report: the pair in DIR, its VERDICT ("builds", "fails" or
   "unchecked") and its diagnostics; empty when the format has nothing to say of it. FIRST
   says that no part came before it, for the separators of JSON. */
std::string pairReport(Format format, const std::string& dir, const char* verdict,
                       const std::vector<Diagnostic>& diagnostics, bool first);
