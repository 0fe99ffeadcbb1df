#pragma once

// The rules that keep an LED's "von" and "bis" at least two steps apart. Each
// rule answers the value the other edit must take, or nothing. The edits clamp
// that value and run their own rule in turn, which gives the cascade.

#include <optional>

namespace tavix {

// Rule A, after "von" changed: "bis" := von + 2 step when bis < von + 2 step.
std::optional<double> ledRuleA(double from, double to, double step);

// Rule B, after "bis" changed: "von" := bis - 2 step when von > bis - 2 step.
std::optional<double> ledRuleB(double from, double to, double step);

} // namespace tavix
