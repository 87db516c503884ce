// The common dialog components and the platform handler that shows the window system's dialogs.
#include "platform/ui/dialogs/commondialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>
#include <utility>

#include "platform/dialogs.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/formplacement.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/loophold.h"
#include "platform/ui/application/modality.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/qt/qt_ui.h"

namespace {

TCommonDialogHandler& CommondialogsHandler() {
  static TCommonDialogHandler h;
  return h;
}

QWidget* ActiveWindow() {
  // A question the save dialog asks is the dialog's: it comes up over it.
  if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); files && files->isVisible())
    return files;
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
    return Screen->ActiveForm()->Impl()->Widget;
  return nullptr;
}

// A dialog whose caller asked a place of its own (a macro's message box at
// x, y) is left there.
constexpr const char* kPlaceAsked = "zvPlaceAsked";

// The frame round a top-level window: as our windows have it, else as the
// window manager reports it (none yet: no frame).
TRect FrameOf(QWidget* w) {
  const QVariant v = w->property("zvControl");
  if (auto* form = v.isValid() ? dynamic_cast<TCustomForm*>(static_cast<TWinControl*>(v.value<void*>())) : nullptr)
    return form->FrameRect();
  const QMargins m = ReportedWindowFrame(w);
  const QRect g = w->geometry();
  return Rect(g.left() - m.left(), g.top() - m.top(), g.right() + 1 + m.right(), g.bottom() + 1 + m.bottom());
}

// The window that asks: the one the dialog belongs to (the window it was
// made for, or the dialog that asks in turn, as a save dialog asks before it
// replaces a file), else the program's active window.
TRect AskerFrame(QWidget* dialog) {
  QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  if (owner && owner->isVisible()) return FrameOf(owner);
  TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
  return active && active->Visible() ? active->FrameRect() : TRect();
}

// Every dialog of the window system (a question, an input box, a file,
// folder, colour, font or print dialog, and a question one of them asks
// itself) opens the first time it shows centred over the window that asks
// it, whole on that window's monitor. Placed as it shows, once its own show
// handler has settled its size (a message box sizes itself to its text
// there), before the window system maps it.
class TDialogPlacement final : public QObject {
public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow() || !qobject_cast<QDialog*>(w) || w->property("zvControl").isValid() || FShowing.count(w) ||
        w->property(kPlaceAsked).toBool() || w->property(kPlaced).toBool())
      return false;
    FShowing.insert(w);
    QPointer<QWidget> alive(w);
    QCoreApplication::sendEvent(w, e);
    FShowing.erase(w);
    if (alive) Place(w);
    return true;
  }

private:
  static constexpr const char* kPlaced = "zvPlacedOverAsker";
  static void Place(QWidget* w) {
    w->setProperty(kPlaced, true);
    // Its frame as the window manager will put it round it: as our windows
    // have theirs where the window system tells nothing of a dialog's yet.
    QMargins m = ExpectedWindowFrame(w);
    TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
    if (m.isNull() && active) {
      const TRect a = active->FrameExtents();
      m = QMargins(a.Left, a.Top, a.Right, a.Bottom);
    }
    const TPoint p =
        QuestionPlace(TSize{w->width() + m.left() + m.right(), w->height() + m.top() + m.bottom()}, AskerFrame(w));
    // The client area goes inside the frame's place (a frame's place given
    // before the window is framed would land on the client area).
    w->setGeometry(QRect(QPoint(p.X + m.left(), p.Y + m.top()), w->size()));
  }
  std::set<QWidget*> FShowing;
};

// Installed once, before the first dialog of the window system shows.
void PlaceDialogsOverTheirAsker() {
  static TDialogPlacement* placement = nullptr;
  if (placement || !qApp) return;
  placement = new TDialogPlacement;
  qApp->installEventFilter(placement);
}

// "Text (*.txt)|*.txt|All (*.*)|*.*" -> "Text (*.txt);;All (*.*)". The
// platform dialog takes its patterns from the name's last parentheses,
// separated by spaces, so those always hold the filter's own patterns: a
// name such as "Data (*.dat,*.xy)" would otherwise match no file at all.
QString QtFilter(const std::string& filter, TFilterEntry selectedEntry, QString* selected) {
  QStringList parts = ToQString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i].trimmed();
    const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ');
    const qsizetype open = name.lastIndexOf('(');
    if (name.endsWith(')') && open >= 0 && name.indexOf(QRegularExpression("[*?]"), open) >= 0)
      name = name.left(open).trimmed();
    name += " (" + patterns + ")";
    out << name;
    if (i / 2 == selectedEntry.Row() && selected) *selected = name;
  }
  return out.join(";;");
}

}  // namespace

std::string PlatformFileFilter(const std::string& Filter) { return FromQString(QtFilter(Filter, 1, nullptr)); }

