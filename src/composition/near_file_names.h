// Names of files that a writer may have meant for one the program opens: in a console font
// "構文2.txt" and "構文２.txt" look alike, Explorer hides the ".txt" of "文字列.txt.txt", and
// a name copied from elsewhere may hold the same letters in another Unicode normalisation.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sakubun {

/// The names among `names` (UTF-8) that are not `wanted` but read the same once each is
/// brought to one form: Unicode normalisation form C, full-width ASCII letters, digits and
/// signs as their half-width forms, the ideographic space as a space, and ASCII letters in
/// lower case; or that are `wanted` in that form with ".txt" once more at the end. In the
/// order of `names`.
[[nodiscard]] std::vector<std::string> near_file_names(std::string_view wanted,
                                                       std::span<const std::string> names);

}  // namespace sakubun
