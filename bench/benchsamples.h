#pragma once

#include <vector>

namespace kovar::bench {

// The middle of the sorted samples (of an even count, the upper of the two middle ones): the figure
// the benchmarks take from their runs.
double median(std::vector<double> samples);

} // namespace kovar::bench
