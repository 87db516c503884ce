// Components, collections, published properties and the class registry.
#include <gtest/gtest.h>

#include "platform/ui/application/classes.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/uitypes.h"
#include "support/testlocale.h"

namespace {

// Counts its own destruction and the removal notifications it hears.
class TProbe : public TComponent {
  ZV_CLASS(TProbe)
public:
  // The counter is optional and belongs to the caller, so it has to outlive the probe; several
  // probes may share one.
  explicit TProbe(TComponent* owner, int* destroyed = nullptr) : TComponent(owner), FDestroyed(destroyed) {}
  ~TProbe() override {
    if (FDestroyed) ++*FDestroyed;
  }
  std::vector<TComponent*> Removed;
  // Cleared when its component announces its removal, so a test can see that no dangling pointer
  // is left behind.
  TComponent* Watched = nullptr;

protected:
  // Only removals are recorded; other operations just go to the base class. The recorded pointers
  // may belong to components already freed, so tests compare them and do not follow them.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove) {
      Removed.push_back(c);
      if (c == Watched) Watched = nullptr;
    }
  }

private:
  int* FDestroyed;
};
ZV_CLASS_IMPL_NOPROPS(TProbe, TComponent)

enum TLikeShape : int { shCircle, shSquare, shTriangle };
const TEnumInfo& kShapes = EnumNamesOf<TLikeShape>();

// Carries a published property for each kind of value the tests convert. The initial values here
// have to agree with the defaults given in DeclareProperties, or DefaultsAreKnown fails for a
// fresh object.
class TWidgetLike : public TComponent {
  ZV_CLASS(TWidgetLike)
public:
  explicit TWidgetLike(TComponent* owner) : TComponent(owner) {}
  int Size = 10;
  TLikeShape Shape = shCircle;
  uint64_t Anchors = 3;
  bool Visible = true;
  double Ratio = 0.5;
  std::string Caption;
  TColor Color = clBtnFace;
  int ReadOnlyValue = 7;
};
ZV_CLASS_IMPL(TWidgetLike, TComponent)
void TWidgetLike::DeclareProperties(TClassInfo& c) {
  // The arguments are the published name, the getter, the setter and the default. The setters
  // write the fields directly, so tests can check the fields after a write by name.
  c.Integer<TWidgetLike>(
      "Size", [](TWidgetLike* o) { return o->Size; }, [](TWidgetLike* o, int v) { o->Size = v; }, 10);
  c.Enum<TWidgetLike>(
      "Shape", kShapes, [](TWidgetLike* o) { return o->Shape; }, [](TWidgetLike* o, TLikeShape v) { o->Shape = v; },
      shCircle);
  // A set is held as a bit mask, one bit per element; the default 3 has bits 0 and 1 on.
  c.Set<TWidgetLike>(
      "Anchors", AnchorsEnumInfo(), [](TWidgetLike* o) { return o->Anchors; },
      [](TWidgetLike* o, uint64_t v) { o->Anchors = v; }, 3);
  c.Boolean<TWidgetLike>(
      "Visible", [](TWidgetLike* o) { return o->Visible; }, [](TWidgetLike* o, bool v) { o->Visible = v; }, true);
  // One half is exact in binary, so the double field and the long double default compare equal
  // without rounding.
  c.Float<TWidgetLike>(
      "Ratio", ftDouble, [](TWidgetLike* o) { return o->Ratio; }, [](TWidgetLike* o, double v) { o->Ratio = v; }, 0.5L);
  // No default is declared here; DefaultsAreKnown expects an empty text to count as the default
  // and "x" not to.
  c.String<TWidgetLike>(
      "Caption", [](TWidgetLike* o) { return o->Caption; },
      [](TWidgetLike* o, const std::string& v) { o->Caption = v; });
  // The identifiers let a colour be written and read as a name such as clRed. A value without a
  // name reads back as a decimal number: $00123456 comes out as 1193046.
  c.Integer<TWidgetLike>(
       "Color", [](TWidgetLike* o) { return o->Color; }, [](TWidgetLike* o, int v) { o->Color = v; }, clBtnFace)
      .WithIdents(&ColorIdents());
  // A null setter makes the property read-only: reading gives 7, writing raises EPropertyError.
  c.Integer<TWidgetLike>(
      "ReadOnlyValue", [](TWidgetLike* o) { return o->ReadOnlyValue; }, nullptr);
}

