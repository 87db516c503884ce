// Checks a class's published properties and events against a list: each
// entry "Name:kind" or "Name:kind=default", separated by spaces, where kind
// is b (Boolean), i (integer), k (colour), c (character), f (floating
// point), s (string), o (object), m (event), t (set) or e:TypeName (an
// enumeration of that type); the default is a number, a colour or
// enumeration name, True or False, a text, or "none" for a property without
// a declared default; "~" stands for a space in a text. "-Name" asserts the
// name is not published.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "platform/ui/application/classes.h"
#include "platform/ui/controls/uitypes.h"

namespace publishedcheck {

inline int64_t OrdinalOf(const TPropInfo& p, const std::string& kind, const std::string& text) {
  if (text == "none") return NoDefault;
  if (text == "True") return 1;
  if (text == "False") return 0;
  int64_t v = 0;
  if (kind[0] == 'e' && p.Enum && p.Enum->ValueOf(text, v)) return v;
  if (kind == "k" && ColorIdents().FromIdent(text, v)) return v;
  return std::stoll(text, nullptr, 0);
}

inline void ExpectPublished(TClass Class, const std::string& List) {
  std::istringstream in(List);
  std::string entry;
  while (in >> entry) {
    SCOPED_TRACE(Class->Name() + "." + entry);
    if (entry[0] == '-') {
      EXPECT_EQ(Class->FindProperty(entry.substr(1)), nullptr) << "published";
      continue;
    }
    const size_t colon = entry.find(':');
    const size_t equals = entry.find('=');
    const std::string name = entry.substr(0, colon);
    const std::string kind =
        entry.substr(colon + 1, equals == std::string::npos ? std::string::npos : equals - colon - 1);
    const TPropInfo* p = Class->FindProperty(name);
    if (!p) {
      ADD_FAILURE() << "not published";
      continue;
    }
    EXPECT_EQ(p->Name, name);
    switch (kind[0]) {
      case 'b': EXPECT_TRUE(p->IsBoolean()); break;
      case 'i':
      case 'k': EXPECT_TRUE(p->Kind == tkInteger || p->Kind == tkInt64) << p->Kind; break;
      case 'c': EXPECT_EQ(p->Kind, tkChar); break;
      case 'f': EXPECT_EQ(p->Kind, tkFloat); break;
      case 's': EXPECT_EQ(p->Kind, tkString); break;
      case 'o': EXPECT_EQ(p->Kind, tkClass); break;
      case 'm': EXPECT_EQ(p->Kind, tkMethod); break;
      case 't': EXPECT_EQ(p->Kind, tkSet); break;
      case 'e':
        EXPECT_EQ(p->Kind, tkEnumeration);
        if (p->Enum && kind.size() > 2) {
          EXPECT_EQ(p->Enum->TypeName, kind.substr(2));
        }
        break;
      default: ADD_FAILURE() << "unknown kind";
    }
    if (equals == std::string::npos) continue;
    std::string def = entry.substr(equals + 1);
    for (char& ch : def)
      if (ch == '~') ch = ' ';
    if (kind == "s") EXPECT_EQ(p->StrDefault.value_or(std::string()), def);
    else if (kind == "f") EXPECT_EQ(static_cast<double>(p->FloatDefault.value_or(0.0L)), std::stod(def));
    else EXPECT_EQ(p->Default, OrdinalOf(*p, kind, def));
  }
}

}  // namespace publishedcheck