namespace {

// Each entry of a filter with the extensions its patterns name, in their
// order, without the dot: "*.xml" names "xml"; "*.*" and "*" name none.
std::vector<std::vector<std::string>> FilterEntries(const std::string& Filter) {
  std::vector<std::vector<std::string>> entries;
  for (std::size_t at = 0; at <= Filter.size();) {
    const std::size_t bar = Filter.find('|', at);
    if (bar == std::string::npos) break;
    const std::size_t end = std::min(Filter.find('|', bar + 1), Filter.size());
    const std::string patterns = Filter.substr(bar + 1, end - bar - 1);
    std::vector<std::string>& entry = entries.emplace_back();
    for (std::size_t p = 0; p <= patterns.size();) {
      const std::size_t semi = std::min(patterns.find(';', p), patterns.size());
      const std::string pattern = Trim(patterns.substr(p, semi - p));
      if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 && pattern.find_first_of("*?", 2) == std::string::npos)
        entry.push_back(pattern.substr(2));
      p = semi + 1;
    }
    at = end + 1;
  }
  return entries;
}

bool NamesExtension(const std::vector<std::string>& entry, const std::string& extension) {
  return std::any_of(entry.begin(), entry.end(), [&](const std::string& e) { return SameText(e, extension); });
}

// The entry at FilterIndex; none out of range.
const std::vector<std::string>* EntryAt(const std::vector<std::vector<std::string>>& entries,
                                        TFilterEntry FilterIndex) {
  return FilterIndex.Row() >= 0 && static_cast<std::size_t>(FilterIndex.Row()) < entries.size()
             ? &entries[static_cast<std::size_t>(FilterIndex.Row())]
             : nullptr;
}

}  // namespace

std::string FilterExtension(const std::string& Filter, TFilterEntry FilterIndex, const std::string& AnyFile) {
  const auto entries = FilterEntries(Filter);
  // The chosen format's extension: an XML export typed as "data" is data.xml, not data.txt.
  if (const auto* chosen = EntryAt(entries, FilterIndex); chosen && !chosen->empty()) return chosen->front();
  if (!AnyFile.empty()) return AnyFile;
  for (const auto& entry : entries)
    if (!entry.empty()) return entry.front();
  return {};
}

TSaveDialogChoice SaveDialogChoice(const std::string& Typed, const std::string& Filter, TFilterEntry FilterIndex,
                                   const std::string& AnyFile) {
  TSaveDialogChoice choice{Typed, FilterIndex};
  const std::size_t slash = Typed.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  if (start >= Typed.size()) return choice;
  const std::size_t dot = Typed.rfind('.');
  const std::string extension = dot == std::string::npos || dot <= start ? std::string() : Typed.substr(dot + 1);
  const auto entries = FilterEntries(Filter);
  const auto* chosen = EntryAt(entries, FilterIndex);
  if (!extension.empty()) {
    if (chosen && NamesExtension(*chosen, extension)) return choice;
    // Another entry's kind: the file is of that kind, and the save writes it so.
    for (std::size_t e = 0; e < entries.size(); ++e)
      if (NamesExtension(entries[e], extension)) {
        choice.FilterIndex = TFilterEntry::OfRow(static_cast<int>(e));
        return choice;
      }
    // Any file chosen: an extension of the user's own.
    if (!chosen || chosen->empty()) return choice;
  }
  const std::string completion = FilterExtension(Filter, FilterIndex, AnyFile);
  if (!completion.empty()) choice.FileName += (Typed.back() == '.' ? "" : ".") + completion;
  return choice;
}

namespace {

// The window system's find and replace window: modeless, it stays up while
// its buttons press the component's (Find Next again finds the next match);
// the boxes set the options, as the component's options show and enable them.
class TFindWindow : public QDialog {
public:
  TFindWindow(TFindDialog* dialog, QWidget* parent) : QDialog(parent), F(dialog) {
    const bool replace = dialog->Kind() == cdReplace;
    setWindowTitle(replace ? "Replace" : "Find");
    setObjectName("zvFindWindow");
    auto* fields = new QGridLayout;
    What = AddField(fields, 0, "Fi&nd what:");
    if (replace) With = AddField(fields, 1, "Re&place with:");
    Whole = new QCheckBox("Match &whole word only");
    Case = new QCheckBox("Match &case");
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    auto* options = new QHBoxLayout;
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(Whole);
    boxes->addWidget(Case);
    options->addLayout(boxes);
    if (!replace) {
      Direction = new QGroupBox("Direction");
      auto* d = new QHBoxLayout(Direction);
      Up = new QRadioButton("&Up");
      Down = new QRadioButton("&Down");
      d->addWidget(Up);
      d->addWidget(Down);
      options->addWidget(Direction);
    }
    left->addLayout(options);
    auto* buttons = new QVBoxLayout;
    Next = AddButton(buttons, "&Find Next", [this] {
      Store();
      F->FindNextPressed();
    });
    Next->setDefault(true);
    if (replace) {
      auto* r = static_cast<TReplaceDialog*>(F);
      AddButton(buttons, "&Replace", [this, r] {
        Store();
        r->ReplacePressed(false);
      });
      AddButton(buttons, "Replace &All", [this, r] {
        Store();
        r->ReplacePressed(true);
      });
    }
    AddButton(buttons, "Cancel", [this] { reject(); });
    buttons->addStretch();
    auto* all = new QHBoxLayout(this);
    all->addLayout(left);
    all->addLayout(buttons);
    connect(What, &QLineEdit::textChanged, this, [this](const QString& t) { Next->setEnabled(!t.isEmpty()); });
    connect(this, &QDialog::rejected, this, [this] { F->CloseDialog(); });
  }

