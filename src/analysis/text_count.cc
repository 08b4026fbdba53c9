/*
 * Holds a count as base 10^9 limbs while it has at most exact_digits digits, and as a base-ten
 * logarithm past that. Sums and products work on the limbs, then call limit(), which makes the
 * switch. Once either operand is beyond_, the result comes from logarithms and stays inexact,
 * except that multiplying by an exact 0 gives an exact 0 again. Comparison and magnitude() take
 * both forms, but decimal() reads only limbs, so text() checks beyond_ first.
 */
#include "text_count.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sakubun::analysis {

namespace {

constexpr std::uint32_t limb_base = 1'000'000'000;
constexpr std::size_t limb_digits = 9;

std::size_t digits_of(std::uint32_t limb) {
  std::size_t digits = 1;
  while (limb >= 10) {
    limb /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

text_count::text_count(std::uint64_t value) {
  for (; value > 0; value /= limb_base)
    limbs_.push_back(static_cast<std::uint32_t>(value % limb_base));
}

double text_count::log10() const {
  if (beyond_) return log10_;
  if (limbs_.empty()) return -std::numeric_limits<double>::infinity();
  // The three most significant limbs give the leading 19 or more digits, more than a double
  // holds.
  double leading = 0;
  const std::size_t top = std::min<std::size_t>(3, limbs_.size());
  for (std::size_t i = 0; i < top; ++i)
    leading = leading * limb_base + limbs_[limbs_.size() - 1 - i];
  // Each limb left out of leading adds nine digits: with five limbs, 18 is added to the logarithm
  // of the top three.
  return std::log10(leading) + static_cast<double>((limbs_.size() - top) * limb_digits);
}

void text_count::limit() {
  if (beyond_ || limbs_.empty()) return;
  if ((limbs_.size() - 1) * limb_digits + digits_of(limbs_.back()) <= exact_digits) return;
  // Must run before beyond_ is set, since log10() then returns this field instead of reading the
  // limbs.
  log10_ = log10();
  beyond_ = true;
  limbs_.clear();
  limbs_.shrink_to_fit();
}

text_count& text_count::operator+=(const text_count& other) {
  if (beyond_ || other.beyond_) {
    const double a = log10(), b = other.log10();
    const double high = std::max(a, b), low = std::min(a, b);
    // Adds without raising 10 to high, which could overflow a double: 3 and 3 give 3 + log10(2),
    // about 3.301. An infinite low is a zero operand and leaves high unchanged.
    log10_ = std::isinf(low) ? high : high + std::log10(1 + std::pow(10.0, low - high));
    beyond_ = true;
    limbs_.clear();
    return *this;
  }
  if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
  std::uint32_t carry = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    // At most 2 * 999,999,999 + 1, which fits 32 bits, so the carry is 0 or 1.
    std::uint32_t sum = limbs_[i] + carry + (i < other.limbs_.size() ? other.limbs_[i] : 0);
    carry = sum >= limb_base ? 1 : 0;
    limbs_[i] = sum - carry * limb_base;
  }
  if (carry) limbs_.push_back(carry);
  limit();
  return *this;
}

text_count& text_count::operator*=(const text_count& other) {
  // Zero is handled first because its logarithm is minus infinity, which the branch below would
  // store as an inexact count.
  if ((!beyond_ && limbs_.empty()) || (!other.beyond_ && other.limbs_.empty())) {
    *this = text_count(0);
    return *this;
  }
  if (beyond_ || other.beyond_) {
    log10_ = log10() + other.log10();
    beyond_ = true;
    limbs_.clear();
    return *this;
  }
  std::vector<std::uint64_t> product(limbs_.size() + other.limbs_.size(), 0);
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < other.limbs_.size(); ++j) {
      // At most (10^9 - 1)^2 + 2 * (10^9 - 1) = 10^18 - 1, which fits 64 bits.
      const std::uint64_t cell =
          product[i + j] + std::uint64_t{limbs_[i]} * other.limbs_[j] + carry;
      product[i + j] = cell % limb_base;
      carry = cell / limb_base;
    }
    for (std::size_t k = i + other.limbs_.size(); carry > 0; ++k) {
      const std::uint64_t cell = product[k] + carry;
      product[k] = cell % limb_base;
      carry = cell / limb_base;
    }
  }
  while (!product.empty() && product.back() == 0) product.pop_back();
  limbs_.assign(product.begin(), product.end());
  limit();
  return *this;
}

std::string text_count::decimal() const {
  if (limbs_.empty()) return "0";
  std::string digits = std::to_string(limbs_.back());
  for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(limbs_[i]);
    // Lower limbs need their leading zeros: limbs 5 and 1, least significant first, give
    // 1000000005.
    digits.append(limb_digits - limb.size(), '0');
    digits += limb;
  }
  return digits;
}

std::size_t text_count::magnitude() const {
  if (!beyond_)
    return limbs_.empty() ? 0 : (limbs_.size() - 1) * limb_digits + digits_of(limbs_.back()) - 1;
  // A power of ten whose logarithm came out a hair below its whole number is still that power.
  return static_cast<std::size_t>(std::floor(log10_ + 1e-9));
}

std::string text_count::text() const {
  return beyond_ ? "10^" + std::to_string(magnitude()) : decimal();
}

std::partial_ordering operator<=>(const text_count& a, const text_count& b) {
  if (a.beyond_ || b.beyond_) return a.log10() <=> b.log10();
  // With no leading zero limbs, the longer number is the larger.
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
  for (std::size_t i = a.limbs_.size(); i-- > 0;) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
  }
  return std::partial_ordering::equivalent;
}

}  // namespace sakubun::analysis
