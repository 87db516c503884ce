// The dialog service: every message box, message dialog and input box of the
// system goes through here. The program installs real dialogs; tests install a
// scripted responder (see tests/support/dialogresponder.h). With no handler
// installed, texts go to standard error and the default answer is returned, so
// nothing ever waits for a person.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// A message dialog's kind (its icon and default caption).
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// A message dialog's buttons.
enum TMsgDlgBtn : int { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

// A set of TMsgDlgBtn as bits (1 << button).
class TMsgDlgButtons {
public:
  constexpr TMsgDlgButtons() = default;
  // The set of these buttons.
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) FBits |= 1u << b;
  }
  // Whether b is in the set.
  constexpr bool Contains(TMsgDlgBtn b) const { return (FBits >> b) & 1u; }
  // Adds b; returns the set, for chaining.
  constexpr TMsgDlgButtons& Include(TMsgDlgBtn b) {
    FBits |= 1u << b;
    return *this;
  }
  // Whether no button is in it, and the raw bits.
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint32_t Bits() const { return FBits; }
  constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
  uint32_t FBits = 0;
};

// Modal results, numbered as the class library numbers them.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// MessageBox flags and results (the platform's numbering).
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
                   MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10,
                   MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
                   MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
                   MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// What a dialog asks; the handler answers it.
struct TDialogRequest {
  // Which call asked.
  enum TKind { dkShowMessage, dkMessageBox, dkMessageDlg, dkInputBox } Kind = dkShowMessage;
  std::string Text;     // the message or the prompt
  std::string Caption;  // message box caption, input box caption
  unsigned Flags = 0;   // MessageBox flags
  // A message dialog's kind and buttons.
  TMsgDlgType DlgType = mtInformation;
  TMsgDlgButtons Buttons;
  std::string Default;    // input box default text
  int DefaultResult = 0;  // what the dialog answers when closed without a choice
  // A question before data is removed or replaced (AskBeforeRemoval): the
  // button that keeps it is the default one.
  bool KeepsByDefault = false;
  // Where the box's top-left corner goes on the screen (MessageDlgPos);
  // -1: where the platform places it.
  int X = -1;
  int Y = -1;
};

// The handler's answer.
struct TDialogAnswer {
  int Result = 0;         // button or modal result
  std::string Text;       // input box text
  bool Accepted = false;  // input box: OK pressed
};

using TDialogHandler = std::function<TDialogAnswer(const TDialogRequest&)>;

// Installs the handler that answers every dialog; returns the previous one.
// An empty handler restores the standard-error fallback.
TDialogHandler SetDialogHandler(TDialogHandler handler);

// Whether a handler answers dialogs (a person through the window layer's
// dialogs, or a test's responder); without one they go to standard error
// with their default answers and nobody is asked anything.
bool DialogsAnswered();

// Every message box, message dialog and input box that a handler answers
// runs as a modal window: the window layer is told when one begins and ends
// (so that no other window takes input meanwhile). Begin and End are called
// on the thread that asks.
void SetModalDialogHooks(std::function<void()> Begin, std::function<void()> End);

// The program's title (the application sets it with its own): the caption of
// a message that has none of its own.
void SetDialogTitle(const std::string& title);
const std::string& DialogTitle();

// Ask through the handler (see the top of this file): a plain message with OK; a
// message box with MB_ flags, answering an ID...; a message dialog of a kind and
// buttons, answering a modal result. Without a handler, the default answer.
void ShowMessage(const std::string& text);
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
// What Escape and the title bar's close box answer a message dialog with
// these buttons: Cancel, else No, else OK (also for no button, which shows
// OK); mrNone when it has none of them (the box then waits for a button).
int EscapeAnswer(TMsgDlgButtons buttons);
// The one question before data is removed or replaced (a delete, a paste
// over a row): the answer that keeps it (No, else Cancel: EscapeAnswer) is
// its default button, as it is Escape's and the close box's, so that a
// Return meant for the window beneath removes nothing; only Yes (or OK) lets
// it go. x and y as MessageDlgPos. True for Yes (OK).
bool AskBeforeRemoval(const std::string& text, TMsgDlgButtons buttons = {mbYes, mbNo},
                      TMsgDlgType type = mtConfirmation, int x = -1, int y = -1);
// MessageDlg with the box's top-left corner at a screen point.
int MessageDlgPos(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int x, int y);
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText);
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
// The platform's default beep: the installed handler sounds it (the window
// layer installs the desktop's); without one, the terminal bell.
void Beep();
using TBeepHandler = std::function<void()>;
TBeepHandler SetBeepHandler(TBeepHandler handler);  // returns the previous one

// A message that stops nothing (saves made without their lock), said once a
// process for each text where the user looks: while the application's main
// loop runs it holds them and shows each in a message box once it is idle
// again (TakeNotices); otherwise (a test, the end of the run, no windows)
// they go to standard error at once, as "[notice] <text>".
void SayNotice(const std::string& text);
// The main loop's side: from HoldNotices(true) on, the notices said wait to
// be taken, in order; HoldNotices(false) sends those left to standard error.
void HoldNotices(bool hold);
std::vector<std::string> TakeNotices();
// A bell on standard error, when that is a terminal.
void TerminalBell();

// The screen cursor, in the class library's numbering.
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6, crSizeNS = -7,
                  crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
                  crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19,
                  crHelp = -20, crHandPoint = -21, crSizeAll = -22;

// The screen-wide cursor; the window layer installs a hook to show it.
class TScreenCursor {
public:
  // The cursor shown; setting another calls OnChange (the window layer's hook).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  std::function<void(TCursor)> OnChange;

private:
  TCursor FCursor = crDefault;
};
// The program's one screen cursor.
TScreenCursor& ScreenCursor();

// Shows the hourglass for its lifetime and restores the previous cursor.
class THourGlass {
public:
  // Shows the hourglass now.
  THourGlass() : FSaved(ScreenCursor().Cursor()) { ScreenCursor().SetCursor(crHourGlass); }
  ~THourGlass() { ScreenCursor().SetCursor(FSaved); }
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;

private:
  TCursor FSaved;
};
