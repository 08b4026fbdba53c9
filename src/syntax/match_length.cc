/*
 * Works out the least and the greatest number of characters that a node can match, by walking down
 * the tree and combining the ranges of its children. Sequences add, repeats multiply, and
 * alternatives take the lowest minimum and the highest maximum. A back-reference leaves its
 * subtree and measures the body listed for its group, so that entry must not be null.
 */
#include "match_length.h"

#include <algorithm>

namespace sakubun {
namespace {

using namespace key_syntax;

// Widths beyond this are all alike for our purposes, and stay far from overflow.
constexpr std::uint64_t cap = std::uint64_t{1} << 40;

std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  // Tested before the sum, because UINT64_MAX plus 1 would wrap round to 0.
  if (a == width_range::unlimited || b == width_range::unlimited) return width_range::unlimited;
  return std::min(cap, a + b);
}

std::uint64_t times(std::uint64_t width, std::uint32_t count) {
  // Zero comes first, so an empty body repeated without limit still has width 0.
  if (width == 0 || count == 0) return 0;
  if (width == width_range::unlimited || count == unbounded) return width_range::unlimited;
  return std::min(cap, width * count);
}

}  // namespace

width_range width_of(const node& n, const std::vector<const node*>& group_bodies) {
  return std::visit(
      [&](const auto& v) -> width_range {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, literal> || std::is_same_v<T, any_character> ||
                      std::is_same_v<T, character_class> || std::is_same_v<T, character_set>) {
          return {1, 1};
        } else if constexpr (std::is_same_v<T, group>) {
          return width_of(*v.body, group_bodies);
        } else if constexpr (std::is_same_v<T, sequence>) {
          width_range total;
          for (const auto& item : v.items) {
            width_range w = width_of(*item, group_bodies);
            total = {add(total.min, w.min), add(total.max, w.max)};
          }
          return total;
        } else if constexpr (std::is_same_v<T, alternation>) {
          // Starts from a real branch, since a default range would hold the minimum at 0: "ab|cde"
          // gives 2 to 3.
          width_range all = width_of(*v.branches.front(), group_bodies);
          for (const auto& branch : v.branches) {
            width_range w = width_of(*branch, group_bodies);
            all = {std::min(all.min, w.min), std::max(all.max, w.max)};
          }
          return all;
        } else if constexpr (std::is_same_v<T, repeat>) {
          width_range body = width_of(*v.body, group_bodies);
          return {times(body.min, v.min), times(body.max, v.max)};
        } else if constexpr (std::is_same_v<T, back_reference>) {
          return width_of(*group_bodies[v.group], group_bodies);
        } else if constexpr (std::is_same_v<T, conditional>) {
          width_range yes = width_of(*v.yes, group_bodies);
          // A missing no-part matches nothing, so "(?(1)a)" gives 0 to 1 and is not fixed.
          width_range no = v.no ? width_of(*v.no, group_bodies) : width_range{0, 0};
          return {std::min(yes.min, no.min), std::max(yes.max, no.max)};
        } else {
          return {0, 0};  // empty, anchors, look-around
        }
      },
      n.value);
}

}  // namespace sakubun