  // Shows the component's text and options.
  void Load() {
    const TFindOptions& o = F->Options;
    What->setText(ToQString(F->FindText));
    What->selectAll();
    Next->setEnabled(!What->text().isEmpty());
    if (With) With->setText(ToQString(static_cast<TReplaceDialog*>(F)->ReplaceText));
    Whole->setChecked(o.Contains(frWholeWord));
    Whole->setVisible(!o.Contains(frHideWholeWord));
    Whole->setEnabled(!o.Contains(frDisableWholeWord));
    Case->setChecked(o.Contains(frMatchCase));
    Case->setVisible(!o.Contains(frHideMatchCase));
    Case->setEnabled(!o.Contains(frDisableMatchCase));
    if (Direction) {
      (o.Contains(frDown) ? Down : Up)->setChecked(true);
      Direction->setVisible(!o.Contains(frHideUpDown));
      Direction->setEnabled(!o.Contains(frDisableUpDown));
    }
  }

private:
  QLineEdit* AddField(QGridLayout* grid, int row, const char* label) {
    auto* edit = new QLineEdit;
    auto* l = new QLabel(label);
    l->setBuddy(edit);
    grid->addWidget(l, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
  }
  QPushButton* AddButton(QVBoxLayout* column, const char* text, std::function<void()> press) {
    auto* b = new QPushButton(text);
    b->setAutoDefault(false);
    column->addWidget(b);
    connect(b, &QPushButton::clicked, this, [press = std::move(press)] { press(); });
    return b;
  }
  void Store() {
    TFindOptions& o = F->Options;
    F->FindText = FromQString(What->text());
    if (With) static_cast<TReplaceDialog*>(F)->ReplaceText = FromQString(With->text());
    o.Exclude(frWholeWord);
    o.Exclude(frMatchCase);
    if (Whole->isChecked()) o.Include(frWholeWord);
    if (Case->isChecked()) o.Include(frMatchCase);
    if (Direction) {
      o.Exclude(frDown);
      if (Down->isChecked()) o.Include(frDown);
    }
  }

  TFindDialog* F;
  QLineEdit* What = nullptr;
  QLineEdit* With = nullptr;
  QPushButton* Next = nullptr;
  QCheckBox* Whole = nullptr;
  QCheckBox* Case = nullptr;
  QGroupBox* Direction = nullptr;
  QRadioButton* Up = nullptr;
  QRadioButton* Down = nullptr;
};

std::map<TFindDialog*, QPointer<TFindWindow>>& FindWindows() {
  static std::map<TFindDialog*, QPointer<TFindWindow>> windows;
  return windows;
}

TFindWindow* FindWindowOf(TFindDialog* d) {
  auto it = FindWindows().find(d);
  return it == FindWindows().end() ? nullptr : it->second.data();
}

// The window system's folder dialog. Where folders may be made it also
// takes the name of one that does not exist yet (SelectDirectory asks
// before making it); elsewhere it makes none.
class TFolderWindow : public QFileDialog {
public:
  TFolderWindow(QWidget* parent, const QString& start, bool allowNew)
      : QFileDialog(parent, QString(), start), FAllowNew(allowNew) {
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setOption(QFileDialog::DontUseNativeDialog);
    if (!allowNew) setOption(QFileDialog::ReadOnly);
  }
  QString Chosen;

protected:
  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && FAllowNew && !QFileInfo(files.front()).exists()) {
      Chosen = files.front();
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
    if (result() == QDialog::Accepted && !selectedFiles().isEmpty()) Chosen = selectedFiles().front();
  }

private:
  bool FAllowNew;
};

// Why the save dialog takes no name typed into it: the file it would save
// has a name longer than the folder's file system takes (counted as the
// window system's dialog counts it, which turns its Save off then without
// a word).
QString SaveNameRefusal(const QString& file) {
  const QFileInfo info(file);
  const QString name = info.fileName(), where = info.absolutePath();
  if (name.isEmpty() || where.isEmpty()) return {};
  const long most = ::pathconf(FromQString(where).c_str(), _PC_NAME_MAX);
  if (most < 0 || name.size() <= most) return {};
  return QString(
             "The name is too long to save: the folder takes names of at most %1 characters, and this one has "
             "%2. Shorten it.")
      .arg(most)
      .arg(name.size());
}

// Whether the save may replace the file that is there: the question names
// it whole; No, its default, Escape and the close box keep it.
bool MayReplaceFile(const QString& file, const QString& title) {
  return MessageBox("OK to overwrite " + FromQString(file), FromQString(title),
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The window system's save dialog, which every save dialog of the program
// runs. The file saved is the name in its name box, completed by the chosen
// kind's extension alone (SaveDialogChoice): the list, whose selection the
// dialog moves as a name is typed and as a folder is read, plays no part. A
// file the save would refuse (a read-only one, another user's link, a
// read-only folder) is refused, saying why; a file that is there is replaced
// only after a Yes to the question that names it. After No the dialog stays
// for another name.
class TSaveWindow : public QFileDialog {
  // The name offered, in the folder it names or else in InitialDir.
  static QString StartPath(const TOpenDialog& d) {
    if (d.InitialDir.empty() || !ExtractFilePath(d.FileName).empty())
      return ToQString(d.FileName.empty() ? d.InitialDir : d.FileName);
    return ToQString(d.FileName.empty() ? d.InitialDir : IncludeTrailingPathDelimiter(d.InitialDir) + d.FileName);
  }

public:
  TSaveWindow(QWidget* parent, const TOpenDialog& d, const QString& filter)
      : QFileDialog(parent, ToQString(d.Title), StartPath(d), filter), FFilter(d.Filter), FEntries(filter.split(";;")) {
    // The dialog is the same on every desktop, so that its name box is what is saved.
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptSave);
  }
  // Once accepted: the file, and the filter's entry (1-based) that names its kind.
  QString Chosen;
  TFilterEntry ChosenEntry = 1;
  QLineEdit* NameBox() const { return findChild<QLineEdit*>("fileNameEdit"); }
  // A name typed into the box as a path: in the folder shown, unless it
  // names its own ("/..." or "~/...").
  QString PathOf(const QString& typed) const {
    QString path = typed;
    if (path == "~" || path.startsWith("~/")) path = QDir::homePath() + path.mid(1);
    return QDir::isRelativePath(path) ? directory().absoluteFilePath(path) : path;
  }
  // The file a name typed into the box is saved as, and the entry of its kind.
  TSaveDialogChoice Completed(const QString& typed) const {
    const TFilterEntry entry = TFilterEntry::OfRow(static_cast<int>(FEntries.indexOf(selectedNameFilter())));
    return SaveDialogChoice(FromQString(PathOf(typed)), FFilter.Text(), entry, FFilter.AnyFileExtension());
  }
  void accept() override {
    QLineEdit* box = NameBox();
    const QString typed = box ? box->text() : QString();
    // ".." climbs to the folder above, as the dialog's own does.
    if (typed == "..") return QFileDialog::accept();
    if (typed.isEmpty()) return;
    // A folder named: the dialog shows it, for a name in it.
    if (const QFileInfo named(PathOf(typed)); named.isDir()) {
      setDirectory(named.absoluteFilePath());
      box->clear();
      return;
    }
    const TSaveDialogChoice choice = Completed(typed);
    const QString file = ToQString(choice.FileName);
    // The line under the boxes says why.
    if (!SaveNameRefusal(file).isEmpty()) return;
    try {
      CheckSaveTarget(choice.FileName);
    } catch (const EInOutError& e) {
      ShowMessage(e.Message());
      return;
    }
    if (QFileInfo::exists(file)) {
      // The list of names the box offers as a name is typed stays away while
      // the question is up (it comes up again as the folder's reading ends,
      // and would take the keys that answer), and the box keeps it.
      QCompleter* offered = box->completer();
      box->setCompleter(nullptr);
      const bool replace = MayReplaceFile(file, windowTitle());
      // Nor does it come up unasked after a No, once the folder's reading
      // ends: only for a name typed anew.
      if (offered) offered->setCompletionPrefix(QString());
      box->setCompleter(offered);
      if (!replace) {
        box->setFocus();
        return;
      }
    }
    Chosen = file;
    ChosenEntry = choice.FilterIndex;
    QDialog::accept();
  }

private:
  TFileFilter FFilter;
  QStringList FEntries;
};

// The save dialog, as the window system's, with a line under its boxes that
// says why Save takes no name that is too long (the window system's own
// dialog, when one is used, speaks for itself). True when a file was chosen.
bool RunSaveDialog(QWidget* parent, TOpenDialog* o) {
  TKeyTakingLoop keys;
  QString selected;
  TSaveWindow dialog(parent, *o, QtFilter(o->Filter.Text(), o->FilterIndex, &selected));
  if (!selected.isEmpty()) dialog.selectNameFilter(selected);
  auto* nameBox = dialog.NameBox();
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (nameBox && grid) {
    auto* why = new QLabel(&dialog);
    why->setObjectName("saveNameRefusal");
    why->setWordWrap(true);
    why->hide();
    grid->addWidget(why, grid->rowCount(), 0, 1, grid->columnCount());
    auto say = [&dialog, why, nameBox] {
      const QString typed = nameBox->text();
      const QString text = typed.isEmpty() ? QString() : SaveNameRefusal(ToQString(dialog.Completed(typed).FileName));
      why->setText(text);
      why->setVisible(!text.isEmpty());
    };
    QObject::connect(nameBox, &QLineEdit::textChanged, why, say);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, why, say);
    QObject::connect(&dialog, &QFileDialog::filterSelected, why, say);
    say();
  }
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen.isEmpty()) return false;
  o->Files()->Clear();
  o->FileName = FromQString(dialog.Chosen);
  o->Files()->Add(o->FileName);
  o->FilterIndex = dialog.ChosenEntry;
  return true;
}

