#include "app/ledrules.h"

namespace tavix {

namespace {
// The edits hold values rounded to their decimals; a tiny tolerance keeps
// binary noise (9.9 - 0.1) from counting as a gap that is too small.
double tolerance(double step)
{
    return step * 1e-6;
}
} // namespace

std::optional<double> ledRuleA(double from, double to, double step)
{
    const double wanted = from + 2 * step;
    if (to < wanted - tolerance(step))
        return wanted;
    return std::nullopt;
}

std::optional<double> ledRuleB(double from, double to, double step)
{
    const double wanted = to - 2 * step;
    if (from > wanted + tolerance(step))
        return wanted;
    return std::nullopt;
}

} // namespace tavix
