// The queue of parts that two threads make and one hands on: parts numbered in order, each
// made once by either thread, handed on in their order by the caller's thread, with room for a
// few made ahead. The frame's rewriting on two threads runs on it.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>

namespace sakubun {

/// Parts [first, end) made into `place_count` places, part n always into place n % place_count.
/// The side thread runs make_ahead, the caller's thread hand_on_in_order, at the same time.
template <typename Part, std::size_t place_count>
class part_queue {
 public:
  /// Each place starts as a copy of `blank`.
  part_queue(std::size_t first, std::size_t end, const Part& blank)
      : untaken_(first), next_(first), end_(end) {
    for (place& p : places_) p.part = blank;
  }

  /// The side thread: takes the next part no thread has taken, waiting while its place still
  /// holds an earlier part, and calls make(number, part) for it. Ends when every part is
  /// taken, when the caller's thread stops, or after a part whose make threw: the fault waits
  /// in the part's place for its turn.
  template <typename Make>
  void make_ahead(const Make& make) {
    for (;;) {
      std::size_t number = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || untaken_ == end_ || !place_of(untaken_).taken; });
        if (stop_ || untaken_ == end_) return;
        number = untaken_++;
        place_of(number).taken = true;
      }
      const bool failed = make_into_place(number, make);
      changed_.notify_all();
      if (failed) return;
    }
  }

  /// The caller's thread: hands every part on in order, hand_on(part) for one made in its
  /// place. The next part made already is handed on; one no thread has taken yet is made
  /// straight where parts go, by make_next(number); failing both, while the side thread makes
  /// the next part, a later one is made here into its place by make(number, part). Rethrows a
  /// part's fault once what it made before it has been handed on, and whatever the three
  /// calls throw; either way the side thread takes no more parts.
  template <typename Make, typename MakeNext, typename HandOn>
  void hand_on_in_order(const Make& make, const MakeNext& make_next, const HandOn& hand_on) {
    try {
      while (next_ < end_) {
        std::size_t number = next_;
        bool made = false;
        {
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [&] {
            return place_of(next_).ready || untaken_ == next_ ||
                   (untaken_ < end_ && !place_of(untaken_).taken);
          });
          made = place_of(next_).ready;
          if (!made) {
            number = untaken_++;
            place_of(number).taken = number != next_;
          }
        }
        if (!made && number == next_) {
          make_next(number);
          ++next_;
        } else if (!made) {
          (void)make_into_place(number, make);
        } else {
          hand_on_next(hand_on);
        }
      }
    } catch (...) {
      {
        std::lock_guard lock(mutex_);
        stop_ = true;
      }
      changed_.notify_all();
      throw;
    }
  }

 private:
  struct place {
    Part part;
    std::exception_ptr fault;
    bool taken = false;  // a part is being made here, or waits to be handed on
    bool ready = false;  // made and not yet handed on
  };

  place& place_of(std::size_t number) { return places_[number % place_count]; }

  // Makes part `number` into its place, which the calling thread has taken, keeping what
  // make throws there; true if it threw.
  template <typename Make>
  bool make_into_place(std::size_t number, const Make& make) {
    place& p = place_of(number);
    p.fault = nullptr;
    try {
      make(number, p.part);
    } catch (...) {
      p.fault = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    p.ready = true;
    return p.fault != nullptr;
  }

  template <typename HandOn>
  void hand_on_next(const HandOn& hand_on) {
    place& p = place_of(next_);
    hand_on(p.part);
    if (p.fault) std::rethrow_exception(p.fault);
    {
      std::lock_guard lock(mutex_);
      p.ready = false;
      p.taken = false;
    }
    changed_.notify_all();
    ++next_;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<place, place_count> places_;
  // Guarded by mutex_: the first part no thread has taken, and whether the caller's thread
  // needs no more parts.
  std::size_t untaken_;
  bool stop_ = false;
  // The caller's thread's alone: the next part to hand on.
  std::size_t next_;
  const std::size_t end_;
};

}  // namespace sakubun
