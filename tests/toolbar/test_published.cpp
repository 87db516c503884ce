// What each class of the toolbar library publishes: every name is declared
// with its type and its stored default, and a new object holds that default.
// A name missing here is lost when a window description is read or written.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/application/forms.h"
#include "support/gui/guitest.h"
#include "toolbar/dock.h"
#include "toolbar/edit_item.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"
#include "toolbar/recent_files.h"
#include "toolbar/tool_window.h"
#include "toolbar/toolbar.h"

namespace {

// One published name: its kind, the type it names (an enumeration, a set's
// element type or a class; empty when the kind says it all) and its default
// (ordinal properties by value or by element names, text by text; none when
// the property is always stored).
struct TPublished {
  // Looked up in the class record of a freshly made object, so it must be spelled as the property
  // is registered.
  std::string Name;
  TTypeKind Kind;
  // For text the word "always" is a marker, not a type: it says that no stored default may be
  // declared. For enumerations and sets an empty string skips the comparison of type names.
  std::string Type;
  // Translated to numbers through the property's own enumeration when the test runs, so the tables
  // do not depend on how the elements are numbered.
  std::vector<std::string> DefaultNames;  // an enumeration's value, a set's elements
  // When it stays NoDefault and no names are given, the property itself must declare no default,
  // and the new object's value is not compared.
  int64_t Default = NoDefault;
  // Both the expected default and the expected starting value of a text property; it stays null
  // for the other kinds, whose checks do not read it.
  const char* Text = nullptr;
  // When false, only the name's presence and its kind are checked.
  bool CheckDefault = true;  // false: the class library's own, whatever default it has
};

// A Boolean is published as an enumeration, but its default is given as 1 or 0 directly, so
// DefaultNames stays empty and no name lookup takes place.
TPublished Bool(const std::string& n, bool d) { return {n, tkEnumeration, "Boolean", {}, d ? 1 : 0, nullptr}; }
// Leaving out the default means the property is always stored, as with ClientAreaWidth.
TPublished Int(const std::string& n, int64_t d = NoDefault) { return {n, tkInteger, "", {}, d, nullptr}; }
// Text with a default; AlwaysText is stored whatever it holds (it has no
// stored default) and starts as given.
TPublished Text(const std::string& n, const char* d) { return {n, tkString, "", {}, NoDefault, d}; }
// The starting value is still checked even though no default may be declared: Prefix of the recent
// files list has to start as "MRU".
TPublished AlwaysText(const std::string& n, const char* start = "") {
  return {n, tkString, "always", {}, NoDefault, start};
}
// An empty type leaves the type name unchecked while the default is still compared, as for
// BorderStyle.
TPublished Enum(const std::string& n, const std::string& type, const std::string& d) {
  return {n, tkEnumeration, type, {d}, NoDefault, nullptr};
}
// An empty list means the empty set, whose expected default is 0, and not that the default is
// missing.
TPublished Set(const std::string& n, const std::string& type, std::vector<std::string> d) {
  return {n, tkSet, type, std::move(d), NoDefault, nullptr};
}
// The class name is compared with the property's declared class, not with an object the property
// holds.
TPublished Obj(const std::string& n, const std::string& cls) { return {n, tkClass, cls, {}, NoDefault, nullptr}; }
TPublished Event(const std::string& n) { return {n, tkMethod, "", {}, NoDefault, nullptr}; }
TPublished Platform(const std::string& n, TTypeKind k) { return {n, k, "", {}, NoDefault, nullptr, false}; }

using TList = std::vector<TPublished>;

// The left list is taken by value, so appending changes a copy. This matters for DockableWindow,
// whose single shared list is extended by two different classes.
TList operator+(TList a, const TList& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What every ordinary item publishes; the options and images only where the
// kind has them.
TList ItemCommand(bool WithOptions) {
  TList l{Obj("Action", "TBasicAction"),
          Bool("AutoCheck", false),
          Text("Caption", ""),
          Bool("Checked", false),
          Enum("DisplayMode", "TTBItemDisplayMode", "nbdmDefault"),
          Bool("Enabled", true),
          Int("GroupIndex", 0),
          Int("HelpContext", 0),
          Text("Hint", ""),
          Int("ImageIndex", -1),
          Bool("RadioItem", false),
          Int("ShortCut", 0),
          Bool("Visible", true),
          Event("OnClick"),
          Event("OnSelect")};
  // Edit items pass false, so for them these four names are not looked up.
  if (WithOptions)
    l = l + TList{Obj("Images", "TCustomImageList"), Bool("InheritOptions", true),
                  Set("MaskOptions", "TTBItemOption", {}), Set("Options", "TTBItemOption", {})};
  return l;
}

// Built on the first call and shared afterwards; callers extend it through operator+, which leaves
// it unchanged. The order of entries has no effect, since each is looked up by name.
const TList& DockableWindow() {
  static const TList l{Bool("ActivateParent", true),
                       Bool("AutoResize", true),
                       Enum("BorderStyle", "", "bsSingle"),
                       Bool("CloseButton", true),
                       Bool("CloseButtonWhenDocked", false),
                       Obj("CurrentDock", "TTBDock"),
                       Obj("DefaultDock", "TTBDock"),
                       Set("DockableTo", "TTBDockPosition", {"dpTop", "dpBottom", "dpLeft", "dpRight"}),
                       Enum("DockMode", "TTBDockMode", "dmCanFloat"),
                       Int("DockPos", -1),
                       Int("DockRow", 0),
                       Enum("DragHandleStyle", "TTBDragHandleStyle", "dhSingle"),
                       Enum("FloatingMode", "TTBFloatingMode", "fmOnTopOfParentForm"),
                       Bool("FullSize", false),
                       Bool("HideWhenInactive", true),
                       Obj("LastDock", "TTBDock"),
                       Bool("Resizable", true),
                       Bool("ShowCaption", true),
                       Bool("SmoothDrag", true),
                       Bool("Stretch", false),
                       Bool("UseLastDock", true),
                       Platform("Width", tkInteger),
                       Platform("Height", tkInteger),
                       Event("OnClose"),
                       Event("OnCloseQuery"),
                       Event("OnDockChanged"),
                       Event("OnDockChanging"),
                       Event("OnDockChangingHidden"),
                       Event("OnMove"),
                       Event("OnRecreated"),
                       Event("OnRecreating"),
                       Event("OnVisibleChanged"),
                       Event("OnContextPopup"),
                       Event("OnMouseDown"),
                       Event("OnMouseMove"),
                       Event("OnMouseUp"),
                       Event("OnResize"),
                       Event("OnDragDrop"),
                       Event("OnDragOver"),
                       Event("OnEndDrag"),
                       Event("OnStartDrag")};
  return l;
}

struct TClassCase {
  // Hands ownership to the caller. The form is only a parent for controls; other components ignore
  // it.
  std::function<std::unique_ptr<TComponent>(TForm*)> Make;
  // The check runs from this list to the class, so a newly published property is covered only once
  // it has an entry here.
  TList Names;
};

template <class T>
std::function<std::unique_ptr<TComponent>(TForm*)> Made() {
  // The object is created without an owner, so the returned pointer alone is responsible for
  // deleting it.
  return [](TForm* Form) -> std::unique_ptr<TComponent> {
    auto Object = std::make_unique<T>(nullptr);
    // Decided at compile time, because components such as items are not controls and the call
    // would not compile for them.
    if constexpr (std::is_base_of_v<TControl, T>) Object->SetParent(Form);
    return Object;
  };
}

// Makes one object per class and checks each listed name against the class record and the new
// object. Class, event and text properties have their own checks and leave the loop body early;
// only ordinal ones reach the default comparison at the end.
TEST(ToolbarPublished, EveryClassPublishesItsNamesWithTheirTypesAndDefaults) {
  guitest::EnsureGui();
  // Declared outside the loop, so it outlives the controls parented to it; each object is
  // destroyed at the end of its own round.
  TForm Form(nullptr);
  const TClassCase Cases[] = {
      {Made<TTBItem>(), ItemCommand(true)},
      {Made<TTBSubmenuItem>(),
       ItemCommand(true) + TList{Bool("DropdownCombo", false), Obj("LinkSubitems", "TTBCustomItem"),
                                 Obj("SubMenuImages", "TCustomImageList"), Event("OnPopup")}},
      {Made<TTBSeparatorItem>(), {Bool("Blank", false), Text("Hint", ""), Bool("Visible", true)}},
      {Made<TTBControlItem>(), {Obj("Control", "TControl")}},
      {Made<TTBEditItem>(),
       ItemCommand(false) + TList{Enum("CharCase", "TEditCharCase", "ecNormal"), AlwaysText("EditCaption"),
                                  Set("EditOptions", "TTBEditItemOption", {}), Int("EditWidth", 64),
                                  Int("MaxLength", 0), AlwaysText("Text"), Event("OnAcceptText"),
                                  Event("OnBeginEdit")}},
      {Made<TTBMRUList>(),
       {Bool("AddFullPath", true), Bool("HidePathExtension", true), Obj("Items", "TStrings"), Int("MaxItems", 4),
        Event("OnChange"), Event("OnClick"), AlwaysText("Prefix", "MRU")}},
      {Made<TTBMRUListItem>(), {Obj("MRUList", "TTBMRUList")}},
      {Made<TTBPopupMenu>(),
       {Obj("Images", "TCustomImageList"), Obj("Items", "TTBRootItem"), Obj("LinkSubitems", "TTBCustomItem"),
        Set("Options", "TTBItemOption", {})}},
      {Made<TTBDock>(),
       {Bool("AllowDrag", true), Obj("Background", "TTBBasicBackground"), Bool("BackgroundOnToolbars", true),
        Set("BoundLines", "TTBDockBoundLine", {}), Int("Color", clBtnFace), Bool("FixAlign", false),
        Bool("LimitToOneRow", false), Obj("PopupMenu", "TPopupMenu"), Enum("Position", "TTBDockPosition", "dpTop"),
        Platform("Visible", tkEnumeration), Event("OnContextPopup"), Event("OnMouseDown"), Event("OnMouseMove"),
        Event("OnMouseUp"), Event("OnResize"), Event("OnInsertRemoveBar"), Event("OnRequestDock")}},
      {Made<TTBToolbar>(),
       DockableWindow() + TList{Text("ChevronHint", "More Buttons|"), Bool("ChevronMoveItems", true),
                                Enum("ChevronPriorityForNewItems", "TTBChevronPriorityForNewItems", "tbcpHighest"),
                                Int("FloatingWidth", 0), Obj("Images", "TCustomImageList"), Obj("Items", "TTBRootItem"),
                                Obj("LinkSubitems", "TTBCustomItem"), Bool("MenuBar", false),
                                Set("Options", "TTBItemOption", {}), Bool("ProcessShortCuts", false),
                                Enum("ShrinkMode", "TTBShrinkMode", "tbsmChevron"), Bool("SystemFont", true),
                                Bool("UpdateActions", true), Event("OnShortCut")}},
      {Made<TTBToolWindow>(),
       DockableWindow() + TList{Platform("Caption", tkString), Platform("Align", tkEnumeration),
                                Platform("Anchors", tkSet), Platform("Color", tkInteger), Obj("Font", "TFont"),
                                Platform("ParentFont", tkEnumeration), Platform("ParentShowHint", tkEnumeration),
                                Obj("PopupMenu", "TPopupMenu"), Platform("ShowHint", tkEnumeration),
                                Platform("TabOrder", tkInteger), Platform("Visible", tkEnumeration),
                                Int("ClientAreaWidth"), Int("ClientAreaHeight"), Int("MinClientWidth", 32),
                                Int("MinClientHeight", 32), Int("MaxClientWidth", 0), Int("MaxClientHeight", 0)}},
  };
  for (const TClassCase& Case : Cases) {
    std::unique_ptr<TComponent> Object = Case.Make(&Form);
    const TClass Class = Object->ClassType();
    for (const TPublished& P : Case.Names) {
      SCOPED_TRACE(Class->Name() + "." + P.Name);
      const TPropInfo* Info = Class->FindProperty(P.Name);
      if (!Info) {
        // Records the failure and moves on, so one missing name does not hide others and the null
        // record is not used below.
        ADD_FAILURE() << "not published";
        continue;
      }
      EXPECT_EQ(Info->Kind, P.Kind);
      // The kind has been compared by now; for the class library's own properties nothing more is
      // expected.
      if (!P.CheckDefault) continue;
      if (P.Kind == tkClass) {
        // Classes of the layer's own that stream as a whole (string lists)
        // carry no class record.
        if (Info->PropClass) {
          EXPECT_EQ(Info->PropClass()->Name(), P.Type);
        }
        continue;
      }
      if (P.Kind == tkMethod) {
        EXPECT_TRUE(Info->SetMethod && Info->HasMethod);
        // Asked of the object itself, since whether a handler is assigned belongs to the instance
        // and not to the class record.
        EXPECT_FALSE(Info->HasMethod(Object.get()));  // unassigned on a new object
        continue;
      }
      if (P.Kind == tkString) {
        if (P.Type == "always") {
          EXPECT_FALSE(Info->StrDefault.has_value());
        } else {
          // A property without a stored default counts as having an empty one here, so the chevron
          // hint must declare its text, while an empty expectation is also met by no default.
          EXPECT_EQ(Info->StrDefault.value_or(""), P.Text);
        }
        // The declared default and the real starting value must agree: a value equal to its
        // default is left out when written, so a new object has to supply it when read back.
        EXPECT_EQ(Info->GetStr(Object.get()), P.Text);
        continue;
      }
      // A working copy, because names may still have to be turned into a number and the table
      // entry is const.
      int64_t Default = P.Default;
      if (P.Kind == tkEnumeration || P.Kind == tkSet) {
        // Fatal, unlike most checks here, since the enumeration record is used right below; a
        // failure ends the whole test and not just this name.
        ASSERT_NE(Info->Enum, nullptr);
        if (!P.Type.empty()) {
          EXPECT_EQ(Info->Enum->TypeName, P.Type);
        }
        // Booleans carry no names and so keep the 1 or 0 from the table; for named values ValueOf
        // writes the number into Default.
        if (P.Kind == tkEnumeration && !P.DefaultNames.empty()) {
          ASSERT_TRUE(Info->Enum->ValueOf(P.DefaultNames[0], Default)) << P.DefaultNames[0];
        } else if (P.Kind == tkSet) {
          // Replaces NoDefault before bits are added, so that an empty set compares as 0.
          Default = 0;
          for (const std::string& Element : P.DefaultNames) {
            int64_t V = 0;
            ASSERT_TRUE(Info->Enum->ValueOf(Element, V)) << Element;
            // Bits count from the enumeration's lowest value: the element equal to MinValue gives
            // bit 0, and one two above it gives 4. Four consecutive elements starting at MinValue
            // would make 15. The 64-bit one keeps the shift as wide as the stored default.
            Default |= int64_t{1} << (V - Info->Enum->MinValue);
          }
        }
      }
      // Compared even when NoDefault is expected, so an always stored property fails if it
      // declares a default.
      EXPECT_EQ(Info->Default, Default);
      // NoDefault is a marker and not a real value, so there is nothing to hold the new object's
      // value against.
      if (Default != NoDefault) {
        EXPECT_EQ(Info->GetOrd(Object.get()), Default);
      }
    }
  }
}

}  // namespace
