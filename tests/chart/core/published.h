// What a published property list says of a class: every name is declared
// with its type, a new object holds the default and does not write it
// (whether the default is the declared one or the value the object starts
// with). Shared by the chart libraries' published-name tables.
//
// Entries "Name:kind" or "Name:kind=default" separated by spaces; a name may
// be a path into owned objects ("Gradient.Visible"). Kinds: b Boolean,
// i integer, k colour, f real, s text, o object, m event, e enumeration (the
// default by its name), t set (the default as its bits). Default "none":
// always written, no value checked; "!" after a default: a start value that
// is written; "~" in a text stands for a space. "-Name": not published.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/ui/application/classes.h"
#include "platform/ui/controls/uitypes.h"

namespace chartpublished {

inline bool Resolve(TObject*& Object, std::string& Path) {
  for (size_t dot = Path.find('.'); dot != std::string::npos; dot = Path.find('.')) {
    const TClassInfo* info = GetClassInfo(Object);
    const TPropInfo* p = info ? info->FindProperty(Path.substr(0, dot)) : nullptr;
    if (!p || p->Kind != tkClass || !p->GetObj) return false;
    Object = p->GetObj(Object);
    if (!Object) return false;
    Path = Path.substr(dot + 1);
  }
  return true;
}

inline int64_t Ordinal(const TPropInfo& p, char kind, const std::string& text) {
  if (text == "True") return 1;
  if (text == "False") return 0;
  int64_t v = 0;
  if (kind == 'e' && p.Enum && p.Enum->ValueOf(text, v)) return v;
  if (kind == 'k' && ColorIdents().FromIdent(text, v)) return v;
  return std::stoll(text, nullptr, 0);
}

inline void ExpectPublished(TObject* Root, const std::string& Names) {
  std::istringstream in(Names);
  std::string entry;
  while (in >> entry) {
    SCOPED_TRACE(entry);
    const bool absent = entry[0] == '-';
    std::string path = absent ? entry.substr(1) : entry.substr(0, entry.find(':'));
    TObject* object = Root;
    ASSERT_TRUE(Resolve(object, path)) << "no owned object on the way";
    const TClassInfo* info = GetClassInfo(object);
    ASSERT_NE(info, nullptr);
    const TPropInfo* p = info->FindProperty(path);
    if (absent) {
      EXPECT_EQ(p, nullptr) << "published";
      continue;
    }
    if (!p) {
      ADD_FAILURE() << "not published";
      continue;
    }
    const size_t colon = entry.find(':'), equals = entry.find('=');
    const char kind = entry[colon + 1];
    switch (kind) {
      case 'b': EXPECT_TRUE(p->IsBoolean()); break;
      case 'i':
      case 'k': EXPECT_TRUE(p->Kind == tkInteger || p->Kind == tkInt64) << p->Kind; break;
      case 'f': EXPECT_EQ(p->Kind, tkFloat); break;
      case 's': EXPECT_EQ(p->Kind, tkString); break;
      case 'o': EXPECT_EQ(p->Kind, tkClass); break;
      case 'm': EXPECT_EQ(p->Kind, tkMethod); break;
      case 'e': EXPECT_EQ(p->Kind, tkEnumeration); break;
      case 't': EXPECT_EQ(p->Kind, tkSet); break;
      default: ADD_FAILURE() << "unknown kind";
    }
    if (equals == std::string::npos) continue;
    std::string def = entry.substr(equals + 1);
    for (char& ch : def)
      if (ch == '~') ch = ' ';
    if (def == "none") {
      EXPECT_TRUE(p->IsStored(object) && !IsDefaultPropertyValue(object, *p)) << "not written";
      continue;
    }
    // The new object holds the default and does not write it; "!" after a
    // default: a start value that is written.
    const bool written = def.back() == '!';
    if (written) def.pop_back();
    if (kind == 'f') {
      double expected = 0;  // read as the files read numbers, whatever the locale
      ASSERT_EQ(std::from_chars(def.data(), def.data() + def.size(), expected).ec, std::errc()) << def;
      EXPECT_DOUBLE_EQ(static_cast<double>(p->GetFloat(object)), expected);
    } else if (kind == 's') {
      EXPECT_EQ(p->GetStr(object), def);
    } else {
      EXPECT_EQ(p->GetOrd(object), Ordinal(*p, kind, def));
    }
    EXPECT_EQ(p->IsStored(object) && !IsDefaultPropertyValue(object, *p), written) << "written";
  }
}

}  // namespace chartpublished
