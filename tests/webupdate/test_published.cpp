// The published properties and events of the update component and its
// sub-objects: each declared with its type and its default, which a fresh
// object holds.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "webupdate/net_update.h"

namespace {

// What the class declares of a property, as "<type> <default>"; an event's
// type is checked by its handler instead.
std::string Declared(const TPropInfo& p) {
  switch (p.Kind) {
    // A string with no declared default gives "string '(none)'", which stays distinct from a
    // declared empty one, "string ''".
    case tkString: return "string '" + p.StrDefault.value_or("(none)") + "'";
    // NoDefault is tested before the number is printed, so a real default of -1, as NewCheckSum
    // has, still comes out as "integer -1".
    case tkInteger: return "integer " + (p.Default == NoDefault ? std::string("(none)") : std::to_string(p.Default));
    // The default is kept as an ordinal, so it is cast back to print the character itself: 47
    // becomes '/' for DateSeparator.
    case tkChar: return "char '" + std::string(1, static_cast<char>(p.Default)) + "'";
    // Booleans come through here too, as an enumeration whose type name is Boolean; that is where
    // "Boolean False" in the table comes from.
    case tkEnumeration: return p.Enum->TypeName + " " + p.Enum->NameOf(p.Default);
    case tkClass: return "class " + (p.PropClass ? p.PropClass()->Name() : std::string("(none)"));
    case tkMethod: return "event";
    // An unforeseen kind becomes text with its number, so it shows up as a readable mismatch in
    // the comparison.
    default: return "kind " + std::to_string(p.Kind);
  }
}

// A handler of exactly that argument list, as an event property takes it.
template <class... Args>
std::any Handler() {
  // The lambda is wrapped in std::function before it goes into the std::any, because the any
  // remembers the exact type stored. A bare lambda would be stored under its own closure type, and
  // const std::string& and std::string& give two different handler types.
  return std::function<void(Args...)>([](Args...) {});
}

// One row of the table: a published name, the text Declared() must give for it and, for events, a
// handler to assign.
struct TPublished {
  const char* Name;
  // Compared by content with the std::string from Declared(), so spacing, quotes and case must
  // match exactly.
  const char* Declared;
  std::any Handler = {};  // events only
};

// A class under test, with a maker for a fresh instance and the rows to check on it.
struct TPublishedClass {
  std::function<std::shared_ptr<TObject>()> Make;
  std::vector<TPublished> Properties;
};

const std::vector<TPublishedClass>& PublishedClasses() {
  using S = const std::string&;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<TPublishedClass> classes = {
      {[] { return std::make_shared<TNetUpdate>(nullptr); },
       {
           {"Agent", "string 'TNetUpdate'"},
           {"ApplyPatch", "Boolean False"},
           {"Authenticate", "TNetUpdateAuthentication waNever"},
           {"DateFormat", "string 'dd/mm/yyyy'"},
           {"DateSeparator", "char '/'"},
           {"ExtractCAB", "Boolean False"},
           {"ExistingConnection", "Boolean False"},
           {"FTPDirectory", "string ''"},
           {"FTPPassive", "Boolean False"},
           {"Host", "string ''"},
           {"HTTPKeepAliveAuthentication", "Boolean False"},
           {"KeepIntermediateFiles", "Boolean False"},
           {"LanguageID", "string ''"},
           {"Logging", "Boolean False"},
           {"LogFileName", "string 'WUPDATE.LOG'"},
           {"LastURLEntry", "class TLastURLEntry"},
           {"Password", "string ''"},
           {"Port", "integer 21"},
           {"PostUpdateInfo", "class TPostUpdateInfo"},
           {"Proxy", "string ''"},
           {"ProxyUserID", "string ''"},
           {"ProxyPassword", "string ''"},
           {"Signature", "string 'NetUpdate'"},
           {"SignatureCheck", "Boolean False"},
           {"TempDirectory", "string '.'"},
           {"TimeFormat", "string 'hh:nn'"},
           {"TimeSeparator", "char ':'"},
           {"UpdateType", "TNetUpdateType ftpUpdate"},
           {"UpdateConnect", "TNetUpdateConnect wucNoConnect"},
           {"UpdateUpdate", "TNetUpdateUpdate wuuPromptOnce"},
           {"URL", "string ''"},
           {"UserID", "string ''"},
           {"UseCRC32", "Boolean False"},
           {"Utility", "class TNetUpdateUtility"},
           {"VersionCheck", "TNetUpdateVersionCheck vcUpdateOnly"},
           {"Version", "string '1.7.3.0'"},
           {"OnStatus", "event", Handler<TObject*, S, TUpdateStatus, int>()},
           {"OnFileProgress", "event", Handler<TObject*, S, int, int>()},
           {"OnProgressCancel", "event", Handler<TObject*, bool&>()},
           {"OnFileDownloaded", "event", Handler<TObject*, S>()},
           {"OnFileNameFromURL", "event", Handler<TObject*, S, std::string&>()},
           {"OnConvertPrefix", "event", Handler<TObject*, std::string&>()},
           {"OnSetAppParams", "event", Handler<TObject*, std::string&>()},
           {"OnCustomValidate", "event", Handler<TObject*, S, S, bool&>()},
           {"OnCustomProcess", "event", Handler<TObject*, S, S>()},
           {"OnDownloadedWhatsNew", "event", Handler<TObject*, TStrings*, int&>()},
           {"OnDownloadedEULA", "event", Handler<TObject*, TStrings*, int&>()},
           {"OnGetFileList", "event", Handler<TObject*, TStringList*>()},
           {"OnFileVersionCheck", "event", Handler<TObject*, S, S, bool&>()},
           {"OnBeforeFileDownload", "event", Handler<TObject*, int, S, std::string&>()},
           {"OnBeforePost", "event", Handler<TObject*, bool&>()},
           {"OnProcessPostResult", "event", Handler<TObject*, bool&>()},
           {"OnSuccess", "event", Handler<TObject*>()},
           {"OnAppRestart", "event", Handler<TObject*, bool&>()},
           {"OnAppDoClose", "event", Handler<TObject*>()},
       }},
      {[] { return std::make_shared<TLastURLEntry>(); },
       {
           {"Save", "Boolean False"},
           {"Key", "string ''"},
           {"Section", "string ''"},
           {"RegRoot", "TLastURLReg lurLOCALUSER"},
       }},
      {[] { return std::make_shared<TPostUpdateInfo>(); },
       {
           {"Server", "string ''"},
           {"Action", "string ''"},
           {"Data", "string ''"},
           {"Enabled", "Boolean False"},
       }},
      {[] { return std::make_shared<TNetUpdateUtility>(nullptr); },
       {
           {"ShowWindow", "Boolean True"},
           {"ShowAnimation", "Boolean False"},
           {"StatusMessage", "string ''"},
           {"StatusCaption", "string ''"},
       }},
      {[] {
         // An item lives in its collection.
         auto list = std::make_shared<TFileList>();
         list->Add();
         // This shared_ptr points at the item but shares ownership of the list. The list therefore
         // outlives the lambda, and releasing the pointer destroys the list rather than deleting
         // the item directly.
         return std::shared_ptr<TObject>(list, list->Item(0));
       },
       {
           {"Compressed", "Boolean False"},
           {"NewCheckSum", "integer -1"},
           {"NewSize", "integer 0"},
           {"URL", "string ''"},
           {"TargetDir", "string ''"},
           {"LocalVersion", "string ''"},
           {"NewVersion", "string ''"},
           {"Description", "string ''"},
           {"NewCustomVer", "string ''"},
           {"NewDate", "string ''"},
           {"NewTime", "string ''"},
           {"FileSize", "integer 0"},
           {"Mandatory", "Boolean False"},
           {"Hidden", "Boolean False"},
           {"Selected", "Boolean False"},
       }},
  };
  return classes;
}

// Makes one object per class and looks up each row by name. Only names in the table are checked,
// so a newly published property needs its own row to be covered.
TEST(WebUpdatePublished, EveryPropertyAndEventIsDeclaredWithItsTypeAndDefault) {
  for (const TPublishedClass& c : PublishedClasses()) {
    const std::shared_ptr<TObject> object = c.Make();
    const std::string cls = object->ClassName();
    for (const TPublished& want : c.Properties) {
      const std::string where = cls + "." + want.Name;
      const TPropInfo* p = GetPropInfo(object.get(), want.Name);
      // ASSERT rather than EXPECT, since p is dereferenced below; a missing name ends the whole
      // test, leaving later rows and classes unchecked.
      ASSERT_NE(p, nullptr) << where << " is not published";
      EXPECT_EQ(Declared(*p), want.Declared) << where;
      // This holds for Version as well: it accepts a write and ignores it, as the next test shows.
      EXPECT_TRUE(p->Writable()) << where;
      // For a class property the table gives only the class, not a value, so the default check is
      // skipped. The object may be null, as Utility is on a fresh component.
      if (p->Kind == tkClass) continue;
      // A fresh object holds the default, so it is not streamed.
      EXPECT_TRUE(IsDefaultPropertyValue(object.get(), *p)) << where;
      if (p->Kind == tkMethod) {
        // Comes after the default check because it changes the object. SetMethod is expected to
        // throw when the handler's type differs from the event's, so this is the real check of the
        // argument list; Declared() says just "event" for all of them.
        EXPECT_NO_THROW(p->SetMethod(object.get(), want.Handler)) << where << ": not of the event's argument list";
        EXPECT_TRUE(p->HasMethod(object.get())) << where;
      }
    }
  }
}

// Writes properties as text through their published names and reads them back through the C++
// members, which shows that both reach the same storage.
TEST(WebUpdatePublished, SettingsSetByNameReachTheComponent) {
  TNetUpdate nu(nullptr);
  // Text is converted to the property's own type: an enumeration by its value's name, an integer
  // from digits, a character from a one-character string. Each value differs from the default in
  // the table (Port 2121 against 21), so an ignored write would fail below.
  SetPropValue(&nu, "UpdateType", "httpUpdate");
  SetPropValue(&nu, "Port", "2121");
  SetPropValue(&nu, "DateSeparator", ".");
  SetPropValue(&nu, "Agent", "Zelvora");
  EXPECT_EQ(nu.UpdateType, httpUpdate);
  EXPECT_EQ(nu.Port, 2121);
  EXPECT_EQ(nu.DateSeparator, '.');
  EXPECT_EQ(nu.Agent, "Zelvora");
  // The owned sub-objects are there from the start and take the settings of another.
  TLastURLEntry entry;
  entry.Key = "LastUpdateDate";
  entry.Section = "\\Software\\Zelvora\\Update";
  entry.Save = true;
  SetObjectProp(&nu, "LastURLEntry", &entry);
  // Assigning must copy the settings into the component's own object, not replace it with entry,
  // which is a local variable. Hence the property still returns the same pointer as LastURLEntry()
  // while Section and Save have changed.
  EXPECT_EQ(GetObjectProp(&nu, "LastURLEntry"), nu.LastURLEntry());
  EXPECT_EQ(nu.LastURLEntry()->Section, "\\Software\\Zelvora\\Update");
  EXPECT_TRUE(nu.LastURLEntry()->Save);
  EXPECT_NE(GetObjectProp(&nu, "PostUpdateInfo"), nullptr);
  // Unlike the two sub-objects above, Utility starts out null, so code that reads it must allow
  // for that.
  EXPECT_EQ(GetObjectProp(&nu, "Utility"), nullptr);
  // The version is read only: writing it does nothing.
  SetPropValue(&nu, "Version", "9.9.9.9");
  EXPECT_EQ(GetPropValue(&nu, "Version"), "1.7.3.0");
}

}  // namespace
