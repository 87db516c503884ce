// Tables indexed by an enum: a row for each value, in the enum's order. An
// enumerator added without its row, or a row moved, would otherwise compile
// and be read past the table's end, or as another value's row, or be taken
// for a value the table does not know. A table states its tie with
//   static_assert(FollowsEnum<TKind>(Table, &TRow::Kind));
// (row i names the enum's i-th value), or, where its rows name no value,
//   static_assert(FollowsEnum<TKind>(Table));
// An enum that ends in a count (inCount) gives it: its rows are the values
// before it. The enum has a fixed underlying type (`enum class`, or
// `enum TKind : int`): only such an enum holds every value it is asked about.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zv_enumtable {

// Whether V is one of its enum's named values: the compiler writes a value
// that has no name as a cast, "(TKind)7".
template <auto V>
consteval bool IsNamed() {
  const std::string_view f = __PRETTY_FUNCTION__;
  const std::size_t at = f.rfind("V = ");
  return at != std::string_view::npos && f[at + 4] != '(';
}

// Values from 0 below this are looked at by name.
inline constexpr int Reach = 256;

// An enum with a fixed underlying type (`enum class TKind`, `enum TKind : int`)
// holds every value of that type, so the values looked at are its own.
template <class E>
concept CFixedEnum = std::is_enum_v<E> && requires {
  E{1};
};

template <class E>
constexpr int ReachOf() {
  using U = std::underlying_type_t<E>;
  if constexpr (!CFixedEnum<E>) return 1;
  return static_cast<long long>(std::numeric_limits<U>::max()) < Reach
             ? static_cast<int>(std::numeric_limits<U>::max()) + 1
             : Reach;
}

template <class E, int... I>
consteval auto NamedAmong(std::integer_sequence<int, I...>) {
  static_assert(CFixedEnum<E>, "a table's enum has a fixed underlying type (enum class, or enum TKind : int)");
  constexpr std::array<bool, sizeof...(I)> named{IsNamed<static_cast<E>(I)>()...};
  constexpr std::size_t count = [&] {
    std::size_t n = 0;
    for (const bool b : named) n += b;
    return n;
  }();
  std::array<E, count> values{};
  std::size_t k = 0;
  for (int i = 0; i < static_cast<int>(named.size()); ++i)
    if (named[static_cast<std::size_t>(i)]) values[k++] = static_cast<E>(i);
  return values;
}

}  // namespace zv_enumtable

// The named values of an enum from 0 on, in order (found by the compiler
// from their names; gaps skipped).
template <class E>
requires zv_enumtable::CFixedEnum<E>
inline constexpr auto EnumValues = zv_enumtable::NamedAmong<E>(std::make_integer_sequence<int, zv_enumtable::Reach>{});

// The number of those values (a closing count enumerator among them).
template <class E>
requires zv_enumtable::CFixedEnum<E>
inline constexpr int EnumCount = static_cast<int>(EnumValues<E>.size());

namespace zv_enumtable {

// The values a table has rows for: all, or those before `end`.
template <class E>
constexpr std::size_t RowsFor(const E* end) {
  std::size_t n = 0;
  for (const E v : EnumValues<E>)
    if (!end || static_cast<int>(v) < static_cast<int>(*end)) ++n;
  return n;
}

template <class E, class Row>
constexpr bool Keyed(const Row* rows, std::size_t n, E Row::*key, const E* end) {
  if (n != RowsFor<E>(end)) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (rows[i].*key != EnumValues<E>[i]) return false;
  return true;
}

}  // namespace zv_enumtable

// A table with a row for each value of E (each before `end`), and no more.
template <class E, class Row, std::size_t N>
requires zv_enumtable::CFixedEnum<E>
constexpr bool FollowsEnum(const Row (&)[N]) { return N == zv_enumtable::RowsFor<E>(nullptr); }
template <class E, class Row, std::size_t N>
requires zv_enumtable::CFixedEnum<E>
constexpr bool FollowsEnum(const std::array<Row, N>&) { return N == zv_enumtable::RowsFor<E>(nullptr); }
template <class E, class Row, std::size_t N>
requires zv_enumtable::CFixedEnum<E>
constexpr bool FollowsEnum(const Row (&)[N], E end) { return N == zv_enumtable::RowsFor<E>(&end); }
template <class E, class Row, std::size_t N>
requires zv_enumtable::CFixedEnum<E>
constexpr bool FollowsEnum(const std::array<Row, N>&, E end) { return N == zv_enumtable::RowsFor<E>(&end); }
// The same, row i naming E's i-th value in its column `key`.
template <class E, class Row, std::size_t N>
requires zv_enumtable::CFixedEnum<E>
constexpr bool FollowsEnum(const Row (&rows)[N], E Row::*key) { return zv_enumtable::Keyed<E>(rows, N, key, nullptr); }
template <class E, class Row, std::size_t N>
requires zv_enumtable::CFixedEnum<E>
constexpr bool FollowsEnum(const std::array<Row, N>& rows, E Row::*key) {
  return zv_enumtable::Keyed<E>(rows.data(), N, key, nullptr);
}
template <class E, class Row, std::size_t N>
requires zv_enumtable::CFixedEnum<E>
constexpr bool FollowsEnum(const std::array<Row, N>& rows, E Row::*key, E end) {
  return zv_enumtable::Keyed<E>(rows.data(), N, key, &end);
}
// A table indexed by E's numbers themselves, gaps included: row i is the
// number `first` + i, and the last row is E's last named value.
template <class E, class Row, std::size_t N>
requires zv_enumtable::CFixedEnum<E>
constexpr bool FollowsEnumNumbers(const Row (&)[N], int first = 0) {
  return static_cast<int>(N) == static_cast<int>(EnumValues<E>.back()) - first + 1;
}
