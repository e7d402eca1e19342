// The benchmark's report: its tables in Markdown, every cell computed from the rounds alone.
#include "report.h"

#include <cstdio>

namespace {

// The pointer to member lets one function serve fps, firstMs and peakMiB. Samples that are not ok
// are left out.
std::string medianCell(const std::vector<Sample>& samples, double Sample::*field)
{
    std::vector<double> v;
    for (const Sample& s : samples)
        if (s.ok)
            v.push_back(s.*field);
    // median() returns 0 for an empty list, which would print as a measured zero.
    if (v.empty())
        return "no frames";
    char buf[32];
    // Memory keeps one decimal and the other fields none: 59.6 prints as 59.6 MiB but as 60
    // frames/s.
    std::snprintf(buf, sizeof buf, field == &Sample::peakMiB ? "%.1f" : "%.0f", median(v));
    return buf;
}

std::string threadsName(int threads)
{
    return threads ? "LP_NUM_THREADS=" + std::to_string(threads) : "the driver's default threads";
}

}  // namespace

// All four arguments are kept as references, so they must outlive the report.
Report::Report(const Bench& b, const std::vector<Condition>& c, const Results& r,
               const std::vector<std::vector<Sample>>& coldStarts)
    : bench(b), conditions(c), results(r), cold(coldStarts)
{
}

/* The ratio of two runs' frame rates in each round in which both drew. */
std::vector<double> Report::fpsRatios(size_t c1, size_t s1, size_t c2, size_t s2) const
{
    std::vector<double> v;
    for (const auto& round : results) {
        const Sample &a = round[c1][s1], &b = round[c2][s2];
        // A round in which either run failed is dropped whole, so the list can be shorter than
        // results and its indexes are not round numbers. 30 against 60 frames/s gives 0.5.
        if (a.ok && b.ok)
            v.push_back(a.fps / b.fps);
    }
    return v;
}

Cell Report::estimateCell(const Estimate& e, const char* format, bool isRatio) const
{
    if (e.rounds == 0)
        return {"no frames"};
    char buf[96];
    std::snprintf(buf, sizeof buf, format, e.value);
    Cell cell{buf};
    // From a single round medianOfRounds sets both bounds to the value itself, so there is no
    // interval to show or to test against 1.
    if (e.rounds < 2)
        return cell;
    std::snprintf(buf, sizeof buf, format, e.low);
    cell.text += std::string(" (") + buf;
    std::snprintf(buf, sizeof buf, format, e.high);
    cell.text += std::string("–") + buf + ")";
    // The test uses the unrounded bounds: a low of 1.001 prints as 1.00 and yet gets no mark.
    if (isRatio && e.includes(1.0)) {
        cell.unresolved = true;
        cell.text += " *";
    }
    return cell;
}

Cell Report::ratio(size_t c1, size_t s1, size_t c2, size_t s2) const
{
    // A run against itself would give 1 in each round, with an interval of 1 to 1, and so be
    // marked as unresolved. The baselines' own rows in frameRates() come here.
    if (c1 == c2 && s1 == s2)
        return {"1"};
    return estimateCell(medianOfRounds(fpsRatios(c1, s1, c2, s2)), "%.2f", true);
}

std::vector<Sample> Report::samplesOf(size_t c, size_t s) const
{
    std::vector<Sample> v;
    for (const auto& round : results)
        v.push_back(round[c][s]);
    return v;
}

size_t Report::find(int size, int threads, Cache cache) const
{
    for (size_t c = 0; c < conditions.size(); ++c)
        if (conditions[c].size == size && conditions[c].threads == threads &&
            conditions[c].cache == cache)
            return c;
    return 0;
}

// The flag is only ever set, never cleared, so it holds across tables. A cell printed without
// passing through here would not count for printedUnresolved().
std::string Report::put(const Cell& cell)
{
    unresolved = unresolved || cell.unresolved;
    return cell.text;
}

void Report::frameRates(int size, int threads)
{
    size_t off = find(size, threads, Cache::Off), warm = find(size, threads, Cache::Warm);
    const Baselines& base = bench.baselines;
    std::printf("\nFrame rate at %d × %d, %s: median frames/s, and the median ratio of the rounds "
                "with its 95%% interval\n\n",
                size, size, threadsName(threads).c_str());
    std::printf("| pair | frames/s, cache off | warm | ÷ pass-through, off | warm "
                "| ÷ unlit teapot, off | warm | ÷ empty frame, off | warm | warm ÷ off |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (size_t s = 0; s < bench.subjects.size(); ++s) {
        std::printf("| %s | %s | %s", bench.subjects[s].name.c_str(),
                    medianCell(samplesOf(off, s), &Sample::fps).c_str(),
                    medianCell(samplesOf(warm, s), &Sample::fps).c_str());
        // The baselines are indexes of subjects. Each is compared under the same cache setting as
        // the row's subject, so only the last column sets warm against off.
        for (size_t baseline : {base.passThrough, base.unlitTeapot, base.emptyFrame})
            std::printf(" | %s | %s", put(ratio(off, s, off, baseline)).c_str(),
                        put(ratio(warm, s, warm, baseline)).c_str());
        std::printf(" | %s |\n", put(ratio(warm, s, off, s)).c_str());
    }
}

