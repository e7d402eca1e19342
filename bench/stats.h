// Statistics of the benchmark's paired rounds: the median of a figure taken once per round,
// with a bootstrap interval.
#pragma once

#include <vector>

double median(std::vector<double> values);

struct Estimate {
    double value = 0, low = 0, high = 0;  // median and its 95% interval
    int rounds = 0;
    bool includes(double x) const { return low <= x && x <= high; }
};
Estimate medianOfRounds(const std::vector<double>& perRound);

/* Least-squares slope of y over x. */
double slope(const std::vector<double>& x, const std::vector<double>& y);
