#include "benchsamples.h"

#include <algorithm>

namespace kovar::bench {

// Takes the samples by value so sorting leaves the caller's vector unchanged.
double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace kovar::bench
