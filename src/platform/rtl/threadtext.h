// A text kept per thread in storage that has no destructor. When the
// program ends, the main thread's thread_local objects are destroyed before
// the exit handlers run (atexit, the destructors of statics), and those may
// still set or read such a text (a refusal of the file layer while the work
// folder is removed): a text of this kind is never destroyed, so nothing
// can touch it after its end. A text longer than its room keeps its start
// and its end around " ... ".
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// The text above, Room bytes at most (64 or more); use it as a thread_local.
template <std::size_t Room>
class TThreadText {
  static_assert(Room >= 64, "room for a start and an end");

public:
  constexpr TThreadText() = default;

  // Keeps text, cut as above when longer than Room (never inside a UTF-8 character).
  void Set(std::string_view text) {
    if (text.size() <= Room) {
      std::memcpy(FText, text.data(), text.size());
      FSize = text.size();
      return;
    }
    constexpr std::string_view mark = " ... ";
    std::size_t head = (Room - mark.size()) / 2;
    std::size_t from = text.size() - (Room - mark.size() - head);
    // Cut between two characters, never inside one.
    while (head > 0 && Continues(text[head])) --head;
    while (from < text.size() && Continues(text[from])) ++from;
    std::memcpy(FText, text.data(), head);
    std::memcpy(FText + head, mark.data(), mark.size());
    std::memcpy(FText + head + mark.size(), text.data() + from, text.size() - from);
    FSize = head + mark.size() + text.size() - from;
  }
  void Clear() { FSize = 0; }
  std::string Text() const { return std::string(FText, FSize); }

private:
  static bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
  char FText[Room] = {};
  std::size_t FSize = 0;
};

static_assert(std::is_trivially_destructible_v<TThreadText<64>>, "a per-thread text has nothing to destroy");
