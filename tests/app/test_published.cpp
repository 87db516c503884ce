// What the program's own components publish: every name is declared with its
// type and its stored default, and a new object holds that default. A name
// missing here is lost when a window description is read or written.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/components/filecopier.h"
#include "app/components/launcher.h"
#include "app/components/linklabel.h"
#include "app/components/positionsaver.h"
#include "app/text/searchreplace.h"
#include "platform/rtl/enumtable.h"
#include "platform/ui/application/forms.h"
#include "support/gui/guitest.h"

namespace {

// One published name: its kind, the type it names (an enumeration or a
// class; empty when the kind says it all) and its default (an enumeration's
// by name, text by text; none when the class declares it without one).
struct TPublished {
  std::string Name;
  TTypeKind Kind;
  std::string Type;
  std::string DefaultName;
  int64_t Default = NoDefault;
  const char* Text = nullptr;
  bool CheckDefault = true;
};

TPublished Bool(const std::string& n, bool d) { return {n, tkEnumeration, "Boolean", "", d ? 1 : 0, nullptr}; }
TPublished Text(const std::string& n, const char* d) { return {n, tkString, "", "", NoDefault, d}; }
// Text stored whatever it holds, which starts as given.
TPublished AlwaysText(const std::string& n, const char* start) { return {n, tkString, "always", "", NoDefault, start}; }
TPublished Enum(const std::string& n, const std::string& type, const std::string& d) {
  return {n, tkEnumeration, type, d, NoDefault, nullptr};
}
TPublished Obj(const std::string& n, const std::string& cls) { return {n, tkClass, cls, "", NoDefault, nullptr}; }
TPublished Event(const std::string& n) { return {n, tkMethod, "", "", NoDefault, nullptr}; }
// Only the kind: the Part names the property and its type but no default,
// or the name is the class library's own.
TPublished Kind(const std::string& n, TTypeKind k, const std::string& type = "") {
  return {n, k, type, "", NoDefault, nullptr, false};
}

struct TClassCase {
  std::function<std::unique_ptr<TComponent>(TForm*)> Make;
  std::vector<TPublished> Names;
};

template <class T>
std::function<std::unique_ptr<TComponent>(TForm*)> Made() {
  return [](TForm*) -> std::unique_ptr<TComponent> { return std::make_unique<T>(nullptr); };
}

TEST(AppPublished, EveryComponentPublishesItsNamesWithTheirTypesAndDefaults) {
  guitest::EnsureGui();
  TForm Form(nullptr);
  const TClassCase Cases[] = {
      {Made<TSearchAndReplace>(), {Obj("Memo", "TMemo"), Text("NotFound", "\"%s\" was not found in text")}},
      {Made<TFormPosSaver>(),
       {Bool("UseRegistry", false), Text("RegKey", ""), Enum("RegRootKey", "TPosSaverHKEY", "_CLASSES_ROOT"),
        Text("IniName", ""), Text("IniSection", "")}},
      {Made<TExFile>(),
       {AlwaysText("Version", "1.0"), Kind("ProcFileName", tkString), Kind("ProcParameters", tkString),
        Kind("ProcIdentifier", tkString), Kind("ProcCurrentDir", tkString), Event("OnProcCompleted"),
        Event("OnLaunchFailed"), Kind("WindowType", tkEnumeration, "TWindowType"),
        Kind("WaitUntilDone", tkEnumeration, "Boolean"), Kind("UseEvent", tkEnumeration, "TUseEvent"),
        Kind("Priority", tkEnumeration, "TPriorityClass"), Kind("TimeOutSec", tkInteger)}},
      {Made<TFileCopy>(), {Text("SourceFile", ""), Text("TargetFile", ""), Bool("ShowOverwrite", true)}},
      {[](TForm* F) -> std::unique_ptr<TComponent> { return std::make_unique<TLinkLabel>(F); },
       {Enum("LinkType", "tLinkType", "lthttp"), Text("HyperLink", ""), Bool("Alert", true),
        Kind("Caption", tkString)}},
  };
  for (const TClassCase& Case : Cases) {
    std::unique_ptr<TComponent> Object = Case.Make(&Form);
    const TClass Class = Object->ClassType();
    for (const TPublished& P : Case.Names) {
      SCOPED_TRACE(Class->Name() + "." + P.Name);
      const TPropInfo* Info = Class->FindProperty(P.Name);
      if (!Info) {
        ADD_FAILURE() << "not published";
        continue;
      }
      EXPECT_EQ(Info->Kind, P.Kind);
      if ((P.Kind == tkEnumeration || P.Kind == tkSet) && !P.Type.empty()) {
        ASSERT_NE(Info->Enum, nullptr);
        EXPECT_EQ(Info->Enum->TypeName, P.Type);
      }
      if (!P.CheckDefault) continue;
      if (P.Kind == tkClass) {
        ASSERT_TRUE(Info->PropClass);
        EXPECT_EQ(Info->PropClass()->Name(), P.Type);
        EXPECT_EQ(Info->GetObj(Object.get()), nullptr);  // none at creation
        continue;
      }
      if (P.Kind == tkMethod) {
        EXPECT_TRUE(Info->SetMethod && Info->HasMethod);
        EXPECT_FALSE(Info->HasMethod(Object.get()));
        continue;
      }
      if (P.Kind == tkString) {
        if (P.Type == "always") {
          EXPECT_FALSE(Info->StrDefault.has_value());
        } else {
          EXPECT_EQ(Info->StrDefault.value_or(""), P.Text);
        }
        EXPECT_EQ(Info->GetStr(Object.get()), P.Text);
        continue;
      }
      int64_t Default = P.Default;
      if (P.Kind == tkEnumeration && !P.DefaultName.empty()) {
        ASSERT_TRUE(Info->Enum->ValueOf(P.DefaultName, Default)) << P.DefaultName;
      }
      EXPECT_EQ(Info->Default, Default);
      EXPECT_EQ(Info->GetOrd(Object.get()), Default);
    }
  }
}

// The link type's values in their order, each with the prefix it gives.
TEST(AppPublished, TheLinkTypesInTheirOrder) {
  guitest::EnsureGui();
  TForm Form(nullptr);
  TLinkLabel Label(&Form);
  const TPropInfo* Info = Label.ClassType()->FindProperty("LinkType");
  ASSERT_NE(Info, nullptr);
  ASSERT_NE(Info->Enum, nullptr);
  const struct {
    const char* Name;
    const char* Prefix;
  } Types[] = {{"ltfile", "file://"},   {"ltftp", "ftp://"},     {"ltgopher", "gopher://"}, {"lthttp", "http://"},
               {"lthttps", "https://"}, {"ltmailto", "mailto:"}, {"ltnews", "news:"},       {"lttelnet", "telnet:"},
               {"ltwais", "wais:"},     {"ltNone", ""}};
  // Written out: the one check of the streamed names and the prefixes; a type
  // added without its row here fails.
  ASSERT_EQ(std::size(Types), EnumValues<tLinkType>.size());
  for (int64_t i = 0; i < static_cast<int64_t>(std::size(Types)); ++i) {
    SCOPED_TRACE(Types[i].Name);
    int64_t Value = -1;
    ASSERT_TRUE(Info->Enum->ValueOf(Types[i].Name, Value));
    EXPECT_EQ(Value, i);
    Info->SetOrd(&Label, Value);
    Label.SetHyperLink("x");
    EXPECT_EQ(Label.Target(), std::string(Types[i].Prefix) + "x");
  }
}

}  // namespace
