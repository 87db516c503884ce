// The names a form stores for an enum's values come from the enum: a value
// added to it, and nothing else, is stored under its own name, an older
// form's names still read as the values they named, and no value is left
// without a name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application/enumnames.h"
#include "platform/ui/exchange/streaming.h"

namespace planted_before {
enum TPlantedKind : int { pkLine, pkBar, pkArea };
}
// The same enum after an engineer added a value in its middle and touched nothing else.
namespace planted_after {
enum TPlantedKind : int { pkLine, pkBar, pkStep, pkArea };
}

namespace {

class TPlantedHolder : public TComponent {
  ZV_CLASS(TPlantedHolder)
public:
  explicit TPlantedHolder(TComponent* owner) : TComponent(owner) {}
  planted_after::TPlantedKind Kind = planted_after::pkLine;
};
ZV_CLASS_IMPL(TPlantedHolder, TComponent)
void TPlantedHolder::DeclareProperties(TClassInfo& c) {
  c.Enum<TPlantedHolder>(
      "Kind", EnumNamesOf<planted_after::TPlantedKind>(), [](TPlantedHolder* o) { return o->Kind; },
      [](TPlantedHolder* o, planted_after::TPlantedKind v) { o->Kind = v; }, planted_after::pkLine);
}

TEST(EnumNames, AValueAddedToItsEnumAloneIsStoredByItsOwnNameAndOldNamesReadAsTheirValues) {
  const TEnumInfo& before = EnumNamesOf<planted_before::TPlantedKind>();
  const TEnumInfo& after = EnumNamesOf<planted_after::TPlantedKind>();
  EXPECT_EQ(before.Names, (std::vector<std::string>{"pkLine", "pkBar", "pkArea"}));
  EXPECT_EQ(after.Names, (std::vector<std::string>{"pkLine", "pkBar", "pkStep", "pkArea"}));
  EXPECT_EQ(after.TypeName, "TPlantedKind");

  // A form stored before the value came reads each name as the value it named.
  struct TRow {
    const char* Stored;
    planted_after::TPlantedKind Read;
  };
  for (const TRow& r : {TRow{"pkLine", planted_after::pkLine}, TRow{"pkBar", planted_after::pkBar},
                        TRow{"pkArea", planted_after::pkArea}}) {
    TPlantedHolder holder(nullptr);
    holder.Kind = planted_after::pkStep;
    TextToComponent(std::string("object Holder: TPlantedHolder\n  Kind = ") + r.Stored + "\nend\n", &holder);
    EXPECT_EQ(holder.Kind, r.Read) << r.Stored;
  }
  // Each value, the new one too, is written by its name and reads back as itself; nothing past the table.
  for (int v = 0; v < static_cast<int>(after.Names.size()); ++v) {
    TPlantedHolder holder(nullptr);
    holder.SetName("Holder");
    holder.Kind = static_cast<planted_after::TPlantedKind>(v);
    const std::string text = ComponentToText(&holder);
    if (v != planted_after::pkLine) {
      EXPECT_NE(text.find("Kind = " + after.Names[static_cast<std::size_t>(v)] + "\n"), std::string::npos) << text;
    }
    TPlantedHolder read(nullptr);
    TextToComponent(text, &read);
    EXPECT_EQ(read.Kind, holder.Kind) << text;
  }
  int64_t value = 0;
  EXPECT_FALSE(after.ValueOf("pkNone", value));
  EXPECT_EQ(after.NameOf(4), "4");
}

// Wherever an enum is declared, its names are its type's and its
// enumerators' own, without the scopes the compiler spells around them.
namespace spelt {
enum TInNamespace : int { inFirst, inSecond };
struct TOuter {
  enum TInClass : int { icFirst, icSecond, icThird };
};
enum class TScoped { First, Second };
}  // namespace spelt
enum TInFile : unsigned char { ifOnly };

TEST(EnumNames, NamesAreSpeltWithoutTheScopesAroundTheEnum) {
  struct TRow {
    const TEnumInfo& Info;
    std::string Type;
    std::vector<std::string> Names;
  };
  const TRow rows[] = {
      {EnumNamesOf<spelt::TInNamespace>(), "TInNamespace", {"inFirst", "inSecond"}},
      {EnumNamesOf<spelt::TOuter::TInClass>(), "TInClass", {"icFirst", "icSecond", "icThird"}},
      {EnumNamesOf<spelt::TScoped>(), "TScoped", {"First", "Second"}},
      {EnumNamesOf<TInFile>(), "TInFile", {"ifOnly"}},
  };
  for (const TRow& r : rows) {
    EXPECT_EQ(r.Info.TypeName, r.Type);
    EXPECT_EQ(r.Info.Names, r.Names) << r.Type;
    EXPECT_EQ(r.Info.MinValue, 0) << r.Type;
  }
}

}  // namespace
