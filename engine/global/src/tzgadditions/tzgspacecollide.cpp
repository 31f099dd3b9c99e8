/* The collision pass of a simple space without testing every pair: the
 * bounding boxes are swept along x to find the pairs that may touch (only
 * among the geometries whose category and collide bits meet), and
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
#include <cstring>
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

// The geometries that share their category and collide bits, in the sweep's
// order.  Two classes whose bits do not meet can give no pair at all, so
// only the classes that meet (a class may meet itself) are swept together.
struct TzgSweepClass {
    unsigned long category, collide;
    std::vector<std::uint32_t> members;
};

// Past this many classes the geometries are swept as one.
constexpr size_t TZG_SWEEP_MAX_CLASSES = 16;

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

// The sweep's order, as one integer: the lower x (neither a NaN nor -0,
// which counts as +0) in bits that sort as the numbers do, then the place in
// the list.
inline std::uint64_t TzgSweepKey (dReal minX, std::uint32_t index)
{
    static_assert (sizeof (dReal) == sizeof (std::uint32_t), "the library is built in single precision");
    const dReal x = minX + 0.0f;
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    return (static_cast<std::uint64_t> (bits) << 32) | index;
}

// The buffers, kept from call to call (main thread only, like the match)
// until dClearCachedData gives them back.
std::vector<dxGeom *> tzgSweepGeoms;
std::vector<TzgSweepBox> tzgSweepBoxes;
std::vector<std::uint64_t> tzgSweepOrder;
std::vector<TzgSweepClass> tzgSweepClasses;
std::vector<std::uint64_t> tzgSweepPairs;

void TzgAddPair (const TzgSweepBox &a, const TzgSweepBox &b)
{
    if (!TzgMayTouchYZ (a, b)) return;
    const std::uint32_t first = std::min (a.index, b.index), second = std::max (a.index, b.index);
    tzgSweepPairs.push_back ((static_cast<std::uint64_t> (first) << 32) | second);
}

// Sorted by the lower x, a box meets in x exactly the boxes after it that
// start no later than it ends: the pairs within one class...
void TzgSweepWithin (const std::vector<std::uint32_t> &members)
{
    const size_t n = members.size ();
    for (size_t p = 0; p < n; ++p) {
        const TzgSweepBox &a = tzgSweepBoxes[members[p]];
        for (size_t q = p + 1; q < n; ++q) {
            const TzgSweepBox &b = tzgSweepBoxes[members[q]];
            if (a.maxX < b.minX) break;
            TzgAddPair (a, b);
        }
    }
}

// ... and those of two classes: the two lists walked in the sweep's order
// together, each box meeting the boxes of the other list after it.
void TzgSweepAcross (const std::vector<std::uint32_t> &first, const std::vector<std::uint32_t> &second)
{
    size_t i = 0, j = 0;
    while (i < first.size () && j < second.size ()) {
        const TzgSweepBox &a = tzgSweepBoxes[first[i]];
        const TzgSweepBox &b = tzgSweepBoxes[second[j]];
        const bool firstEarlier = a.minX < b.minX || (a.minX == b.minX && a.index < b.index);
        const TzgSweepBox &early = firstEarlier ? a : b;
        const std::vector<std::uint32_t> &others = firstEarlier ? second : first;
        for (size_t q = firstEarlier ? j : i; q < others.size (); ++q) {
            const TzgSweepBox &late = tzgSweepBoxes[others[q]];
            if (early.maxX < late.minX) break;
            TzgAddPair (early, late);
        }
        if (firstEarlier) ++i;
        else ++j;
    }
}

}  // namespace

void dxTzgReleaseSweepBuffers ()
{
    std::vector<dxGeom *> ().swap (tzgSweepGeoms);
    std::vector<TzgSweepBox> ().swap (tzgSweepBoxes);
    std::vector<std::uint64_t> ().swap (tzgSweepOrder);
    std::vector<TzgSweepClass> ().swap (tzgSweepClasses);
    std::vector<std::uint64_t> ().swap (tzgSweepPairs);
}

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
    tzgSweepOrder.clear ();
    bool orderable = true;
    for (dxGeom *g = space->first; g; g = g->next) {
        if (!TzgGeomEnabled (g)) continue;
        const dReal *b = g->aabb;
        if (std::isnan (b[0]) || std::isnan (b[1]) || b[0] > b[1]) orderable = false;
        const std::uint32_t index = static_cast<std::uint32_t> (tzgSweepGeoms.size ());
        TzgSweepBox box = {b[0], b[1], b[2], b[3], b[4], b[5], g->body, g->category_bits, g->collide_bits, index};
        tzgSweepGeoms.push_back (g);
        tzgSweepBoxes.push_back (box);
        if (orderable) tzgSweepOrder.push_back (TzgSweepKey (b[0], index));
    }
    if (!orderable) {
        space->lock_count--;
        space->collide (data, callback);
        return;
    }

    // The boxes by their lower x, ties in list order, dealt out to their
    // classes in that order.
    std::sort (tzgSweepOrder.begin (), tzgSweepOrder.end ());
    for (TzgSweepClass &c : tzgSweepClasses) c.members.clear ();
    size_t classes = 0;
    bool oneClass = false;
    for (const std::uint64_t key : tzgSweepOrder) {
        const std::uint32_t index = static_cast<std::uint32_t> (key & 0xFFFFFFFFu);
        const TzgSweepBox &box = tzgSweepBoxes[index];
        size_t c = 0;
        if (!oneClass) {
            while (c < classes && (tzgSweepClasses[c].category != box.category ||
                                   tzgSweepClasses[c].collide != box.collide)) ++c;
            if (c == classes) {
                if (classes == TZG_SWEEP_MAX_CLASSES) {
                    oneClass = true;
                    c = 0;
                } else {
                    if (classes == tzgSweepClasses.size ()) tzgSweepClasses.emplace_back ();
                    tzgSweepClasses[c].category = box.category;
                    tzgSweepClasses[c].collide = box.collide;
                    ++classes;
                }
            }
        }
        tzgSweepClasses[c].members.push_back (index);
    }
    if (oneClass) {
        // Every box in the first class, still in the sweep's order.
        tzgSweepClasses[0].members.clear ();
        for (const std::uint64_t key : tzgSweepOrder)
            tzgSweepClasses[0].members.push_back (static_cast<std::uint32_t> (key & 0xFFFFFFFFu));
        classes = 1;
    }

    tzgSweepPairs.clear ();
    for (size_t c = 0; c < classes; ++c) {
        const TzgSweepClass &a = tzgSweepClasses[c];
        if (oneClass || (a.category & a.collide) != 0) TzgSweepWithin (a.members);
        if (oneClass) break;
        for (size_t d = c + 1; d < classes; ++d) {
            const TzgSweepClass &b = tzgSweepClasses[d];
            if ((a.category & b.collide) || (b.category & a.collide)) TzgSweepAcross (a.members, b.members);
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
