// Finds, in one pass over a text, which of many literals occur in it. Lets a list of keys
// skip, for each text, every key whose required literal is absent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sakubun {

class literal_set_filter {
 public:
  /// One literal per rule; an empty literal means the rule must always be tried.
  explicit literal_set_filter(std::vector<std::string> literals);

  /// Fills `candidates` with the rules, in ascending order, whose literal occurs in `text`
  /// or that have none.
  void find(std::string_view text, std::vector<std::uint32_t>& candidates) const;

 private:
  struct anchor {
    std::uint32_t rule;
    std::uint32_t offset;  ///< where the anchoring three bytes stand in the literal
  };
  std::vector<std::string> literals_;
  std::vector<std::uint32_t> always_;       ///< rules without a literal
  std::vector<std::uint32_t> short_;        ///< rules whose literal has one or two bytes
  std::vector<std::uint64_t> present_;      ///< one bit per trigram hash
  std::vector<std::uint32_t> bucket_start_; ///< anchors_ by hash
  std::vector<anchor> anchors_;
  mutable std::vector<std::uint8_t> seen_;
};

}  // namespace sakubun