bool RunPlatformDialog(TCommonDialog* d) {
  PlaceDialogsOverTheirAsker();
  TKeyTakingLoop keys;
  // The dialog component may be freed while its window runs: nothing is
  // written into it then.
  const TLoopHold held{d};
  QWidget* parent = ActiveWindow();
  switch (d->Kind()) {
    case cdOpen:
    case cdSave: {
      auto* o = static_cast<TOpenDialog*>(d);
      if (d->Kind() == cdSave) return RunSaveDialog(parent, o);
      QString selected;
      const QString filter = QtFilter(o->Filter.Text(), o->FilterIndex, &selected);
      const QString dir = ToQString(o->FileName.empty() ? o->InitialDir : o->FileName);
      const QString title = ToQString(o->Title);
      QStringList files;
      if (o->Options.Contains(ofAllowMultiSelect)) {
        files = QFileDialog::getOpenFileNames(parent, title, dir, filter, &selected);
      } else {
        const QString f = QFileDialog::getOpenFileName(parent, title, dir, filter, &selected);
        if (!f.isEmpty()) files << f;
      }
      if (files.isEmpty() || !held.Kept()) return false;
      o->Files()->Clear();
      for (const QString& f : files) o->Files()->Add(FromQString(f));
      o->FileName = FromQString(files.front());
      const QStringList names = filter.split(";;");
      if (const qsizetype i = names.indexOf(selected); i >= 0)
        o->FilterIndex = TFilterEntry::OfRow(static_cast<int>(i));
      return true;
    }
    case cdColor: {
      auto* c = static_cast<TColorDialog*>(d);
      for (int i = 0; i < c->CustomColors()->Count() && i < 16; ++i) {
        const std::string line = c->CustomColors()->Strings(i);
        const size_t eq = line.find('=');
        const std::string v = eq == std::string::npos ? line : line.substr(eq + 1);
        bool ok = false;
        const unsigned bgr = QString::fromStdString(v).toUInt(&ok, 16);
        if (ok) QColorDialog::setCustomColor(i, GfxToQColor(static_cast<TColor>(bgr)));
      }
      const QColor chosen = QColorDialog::getColor(GfxToQColor(c->Color), parent);
      if (!chosen.isValid() || !held.Kept()) return false;
      c->Color = GfxFromQColor(chosen);
      c->CustomColors()->Clear();
      for (int i = 0; i < 16; ++i) {
        const TColor cc = GfxFromQColor(QColorDialog::customColor(i));
        char buf[32];
        std::snprintf(buf, sizeof buf, "Color%c=%06X", 'A' + i, static_cast<unsigned>(cc) & 0xFFFFFF);
        c->CustomColors()->Add(buf);
      }
      return true;
    }
    case cdFont: {
      auto* f = static_cast<TFontDialog*>(d);
      bool ok = false;
      QFontDialog::FontDialogOptions opts;
      if (f->Options.Contains(fdFixedPitchOnly)) opts |= QFontDialog::MonospacedFonts;
      const QFont chosen = QFontDialog::getFont(&ok, GfxMakeQFont(*f->Font()), parent, QString(), opts);
      if (!ok || !held.Kept()) return false;
      f->Font()->SetName(FromQString(chosen.family()));
      if (chosen.pointSize() > 0) f->Font()->SetSize(chosen.pointSize());
      if (f->Options.Contains(fdNoStyleSel)) return true;  // the style is not the user's to choose
      TFontStyles st;
      if (chosen.bold()) st.Include(fsBold);
      if (chosen.italic()) st.Include(fsItalic);
      if (chosen.underline()) st.Include(fsUnderline);
      if (chosen.strikeOut()) st.Include(fsStrikeOut);
      f->Font()->SetStyle(st);
      return true;
    }
    case cdPrint:
    case cdPrinterSetup: {
      QPrinter printer;
      // The file chosen last time is offered again.
      const std::string lastFile = Printer()->OutputFileName();
      if (!lastFile.empty()) printer.setOutputFileName(ToQString(lastFile));
      // The dialog starts on the program's printer and orientation.
      TPrinter* ours = Printer();
      if (!ours->PrintsToPdf() && ours->PrinterIndex() >= 0) printer.setPrinterName(ToQString(ours->PrinterName()));
      printer.setPageOrientation(ours->Orientation() == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
      // What the dialog shows is where the print goes: the file it names, or
      // a printer (then no file), with the orientation chosen there.
      auto takeOutput = [&] {
        const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
        // The dialog itself asks before a file it names is replaced.
        if (toFile) ours->ChooseOutputFile(FromQString(printer.outputFileName()));
        else ours->SetOutputFileName(std::string());
        const std::vector<std::string> names = ours->Printers();
        for (size_t i = 0; i < names.size(); ++i)
          if (!toFile && names[i] == FromQString(printer.printerName())) ours->SetPrinterIndex(static_cast<int>(i));
        ours->SetOrientation(printer.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait);
      };
      if (d->Kind() == cdPrint) {
        QPrintDialog dlg(&printer, parent);
        auto* p = static_cast<TPrintDialog*>(d);
        printer.setCopyCount(p->Copies);
        dlg.setMinMax(p->MinPage, p->MaxPage);
        // The page range is offered when asked for, and starts as given.
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, p->Options.Contains(poPageNums));
        dlg.setOption(QAbstractPrintDialog::PrintSelection, p->Options.Contains(poSelection));
        dlg.setOption(QAbstractPrintDialog::PrintToFile, !p->Options.Contains(poDisablePrintToFile));
        if (p->PrintRange == prPageNums && p->Options.Contains(poPageNums)) {
          printer.setPrintRange(QPrinter::PageRange);
          printer.setFromTo(std::clamp(p->FromPage, p->MinPage, std::max(p->MinPage, p->MaxPage)),
                            std::clamp(p->ToPage, p->MinPage, std::max(p->MinPage, p->MaxPage)));
        } else if (p->PrintRange == prSelection && p->Options.Contains(poSelection)) {
          printer.setPrintRange(QPrinter::Selection);
        }
        if (dlg.exec() != QDialog::Accepted || !held.Kept()) return false;
        takeOutput();
        p->Copies = printer.copyCount();
        p->FromPage = printer.fromPage();
        p->ToPage = printer.toPage();
        p->PrintRange = printer.printRange() == QPrinter::PageRange   ? prPageNums
                        : printer.printRange() == QPrinter::Selection ? prSelection
                                                                      : prAllPages;
        return true;
      }
      // Page set-up: the page, not a print.
      printer.setPageOrientation(Printer()->Orientation() == poLandscape ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
      QPageSetupDialog dlg(&printer, parent);
      if (dlg.exec() != QDialog::Accepted || !held.Kept()) return false;
      Printer()->SetOrientation(printer.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape
                                                                                             : poPortrait);
      return true;
    }
    case cdSelectDirectory: {
      auto* s = static_cast<TSelectDirectoryDialog*>(d);
      TFolderWindow dlg(parent, ToQString(s->Directory), s->Options.Contains(sdAllowCreate));
      if (dlg.exec() != QDialog::Accepted || dlg.Chosen.isEmpty() || !held.Kept()) return false;
      s->Directory = FromQString(dlg.Chosen);
      return true;
    }
    case cdFind:
    case cdReplace: {
      auto* f = static_cast<TFindDialog*>(d);
      TFindWindow* w = FindWindowOf(f);
      if (!w) {
        w = new TFindWindow(f, parent);
        FindWindows()[f] = w;
      }
      w->Load();
      w->show();
      w->raise();
      w->activateWindow();
      return true;
    }
  }
  return false;
}

// A message box never taller than the screen it shows on: a text too long
// for it keeps its beginning and its end, which say what happened and what to
// do, and loses its middle to an ellipsis. The box is fitted as it shows,
// when its size is known, and moved up where it would reach past the bottom.
// Asked for no place, it opens where the windows' placement rule puts a
// window of a default place: where it covers least of the program's windows,
// beside the one that asks where that covers nothing.
class TFittedMessageBox : public QMessageBox {
public:
  explicit TFittedMessageBox(QWidget* parent) : QMessageBox(parent) { setTextFormat(Qt::PlainText); }
  void SetFullText(const QString& text) {
    FFull = text;
    setText(text);
  }
  void PlaceAt(int x, int y) {
    FPlaceAsked = true;
    setProperty(kPlaceAsked, true);
    move(x, y);
  }

protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    FitToScreen();
  }

private:
  // The height the box may take: the screen's free area less the frame the
  // window manager puts around it (a title bar's worth while it is not known).
  int Room() const {
    const QRect free = screen()->availableGeometry();
    const int frame = std::max(frameGeometry().height() - height(), 40);
    return free.height() - frame;
  }
  void Shorten(int kept) {
    // Two thirds from the beginning, one third from the end.
    const int head = kept * 2 / 3, tail = kept - head;
    setText(FFull.left(head) + QStringLiteral("\n...\n") + FFull.right(tail));
  }
  void FitToScreen() {
    if (height() > Room()) {
      // The longest cut text that fits, found by halving.
      int fits = 0, tooLong = static_cast<int>(FFull.size());
      while (tooLong - fits > 1) {
        const int kept = fits + (tooLong - fits) / 2;
        Shorten(kept);
        (height() <= Room() ? fits : tooLong) = kept;
      }
      Shorten(fits);
    }
    if (!FPlaceAsked) return;
    // Placed where it was asked: kept within the screen's height.
    const QRect free = screen()->availableGeometry();
    const int frame = std::max(frameGeometry().height() - height(), 0);
    const int top =
        std::clamp(frameGeometry().top(), free.top(), std::max(free.top(), free.bottom() + 1 - height() - frame));
    if (top != frameGeometry().top()) move(x(), top);
  }

  QString FFull;
  bool FPlaceAsked = false;
};

