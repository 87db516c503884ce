// The names the forms store for an enum's values, made from the enum itself:
//   c.Enum<T>("Kind", EnumNamesOf<TKind>(), ...);
// gives the type's name and each enumerator's name, in value order from 0,
// as the compiler spells them, so an enumerator added, removed or moved
// changes the stored names with it instead of shifting them silently.
// The enum has a fixed underlying type (`enum TKind : int`) and its values
// run 0, 1, 2 ... without a gap.
//
// Where the stored names are not the enumerators' (a bool's False and True),
// a list states them (EnumNamesListed), and the compiler holds it to a name
// for each value.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/enumtable.h"
#include "platform/ui/application/classes.h"

namespace zv_enumnames {

// The last name of a qualified one: "TOuter::dtkDate" -> "dtkDate".
consteval std::string_view LastName(std::string_view s) {
  const std::size_t colon = s.rfind(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// What the compiler writes for a template argument in its function's
// signature ("... [with auto V = dtkDate]", "... [with E = TKind]").
consteval std::string_view Argument(std::string_view signature, std::string_view key) {
  const std::size_t at = signature.rfind(key);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = signature.substr(at + key.size());
  return rest.substr(0, rest.find_first_of(";]"));
}

template <auto V>
consteval std::string_view ValueSpelling() {
  return LastName(Argument(__PRETTY_FUNCTION__, "V = "));
}
template <class E>
consteval std::string_view TypeSpelling() {
  return LastName(Argument(__PRETTY_FUNCTION__, "E = "));
}

// A spelling kept as a constant of its own (the signature's text is the
// compiler's, not the program's).
template <std::size_t N>
struct TSpelling {
  std::array<char, N> Text{};
  consteval explicit TSpelling(std::string_view s) {
    for (std::size_t i = 0; i < N; ++i) Text[i] = s[i];
  }
  constexpr std::string_view View() const { return {Text.data(), N}; }
};
template <auto V>
inline constexpr TSpelling<ValueSpelling<V>().size()> ValueName{ValueSpelling<V>()};
template <class E>
inline constexpr TSpelling<TypeSpelling<E>().size()> TypeName{TypeSpelling<E>()};

// Whether E's values are 0, 1, 2 ... (a stored name's value is its place).
template <class E>
consteval bool FromZeroWithoutGap() {
  for (std::size_t i = 0; i < EnumValues<E>.size(); ++i)
    if (static_cast<std::size_t>(EnumValues<E>[i]) != i) return false;
  return !EnumValues<E>.empty();
}

// Every name table the makers below made, as each lists itself at load:
// the registry the streaming's names are checked against.
using TNamesMaker = const TEnumInfo& (*)();
void ListNamesMaker(TNamesMaker maker);
const std::vector<TNamesMaker>& NamesMakers();

}  // namespace zv_enumnames

// The type name the forms store for E: its own, unless a specialisation
// beside the enum says otherwise.
template <class E>
inline constexpr std::string_view StoredEnumTypeName = zv_enumnames::TypeName<E>.View();

// An enum whose names can be stored: a fixed underlying type (every value it
// is asked about is its own), and values 0, 1, 2 ... without a gap (a stored
// name's value is its place).
template <class E>
concept CStoredEnum = zv_enumtable::CFixedEnum<E> && zv_enumnames::FromZeroWithoutGap<E>();

// E's names, from its enumerators.
template <class E>
class TEnumNames {
  static_assert(CStoredEnum<E>, "a stored enum has a fixed underlying type and values 0, 1, 2 ... without a gap");

public:
  static const TEnumInfo& Info() {
    (void)Listed;
    static const TEnumInfo info = Make(std::make_index_sequence<EnumValues<E>.size()>{});
    return info;
  }

private:
  template <std::size_t... I>
  static TEnumInfo Make(std::index_sequence<I...>) {
    return TEnumInfo(std::string(StoredEnumTypeName<E>),
                     {std::string(zv_enumnames::ValueName<EnumValues<E>[I]>.View())...});
  }
  static inline const bool Listed = (zv_enumnames::ListNamesMaker(&Info), true);
};

template <CStoredEnum E>
const TEnumInfo& EnumNamesOf() {
  return TEnumNames<E>::Info();
}

namespace zv_enumnames {
template <class E>
consteval std::size_t ValuesOf() {
  if constexpr (std::is_same_v<E, bool>) return 2;
  else return EnumValues<E>.size();
}
}  // namespace zv_enumnames

// A list of stored names L (`using Enum`: an enum, or bool; `TypeName`;
// `Names[]`) with a name for each value of its enum, in order.
template <class L>
concept CNameForEachValue = (std::size(L::Names) == zv_enumnames::ValuesOf<typename L::Enum>());

// Names stated by a list, where they are not the enumerators'.
template <class L>
class TListedEnumNames {
  static_assert(CNameForEachValue<L>, "a stored name for each value of the enum");

public:
  static const TEnumInfo& Info() {
    (void)Listed;
    static const TEnumInfo info =
        TEnumInfo(L::TypeName, std::vector<std::string>(std::begin(L::Names), std::end(L::Names)));
    return info;
  }

private:
  static inline const bool Listed = (zv_enumnames::ListNamesMaker(&Info), true);
};

template <CNameForEachValue L>
const TEnumInfo& EnumNamesListed() {
  return TListedEnumNames<L>::Info();
}
