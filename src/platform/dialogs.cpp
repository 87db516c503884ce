// The dialog service: message boxes and input boxes through the installed handler, else standard error.
#include "platform/dialogs.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <unistd.h>
#include <utility>

namespace {

// Turns each kind of message, question and input box into a TDialogRequest and sends it through
// Ask, which hands it to the installed handler or, without one, prints it and returns the
// request's default answer. The callers fill in DefaultResult before asking, so the fallback needs
// no knowledge of buttons. HandlerLock guards the handler and the modal hooks, which Ask copies
// before calling them. Notices take a separate path with their own lock and are either printed or
// queued. The title, the beep handler and the screen cursor are single program-wide values.
std::mutex& HandlerLock() {
  static std::mutex lock;
  return lock;
}

TDialogHandler& CurrentHandler() {
  static TDialogHandler handler;
  return handler;
}

// The button a message box with these flags answers when nobody chooses.
int MessageBoxDefault(unsigned flags) {
  // The low four bits pick the button set and bits 8 to 11 the default button's index. MB_YESNO
  // with MB_DEFBUTTON2 is 0x104: set 4, index 1, so the answer is IDNO.
  const unsigned set = flags & 0xF;
  const unsigned defButton = (flags >> 8) & 0xF;  // 0, 1, 2
  // Zero marks a place without a button. MB_OK and unknown sets keep this initial lone OK.
  int buttons[3] = {IDOK, 0, 0};
  switch (set) {
    case MB_OKCANCEL:
      buttons[0] = IDOK;
      buttons[1] = IDCANCEL;
      break;
    case MB_ABORTRETRYIGNORE:
      buttons[0] = IDABORT;
      buttons[1] = IDRETRY;
      buttons[2] = IDIGNORE;
      break;
    case MB_YESNOCANCEL:
      buttons[0] = IDYES;
      buttons[1] = IDNO;
      buttons[2] = IDCANCEL;
      break;
    case MB_YESNO:
      buttons[0] = IDYES;
      buttons[1] = IDNO;
      break;
    case MB_RETRYCANCEL:
      buttons[0] = IDRETRY;
      buttons[1] = IDCANCEL;
      break;
    default: break;
  }
  // An index past the set falls back to the first button: MB_OKCANCEL with MB_DEFBUTTON3 finds 0
  // at index 2 and answers IDOK. The range test comes first because the four bits can hold up to
  // 15.
  if (defButton < 3 && buttons[defButton] != 0) return buttons[defButton];
  return buttons[0];
}

int ButtonResult(TMsgDlgBtn b) {
  switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrNone;
  }
  return mrNone;
}

}  // namespace

int EscapeAnswer(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbCancel)) return mrCancel;
  if (buttons.Contains(mbNo)) return mrNo;
  return buttons.Contains(mbOK) || buttons.Empty() ? mrOk : mrNone;
}

namespace {

// OK wins, then Yes, then the first button in enum order, not in the order the caller listed them:
// {mbRetry, mbCancel} gives mrCancel, since mbCancel is 3 and mbRetry 5.
int MessageDlgDefault(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbOK)) return mrOk;
  if (buttons.Contains(mbYes)) return mrYes;
  for (int b = mbYes; b <= mbHelp; ++b)
    if (buttons.Contains(static_cast<TMsgDlgBtn>(b))) return ButtonResult(static_cast<TMsgDlgBtn>(b));
  return mrOk;  // an empty set shows an OK button
}

const char* TypeCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    case mtCustom: break;
  }
  return "";
}

struct TModalHooks {
  std::function<void()> Begin, End;
};

TModalHooks& ModalHooks() {
  static TModalHooks hooks;
  return hooks;
}