// The collection makes these items itself from the class info it is given. Assign carries over the
// label alone, which is what a copied collection is checked by.
class TNamedItem : public TCollectionItem {
  ZV_CLASS(TNamedItem)
public:
  explicit TNamedItem(TCollection* c) : TCollectionItem(c) {}
  std::string Label;
  std::string DisplayName() const override { return Label.empty() ? TCollectionItem::DisplayName() : Label; }
  void Assign(TPersistent* source) override {
    // The cast gives null for a null source as well as for another class, and both are left to the
    // base class.
    if (auto* o = dynamic_cast<TNamedItem*>(source)) {
      Label = o->Label;
      return;
    }
    TCollectionItem::Assign(source);
  }
};
ZV_CLASS_IMPL_NOPROPS(TNamedItem, TCollectionItem)

}  // namespace

TEST(Components, OwnerFreesOwnedComponentsAndNotifiesFreeNotifications) {
  int destroyed = 0;
  auto* owner = new TProbe(nullptr, &destroyed);
  auto* a = new TProbe(owner, &destroyed);
  auto* b = new TProbe(owner, &destroyed);
  new TProbe(a, &destroyed);  // grandchild, owned by a
  // The grandchild is counted by a, not here: an owner counts only what it owns directly.
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(a->Owner(), owner);
  EXPECT_EQ(a->ComponentIndex(), 0);

  // An outsider that asked to hear about b learns when b goes.
  TProbe outsider(nullptr);
  b->FreeNotification(&outsider);
  outsider.Watched = b;
  // Deleting an owned component also takes it off its owner's list, so the count falls from 2 to 1
  // and the owner does not free it again.
  delete b;
  EXPECT_EQ(outsider.Watched, nullptr);
  EXPECT_EQ(owner->ComponentCount(), 1);
  // The owner's other components hear about the removal too.
  ASSERT_FALSE(a->Removed.empty());
  EXPECT_EQ(a->Removed.back(), b);

  delete owner;
  // One for b, deleted above, and three for the owner, a and the grandchild; the outsider was
  // given no counter.
  EXPECT_EQ(destroyed, 4);
}

TEST(Components, FreeNotificationIsSymmetricAndRemovable) {
  TProbe x(nullptr), y(nullptr);
  {
    auto* z = new TProbe(nullptr);
    x.FreeNotification(z);
    // The request is withdrawn before z goes, so x must hear nothing.
    x.RemoveFreeNotification(z);
    delete z;
  }
  EXPECT_TRUE(x.Removed.empty());
  auto* w = new TProbe(nullptr);
  w->FreeNotification(&y);  // w hears when y goes, and y when w goes
  delete w;
  // Exactly one notice, though it was w that made the request and not y.
  EXPECT_EQ(y.Removed.size(), 1u);
}

