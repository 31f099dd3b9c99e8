/* The collision pass of a simple space without testing every pair: the
 * bounding boxes are swept along x to find the pairs that may touch, and
 * those are handed to the library's own pair test in the order the simple
 * space's test of every pair would reach them, so that the callback sees
 * exactly the same calls in the same order (the solver's result depends on
 * the order of the contacts).
 */

#include <ode/ode.h>
#include "config.h"
#include "collision_kernel.h"
#include "collision_space_internal.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "engine/global/src/tzgadditions/tzgadditions_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A geometry of the space as the sweep sees it: its place in the space's
// list, its box and what the pair test asks of it before the box.
struct TzgSweepBox {
    dReal minX, maxX, minY, maxY, minZ, maxZ;
    dxBody *body;
    unsigned long category, collide;
    std::uint32_t index;
};

inline bool TzgGeomEnabled (const dxGeom *g)
{
    return (g->gflags & GEOM_ENABLE_TEST_MASK) == GEOM_ENABLE_TEST_VALUE;
}

// The pair test's checks before its geometry-specific ones, in its own
// comparisons (a box with a NaN in y or z meets everything, as there).
inline bool TzgMayTouchYZ (const TzgSweepBox &a, const TzgSweepBox &b)
{
    if (a.body == b.body && a.body) return false;
    if (((a.category & b.collide) || (b.category & a.collide)) == 0) return false;
    return !(a.minY > b.maxY || a.maxY < b.minY || a.minZ > b.maxZ || a.maxZ < b.minZ);
}

// The buffers, kept from call to call (main thread only, like the match).
std::vector<dxGeom *> tzgSweepGeoms;
std::vector<TzgSweepBox> tzgSweepBoxes;
std::vector<std::uint64_t> tzgSweepPairs;

}  // namespace

void dSpaceCollideSwept (dSpaceID space, void *data, dNearCallback *callback)
{
    if (!space || !callback || !dGeomIsSpace (space)) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return;
    }
    if (dSpaceGetClass (space) != dSimpleSpaceClass) {
        dSpaceCollide (space, data, callback);
        return;
    }

    space->lock_count++;
    space->cleanGeoms ();

    // The enabled geometries in list order; the sweep needs boxes ordered
    // along x, so a box with a NaN or reversed x falls back to every pair.
    tzgSweepGeoms.clear ();
    tzgSweepBoxes.clear ();
    bool orderable = true;
    for (dxGeom *g = space->first; g; g = g->next) {
        if (!TzgGeomEnabled (g)) continue;
        const dReal *b = g->aabb;
        if (std::isnan (b[0]) || std::isnan (b[1]) || b[0] > b[1]) orderable = false;
        TzgSweepBox box = {b[0], b[1], b[2], b[3], b[4], b[5], g->body, g->category_bits, g->collide_bits,
                           static_cast<std::uint32_t> (tzgSweepGeoms.size ())};
        tzgSweepGeoms.push_back (g);
        tzgSweepBoxes.push_back (box);
    }
    if (!orderable) {
        space->lock_count--;
        space->collide (data, callback);
        return;
    }

    std::sort (tzgSweepBoxes.begin (), tzgSweepBoxes.end (),
               [] (const TzgSweepBox &a, const TzgSweepBox &b) {
                   return a.minX < b.minX || (a.minX == b.minX && a.index < b.index);
               });
    // Sorted by the lower x, a box meets in x exactly the boxes after it that
    // start no later than it ends.
    tzgSweepPairs.clear ();
    const size_t n = tzgSweepBoxes.size ();
    for (size_t p = 0; p < n; ++p) {
        const TzgSweepBox &a = tzgSweepBoxes[p];
        for (size_t q = p + 1; q < n && !(a.maxX < tzgSweepBoxes[q].minX); ++q) {
            const TzgSweepBox &b = tzgSweepBoxes[q];
            if (!TzgMayTouchYZ (a, b)) continue;
            const std::uint32_t first = std::min (a.index, b.index), second = std::max (a.index, b.index);
            tzgSweepPairs.push_back ((static_cast<std::uint64_t> (first) << 32) | second);
        }
    }
    // The order of the test of every pair: the earlier geometry of the list
    // first, then its partners in list order.
    std::sort (tzgSweepPairs.begin (), tzgSweepPairs.end ());
    for (const std::uint64_t pair : tzgSweepPairs) {
        dxGeom *g1 = tzgSweepGeoms[pair >> 32];
        dxGeom *g2 = tzgSweepGeoms[pair & 0xFFFFFFFFu];
        collideAABBs (g1, g2, data, callback);
    }

    space->lock_count--;
}