// Handler and hooks are copied under the lock and called after it is released. The mutex is not
// recursive, so a handler that opens another dialog or calls SetDialogHandler would otherwise
// block on it.
TDialogAnswer Ask(const TDialogRequest& request) {
  TDialogHandler handler;
  TModalHooks hooks;
  {
    std::lock_guard<std::mutex> guard(HandlerLock());
    handler = CurrentHandler();
    hooks = ModalHooks();
  }
  if (handler) {
    // Pairs Begin with End through the destructor, so End also runs when the handler throws. It
    // refers to the local copy in hooks, which is declared earlier and so outlives it.
    struct TModalRun {
      const TModalHooks& Hooks;
      explicit TModalRun(const TModalHooks& h) : Hooks(h) {
        if (Hooks.Begin) Hooks.Begin();
      }
      ~TModalRun() {
        if (Hooks.End) Hooks.End();
      }
    } run(hooks);
    return handler(request);
  }

  // No dialogs available: tell standard error and answer the default, never wait.
  std::fprintf(stderr, "[dialog] %s: %s\n", request.Caption.c_str(), request.Text.c_str());
  std::fflush(stderr);
  TDialogAnswer answer;
  answer.Result = request.DefaultResult;
  answer.Text = request.Default;
  // Not accepted means that InputBox returns its default text and InputQuery leaves the caller's
  // value alone.
  answer.Accepted = false;
  return answer;
}

}  // namespace

bool DialogsAnswered() {
  std::lock_guard<std::mutex> guard(HandlerLock());
  return static_cast<bool>(CurrentHandler());
}

void SetModalDialogHooks(std::function<void()> Begin, std::function<void()> End) {
  std::lock_guard<std::mutex> guard(HandlerLock());
  // Both hooks change together under the lock. A dialog already running keeps its own copies, so
  // its End still matches its Begin.
  ModalHooks() = {std::move(Begin), std::move(End)};
}

TDialogHandler SetDialogHandler(TDialogHandler handler) {
  std::lock_guard<std::mutex> guard(HandlerLock());
  // Reading the old handler and storing the new one happen under one lock. TDialogScope relies on
  // the returned handler to put it back later.
  return std::exchange(CurrentHandler(), std::move(handler));
}

namespace {
std::string& TitleStore() {
  static std::string title;
  return title;
}
}  // namespace

void SetDialogTitle(const std::string& title) { TitleStore() = title; }
const std::string& DialogTitle() { return TitleStore(); }

void ShowMessage(const std::string& text) {
  TDialogRequest request;
  request.Kind = TDialogRequest::dkShowMessage;
  request.Text = text;
  request.Caption = DialogTitle();
  request.Flags = MB_OK;
  request.DlgType = mtCustom;
  request.Buttons = {mbOK};
  request.DefaultResult = mrOk;
  Ask(request);
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  TDialogRequest request;
  request.Kind = TDialogRequest::dkMessageBox;
  request.Text = text;
  request.Caption = caption.empty() ? DialogTitle() : caption;
  request.Flags = flags;
  // Bits 4 to 7 carry the icon: flags 0x24 give MB_ICONQUESTION, so mtConfirmation, with the
  // MB_YESNO set. Buttons stays empty for a message box; a handler has to read the set from Flags.
  switch (flags & 0xF0) {
    case MB_ICONERROR: request.DlgType = mtError; break;
    case MB_ICONQUESTION: request.DlgType = mtConfirmation; break;
    case MB_ICONWARNING: request.DlgType = mtWarning; break;
    case MB_ICONINFORMATION: request.DlgType = mtInformation; break;
    default: request.DlgType = mtCustom; break;
  }
  request.DefaultResult = MessageBoxDefault(flags);
  return Ask(request).Result;
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  return MessageDlgPos(text, type, buttons, helpContext, -1, -1);
}

int MessageDlgPos(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpContext*/, int x,
                  int y) {
  TDialogRequest request;
  request.Kind = TDialogRequest::dkMessageDlg;
  request.Text = text;
  // TypeCaption has only an empty string for mtCustom, so the program's title stands in.
  request.Caption = type == mtCustom ? DialogTitle() : TypeCaption(type);
  request.DlgType = type;
  request.Buttons = buttons;
  request.DefaultResult = MessageDlgDefault(buttons);
  request.X = x;
  request.Y = y;
  return Ask(request).Result;
}

