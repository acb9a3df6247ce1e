#pragma once

// The one line by which a benchmark states a target, for ./kovar bench to gather:
//
//   TARGET <name> <figure> <op> <limit> <what it measures...>
//
// name: letters, digits, '.', '_' or '-' (no spaces), unique within the benchmark; figure and
// limit: decimal numbers; op: "<=", "<", ">=" or ">" (the target is met when "figure op limit"
// holds); the rest of the line says in words what the figure is. See bench/README.md.

#include <cstdio>

namespace kovar::bench {

inline void printTarget(const char *name, double figure, const char *op, double limit, const char *what)
{
    std::printf("TARGET %s %.3f %s %g %s\n", name, figure, op, limit, what);
    std::fflush(stdout);
}

} // namespace kovar::bench
