// Items as commands: clicks and actions, shortcut dispatch through the
// submenus' popup events, and deferred clicks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application/forms.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/application/syssettings.h"
#include "platform/ui/controls/controls.h"
#include "support/gui/guitest.h"
#include "toolbar/items.h"
#include "toolbar/views.h"

namespace {

// Runs toolbar items as commands against a bare root item and checks the order of what happens.
// Items built by the fixture write a line to a shared log when clicked, and submenus write one
// when their popup event fires, so a test can compare the whole sequence at once. Shortcut tests
// go in at the root, which walks down to the matching item and fires popups on the way. Deferred
// clicks are posted first and reach the log once the event loop is pumped, so those tests check an
// empty log before pumping. Hooks for sound and help are process-wide, and the tests that set them
// put the former one back.
struct TCommands : ::testing::Test {
  std::unique_ptr<TTBRootItem> Root = std::make_unique<TTBRootItem>(nullptr);
  std::vector<std::string> Log;

  // The item belongs to its parent after Add, so the returned pointer is for access and not for
  // freeing at the end of a test. The handler keeps its own copy of the name, because callers pass
  // temporaries that are gone by the time of the click.
  TTBItem* Item(TTBCustomItem* parent, const std::string& name, TShortCut sc = 0) {
    auto* i = new TTBItem(nullptr);
    i->SetCaption(name);
    i->SetShortCut(sc);
    i->SetOnClick([this, name](TObject*) { Log.push_back("click " + name); });
    parent->Add(i);
    return i;
  }
  // The sender's caption is logged beside the submenu's own name because the two can differ: when
  // another item shows this submenu's children through a link, the sender is that other item.
  TTBSubmenuItem* Sub(TTBCustomItem* parent, const std::string& name) {
    auto* s = new TTBSubmenuItem(nullptr);
    s->SetCaption(name);
    s->OnPopup = [this, name](TTBCustomItem* sender, bool fromLink) {
      Log.push_back("popup " + name + " sender " + sender->Caption() + (fromLink ? " link" : ""));
    };
    parent->Add(s);
    return s;
  }
};

TEST_F(TCommands, OnClickOfItsOwnTakesPrecedenceOverTheAction) {
  TAction action(nullptr);
  action.SetCaption("Run");
  int executed = 0;
  action.SetOnExecute([&](TObject* s) {
    ++executed;
    EXPECT_EQ(s, &action);
  });
  auto* i = new TTBItem(nullptr);
  Root->Add(i);
  // Linking copies the action's caption and handler into the item, but they count as the action's:
  // the stored checks below are false, so streaming would leave them to the action.
  i->SetAction(&action);
  EXPECT_EQ(i->Caption(), "Run");
  EXPECT_TRUE(i->OnClickIsActionHandler());
  EXPECT_FALSE(i->IsOnClickStored());
  EXPECT_FALSE(i->IsCaptionStored());
  i->Click();
  EXPECT_EQ(executed, 1);

  // The action changes: the item follows.
  action.SetEnabled(false);
  EXPECT_FALSE(i->Enabled());
  i->Click();  // disabled: nothing
  EXPECT_EQ(executed, 1);
  action.SetEnabled(true);

  int own = 0;
  // A handler different from the action's wins outright: the click adds one to own and leaves
  // executed at 1. It also becomes a stored property, since the action no longer supplies it.
  i->SetOnClick([&](TObject*) { ++own; });
  i->Click();
  EXPECT_EQ(own, 1);
  EXPECT_EQ(executed, 1);
  EXPECT_TRUE(i->IsOnClickStored());
}

TEST_F(TCommands, AFreedActionLeavesTheItemWithItsOwnState) {
  auto action = std::make_unique<TAction>(nullptr);
  action->SetCaption("Run");
  int executed = 0;
  action->SetOnExecute([&](TObject*) { ++executed; });
  auto* i = new TTBItem(nullptr);
  Root->Add(i);
  i->SetAction(action.get());
  // The action goes while the item is still linked to it. The item has to drop both the action and
  // the link object, or its next click would go through a dangling pointer.
  action.reset();
  EXPECT_EQ(i->Action(), nullptr);
  EXPECT_EQ(i->ActionLink(), nullptr);
  EXPECT_EQ(i->Caption(), "Run");
  // With no action left to supply it, the copied caption is now the item's own and has to be
  // stored.
  EXPECT_TRUE(i->IsCaptionStored());
  i->Click();  // the handler it took over still runs
  EXPECT_EQ(executed, 1);
}

TEST_F(TCommands, AViewForgetsAFreedContainer) {
  auto* sub = new TTBSubmenuItem(nullptr);
  Root->Add(sub);
  Item(sub, "a");
  auto view = std::make_unique<TTBView>(nullptr, nullptr, sub, nullptr, false, false, false);
  EXPECT_EQ(view->ViewerCount(), 1);
  // The container is freed under a living view. The view hears of it, clears its root and drops
  // the viewer for "a", which is freed along with its parent.
  delete sub;
  EXPECT_EQ(view->RootItem(), nullptr);
  EXPECT_EQ(view->ViewerCount(), 0);
}

TEST_F(TCommands, AutoCheckFollowsTheActionWhenLinked) {
  TAction action(nullptr);
  action.SetAutoCheck(true);
  action.SetOnExecute([](TObject*) {});
  auto* i = new TTBItem(nullptr);
  Root->Add(i);
  i->SetAction(&action);
  EXPECT_TRUE(i->AutoCheck());
  // Both the action and the item have AutoCheck on here. If each toggled for the same click, the
  // two changes would cancel and both would end unchecked.
  i->Click();
  // Toggled once, by the action, not twice.
  EXPECT_TRUE(action.Checked());
  EXPECT_TRUE(i->Checked());

  auto* plain = Item(Root.get(), "plain");
  plain->SetAutoCheck(true);
  // Without an action the item toggles itself, so two clicks bring it on and off again.
  plain->Click();
  EXPECT_TRUE(plain->Checked());
  plain->Click();
  EXPECT_FALSE(plain->Checked());
}

TEST_F(TCommands, ShortCutFiresThePopupsOnTheWayThenTheClick) {
  auto* file = Sub(Root.get(), "File");
  auto* recent = Sub(file, "Recent");
  Item(recent, "Last", ShortCut('L', {ssCtrl}));
  Item(Root.get(), "Top", ShortCut('T', {ssCtrl}));

  // The match lies two levels down, so popups run from the outermost submenu inwards before the
  // click: File, Recent, then Last. Each handler thus gets the chance to update its children
  // before the search goes on.
  EXPECT_TRUE(Root->IsShortCut(ShortCut('L', {ssCtrl})));
  EXPECT_EQ(Log, (std::vector<std::string>{"popup File sender File", "popup Recent sender Recent", "click Last"}));
  Log.clear();
  // Top sits directly in the root, so no submenu has to open and the log holds the click alone.
  EXPECT_TRUE(Root->IsShortCut(ShortCut('T', {ssCtrl})));
  EXPECT_EQ(Log, std::vector<std::string>{"click Top"});
  Log.clear();
  // A shortcut that matches nothing fires no popups either; submenus are not opened just to look
  // inside them.
  EXPECT_FALSE(Root->IsShortCut(ShortCut('Q', {ssCtrl})));
  EXPECT_TRUE(Log.empty());

  // The key message form: virtual key and key data with Ctrl down.
  Log.clear();
  TMessage m;
  m.Msg = WM_KEYDOWN;
  m.WParam = 'T';
  m.LParam = 0;
  EXPECT_FALSE(Root->IsShortCut(m));  // no Ctrl: another shortcut
}

TEST_F(TCommands, ADisabledBranchDoesNotConsumeItsShortCut) {
  auto* edit = Sub(Root.get(), "Edit");
  auto* undo = Item(edit, "Undo", ShortCut('Z', {ssCtrl}));
  // A disabled submenu cuts off the search before its popup event, hence the empty log. Returning
  // false leaves the key free for another use.
  edit->SetEnabled(false);
  EXPECT_FALSE(Root->IsShortCut(ShortCut('Z', {ssCtrl})));
  EXPECT_TRUE(Log.empty());
  edit->SetEnabled(true);
  // Here the submenu is enabled and the item is not. The popup still runs, as its handler might
  // have enabled the item, and after it the item is found disabled, so the result is false with
  // one log line.
  undo->SetEnabled(false);
  EXPECT_FALSE(Root->IsShortCut(ShortCut('Z', {ssCtrl})));
  EXPECT_EQ(Log, std::vector<std::string>{"popup Edit sender Edit"});
}

TEST_F(TCommands, ALinkedItemsPopupComesFirstWithFromLink) {
  // The source has no parent, so Root reaches its children solely through the link set on Shower
  // below.
  TTBSubmenuItem source(nullptr);
  source.SetCaption("Source");
  source.OnPopup = [this](TTBCustomItem* sender, bool fromLink) {
    Log.push_back("popup Source sender " + sender->Caption() + (fromLink ? " link" : ""));
  };
  Item(&source, "Go", ShortCut('G', {ssCtrl}));
  auto* shower = Sub(Root.get(), "Shower");
  shower->SetLinkSubitems(&source);
  // Two popup events fire for one visible submenu. The source's runs first, with Shower as the
  // sender and fromLink set, and then Shower's own without the flag.
  EXPECT_TRUE(Root->IsShortCut(ShortCut('G', {ssCtrl})));
  EXPECT_EQ(Log,
            (std::vector<std::string>{"popup Source sender Shower link", "popup Shower sender Shower", "click Go"}));
}

TEST_F(TCommands, PopupHandlersMayRebuildTheMenu) {
  auto* view = Sub(Root.get(), "View");
  Item(view, "Placeholder", ShortCut('B', {ssCtrl}));
  // The submenu fills itself when it opens, as the user menu does: the item
  // found first is gone and the search finds its replacement.
  view->OnPopup = [this, view](TTBCustomItem*, bool) {
    Log.push_back("fill");
    if (view->Items(0)->Caption() == "Placeholder") {
      // Deletes the very item that the dispatch has just matched. The dispatch must therefore look
      // the shortcut up again after the event instead of keeping a pointer across it.
      delete view->Items(0);
      Item(view, "Built", ShortCut('B', {ssCtrl}));
    }
  };
  EXPECT_TRUE(Root->IsShortCut(ShortCut('B', {ssCtrl})));
  // One "fill" shows that the renewed search does not fire the same popup a second time.
  EXPECT_EQ(Log, (std::vector<std::string>{"fill", "click Built"}));
}

TEST_F(TCommands, AnExceptionInAPopupHandlerDoesNotStopTheShortCut) {
  auto* file = Sub(Root.get(), "File");
  // Replaces the logging handler that Sub installed, which is why the expected log has no popup
  // line. The exception must stay inside the dispatch, and the click still follows.
  file->OnPopup = [](TTBCustomItem*, bool) { throw EAbort("quiet"); };
  Item(file, "Save", ShortCut('S', {ssCtrl}));
  EXPECT_TRUE(Root->IsShortCut(ShortCut('S', {ssCtrl})));
  EXPECT_EQ(Log, std::vector<std::string>{"click Save"});
}

TEST_F(TCommands, DeferredClicksRunLaterAndAreDroppedWithTheirItem) {
  auto* a = Item(Root.get(), "A");
  auto* b = Item(Root.get(), "B");
  PostClick(a);
  PostClick(b);
  EXPECT_TRUE(Log.empty());  // not before the event loop runs
  // Freeing an item with a click pending withdraws that click; b's, posted later, is unaffected.
  delete a;
  guitest::ProcessEvents();
  EXPECT_EQ(Log, std::vector<std::string>{"click B"});
}

// A window that notes the messages posted to it.
class TNotedWindow : public TWinControl {
public:
  // Keeps a reference to the caller's log, which has to outlive the window. Here the log is a
  // fixture member and the window a local.
  explicit TNotedWindow(std::vector<std::string>& ALog) : TWinControl(nullptr), Log(ALog) {}

protected:
  void Dispatch(TMessage& M) override {
    // The number posted as WParam ends up in the log, so "message 2" identifies one particular
    // post. Other messages take the normal route.
    if (M.Msg == WM_USER + 1) Log.push_back("message " + std::to_string(M.WParam));
    else TWinControl::Dispatch(M);
  }

private:
  std::vector<std::string>& Log;
};

// A deferred click is a window message of its own: it keeps its place among
// the other messages posted on the thread, before and after it.
TEST_F(TCommands, DeferredClicksKeepTheirPlaceAmongPostedMessages) {
  auto* a = Item(Root.get(), "A");
  auto* b = Item(Root.get(), "B");
  TNotedWindow window(Log);
  struct Case {
    // "1": a message of that number; "A": a click of that item; "-A": its clicks cancelled.
    std::vector<std::string> Posted, Delivered;
  };
  // The third case cancels A's click between two others and must leave no gap or reordering. The
  // fourth posts A twice and expects two clicks, so pending clicks of one item are not merged.
  const Case cases[] = {
      {{"1", "A", "2"}, {"message 1", "click A", "message 2"}},
      {{"A", "1", "B", "2"}, {"click A", "message 1", "click B", "message 2"}},
      {{"1", "A", "-A", "B", "2"}, {"message 1", "click B", "message 2"}},
      {{"A", "1", "A"}, {"click A", "message 1", "click A"}},
  };
  for (const Case& c : cases) {
    Log.clear();
    for (const std::string& p : c.Posted) {
      // The last character picks the item, so "A" and "-A" both give a, and the first character
      // then tells posting from cancelling. A number gives null and becomes a window message: "1"
      // is posted with WParam 1.
      TTBCustomItem* item = p.back() == 'A' ? a : p.back() == 'B' ? b : nullptr;
      if (!item) PostMessage(window.Handle(), WM_USER + 1, static_cast<WPARAM>(std::stoi(p)), 0);
      else if (p[0] == '-') CancelDeferredClicks(item);
      else PostClick(item);
    }
    // Posting alone must deliver nothing, neither message nor click.
    EXPECT_TRUE(Log.empty());
    guitest::ProcessEvents();
    EXPECT_EQ(Log, c.Delivered) << c.Posted.size();
  }
}

TEST_F(TCommands, DoneActionClickPlaysTheCommandSoundAndPostsTheClick) {
  auto* a = Item(Root.get(), "A");
  std::vector<std::string> sounds;
  // The former hook is kept and put back at the end, because the lambda refers to a local vector.
  TSoundHook old = SetSoundHook([&](const std::string& n) { sounds.push_back(n); });
  TTBDoneActionData d;
  d.DoneAction = tbdaClickItem;
  d.ClickItem = a;
  d.Sound = true;
  // With true as the second argument the item is handed back for the caller to click, and nothing
  // is posted. The sound plays in both forms, which is why two are expected below.
  EXPECT_EQ(ExecuteDoneAction(d, true), a);
  guitest::ProcessEvents();
  EXPECT_TRUE(Log.empty());  // only returned
  EXPECT_EQ(ExecuteDoneAction(d, false), a);
  EXPECT_TRUE(Log.empty());
  guitest::ProcessEvents();
  EXPECT_EQ(Log, std::vector<std::string>{"click A"});
  EXPECT_EQ(sounds, (std::vector<std::string>{"MenuCommand", "MenuCommand"}));
  d.DoneAction = tbdaCancel;
  // Cancelling has no item to click, so the result is null.
  EXPECT_EQ(ExecuteDoneAction(d, false), nullptr);
  SetSoundHook(old);
}

TEST_F(TCommands, DoneHelpAsksForPopupHelpWhenTheActiveFormShowsTheHelpIcon) {
  struct Case {
    bool FormShown;
    bool HelpIcon;
    bool Popup;
  };
  const Case Cases[] = {{false, false, false}, {true, false, false}, {true, true, true}};
  std::vector<std::pair<int, bool>> Asked;
  THelpHook Old = SetHelpHook([&](int Ctx, bool Popup) { Asked.emplace_back(Ctx, Popup); });
  for (const Case& C : Cases) {
    Asked.clear();
    TForm Form(nullptr);
    TBorderIcons Icons = Form.BorderIcons();
    // The icon is added where a case wants it and not removed elsewhere, so the second case relies
    // on a new form coming without it.
    if (C.HelpIcon) Icons.Include(biHelp);
    Form.SetBorderIcons(Icons);
    if (C.FormShown) Form.Show();
    // Confirms the precondition of each case: the help hook's popup flag depends on the active
    // form, so a form left over from elsewhere would spoil the result.
    ASSERT_EQ(Screen->ActiveForm(), C.FormShown ? &Form : nullptr);
    TTBDoneActionData D;
    D.DoneAction = tbdaHelpContext;
    D.ContextID = 31;
    EXPECT_EQ(ExecuteDoneAction(D, false), nullptr);
    // The context number passes through unchanged as 31; the popup flag is true just for the shown
    // form with the help icon.
    EXPECT_EQ(Asked, (std::vector<std::pair<int, bool>>{{31, C.Popup}})) << C.FormShown << C.HelpIcon;
    Form.Hide();
  }
  SetHelpHook(Old);
}

}  // namespace