// The window system's message boxes behind the dialog service.
TDialogAnswer PlatformMessage(const TDialogRequest& r) {
  EnsureQtApplication();
  PlaceDialogsOverTheirAsker();
  TKeyTakingLoop keys;
  TDialogAnswer a;
  QWidget* parent = ActiveWindow();
  if (r.Kind == TDialogRequest::dkInputBox) {
    bool ok = false;
    const QString t = QInputDialog::getText(parent, ToQString(r.Caption), ToQString(r.Text), QLineEdit::Normal,
                                            ToQString(r.Default), &ok);
    a.Accepted = ok;
    a.Text = ok ? FromQString(t) : r.Default;
    a.Result = ok ? mrOk : mrCancel;
    return a;
  }
  TFittedMessageBox box(parent);
  box.SetFullText(ToQString(r.Text));
  box.setWindowTitle(ToQString(r.Caption));
  std::vector<std::pair<QPushButton*, int>> buttons;
  auto add = [&](const char* text, int result, QMessageBox::ButtonRole role) {
    buttons.emplace_back(box.addButton(text, role), result);
  };
  if (r.Kind == TDialogRequest::dkMessageBox) {
    switch (r.Flags & 0xF) {
      case MB_OKCANCEL:
        add("OK", IDOK, QMessageBox::AcceptRole);
        add("Cancel", IDCANCEL, QMessageBox::RejectRole);
        break;
      case MB_ABORTRETRYIGNORE:
        add("&Abort", IDABORT, QMessageBox::RejectRole);
        add("&Retry", IDRETRY, QMessageBox::AcceptRole);
        add("&Ignore", IDIGNORE, QMessageBox::AcceptRole);
        break;
      case MB_YESNOCANCEL:
        add("&Yes", IDYES, QMessageBox::YesRole);
        add("&No", IDNO, QMessageBox::NoRole);
        add("Cancel", IDCANCEL, QMessageBox::RejectRole);
        break;
      case MB_YESNO:
        add("&Yes", IDYES, QMessageBox::YesRole);
        add("&No", IDNO, QMessageBox::NoRole);
        break;
      case MB_RETRYCANCEL:
        add("&Retry", IDRETRY, QMessageBox::AcceptRole);
        add("Cancel", IDCANCEL, QMessageBox::RejectRole);
        break;
      default: add("OK", IDOK, QMessageBox::AcceptRole); break;
    }
    const unsigned icon = r.Flags & 0xF0;
    box.setIcon(icon == MB_ICONSTOP          ? QMessageBox::Critical
                : icon == MB_ICONQUESTION    ? QMessageBox::Question
                : icon == MB_ICONWARNING     ? QMessageBox::Warning
                : icon == MB_ICONINFORMATION ? QMessageBox::Information
                                             : QMessageBox::NoIcon);
    const size_t def = (r.Flags >> 8) & 0xF;
    if (def < buttons.size()) box.setDefaultButton(buttons[def].first);
    // Escape and the close box answer Cancel, else No, else OK, as a message dialog's do.
    for (const int escape : {IDCANCEL, IDNO, IDOK}) {
      const auto it = std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return b.second == escape; });
      if (it == buttons.end()) continue;
      box.setEscapeButton(it->first);
      break;
    }
  } else if (r.Kind == TDialogRequest::dkMessageDlg) {
    static constexpr std::pair<TMsgDlgBtn, const char*> names[] = {{mbYes, "&Yes"},
                                                                   {mbNo, "&No"},
                                                                   {mbOK, "OK"},
                                                                   {mbCancel, "Cancel"},
                                                                   {mbAbort, "&Abort"},
                                                                   {mbRetry, "&Retry"},
                                                                   {mbIgnore, "&Ignore"},
                                                                   {mbAll, "&All"},
                                                                   {mbNoToAll, "N&o to All"},
                                                                   {mbYesToAll, "Yes to &All"},
                                                                   {mbHelp, "&Help"}};
    static constexpr int results[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                      mrIgnore, mrAll, mrNoToAll, mrYesToAll, 0};
    static_assert(
        FollowsEnum<TMsgDlgBtn>(names, &std::pair<TMsgDlgBtn, const char*>::first) && FollowsEnum<TMsgDlgBtn>(results),
        "a text and an answer for each button, in their order");
    for (auto& [b, text] : names)
      if (r.Buttons.Contains(b)) add(text, results[b], QMessageBox::AcceptRole);
    if (buttons.empty()) add("OK", mrOk, QMessageBox::AcceptRole);
    // Escape and the title bar's close box answer as EscapeAnswer says; a
    // box without such a button stays until a button is pressed.
    const int escape = EscapeAnswer(r.Buttons);
    const auto it = std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return b.second == escape; });
    if (it != buttons.end()) box.setEscapeButton(it->first);
    // Before a removal the answer that keeps is Return's too.
    if (it != buttons.end() && r.KeepsByDefault) box.setDefaultButton(it->first);
    box.setIcon(r.DlgType == mtError          ? QMessageBox::Critical
                : r.DlgType == mtWarning      ? QMessageBox::Warning
                : r.DlgType == mtConfirmation ? QMessageBox::Question
                : r.DlgType == mtInformation  ? QMessageBox::Information
                                              : QMessageBox::NoIcon);
  } else {
    add("OK", IDOK, QMessageBox::AcceptRole);
    box.setIcon(QMessageBox::NoIcon);
  }
  if (r.X >= 0 && r.Y >= 0) box.PlaceAt(r.X, r.Y);
  box.exec();
  a.Result = r.DefaultResult;
  for (auto& [b, result] : buttons)
    if (box.clickedButton() == b) a.Result = result;
  a.Accepted = true;
  return a;
}

}  // namespace