bool AskBeforeRemoval(const std::string& text, TMsgDlgButtons buttons, TMsgDlgType type, int x, int y) {
  TDialogRequest request;
  request.Kind = TDialogRequest::dkMessageDlg;
  request.Text = text;
  request.Caption = type == mtCustom ? DialogTitle() : TypeCaption(type);
  request.DlgType = type;
  request.Buttons = buttons;
  request.KeepsByDefault = true;
  // Unanswered (nobody to ask), nothing goes.
  request.DefaultResult = EscapeAnswer(buttons);
  request.X = x;
  request.Y = y;
  const int answer = Ask(request).Result;
  // Any other result counts as a refusal, mrAll and mrYesToAll included.
  return answer == mrYes || answer == mrOk;
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText) {
  TDialogRequest request;
  request.Kind = TDialogRequest::dkInputBox;
  request.Text = prompt;
  request.Caption = caption;
  request.Buttons = {mbOK, mbCancel};
  request.Default = defaultText;
  request.DefaultResult = mrCancel;
  TDialogAnswer answer = Ask(request);
  // A cancelled box and an accepted, unchanged default look the same to the caller; InputQuery
  // tells them apart.
  return answer.Accepted ? answer.Text : defaultText;
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  TDialogRequest request;
  request.Kind = TDialogRequest::dkInputBox;
  request.Text = prompt;
  request.Caption = caption;
  request.Buttons = {mbOK, mbCancel};
  request.Default = value;
  request.DefaultResult = mrCancel;
  TDialogAnswer answer = Ask(request);
  if (!answer.Accepted) return false;
  value = answer.Text;
  return true;
}

namespace {
TBeepHandler& CurrentBeepHandler() {
  static TBeepHandler handler;
  return handler;
}
}  // namespace

void TerminalBell() {
  // With standard error redirected to a file or pipe, no control character is written into it.
  if (isatty(STDERR_FILENO)) {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }
}

void Beep() {
  if (CurrentBeepHandler()) CurrentBeepHandler()();
  else TerminalBell();
}

TBeepHandler SetBeepHandler(TBeepHandler handler) { return std::exchange(CurrentBeepHandler(), std::move(handler)); }

namespace {
// Lock guards the three fields below. Said is never emptied, which is what limits a text to once a
// process; Waiting holds, in order, what was said while Held.
struct TNotices {
  std::mutex Lock;
  bool Held = false;
  std::set<std::string> Said;
  std::vector<std::string> Waiting;
};
TNotices& Notices() {
  // Never destroyed: a save at the exit of the program may still say one.
  static TNotices* notices = new TNotices;
  return *notices;
}
void ToStandardError(const std::string& text) {
  std::fprintf(stderr, "[notice] %s\n", text.c_str());
  std::fflush(stderr);
}
}  // namespace

void SayNotice(const std::string& text) {
  TNotices& n = Notices();
  std::lock_guard<std::mutex> guard(n.Lock);
  // insert reports false for a text said before, whether it was printed, is still waiting or was
  // already taken.
  if (!n.Said.insert(text).second) return;
  if (n.Held) n.Waiting.push_back(text);
  else ToStandardError(text);
}

void HoldNotices(bool hold) {
  TNotices& n = Notices();
  std::lock_guard<std::mutex> guard(n.Lock);
  n.Held = hold;
  if (hold) return;
  // Printed under the lock, so a notice said meanwhile by another thread comes after the held
  // ones.
  for (const std::string& text : n.Waiting) ToStandardError(text);
  n.Waiting.clear();
}

std::vector<std::string> TakeNotices() {
  TNotices& n = Notices();
  std::lock_guard<std::mutex> guard(n.Lock);
  // Empties the queue but leaves Held and Said as they are: later notices still wait, and the
  // taken texts are not said again.
  return std::exchange(n.Waiting, {});
}

void TScreenCursor::SetCursor(TCursor cursor) {
  // OnChange hears only of real changes. A nested THourGlass saves and sets the hourglass again,
  // so neither its start nor its end calls the hook.
  if (cursor == FCursor) return;
  FCursor = cursor;
  if (OnChange) OnChange(cursor);
}

TScreenCursor& ScreenCursor() {
  static TScreenCursor screenCursor;
  return screenCursor;
}
