#include "part_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace sakubun {
namespace {

constexpr std::size_t places = 3;

// A made part: which part it is, so that handing on shows whether a place held the right one.
struct numbered_part {
  std::size_t number = 0;
  bool made = false;
};

// What the two threads did with the parts, as the caller's thread saw it.
struct outcome {
  std::vector<std::size_t> handed_on;  // in order, made ahead or straight
  std::vector<int> times_made;         // per part
  std::size_t most_ahead = 0;          // the side thread's largest lead over the next to hand on
  int overwritten = 0;                 // parts made over one that had not been handed on
  std::string fault;                   // what hand_on_in_order threw, if anything
  bool side_failed = false;
  int side_calls_after_its_fault = 0;  // make_ahead must end at its own fault
};

// How each thread behaves: pauses that make the other one run ahead, and where it fails.
struct behaviour {
  std::size_t first = 0;
  std::size_t end = 0;
  std::chrono::microseconds side_pause{0};
  std::chrono::microseconds caller_pause{0};  // each thing the caller's thread does
  // The caller's thread, making its first part, waits until the side thread has made as many
  // parts as there are places, however late that thread starts.
  bool side_fills_the_places_first = false;
  std::size_t fails_at = static_cast<std::size_t>(-1);  // the part that fails, on either thread
  std::size_t caller_fails_at = static_cast<std::size_t>(-1);  // handing it on fails
};

outcome run_queue(const behaviour& b) {
  part_queue<numbered_part, places> queue(b.first, b.end, numbered_part{});
  outcome out;
  out.times_made.assign(b.end, 0);
  std::mutex mutex;
  std::atomic<std::size_t> next{b.first};
  std::atomic<std::size_t> side_made{0};
  std::atomic<bool> caller_took_first{false};
  auto note_made = [&](std::size_t part, const numbered_part* place) {
    std::lock_guard lock(mutex);
    ++out.times_made[part];
    if (place != nullptr && place->made && place->number >= next.load()) ++out.overwritten;
  };
  auto side = std::async(std::launch::async, [&] {
    // A side thread that started first would take the first part itself, and the lead this
    // behaviour is about would never come about.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (b.side_fills_the_places_first && !caller_took_first &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    queue.make_ahead([&](std::size_t part, numbered_part& place) {
      std::this_thread::sleep_for(b.side_pause);
      {
        std::lock_guard lock(mutex);
        if (out.side_failed) ++out.side_calls_after_its_fault;
        out.most_ahead = std::max(out.most_ahead, part - next.load());
      }
      note_made(part, &place);
      place = {.number = part, .made = true};
      ++side_made;
      if (part == b.fails_at) {
        std::lock_guard lock(mutex);
        out.side_failed = true;
        throw std::runtime_error("failed at " + std::to_string(part));
      }
    });
  });
  try {
    queue.hand_on_in_order(
        [&](std::size_t part, numbered_part& place) {
          std::this_thread::sleep_for(b.caller_pause);
          note_made(part, &place);
          place = {.number = part, .made = true};
          if (part == b.fails_at) throw std::runtime_error("failed at " + std::to_string(part));
        },
        [&](std::size_t part) {
          if (part == b.first) caller_took_first = true;
          const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (b.side_fills_the_places_first && part == b.first && side_made < places &&
                 std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          std::this_thread::sleep_for(b.caller_pause);
          note_made(part, nullptr);
          out.handed_on.push_back(part);
          if (part == b.fails_at) throw std::runtime_error("failed at " + std::to_string(part));
          if (part == b.caller_fails_at) throw std::runtime_error("the caller failed");
          ++next;
        },
        [&](const numbered_part& place) {
          std::this_thread::sleep_for(b.caller_pause);
          EXPECT_TRUE(place.made);
          out.handed_on.push_back(place.number);
          if (place.number == b.caller_fails_at) throw std::runtime_error("the caller failed");
          ++next;
        });
  } catch (const std::exception& e) {
    out.fault = e.what();
  }
  if (side.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    std::fputs("the side thread never ended: it waits for a place that is never freed\n", stderr);
    std::abort();
  }
  return out;
}

std::vector<std::size_t> numbers(std::size_t first, std::size_t end) {
  std::vector<std::size_t> all;
  for (std::size_t n = first; n < end; ++n) all.push_back(n);
  return all;
}

TEST(part_queue, hands_every_part_on_once_in_order_whichever_thread_made_it) {
  const behaviour cases[] = {
      {.first = 1, .end = 60},
      {.first = 1, .end = 60, .side_pause = std::chrono::microseconds(300)},
      {.first = 1, .end = 60, .caller_pause = std::chrono::microseconds(300)},
      {.first = 1,
       .end = 60,
       .side_pause = std::chrono::microseconds(300),
       .caller_pause = std::chrono::microseconds(200)},
      {.first = 4, .end = 5},  // one part
      {.first = 7, .end = 7},  // none
  };
  for (const behaviour& b : cases) {
    SCOPED_TRACE(testing::Message() << "parts " << b.first << " to " << b.end << ", side pause "
                                    << b.side_pause.count() << " us, caller's pause "
                                    << b.caller_pause.count() << " us");
    const outcome out = run_queue(b);
    EXPECT_EQ(out.fault, "");
    EXPECT_EQ(out.handed_on, numbers(b.first, b.end));
    EXPECT_EQ(out.overwritten, 0);
    for (std::size_t part = 0; part < b.end; ++part) {
      EXPECT_EQ(out.times_made[part], part < b.first ? 0 : 1) << "part " << part;
    }
  }
}

TEST(part_queue, side_thread_runs_ahead_only_as_far_as_the_places_reach) {
  // The side thread makes every part it may while the caller's thread makes the first one
  // straight to the sink, which leaves its place free: parts 1 to 3, and no further. It must
  // never make a part into a place whose part has not been handed on.
  const outcome out = run_queue({.first = 0,
                                 .end = 40,
                                 .caller_pause = std::chrono::microseconds(500),
                                 .side_fills_the_places_first = true});
  EXPECT_EQ(out.handed_on, numbers(0, 40));
  EXPECT_EQ(out.overwritten, 0);
  EXPECT_EQ(out.most_ahead, places);
}

TEST(part_queue, a_fault_in_a_part_reaches_the_caller_after_the_parts_before_it) {
  // Handing on is slow, so the side thread is ahead and most often the one that meets the
  // fault; whichever thread makes part 4, the parts before it go on, then what it made, then
  // its fault, and the side thread makes nothing more.
  const outcome out = run_queue(
      {.first = 0, .end = 30, .caller_pause = std::chrono::microseconds(2000), .fails_at = 4});
  EXPECT_EQ(out.fault, "failed at 4");
  EXPECT_EQ(out.handed_on, numbers(0, 5));
  EXPECT_EQ(out.side_calls_after_its_fault, 0);
}

TEST(part_queue, a_fault_on_the_callers_thread_stops_the_side_thread) {
  // The side thread is ahead and waits for a place; the caller's fault must end its wait.
  const outcome out = run_queue({.first = 0,
                                 .end = 100,
                                 .caller_pause = std::chrono::microseconds(200),
                                 .caller_fails_at = 3});
  EXPECT_EQ(out.fault, "the caller failed");
  EXPECT_EQ(out.handed_on, numbers(0, 4));
}

}  // namespace
}  // namespace sakubun