TCommonDialogHandler SetCommonDialogHandler(TCommonDialogHandler h) {
  TCommonDialogHandler old = std::move(CommondialogsHandler());
  CommondialogsHandler() = std::move(h);
  return old;
}

void InstallPlatformDialogs() {
  if (!CommondialogsHandler()) CommondialogsHandler() = &RunPlatformDialog;
  // The program's beeps (the macro BEEP among them) are the desktop's.
  TBeepHandler previousBeep = SetBeepHandler([] { MessageBeep(MB_OK); });
  if (previousBeep) SetBeepHandler(std::move(previousBeep));
  TDialogHandler previous = SetDialogHandler(&PlatformMessage);
  if (previous) SetDialogHandler(std::move(previous));
}

ZV_CLASS_IMPL_NOPROPS(TCommonDialog, TComponent)

bool TCommonDialog::Execute() {
  if (OnShow) OnShow(this);
  bool result = false;
  if (CommondialogsHandler()) {
    // The find and replace dialogs stay up beside their window; the others
    // hold every other window while they run.
    std::optional<TModalWindowRun> run;
    if (Kind() != cdFind && Kind() != cdReplace) run.emplace();
    // Freed while it ran (its owner went): no answer, and nothing of it is touched.
    const TLoopHold held{this};
    result = CommondialogsHandler()(this);
    if (!held.Kept()) return false;
  } else {
    std::fprintf(stderr, "[dialog] %s: no dialog handler, cancelled\n", ClassName().c_str());
  }
  if (OnClose) OnClose(this);
  return result;
}

