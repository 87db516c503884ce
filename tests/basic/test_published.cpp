// The interpreter component's published properties: each with its type and
// its initial value, and a setter that stores what it is given.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "basic/interpreter.h"

namespace {

// What a property holds, as "<type> <value>": the overload taken names the type.
std::string Held(const std::string& v) { return "string '" + v + "'"; }
// The static type returned by a property's getter picks the overload, so the prefix shows that
// type. A count of 10000 reads "integer 10000"; if the property became a string, the prefix would
// change and the comparison would fail.
std::string Held(int v) { return "integer " + std::to_string(v); }
// The pointer overloads tell only nil from set, because an address has no fixed text to compare
// with. The pointer is tested and never followed, so nil is a normal input here.
std::string Held(const TSBTextSource* v) { return v ? "edit control set" : "edit control nil"; }
std::string Held(const TSBDataSource* v) { return v ? "data source set" : "data source nil"; }
std::string Held(const TSBMessageSink* v) { return v ? "caption set" : "caption nil"; }
std::string Held(const TSBWatchList* v) { return v ? "list box set" : "list box nil"; }

// These objects live at namespace scope so that the lambdas in the table can name them without a
// capture, and so that they outlive every interpreter that is given their address. Several
// properties share one object.
TSBStringsSource Memo;
TSBMemoryDataSource Data;
TSBMessageText Caption;
TSBWatchList Watch;

// One row of the table. Initial and Stored must be spelled exactly as Held writes them, quotes
// included.
struct TProperty {
  const char* Name;
  // The interpreter arrives as const, so a getter that is not a const method fails to compile
  // here.
  std::function<std::string(const TSBasic&)> Get;
  const char* Initial;
  std::function<void(TSBasic&)> Set;
  const char* Stored;
};

// Stored has to differ from Initial in each row, or a setter that does nothing would pass.
// Max_Count, for example, goes from 10000 to 100000.
const TProperty Properties[] = {
    {"Headline", [](const TSBasic& b) { return Held(b.Headline()); }, "string ''",
     [](TSBasic& b) { b.SetHeadline("Error"); }, "string 'Error'"},
    {"Max_Count", [](const TSBasic& b) { return Held(b.Max_Count()); }, "integer 10000",
     [](TSBasic& b) { b.SetMax_Count(100000); }, "integer 100000"},
    {"Max_Dimension", [](const TSBasic& b) { return Held(b.Max_Dimension()); }, "integer 1000",
     [](TSBasic& b) { b.SetMax_Dimension(10000); }, "integer 10000"},
    {"Source_Memo", [](const TSBasic& b) { return Held(b.Source_Memo()); }, "edit control nil",
     [](TSBasic& b) { b.SetSource_Memo(&Memo); }, "edit control set"},
    {"Source_DBMemo", [](const TSBasic& b) { return Held(b.Source_DBMemo()); }, "edit control nil",
     [](TSBasic& b) { b.SetSource_DBMemo(&Memo); }, "edit control set"},
    {"Source_File", [](const TSBasic& b) { return Held(b.Source_File()); }, "string ''",
     [](TSBasic& b) { b.SetSource_File("a.rib"); }, "string 'a.rib'"},
    {"Source_Library", [](const TSBasic& b) { return Held(b.Source_Library()); }, "string ''",
     [](TSBasic& b) { b.SetSource_Library("lib.rib"); }, "string 'lib.rib'"},
    {"Source_DataSource", [](const TSBasic& b) { return Held(b.Source_DataSource()); }, "data source nil",
     [](TSBasic& b) { b.SetSource_DataSource(&Data); }, "data source set"},
    {"Source_DataField", [](const TSBasic& b) { return Held(b.Source_DataField()); }, "string ''",
     [](TSBasic& b) { b.SetSource_DataField("PROGRAM"); }, "string 'PROGRAM'"},
    {"Code_File", [](const TSBasic& b) { return Held(b.Code_File()); }, "string ''",
     [](TSBasic& b) { b.SetCode_File("a.sbc"); }, "string 'a.sbc'"},
    {"Code_DataSource", [](const TSBasic& b) { return Held(b.Code_DataSource()); }, "data source nil",
     [](TSBasic& b) { b.SetCode_DataSource(&Data); }, "data source set"},
    {"Code_DataField", [](const TSBasic& b) { return Held(b.Code_DataField()); }, "string ''",
     [](TSBasic& b) { b.SetCode_DataField("CODE"); }, "string 'CODE'"},
    {"Message_Panel", [](const TSBasic& b) { return Held(b.Message_Panel()); }, "caption nil",
     [](TSBasic& b) { b.SetMessage_Panel(&Caption); }, "caption set"},
    {"Message_Label", [](const TSBasic& b) { return Held(b.Message_Label()); }, "caption nil",
     [](TSBasic& b) { b.SetMessage_Label(&Caption); }, "caption set"},
    {"Watch_Func", [](const TSBasic& b) { return Held(b.Watch_Func()); }, "list box nil",
     [](TSBasic& b) { b.SetWatch_Func(&Watch); }, "list box set"},
    {"Watch_Var", [](const TSBasic& b) { return Held(b.Watch_Var()); }, "list box nil",
     [](TSBasic& b) { b.SetWatch_Var(&Watch); }, "list box set"},
    {"Watch_Const", [](const TSBasic& b) { return Held(b.Watch_Const()); }, "list box nil",
     [](TSBasic& b) { b.SetWatch_Const(&Watch); }, "list box set"},
    {"Watch_Code", [](const TSBasic& b) { return Held(b.Watch_Code()); }, "list box nil",
     [](TSBasic& b) { b.SetWatch_Code(&Watch); }, "list box set"},
    {"Watch_buffer", [](const TSBasic& b) { return Held(b.Watch_buffer()); }, "list box nil",
     [](TSBasic& b) { b.SetWatch_buffer(&Watch); }, "list box set"},
};

TEST(Published, TheComponentsPropertiesHaveTheirTypesAndInitialValues) {
  for (const TProperty& p : Properties) {
    // A fresh interpreter for each row keeps the value set by one row out of the initial value
    // read by the next.
    TSBasic b;
    EXPECT_EQ(p.Get(b), p.Initial) << p.Name;
    p.Set(b);
    // EXPECT is used instead of ASSERT, so one wrong property does not hide the rows after it; the
    // name printed tells which row failed.
    EXPECT_EQ(p.Get(b), p.Stored) << p.Name;
  }
}

}  // namespace
