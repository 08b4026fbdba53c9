// The compiled catalogs that the build embeds into the program (see CMakeLists.txt).
#pragma once

#include <span>

namespace sakubun::messages {

/// po/ja.po as compiled by msgfmt.
[[nodiscard]] std::span<const unsigned char> japanese_catalog_bytes() noexcept;

}  // namespace sakubun::messages
