// The benchmark's report: its tables in Markdown, every cell computed from the rounds alone.
#pragma once

#include <string>
#include <vector>

#include "measure.h"
#include "stats.h"

/* results[round][condition][subject] */
using Results = std::vector<std::vector<std::vector<Sample>>>;

/* A figure as the report prints it; a ratio whose interval includes 1 resolves no difference
   and is marked so. */
struct Cell {
    std::string text;
    bool unresolved = false;
};

struct Report {
    Report(const Bench& b, const std::vector<Condition>& c, const Results& r,
           const std::vector<std::vector<Sample>>& coldStarts);

    /* The tables, each printed to stdout. */
    void frameRates(int size, int threads);
    void start();
    void sweep(int threads);
    void threads();
    /* True once a table printed a marked ratio, which the report's last line then explains. */
    bool printedUnresolved() const { return unresolved; }

    const Bench& bench;
    const std::vector<Condition>& conditions;
    const Results& results;
    const std::vector<std::vector<Sample>>& cold;  // [round][subject]

private:
    std::vector<double> fpsRatios(size_t c1, size_t s1, size_t c2, size_t s2) const;
    Cell estimateCell(const Estimate& e, const char* format, bool isRatio) const;
    Cell ratio(size_t c1, size_t s1, size_t c2, size_t s2) const;
    Cell costPerMegapixel(size_t s, int threads, Cache cache) const;
    std::vector<Sample> samplesOf(size_t c, size_t s) const;
    size_t find(int size, int threads, Cache cache) const;
    /* The cell's text, for a table being printed; notes a marked ratio. */
    std::string put(const Cell& cell);

    bool unresolved = false;
};
