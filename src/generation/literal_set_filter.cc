/*
 * Anchors each literal of three or more bytes at one three-byte group and looks up the groups of a
 * text by hash. The constructor builds a bit table for quick rejection and buckets of anchors;
 * find consults them in that order and compares the whole literal before reporting its rule.
 * Shorter literals are searched for one by one, and empty ones are reported for every text. find
 * marks rules in the member seen_ while it runs, so one filter cannot serve two calls at once.
 */
#include "literal_set_filter.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "substitution_internals.h"

namespace sakubun {
namespace {

constexpr int hash_bits = 16;

std::uint32_t trigram_at(const char* p) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16;
}

std::uint32_t hash_of(std::uint32_t trigram) {
  // The top 16 bits of the product are taken because its low 16 would ignore the third byte.
  return (trigram * 0x9E3779B1u) >> (32 - hash_bits);
}

}  // namespace

literal_set_filter::literal_set_filter(std::vector<std::string> literals)
    : literals_(std::move(literals)),
      present_((std::size_t{1} << hash_bits) / 64),
      bucket_start_((std::size_t{1} << hash_bits) + 1),
      seen_(literals_.size()) {
  // Each literal is anchored at the three bytes that the fewest other literals share, so
  // that keys written alike ("〈名詞1〉", "〈名詞2〉") do not all wake at each "〈".
  std::unordered_map<std::uint32_t, std::uint32_t> sharing;
  for (const std::string& literal : literals_) {
    for (std::size_t i = 0; i + 3 <= literal.size(); ++i) ++sharing[trigram_at(&literal[i])];
  }
  std::vector<std::pair<std::uint32_t, anchor>> by_hash;
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    const std::string& literal = literals_[rule];
    if (literal.empty()) {
      always_.push_back(rule);
    } else if (literal.size() < 3) {
      short_.push_back(rule);
    } else {
      std::uint32_t best = 0;
      for (std::uint32_t i = 1; i + 3 <= literal.size(); ++i) {
        // A tie keeps the earlier offset. With just the two keys above, the groups at offsets 0 to
        // 6 count 2 and the one at 7, the first to reach the digit, counts 1, so 7 is chosen.
        if (sharing[trigram_at(&literal[i])] < sharing[trigram_at(&literal[best])]) best = i;
      }
      by_hash.push_back({hash_of(trigram_at(&literal[best])), anchor{rule, best}});
    }
  }
  std::sort(by_hash.begin(), by_hash.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  anchors_.reserve(by_hash.size());
  for (const auto& [hash, a] : by_hash) {
    present_[hash / 64] |= std::uint64_t{1} << (hash % 64);
    // Counting one slot up lets the running sum below turn counts into starts: two anchors, both
    // of hash 5, give 0 at 5 and 2 at 6.
    ++bucket_start_[hash + 1];
    anchors_.push_back(a);
  }
  for (std::size_t h = 1; h < bucket_start_.size(); ++h) bucket_start_[h] += bucket_start_[h - 1];
}

void literal_set_filter::find(std::string_view text, std::vector<std::uint32_t>& candidates) const {
  candidates.clear();
  candidates.insert(candidates.end(), always_.begin(), always_.end());
  for (std::uint32_t rule : short_) {
    if (find_text(text, literals_[rule], 0) != std::string_view::npos) candidates.push_back(rule);
  }
  if (!anchors_.empty() && text.size() >= 3) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t first_new = candidates.size();
    for (std::size_t i = 0; i + 3 <= size; ++i) {
      const std::uint32_t hash = hash_of(trigram_at(data + i));
      if ((present_[hash / 64] >> (hash % 64) & 1) == 0) continue;
      for (std::uint32_t k = bucket_start_[hash]; k < bucket_start_[hash + 1]; ++k) {
        const anchor& a = anchors_[k];
        // An offset beyond i would put the literal's start before the text and wrap the
        // subtraction below.
        if (seen_[a.rule] || a.offset > i) continue;
        const std::string& literal = literals_[a.rule];
        const std::size_t start = i - a.offset;
        if (start + literal.size() > size) continue;
        if (std::memcmp(data + start, literal.data(), literal.size()) != 0) continue;
        seen_[a.rule] = 1;
        candidates.push_back(a.rule);
      }
    }
    // Clearing just the rules added by this scan leaves seen_ all zero for the next call without
    // touching every rule.
    for (std::size_t k = first_new; k < candidates.size(); ++k) seen_[candidates[k]] = 0;
  }
  std::sort(candidates.begin(), candidates.end());
}

}  // namespace sakubun
