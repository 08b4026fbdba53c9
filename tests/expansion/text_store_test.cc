// Texts kept in the store must stay as they were while the store lives, whatever their sizes
// and however the blocks that hold them grow; a store that moved keeps them too.
#include "text_store.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sakubun {
namespace {

TEST(text_store, keeps_every_text_as_it_was) {
  text_store store;
  std::vector<std::string> originals;
  std::vector<std::string_view> kept;
  // Short texts that fill small blocks, texts about as large as a block, one larger than
  // any block is, and short ones again after it.
  for (std::size_t size : {1u, 3u, 700u, 4095u, 4096u, 4097u, 9000u, 70000u, 300000u, 2u, 5u}) {
    for (int copy = 0; copy < 3; ++copy) {
      std::string text(size, static_cast<char>('a' + originals.size() % 26));
      text.back() = '!';
      kept.push_back(store.keep(text));
      originals.push_back(std::move(text));
    }
  }
  EXPECT_TRUE(store.keep("").empty());
  const text_store moved = std::move(store);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    ASSERT_EQ(kept[i], originals[i]) << "text " << i;
  }
}

}  // namespace
}  // namespace sakubun
