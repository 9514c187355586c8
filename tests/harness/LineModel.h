#pragma once
// The pixels of a line as the rule states them, worked out apart from the graphics kit: one pixel
// for each step along the longer axis, both end points included, each the pixel nearest the
// true line, a tie going towards the end point.
#include <cstdlib>
#include <utility>
#include <vector>

namespace testing_support {

inline std::vector<std::pair<int, int>> linePixels(int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1, dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    std::vector<std::pair<int, int>> out;
    // Offset along an axis of length d at step t of n: the nearest integer to t * d / n, ties
    // away from 0 (towards the end point), in integers only.
    const auto along = [](int t, int d, int n) {
        const int sign = d < 0 ? -1 : 1;
        return sign * ((2 * t * std::abs(d) + n) / (2 * n));
    };
    for (int t = 0; t <= steps; ++t)
        out.emplace_back(steps == 0 ? x1 : x1 + along(t, dx, steps),
                         steps == 0 ? y1 : y1 + along(t, dy, steps));
    return out;
}

}  // namespace testing_support
