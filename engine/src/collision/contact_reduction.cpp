/*
 * Greedy selection by swapping: the kept points grow as a prefix of the array, so no second list
 * is needed and the order of the input is lost.
 */
#include "collision/contact_reduction.h"

#include <utility>

#include "core/settings.h"

namespace engine {

int reducePoints(ContactPoint* points, int n, int capacity) {
    if (n <= capacity) return n;
    int deepest = 0;
    for (int i = 1; i < n; ++i) {
        if (points[i].depth > points[deepest].depth) deepest = i;
    }
    std::swap(points[0], points[deepest]);
    // nearest[i]: squared distance from point i to the nearest kept point.
    float nearest[kCompoundScratchPoints];
    for (int i = 1; i < n; ++i) nearest[i] = lengthSquared(points[i].position - points[0].position);
    // With points at x = 0 (deepest), 2, 5, 6 and capacity 3, the second pick is 6, then 2, whose
    // nearest value 4 beats 1 for 5.
    for (int kept = 1; kept < capacity; ++kept) {
        int farthest = kept;
        for (int i = kept + 1; i < n; ++i) {
            if (nearest[i] > nearest[farthest]) farthest = i;
        }
        std::swap(points[kept], points[farthest]);
        std::swap(nearest[kept], nearest[farthest]);
        for (int i = kept + 1; i < n; ++i) {
            float d = lengthSquared(points[i].position - points[kept].position);
            if (d < nearest[i]) nearest[i] = d;
        }
    }
    return capacity;
}

}  // namespace engine
