// The catalog reader on tests/messages/sample.po, compiled by msgfmt in both byte orders:
// what it finds, what it must not find, and damaged catalogs, which read as empty.
#include "message_catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "message_format.h"
#include "sample_catalogs.h"

namespace {

using sakubun::messages::message_catalog;
using bytes = std::vector<unsigned char>;

struct byte_order {
  const char* name;
  bool big_endian;
  std::span<const unsigned char> (*catalog)() noexcept;
};

const byte_order byte_orders[] = {
    {"little-endian", false, sakubun::testing::sample_catalog_little_endian},
    {"big-endian", true, sakubun::testing::sample_catalog_big_endian},
};

TEST(message_catalog, finds_each_translation_in_either_byte_order) {
  struct lookup_case {
    std::string original;
    std::optional<std::string> translation;
  };
  const lookup_case cases[] = {
      {"error", "エラー"},
      {"{0} of key \"{1}\"", "キー \"{1}\" の {0}"},
      // A plural entry is found by its singular and gives its first form.
      {"{0} field", "欄 {0} 個"},
      {"{0} fields", std::nullopt},
      // msgfmt leaves out a fuzzy entry and an empty translation: both stay English.
      {"warning", std::nullopt},
      {"note", std::nullopt},
      // Neighbours of a message in the sorted order, and a prefix of one.
      {"errors", std::nullopt},
      {"err", std::nullopt},
      {"a", std::nullopt},
      {"~", std::nullopt},
  };
  for (const byte_order& order : byte_orders) {
    SCOPED_TRACE(order.name);
    const message_catalog catalog(order.catalog());
    ASSERT_FALSE(catalog.empty());
    EXPECT_EQ(catalog.plural_forms(), 2u);
    for (const lookup_case& c : cases) {
      SCOPED_TRACE(c.original);
      EXPECT_EQ(catalog.find(c.original), c.translation);
    }
  }
}

TEST(message_catalog, tells_a_message_under_a_context_from_the_same_message_without) {
  for (const byte_order& order : byte_orders) {
    SCOPED_TRACE(order.name);
    const message_catalog catalog(order.catalog());
    EXPECT_EQ(catalog.find("menu", "error"), "誤り");
    EXPECT_EQ(catalog.find("error"), "エラー");
    EXPECT_EQ(catalog.find("other", "error"), std::nullopt);
    EXPECT_EQ(catalog.find("menu", "warning"), std::nullopt);
  }
}

TEST(message_catalog, gives_each_plural_form_and_none_past_the_last) {
  for (const byte_order& order : byte_orders) {
    SCOPED_TRACE(order.name);
    const message_catalog catalog(order.catalog());
    EXPECT_EQ(catalog.find_plural("{0} field", 0), "欄 {0} 個");
    EXPECT_EQ(catalog.find_plural("{0} field", 1), "欄 {0} 個たち");
    EXPECT_EQ(catalog.find_plural("{0} field", 2), std::nullopt);
    EXPECT_EQ(catalog.find_plural("error", 1), std::nullopt);
  }
}

TEST(message_catalog, a_translation_puts_the_values_in_its_own_order) {
  const message_catalog catalog(sakubun::testing::sample_catalog_little_endian());
  const std::optional<std::string_view> pattern = catalog.find("{0} of key \"{1}\"");
  ASSERT_TRUE(pattern);
  EXPECT_EQ(sakubun::format_message(*pattern, {"word 2", "【花】"}), "キー \"【花】\" の word 2");
}

// Writes a 32-bit word of the catalog in its own byte order.
void put_word(bytes& catalog, std::size_t at, std::uint32_t value, bool big_endian) {
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t shift = big_endian ? 8 * (3 - i) : 8 * i;
    catalog[at + i] = static_cast<unsigned char>(value >> shift);
  }
}

std::uint32_t get_word(const bytes& catalog, std::size_t at, bool big_endian) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t shift = big_endian ? 8 * (3 - i) : 8 * i;
    value |= static_cast<std::uint32_t>(catalog[at + i]) << shift;
  }
  return value;
}

TEST(message_catalog, a_damaged_catalog_reads_as_empty) {
  // Where the catalog's header keeps the table of original strings, and where entry `i` of
  // that table (length, offset) is.
  constexpr std::size_t count_at = 8;
  constexpr std::size_t originals_at = 12;
  const auto original_entry = [](const bytes& c, bool big, std::size_t i) {
    return get_word(c, originals_at, big) + 8 * i;
  };
  struct damage_case {
    std::string name;
    std::function<void(bytes&, bool)> damage;
  };
  const damage_case cases[] = {
      {"no bytes", [](bytes& c, bool) { c.clear(); }},
      {"shorter than the header", [](bytes& c, bool) { c.resize(27); }},
      {"cut in the middle", [](bytes& c, bool) { c.resize(c.size() / 2); }},
      {"wrong magic number", [](bytes& c, bool big) { put_word(c, 0, 0x12345678, big); }},
      {"a later major revision", [](bytes& c, bool big) { put_word(c, 4, 2u << 16, big); }},
      {"more messages than the tables hold",
       [](bytes& c, bool big) { put_word(c, count_at, 0xFFFFFFFF, big); }},
      {"table of originals past the end",
       [](bytes& c, bool big) {
         put_word(c, originals_at, static_cast<std::uint32_t>(c.size()), big);
       }},
      {"string past the end",
       [&](bytes& c, bool big) {
         put_word(c, original_entry(c, big, 1) + 4, static_cast<std::uint32_t>(c.size() - 2), big);
       }},
      {"string without its closing NUL",
       [&](bytes& c, bool big) {
         const std::size_t at = original_entry(c, big, 1);
         put_word(c, at, get_word(c, at, big) + 1, big);
       }},
      {"cut before the last NUL", [](bytes& c, bool) { c.pop_back(); }},
      {"originals out of order",
       [&](bytes& c, bool big) {
         // Swapping two entries of the table leaves every string intact but the order wrong.
         const std::size_t first = original_entry(c, big, 1);
         const std::size_t second = original_entry(c, big, 2);
         for (std::size_t k = 0; k < 8; ++k) std::swap(c[first + k], c[second + k]);
       }},
  };
  for (const byte_order& order : byte_orders) {
    SCOPED_TRACE(order.name);
    const std::span<const unsigned char> sound = order.catalog();
    for (const damage_case& c : cases) {
      SCOPED_TRACE(c.name);
      bytes damaged(sound.begin(), sound.end());
      c.damage(damaged, order.big_endian);
      const message_catalog catalog(damaged);
      EXPECT_TRUE(catalog.empty());
      EXPECT_EQ(catalog.find("error"), std::nullopt);
      EXPECT_EQ(catalog.find("menu", "error"), std::nullopt);
      EXPECT_EQ(catalog.find_plural("{0} field", 0), std::nullopt);
    }
    // The same bytes undamaged read fine: the damage, not the copy, made them empty.
    const bytes copy(sound.begin(), sound.end());
    EXPECT_EQ(message_catalog(copy).find("error"), "エラー");
  }
}

}  // namespace
