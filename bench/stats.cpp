// Statistics of the benchmark's paired rounds: the median of a figure taken once per round,
// with a bootstrap interval.
#include "stats.h"

#include <algorithm>
#include <numeric>
#include <random>

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Estimate medianOfRounds(const std::vector<double>& perRound)
{
    Estimate e;
    e.rounds = static_cast<int>(perRound.size());
    e.value = e.low = e.high = median(perRound);
    if (perRound.size() < 2)
        return e;

    // Percentiles of the median over rounds drawn again with replacement; the figure of a
    // round is already a ratio of runs made side by side. A fixed seed gives the same
    // interval for the same figures.
    std::mt19937 random(12345);
    std::uniform_int_distribution<size_t> pick(0, perRound.size() - 1);
    const int resamples = 2000;
    std::vector<double> medians;
    medians.reserve(resamples);
    std::vector<double> drawn(perRound.size());
    for (int i = 0; i < resamples; ++i) {
        for (double& v : drawn)
            v = perRound[pick(random)];
        medians.push_back(median(drawn));
    }
    std::sort(medians.begin(), medians.end());
    e.low = medians[static_cast<size_t>(0.025 * (resamples - 1))];
    e.high = medians[static_cast<size_t>(0.975 * (resamples - 1))];
    return e;
}

double slope(const std::vector<double>& x, const std::vector<double>& y)
{
    double n = static_cast<double>(x.size());
    double mx = std::accumulate(x.begin(), x.end(), 0.0) / n;
    double my = std::accumulate(y.begin(), y.end(), 0.0) / n;
    double sxy = 0, sxx = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    return sxx > 0 ? sxy / sxx : 0.0;
}