ZV_CLASS_IMPL_NOPROPS(TOpenDialog, TCommonDialog)

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

namespace {
std::function<std::string()>& SaveFolderSource() {
  static std::function<std::string()> source;
  return source;
}
}  // namespace

std::function<std::string()> SetSaveFolder(std::function<std::string()> Folder) {
  return std::exchange(SaveFolderSource(), std::move(Folder));
}

bool TOpenDialog::Execute() {
  // A save opens where the work saved is, unless its caller chose a folder.
  const bool placed = Kind() == cdSave && InitialDir.empty() && ExtractFilePath(FileName).empty() && SaveFolderSource();
  if (placed) InitialDir = SaveFolderSource()();
  const bool ok = TCommonDialog::Execute();
  if (placed) InitialDir.clear();
  // Whoever answered (the window system's dialog or a test's), the name is
  // completed by the same rule.
  if (ok && Kind() == cdSave) {
    const TSaveDialogChoice choice = SaveDialogChoice(FileName, Filter.Text(), FilterIndex, Filter.AnyFileExtension());
    FileName = choice.FileName;
    FilterIndex = choice.FilterIndex;
    FFiles.Clear();
  }
  if (ok && FFiles.Count() == 0 && !FileName.empty()) FFiles.Add(FileName);
  return ok;
}

