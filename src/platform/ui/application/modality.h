// Modal windows. While one runs (a form's ShowModal, a common dialog, a
// message box or input box), the windows that were showing when it began
// take no input: no key, click, wheel, drop or close of the window system
// reaches them, and the application's keys (menu keys and shortcuts) are not
// offered for them, so none of their menus, shortcuts, toolbar buttons or
// actions can act behind it. A click on such a window brings the modal form
// forward. Windows shown from inside the modal window (its drop-downs, a
// window it opens) are not held. Whoever answers the modal window (a person,
// or a test's handler) makes no difference.
#pragma once

class TCustomForm;
class TWinControl;

// Holds the other windows (see the top of this file) for as long as it lives.
class TModalWindowRun {
public:
  // Form: the modal form; nil for a window of the window system's own (a
  // common dialog, a message box), which takes no application keys.
  explicit TModalWindowRun(TCustomForm* Form = nullptr);
  ~TModalWindowRun();
  TModalWindowRun(const TModalWindowRun&) = delete;
  TModalWindowRun& operator=(const TModalWindowRun&) = delete;
};

// The number of modal windows running now (nested ones counted).
int ModalWindowsRunning();
// Whether the window holding the control takes input now; true for a
// control without a window.
bool WindowTakesInput(const TWinControl* Control);
