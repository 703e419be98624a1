#pragma once
// What the benchmark programs share: processor time of a clock and percentiles.

#include <algorithm>
#include <ctime>
#include <vector>

inline double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The value below which the fraction p of the values lie (p = 0.5: the median).
inline double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}