std::string TOpenDialog::DefaultExt() const {
  return FilterExtension(Filter.Text(), FilterIndex, Filter.AnyFileExtension());
}

ZV_CLASS_IMPL_NOPROPS(TSaveDialog, TOpenDialog)
ZV_CLASS_IMPL_NOPROPS(TColorDialog, TCommonDialog)
ZV_CLASS_IMPL_NOPROPS(TFontDialog, TCommonDialog)

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}

ZV_CLASS_IMPL_NOPROPS(TPrintDialog, TCommonDialog)
ZV_CLASS_IMPL_NOPROPS(TPrinterSetupDialog, TCommonDialog)
ZV_CLASS_IMPL_NOPROPS(TFindDialog, TCommonDialog)

bool TFindDialog::Execute() {
  FShowing = true;
  const bool ok = TCommonDialog::Execute();
  if (!ok) FShowing = false;
  return true;
}

TFindDialog::~TFindDialog() {
  auto it = FindWindows().find(this);
  if (it == FindWindows().end()) return;
  delete it->second.data();
  FindWindows().erase(it);
}

void TFindDialog::CloseDialog() {
  if (TFindWindow* w = FindWindowOf(this)) w->hide();
  if (!FShowing) return;
  FShowing = false;
  if (OnClose) OnClose(this);
}

void TFindDialog::FindNextPressed() {
  Options.Include(frFindNext);
  Options.Exclude(frReplace);
  Options.Exclude(frReplaceAll);
  if (OnFind) OnFind(this);
}

ZV_CLASS_IMPL_NOPROPS(TReplaceDialog, TFindDialog)

void TReplaceDialog::ReplacePressed(bool All) {
  Options.Exclude(frFindNext);
  if (All) {
    Options.Include(frReplaceAll);
    Options.Exclude(frReplace);
  } else {
    Options.Include(frReplace);
    Options.Exclude(frReplaceAll);
  }
  if (OnReplace) OnReplace(this);
}

ZV_CLASS_IMPL_NOPROPS(TSelectDirectoryDialog, TCommonDialog)

bool SelectDirectory(std::string& Directory, TSelectDirOpts Options, int HelpCtx) {
  TSelectDirectoryDialog dialog(nullptr);
  dialog.SetHelpContext(HelpCtx);
  dialog.Options = Options;
  std::string start = Directory;
  // Each refusal shows the dialog again, at the folder the user named; the
  // user (or a test's script running out) ends it with Cancel.
  for (;;) {
    dialog.Directory = start;
    if (!dialog.Execute()) return false;
    const std::string dir = dialog.Directory;
    if (dir.empty()) return false;
    start = dir;
    if (!DirectoryExists(dir)) {
      if (!Options.Contains(sdAllowCreate)) {
        MessageDlg("The specified directory does not exist.", mtError, {mbOK});
        continue;
      }
      if (Options.Contains(sdPerformCreate)) {
        if (Options.Contains(sdPrompt) &&
            MessageDlg("The specified directory does not exist. Create it?", mtConfirmation, {mbYes, mbNo}) != mrYes)
          continue;
        if (!ForceDirectories(dir)) {
          MessageDlg("Unable to create directory " + dir, mtError, {mbOK});
          continue;
        }
      }
    }
    Directory = dir;
    return true;
  }
}