TEST(Components, NamesAreValidatedAndFoundIgnoringCase) {
  // Lives on the stack and frees both components when the test ends, so neither is deleted by
  // hand.
  TProbe owner(nullptr);
  auto* a = new TProbe(&owner);
  a->SetName("Button1");
  EXPECT_EQ(owner.FindComponent("button1"), a);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  auto* b = new TProbe(&owner);
  struct Case {
    const char* name;
    const char* error;
  } cases[] = {{"1abc", "'1abc' is not a valid component name"},
               {"a b", "'a b' is not a valid component name"},
               {"BUTTON1", "A component named BUTTON1 already exists"}};
  // The third name differs from a's only in case and still clashes; the message quotes the
  // spelling that was tried. ADD_FAILURE is reached only when no error came, and lets the
  // remaining rows run.
  for (const auto& c : cases) {
    try {
      b->SetName(c.name);
      ADD_FAILURE() << c.name;
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
  }
  // A refused name leaves the old one in place, here the empty one.
  EXPECT_EQ(b->Name(), "");
  a->SetName("BUTTON1");  // a new spelling of its own name is fine
  EXPECT_EQ(a->Name(), "BUTTON1");
  b->SetName("_x2");
  EXPECT_EQ(owner.FindComponent("_X2"), b);
}

TEST(Components, AssignBetweenUnrelatedClassesRaisesConvertError) {
  TProbe a(nullptr);
  TWidgetLike w(nullptr);
  try {
    // The message names the source first and the target second.
    w.Assign(&a);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TProbe to a TWidgetLike");
  }
  EXPECT_THROW(w.Assign(nullptr), EConvertError);
}

TEST(Collections, ItemsKeepIdsIndexesAndUpdates) {
  // The class info decides what Add and Insert create, which is what makes the static casts to
  // TNamedItem below valid.
  TCollection coll(&TNamedItem::StaticClass());
  int updates = 0;
  // A marker that is neither null nor ever followed: the check for null further down can pass only
  // if the callback really handed over null.
  TCollectionItem* last = reinterpret_cast<TCollectionItem*>(1);
  coll.OnUpdate = [&](TCollection*, TCollectionItem* item) {
    ++updates;
    last = item;
  };
  auto* a = static_cast<TNamedItem*>(coll.Add());
  auto* b = static_cast<TNamedItem*>(coll.Add());
  // Positions are now c, a, b, while the IDs keep the order of creation: a 0, b 1, c 2.
  auto* c = static_cast<TNamedItem*>(coll.Insert(0));
  EXPECT_EQ(coll.Count(), 3);
  EXPECT_EQ(c->Index(), 0);
  EXPECT_EQ(a->Index(), 1);
  EXPECT_EQ(a->ID(), 0);
  EXPECT_EQ(b->ID(), 1);
  EXPECT_EQ(c->ID(), 2);
  EXPECT_EQ(coll.FindItemID(1), b);
  EXPECT_EQ(a->DisplayName(), "TNamedItem");
  a->Label = "alpha";
  EXPECT_EQ(a->DisplayName(), "alpha");
  EXPECT_GT(updates, 0);
  EXPECT_EQ(last, nullptr);

  updates = 0;
  // Between these calls changes are held back: the deletion of c and the addition of a new item
  // end up as a single update.
  coll.BeginUpdate();
  coll.Delete(0);
  coll.Add();
  EXPECT_EQ(updates, 0);
  coll.EndUpdate();
  EXPECT_EQ(updates, 1);
  EXPECT_THROW(coll.Items(5), EListError);

  TCollection copy(&TNamedItem::StaticClass());
  copy.Assign(&coll);
  ASSERT_EQ(copy.Count(), coll.Count());
  // With c deleted, a is the first item, so its label is the one expected in the copy.
  EXPECT_EQ(static_cast<TNamedItem*>(copy.Items(0))->Label, "alpha");

  b->SetCollection(nullptr);  // taken out, now the caller's
  EXPECT_EQ(coll.Count(), 2);
  EXPECT_EQ(b->Collection(), nullptr);
  delete b;
}

TEST(Properties, ReadAndWriteByNameIgnoringCase) {
  TWidgetLike w(nullptr);
  struct Case {
    const char* prop;
    const char* value;
    const char* readBack;
  } cases[] = {
      {"size", "42", "42"},
      {"Shape", "shTriangle", "shTriangle"},
      {"ANCHORS", "[akLeft, akBottom]", "akLeft,akBottom"},
      {"Visible", "False", "False"},
      {"Ratio", "0.25", "0.25"},
      {"Caption", "It's", "It's"},
      {"Color", "clRed", "clRed"},
      {"Color", "$00123456", "1193046"},
      {"Size", "$10", "16"},
  };
  // The rows share one object and run in order, so the checks after the loop see the last value
  // written to each property. Sets are read back without brackets or spaces, and "$" marks
  // hexadecimal, so "$10" reads back as 16.
  for (const auto& c : cases) {
    SetPropValue(&w, c.prop, c.value);
    EXPECT_EQ(GetPropValue(&w, c.prop), c.readBack) << c.prop << " = " << c.value;
  }
  EXPECT_EQ(w.Shape, shTriangle);
  EXPECT_EQ(w.Anchors, (1u << akLeft) | (1u << akBottom));
  EXPECT_EQ(GetOrdProp(&w, "Color"), 0x123456);
  EXPECT_EQ(PropType(&w, "Ratio"), tkFloat);
  EXPECT_TRUE(IsPublishedProp(&w, "tag"));  // inherited from TComponent
}

// Property text keeps the point on a desktop with a decimal comma, both ways.
TEST(Properties, FloatTextIgnoresTheDesktopsLocale) {
  TScopedLocale comma;
  // Without the comma locale in force the rows below would prove nothing, so the test stops here.
  ASSERT_TRUE(comma.Active());
  TWidgetLike w(nullptr);
  const struct {
    const char* Value;
    const char* ReadBack;
  } cases[] = {{"0.25", "0.25"}, {" +2.5 ", "2.5"}, {"-1.25e-1", "-0.125"}, {"1E20", "1e+20"}};
  for (const auto& c : cases) {
    SetPropValue(&w, "Ratio", c.Value);
    EXPECT_EQ(GetPropValue(&w, "Ratio"), c.ReadBack) << c.Value;
  }
  // A decimal comma, trailing text, no text, a sign alone and a number too large for a double are
  // all refused.
  for (const char* bad : {"1,5", "2.5x", "", "+", "1e99999"})
    EXPECT_THROW(SetPropValue(&w, "Ratio", bad), EPropertyConvertError) << bad;
  // The last good row wrote 1E20, and the five failures after it must not have touched it.
  EXPECT_EQ(w.Ratio, 1e20);
}

TEST(Properties, BadValuesAndNamesRaiseWithoutChangingTheObject) {
  TWidgetLike w(nullptr);
  struct Case {
    const char* prop;
    const char* value;
  } cases[] = {{"Size", "ten"},  {"Size", "99999999999"}, {"Shape", "shOval"}, {"Anchors", "[akNowhere]"},
               {"Ratio", "1,5"}, {"Visible", "maybe"}};
  // Any exception type will do here; what counts is that the fields checked below still hold their
  // initial values. 99999999999 is refused because it does not fit a 32-bit int.
  for (const auto& c : cases) EXPECT_ANY_THROW(SetPropValue(&w, c.prop, c.value)) << c.prop << " = " << c.value;
  EXPECT_EQ(w.Size, 10);
  EXPECT_EQ(w.Shape, shCircle);
  EXPECT_EQ(w.Anchors, 3u);
  EXPECT_EQ(w.Ratio, 0.5);
  EXPECT_TRUE(w.Visible);
  EXPECT_THROW(SetPropValue(&w, "NoSuch", "1"), EPropertyError);
  EXPECT_THROW(SetPropValue(&w, "ReadOnlyValue", "1"), EPropertyError);
  EXPECT_EQ(GetPropValue(&w, "ReadOnlyValue"), "7");
}

TEST(Properties, DefaultsAreKnown) {
  TWidgetLike w(nullptr);
  // ReadOnlyValue is left out, as it was declared without a default.
  for (const char* name : {"Size", "Shape", "Anchors", "Visible", "Ratio", "Caption", "Color"})
    EXPECT_TRUE(IsDefaultPropertyValue(&w, *GetPropInfo(&w, name))) << name;
  w.Ratio = 0.75;
  w.Caption = "x";
  EXPECT_FALSE(IsDefaultPropertyValue(&w, *GetPropInfo(&w, "Ratio")));
  EXPECT_FALSE(IsDefaultPropertyValue(&w, *GetPropInfo(&w, "Caption")));
}

namespace {
// The three classes differ in how they come to a class group: this one starts it, TGroupMember
// belongs by descent, and TGroupGuest, which does not descend from it, has to be placed there
// explicitly.
class TGroupBase : public TComponent {
  ZV_CLASS(TGroupBase)
public:
  explicit TGroupBase(TComponent* o) : TComponent(o) {}
};
ZV_CLASS_IMPL_NOPROPS(TGroupBase, TComponent)
class TGroupMember : public TGroupBase {
  ZV_CLASS(TGroupMember)
public:
  explicit TGroupMember(TComponent* o) : TGroupBase(o) {}
};
ZV_CLASS_IMPL_NOPROPS(TGroupMember, TGroupBase)
class TGroupGuest : public TComponent {
  ZV_CLASS(TGroupGuest)
public:
  explicit TGroupGuest(TComponent* o) : TComponent(o) {}
};
ZV_CLASS_IMPL_NOPROPS(TGroupGuest, TComponent)
}  // namespace

TEST(ClassRegistry, FindsByNameIgnoringCaseAndCreates) {
  RegisterClass(&TWidgetLike::StaticClass());
  RegisterClass(&TWidgetLike::StaticClass());  // twice is harmless
  EXPECT_EQ(FindClass("twidgetlike"), &TWidgetLike::StaticClass());
  // GetClass answers null for an unknown name, where FindClass raises EClassNotFound.
  EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
  try {
    FindClass("TNoSuchClass");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TNoSuchClass not found");
  }
  RegisterClassAlias(&TWidgetLike::StaticClass(), "TOldWidget");
  EXPECT_EQ(GetClass("TOldWidget"), &TWidgetLike::StaticClass());
  // An alias already standing for one class cannot be given to another.
  EXPECT_THROW(RegisterClassAlias(&TProbe::StaticClass(), "TOldWidget"), EFilerError);
  // Created without an owner, so the unique_ptr is the one to free it.
  std::unique_ptr<TComponent> made(CreateComponentOfClass(FindClass("TWidgetLike"), nullptr));
  EXPECT_EQ(made->ClassName(), "TWidgetLike");
  // Taking the class out also takes out its alias, as the second lookup below shows.
  UnRegisterClass(&TWidgetLike::StaticClass());
  EXPECT_EQ(GetClass("TWidgetLike"), nullptr);
  EXPECT_EQ(GetClass("TOldWidget"), nullptr);
}

TEST(ClassRegistry, ClassGroupsHideClassesOfInactiveGroups) {
  StartClassGroup(&TGroupBase::StaticClass());
  // The guest is grouped with the base although it derives straight from TComponent, so it is
  // hidden and shown together with TGroupMember.
  GroupDescendentsWith(&TGroupGuest::StaticClass(), &TGroupBase::StaticClass());
  RegisterClasses({&TGroupMember::StaticClass(), &TGroupGuest::StaticClass()});
  EXPECT_EQ(ClassGroupOf(&TGroupGuest::StaticClass()), &TGroupBase::StaticClass());
  // The group is not active: its classes are not found.
  EXPECT_EQ(GetClass("TGroupMember"), nullptr);
  EXPECT_EQ(GetClass("TGroupGuest"), nullptr);
  // The group active before is kept, so that the end of the test can put it back.
  TClass previous = ActivateClassGroup(&TGroupBase::StaticClass());
  EXPECT_EQ(GetClass("TGroupMember"), &TGroupMember::StaticClass());
  EXPECT_EQ(GetClass("TGroupGuest"), &TGroupGuest::StaticClass());
  // Classes of the default group stay visible.
  RegisterClass(&TProbe::StaticClass());
  EXPECT_EQ(GetClass("TProbe"), &TProbe::StaticClass());
  // Restoring the earlier group hides the member again although nothing was unregistered:
  // activation alone decides whether it is found.
  ActivateClassGroup(previous);
  EXPECT_EQ(GetClass("TGroupMember"), nullptr);
}
