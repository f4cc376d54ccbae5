/*
 * Reads quantiles off a list by index, so the caller must sort it first.
 */
#pragma once

#include <algorithm>
#include <vector>

// Durations of repeated runs, in microseconds, sorted.
struct Samples {
    std::vector<double> us;

    double Quantile(double q) const {
        if (us.empty())
            return 0;
        // Ten values: 0.5 gives index 5; min keeps q = 1 in range.
        return us[std::min(us.size() - 1, static_cast<std::size_t>(q * us.size()))];
    }
    double Median() const { return Quantile(0.5); }
    double P99() const { return Quantile(0.99); }
};
