#pragma once

// What every bench prints the same way: the summary of a series of samples and the ratio of a figure
// to the floor measured in the same run. A figure alone moves with the machine's load and build; its
// ratio to a floor that ran beside it under the same conditions is what can be compared across runs.
// Plain C++, so that the benches that link the core library only can use it too.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace BenchSummary {

struct Summary {
    double min = 0, median = 0, p95 = 0, max = 0;
    size_t count = 0;
};

/// Median, 95th percentile and extremes; all 0 for no samples. The median of an even count is the
/// upper one, as the figures recorded in bench/README.md were taken.
inline Summary summarise(std::vector<double> samples) {
    Summary s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))];
    };
    s.min = samples.front();
    s.median = at(0.5);
    s.p95 = at(0.95);
    s.max = samples.back();
    s.count = samples.size();
    return s;
}

/// "ratio_to_floor=3.92"; "ratio_to_floor=n/a" when the floor was not measured (0 or less), so that
/// a reader never takes a division by nothing for a figure.
inline std::string ratio(double value, double floor) {
    char text[48];
    if (floor > 0)
        std::snprintf(text, sizeof text, "ratio_to_floor=%.2f", value / floor);
    else
        std::snprintf(text, sizeof text, "ratio_to_floor=n/a");
    return text;
}

/// "median 12.34  min 10.00  max 15.00" with `decimals` digits, the line shape most benches share.
inline std::string medianMinMax(const Summary &s, int decimals = 1) {
    char text[128];
    std::snprintf(text, sizeof text, "median %8.*f   min %8.*f   max %8.*f", decimals, s.median, decimals,
                  s.min, decimals, s.max);
    return text;
}

/// A label, its median/min/max and, with a floor, the ratio of its median to the floor's median.
inline void printLine(const char *label, const Summary &s, const Summary *floor = nullptr, int decimals = 1) {
    std::printf("%-52s %s%s%s\n", label, medianMinMax(s, decimals).c_str(), floor ? "   " : "",
                floor ? ratio(s.median, floor->median).c_str() : "");
    std::fflush(stdout);
}

#if defined(__OPTIMIZE__) && defined(NDEBUG)
inline constexpr bool kOptimisedBuild = true;
#else
inline constexpr bool kOptimisedBuild = false;
#endif

/// First thing a bench prints: an unoptimised build (the test build has no build type) runs the
/// client's code several times slower than the floors, which are mostly Qt's own optimised code, so
/// both its figures and its ratios mislead. The bench still runs: its counts and its order of
/// magnitude can help.
inline void noteBuild() {
    if (!kOptimisedBuild) {
        std::printf("# not a Release build: figures say little; build with -DCMAKE_BUILD_TYPE=Release "
                    "(bench/README.md)\n");
        std::fflush(stdout);
    }
}

} // namespace BenchSummary
