/*
 * Checks arithmetic on counts that keep every digit up to a limit and only an order of magnitude
 * past it. Expected results are written out as decimal strings, so no built-in integer or double
 * limits what can be compared. Large operands come from repeated multiplication by ten, so a fault
 * in `*=` shows up in the later tests too.
 */
#include "text_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace sakubun::analysis {
namespace {

// Starts from 1, so the result has n + 1 digits: n = 999 gives 1000 digits, and n = 1000 is the
// first that is no longer exact.
text_count power_of_ten(int n) {
  text_count count = 1;
  for (int i = 0; i < n; ++i) count *= 10;
  return count;
}

// `magnitude` is the number of digits less one, so 999999999 has 8; zero has 0.
struct exact_case {
  std::string name;
  text_count count;
  std::string decimal;
  std::size_t magnitude;
};

TEST(text_count, sums_and_products_are_exact_across_limbs) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  text_count squared = most;
  squared *= most;
  // Eighteen nines, so adding 1 must carry through every digit and lengthen the number.
  text_count carried = 999'999'999'999'999'999;
  carried += 1;
  text_count mixed = 123'456'789;
  mixed *= 1'000'000'007;
  mixed += 999'999'999;
  // A long number times zero must shrink to a single "0", with no zeros left in front.
  text_count zero = power_of_ten(40);
  zero *= 0;
  const std::vector<exact_case> cases = {
      {"zero", 0, "0", 0},
      {"one limb", 999'999'999, "999999999", 8},
      {"two limbs, a zero limb inside", 1'000'000'000'000'000'001, "1000000000000000001", 18},
      {"the largest 64 bits", most, "18446744073709551615", 19},
      {"its square", squared, "340282366920938463426481119284349108225", 38},
      {"a carry into a new limb", carried, "1000000000000000000", 18},
      {"product, then sum", mixed, "123456790864197522", 17},
      {"a power of ten past a double", power_of_ten(400), "1" + std::string(400, '0'), 400},
      {"anything times zero", zero, "0", 0},
  };
  for (const exact_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.count.exact());
    EXPECT_EQ(c.count.decimal(), c.decimal);
    EXPECT_EQ(c.count.text(), c.decimal);
    EXPECT_EQ(c.count.magnitude(), c.magnitude);
  }
}

TEST(text_count, past_a_thousand_digits_keeps_its_order_of_magnitude) {
  const text_count last_exact = power_of_ten(999);
  EXPECT_TRUE(last_exact.exact());
  EXPECT_EQ(last_exact.decimal().size(), text_count::exact_digits);

  text_count beyond = last_exact;
  beyond *= 10;
  EXPECT_FALSE(beyond.exact());
  EXPECT_EQ(beyond.text(), "10^1000");
  beyond *= power_of_ten(5);
  EXPECT_EQ(beyond.text(), "10^1005");
  // The text stays at 10^1005, but the factor 3 must be kept: times 4 it makes 12, which raises
  // the exponent.
  beyond *= 3;
  EXPECT_EQ(beyond.text(), "10^1005");
  beyond *= 4;  // 12 * 10^1005
  EXPECT_EQ(beyond.text(), "10^1006");
  text_count sum = beyond;
  sum += power_of_ten(1006);  // 22 * 10^1005
  EXPECT_EQ(sum.text(), "10^1006");
  // Seven additions of 12 to 22 make 106, in units of 10^1005.
  sum += beyond;
  sum += beyond;
  sum += beyond;
  sum += beyond;
  sum += beyond;
  sum += beyond;
  sum += beyond;  // 106 * 10^1005
  EXPECT_EQ(sum.text(), "10^1007");

  // Zero times an inexact count is exactly zero, so the result is exact again.
  text_count nothing = 0;
  nothing *= beyond;
  EXPECT_TRUE(nothing.exact());
  EXPECT_EQ(nothing.text(), "0");
}

TEST(text_count, orders_counts_by_size_exact_or_not) {
  const text_count beyond = power_of_ten(1200);
  EXPECT_LT(text_count(2), text_count(3));
  // Neighbours on either side of a change in length, where comparing leading digits alone would
  // put 9 above 1.
  EXPECT_LT(text_count(999'999'999), text_count(1'000'000'000));
  EXPECT_LT(power_of_ten(300), power_of_ten(301));
  EXPECT_LT(power_of_ten(999), beyond);
  EXPECT_GT(beyond, text_count(5));
  EXPECT_EQ(text_count(4), text_count(4));
}

}  // namespace
}  // namespace sakubun::analysis
