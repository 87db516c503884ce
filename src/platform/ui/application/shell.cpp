// Opening documents and links with the desktop's handler, or the hook a test sets.
#include "platform/ui/application/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <sys/stat.h>

#include "platform/ui/qt/qt_ui.h"

namespace {
// Opens files, programs and web or mail addresses. OpenURL and OpenDocument both go through
// ShellExecute, which offers the request to the hook first and otherwise picks the desktop's
// handler or a new process. Results above 32 mean success, hence the 42. The hook is a single slot
// shared by the whole program.
TShellOpenHandler& Hook() {
  static TShellOpenHandler h;
  return h;
}

bool IsUrl(const std::string& s) { return s.find("://") != std::string::npos || s.rfind("mailto:", 0) == 0; }
}  // namespace

TShellOpenHandler SetShellOpenHandler(TShellOpenHandler Handler) {
  // The old handler goes back to the caller, who can restore it later; an empty Handler turns the
  // hook off.
  TShellOpenHandler old = std::move(Hook());
  Hook() = std::move(Handler);
  return old;
}

intptr_t ShellExecute(HWND, const std::string& Operation, const std::string& File, const std::string& Parameters,
                      const std::string& Directory, int) {
  if (File.empty()) return SE_ERR_FNF;
  // The hook sees File as passed, before Directory is joined to it.
  if (Hook()) return Hook()(Operation, File, Parameters) ? 42 : SE_ERR_NOASSOC;
  EnsureQtApplication();
  // Must precede the stat check, which would report an address as a missing file.
  if (IsUrl(File)) return QDesktopServices::openUrl(QUrl(ToQString(File))) ? 42 : SE_ERR_NOASSOC;
  std::string path = File;
  if (!Directory.empty() && path[0] != '/') path = Directory + "/" + path;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return SE_ERR_FNF;
  const QFileInfo info(ToQString(path));
  // Directories usually carry the execute bit too, so they are excluded and go to the desktop's
  // handler.
  if (info.isExecutable() && !info.isDir() && (Operation.empty() || Operation == "open")) {
    const QStringList args = QProcess::splitCommand(ToQString(Parameters));
    return QProcess::startDetached(ToQString(path), args, ToQString(Directory)) ? 42 : SE_ERR_ACCESSDENIED;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path))) ? 42 : SE_ERR_NOASSOC;
}

bool OpenURL(const std::string& Url) { return ShellExecute(0, "open", Url, "", "", SW_SHOWNORMAL) > 32; }

bool OpenDocument(const std::string& FileName) { return ShellExecute(0, "open", FileName, "", "", SW_SHOWNORMAL) > 32; }