void Report::start()
{
    int size = bench.options.sizes[0];
    size_t off = find(size, 0, Cache::Off), warm = find(size, 0, Cache::Warm);
    std::printf("\nStart and memory: median time from start to the first frame (ms), with "
                "nothing cached and with a warm cache; peak memory at %d × %d (MiB)\n\n",
                size, size);
    std::printf("| pair | first frame, cold | warm | peak memory, cache off | warm |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (size_t s = 0; s < bench.subjects.size(); ++s) {
        std::vector<Sample> colds;
        colds.reserve(cold.size());
        // The cold starts have no condition level, so samplesOf() cannot gather them.
        for (const auto& round : cold)
            colds.push_back(round[s]);
        std::printf("| %s | %s | %s | %s | %s |\n", bench.subjects[s].name.c_str(),
                    medianCell(colds, &Sample::firstMs).c_str(),
                    medianCell(samplesOf(warm, s), &Sample::firstMs).c_str(),
                    medianCell(samplesOf(off, s), &Sample::peakMiB).c_str(),
                    medianCell(samplesOf(warm, s), &Sample::peakMiB).c_str());
    }
}

/* The slope of the frame time over the window's pixels, fitted in each round. */
Cell Report::costPerMegapixel(size_t s, int threads, Cache cache) const
{
    // At 0.25 million pixels and 200 frames/s a frame takes 5 ms, at 1 million and 80 frames/s
    // 12.5 ms: the slope is 7.5 / 0.75 = 10 ms per million pixels. Time that does not depend on
    // the size falls out of the slope. With a single size slope() returns 0.
    std::vector<double> slopes;
    for (const auto& round : results) {
        std::vector<double> pixels, ms;
        for (int size : bench.options.sizes) {
            const Sample& sample = round[find(size, threads, cache)][s];
            if (!sample.ok)
                break;
            pixels.push_back(static_cast<double>(size) * size / 1e6);
            ms.push_back(1000.0 / sample.fps);
        }
        // A failed size ended the loop early, so this drops the round: each slope kept is fitted
        // over the same sizes.
        if (pixels.size() == bench.options.sizes.size())
            slopes.push_back(slope(pixels, ms));
    }
    return estimateCell(medianOfRounds(slopes), "%.2f", false);
}

void Report::sweep(int threads)
{
    std::printf("\nCost of the window's size, %s: milliseconds a frame per million pixels, "
                "fitted over the sizes in each round\n\n",
                threadsName(threads).c_str());
    std::printf("| pair | ms per million pixels, cache off | warm |\n|---|---:|---:|\n");
    for (size_t s = 0; s < bench.subjects.size(); ++s)
        std::printf("| %s | %s | %s |\n", bench.subjects[s].name.c_str(),
                    put(costPerMegapixel(s, threads, Cache::Off)).c_str(),
                    put(costPerMegapixel(s, threads, Cache::Warm)).c_str());
}

void Report::threads()
{
    int n = bench.options.threads;
    std::printf("\nLP_NUM_THREADS=%d against the driver's default: the median ratio of the "
                "frame rates with its 95%% interval\n\n| pair",
                n);
    // The rule grows in the same loop as the header, two columns for a size, so both have the same
    // number of columns.
    std::string rule = "|---";
    for (int size : bench.options.sizes) {
        std::printf(" | %d × %d, cache off | warm", size, size);
        rule += "|---:|---:";
    }
    std::printf(" |\n%s|\n", rule.c_str());
    for (size_t s = 0; s < bench.subjects.size(); ++s) {
        std::printf("| %s", bench.subjects[s].name.c_str());
        // Off comes before Warm to match the header. A ratio above 1 means that the set thread
        // count drew faster than the default, which is stored as 0 threads.
        for (int size : bench.options.sizes)
            for (Cache cache : {Cache::Off, Cache::Warm})
                std::printf(" | %s",
                            put(ratio(find(size, n, cache), s, find(size, 0, cache), s)).c_str());
        std::printf(" |\n");
    }
}
