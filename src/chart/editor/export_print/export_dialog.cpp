// The export dialog: copies, saves or mails a chart as a picture, a native chart file or its data.
#include "chart/editor/export_print/export_dialog.h"

#include <algorithm>
#include <cmath>
#include <stdlib.h>

#include "chart/core/editor_controls.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/export_print/export_formats.h"
#include "chart/editor/export_print/file_filters.h"
#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/ui/controls/buttons.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/exchange/clipboard.h"
#include "platform/ui/exchange/streaming.h"
#include "platform/ui/lists/lists.h"

using namespace editorbuild;

namespace {
// RGText counts from 0 with Text first, while filter entries are numbered from 1. Adding 5 to the
// RGText index gives the entry number: XML, index 1, is entry 6, HTML Table is 7 and Excel is 8.
constexpr int kDataFilterFirstFormat = 5;  // entries 1..5 are the text delimiters

TTabSheet* MakeSheet(TComponent* Owner, TPageControl* Page, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Page);
  return t;
}

// The extension of the first pattern of a filter entry ("*.csv" -> "csv").
std::string FilterEntryExtension(const std::string& Filter, TFilterEntry Entry) {
  // A filter is a flat run of description and pattern pairs split at the bars, so
  // "Text|*.txt|Comma|*.csv" gives four parts.
  TStringList parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = Filter.find('|', start);
    parts.Add(Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // Rows count from 0 and the pattern follows its description, so row 1 takes part 3, "*.csv" in
  // that example. A row outside the filter gives an empty extension.
  const int at = 2 * Entry.Row() + 1;
  if (at < 0 || at >= parts.Count()) return "";
  const std::string pattern = parts.Strings(at);
  const size_t dot = pattern.find('.');
  return dot == std::string::npos ? "" : pattern.substr(dot + 1);
}
}  // namespace

ZV_CLASS_IMPL_NOPROPS(TGrafExportFormBase, TForm)
ZV_CLASS_IMPL_NOPROPS(TGrafExportForm, TGrafExportFormBase)

TGrafExportFormBase::TGrafExportFormBase(TComponent* AOwner)
    : TForm(AOwner), FFormats(std::make_unique<TStringList>()) {
  SetCaption("Export Dialog");
  SetClientWidth(378);
  SetClientHeight(239);
  SetPosition(poScreenCenter);
  SetBorderIcons({biSystemMenu});
  SetBorderStyle(bsDialog);
  // From the library's texts: a translation or another native extension
  // reaches the file dialogs.
  FNativeFilter = TGrafFileFilters::Native();
  FDataFilter = TGrafFileFilters::Data();

  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 8, 8, 362, 190);
  PageControl1->SetHotTrack(true);
  TabPicture = MakeSheet(this, PageControl1, "TabPicture", "Picture");
  TabNative = MakeSheet(this, PageControl1, "TabNative", "Native");
  TabData = MakeSheet(this, PageControl1, "TabData", "Data");

  RGFormat = Make<TGroupBox>(this, TabPicture, "RGFormat", 4, 4, 140, 150, "&Format");
  LBFormat = Make<TListBox>(this, RGFormat, "LBFormat", 8, 18, 124, 124);
  PageOptions = Make<TPageControl>(this, TabPicture, "PageOptions", 150, 4, 200, 150);
  TabOptions = MakeSheet(this, PageOptions, "TabOptions", "Options");
  TabSize = MakeSheet(this, PageOptions, "TabSize", "Size");
  EWidth = Make<TEdit>(this, TabSize, "EWidth", 70, 10, 50, 21);
  UDWidth = Make<TUpDown>(this, TabSize, "UDWidth", 120, 10, 15, 21);
  EHeight = Make<TEdit>(this, TabSize, "EHeight", 70, 40, 50, 21);
  UDHeight = Make<TUpDown>(this, TabSize, "UDHeight", 120, 40, 15, 21);
  // The copy, save and mail code reads the picture's size from these two up-downs, not from the
  // edit boxes.
  for (TUpDown* ud : {UDWidth, UDHeight}) {
    ud->SetMin(0);
    ud->SetMax(3000);
  }
  // The association ties each box to its up-down: a number typed in the box moves the position,
  // which is what EWidthChange then reads.
  UDWidth->SetAssociate(EWidth);
  UDHeight->SetAssociate(EHeight);
  Label1 = MakeLabel(this, TabSize, "Label1", 8, 14, "&Width:", EWidth);
  Label2 = MakeLabel(this, TabSize, "Label2", 8, 44, "&Height:", EHeight);
  CBAspect = Make<TCheckBox>(this, TabSize, "CBAspect", 8, 72, 170, 17, "&Keep aspect ratio");
  CBAspect->SetChecked(true);

  CBNativeData = Make<TCheckBox>(this, TabNative, "CBNativeData", 8, 10, 200, 17, "&Include Series data");
  CBNativeData->SetChecked(true);
  CBFileSize = Make<TCheckBox>(this, TabNative, "CBFileSize", 8, 36, 90, 17, "&File size:");
  LabelSize = MakeLabel(this, TabNative, "LabelSize", 100, 37, "?", nullptr);
  CBNativeFormat = Make<TComboFlat>(this, TabNative, "CBNativeFormat", 70, 64, 100, 21);
  Label5 = MakeLabel(this, TabNative, "Label5", 8, 68, "&Format:", CBNativeFormat);
  CBNativeFormat->Items()->Add("Binary");
  CBNativeFormat->Items()->Add("Text");

  CBSeries = Make<TComboFlat>(this, TabData, "CBSeries", 60, 6, 140, 21);
  CBSeries->SetDropDownWidth(250);
  Label3 = MakeLabel(this, TabData, "Label3", 8, 10, "Se&ries:", CBSeries);
  TabData->OnResize = [this](TObject* s) { TabDataResize(s); };
  TabDataResize(TabData);
  RGText = Make<TRadioGroup>(this, TabData, "RGText", 8, 32, 100, 110, "&Format:");
  for (const char* s : {"Text", "XML", "HTML Table", "Excel"}) RGText->Items()->Add(s);
  CBDelim = Make<TComboFlat>(this, TabData, "CBDelim", 180, 36, 80, 21);
  for (const char* s : {"Space", "Tab", "Comma", "Colon", "Custom"}) CBDelim->Items()->Add(s);
  Label4 = MakeLabel(this, TabData, "Label4", 114, 40, "&Delimiter:", CBDelim);
  ECustom = Make<TEdit>(this, TabData, "ECustom", 266, 36, 24, 21);
  // One character at most, since CreateDataExporter takes only the first one as the delimiter.
  ECustom->SetMaxLength(1);
  ECustom->SetEnabled(false);
  EQuotes = Make<TEdit>(this, TabData, "EQuotes", 180, 64, 24, 21);
  EQuotes->SetMaxLength(1);
  Label6 = MakeLabel(this, TabData, "Label6", 114, 68, "Text &Quotes:", EQuotes);
  GroupBox1 = Make<TGroupBox>(this, TabData, "GroupBox1", 114, 90, 236, 62, "&Include:");
  CBLabels = Make<TCheckBox>(this, GroupBox1, "CBLabels", 8, 16, 100, 17, "Point &Labels");
  CBLabels->SetChecked(true);
  CBIndex = Make<TCheckBox>(this, GroupBox1, "CBIndex", 8, 38, 100, 17, "Point &Index");
  CBHeader = Make<TCheckBox>(this, GroupBox1, "CBHeader", 120, 16, 100, 17, "&Header");
  CBHeader->SetChecked(true);
  CBColors = Make<TCheckBox>(this, GroupBox1, "CBColors", 120, 38, 100, 17, "Point &Colors");

  BCopy = Make<TButton>(this, this, "BCopy", 8, 206, 75, 25, "&Copy");
  BSave = Make<TButton>(this, this, "BSave", 94, 206, 75, 25, "&Save...");
  BSend = Make<TButton>(this, this, "BSend", 180, 206, 75, 25, "S&end...");
  BClose = Make<TButton>(this, this, "BClose", 295, 206, 75, 25, "Close");
  // Enter and Esc both press this button, and its modal result ends a modal showing with mrOk, so
  // the caller cannot tell the two keys apart.
  BClose->SetDefault(true);
  BClose->SetCancel(true);
  BClose->SetModalResult(mrOk);

  SaveDialogPicture = new TSaveDialog(this);
  SaveDialogPicture->SetName("SaveDialogPicture");
  SaveDialogData = new TSaveDialog(this);
  SaveDialogData->SetName("SaveDialogData");
  SaveDialogNative = new TSaveDialog(this);
  SaveDialogNative->SetName("SaveDialogNative");
  SaveDialogNative->Filter = FNativeFilter;
  for (TSaveDialog* d : {SaveDialogPicture, SaveDialogData, SaveDialogNative}) d->Options = {ofHideReadOnly};

  // The handlers are attached after the boxes above got their first ticks, so those defaults
  // cannot run a handler on a half-built dialog.
  PageControl1->OnChange = [this](TObject*) { EnableButtons(); };
  LBFormat->OnClick = [this](TObject* s) { RGFormatClick(s); };
  EWidth->OnChange = [this](TObject* s) { EWidthChange(s); };
  EHeight->OnChange = [this](TObject* s) { EWidthChange(s); };
  CBFileSize->OnClick = [this](TObject* s) { CBFileSizeClick(s); };
  CBNativeData->OnClick = [this](TObject* s) { CBFileSizeClick(s); };
  // The native format decides two things: the number of bytes shown, and whether Copy is offered,
  // since only the Text form goes to the clipboard.
  CBNativeFormat->OnChange = [this](TObject* s) {
    CBFileSizeClick(s);
    EnableButtons();
  };
  RGText->OnClick = [this](TObject* s) { RGTextClick(s); };
  CBDelim->OnChange = [this](TObject* s) { CBDelimChange(s); };
  BCopy->OnClick = [this](TObject* s) { BCopyClick(s); };
  BSave->OnClick = [this](TObject* s) { BSaveClick(s); };
  BSend->OnClick = [this](TObject* s) { BSendClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };

  PageControl1->SetActivePage(TabPicture);
  CBNativeFormat->SetItemIndex(0);
}

TGrafExportFormBase::~TGrafExportFormBase() {
  // The panel may outlive the dialog, and must not go on to notify a form that is gone.
  if (FPanel) FPanel->RemoveFreeNotification(this);
  FreeFormats();
}

void TGrafExportFormBase::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent != FPanel) return;
  // Cleared first, because the calls below reach the panel through FPanel. In TGrafExportForm,
  // Chart then gives null, the series list shrinks to "(all)" and HasData turns false, which
  // switches off the data page's buttons.
  FPanel = nullptr;
  // Tag still holds the address of the freed panel, and FormShow would take it up again at the
  // next showing.
  SetTag(0);
  // The formats stay listed and hold their own pointer to the panel, so it has to be cleared in
  // each of them.
  for (int i = 0; i < FFormats->Count(); ++i) static_cast<TGrafExportFormat*>(FFormats->Objects(i))->Panel = nullptr;
  // The series listed were the panel's.
  PrepareDataTab();
  EnableButtons();
}

void TGrafExportFormBase::FreeFormats() {
  // FFormats does not own its objects, so they are deleted before Clear drops the pointers. The
  // list box is emptied along with it, so that no row is left without a format.
  for (int i = 0; i < FFormats->Count(); ++i) delete FFormats->Objects(i);
  FFormats->Clear();
  LBFormat->Items()->Clear();
}

TGrafExportFormat* TGrafExportFormBase::SelectedFormat() const {
  // The list box is filled from FFormats in the same order, so one index serves both. An index of
  // -1, nothing selected, gives null.
  const int i = LBFormat->ItemIndex();
  return i >= 0 && i < FFormats->Count() ? static_cast<TGrafExportFormat*>(FFormats->Objects(i)) : nullptr;
}

void TGrafExportFormBase::FormShow(TObject*) {
  // Every showing (the chart editor's page too, each time its tab comes back)
  // starts on Text, Tab, the first picture format and all series, with the
  // panel's size and series as they are now.
  RGText->SetItemIndex(0);
  for (TSaveDialog* d : {SaveDialogPicture, SaveDialogData, SaveDialogNative})
    d->Options = {ofHideReadOnly, ofEnableSizing};
  // Tag is turned straight back into a pointer without any check of its type, so the caller must
  // have stored a TCustomGrafPanel pointer in it. Zero keeps the panel of an earlier showing.
  if (Tag() != 0) {
    auto* panel = reinterpret_cast<TCustomGrafPanel*>(Tag());
    // Only a change of panel touches the notifications: the old panel lets go of the dialog before
    // the new one is asked to report its end.
    if (panel != FPanel) {
      if (FPanel) FPanel->RemoveFreeNotification(this);
      FPanel = panel;
      FPanel->FreeNotification(this);
    }
  }
  if (FPanel) {
    // Setting the two positions changes the edit boxes, and EWidthChange would answer by working
    // out one size from the other with the ratio of an earlier showing. The flag holds it off
    // until the pages are filled.
    FUpdating = true;
    UDWidth->SetPosition(FPanel->Width());
    UDHeight->SetPosition(FPanel->Height());
    // Width over height: a panel of 600 x 400 gives 1.5. A height of 0 gives a ratio of 0, which
    // EWidthChange takes as no ratio to keep.
    FRatio = FPanel->Height() != 0 ? static_cast<double>(FPanel->Width()) / FPanel->Height() : 0;
    PrepareDataTab();
    // Has to come before the fill below, which uses the same list; the formats of the last showing
    // would otherwise stay in it beside the new ones.
    FreeFormats();
    // Rebuilt from scratch, so that the formats' filter indexes match the
    // filter however often the dialog is shown.
    SaveDialogPicture->Filter = {};
    FillPictureFormats(SaveDialogPicture, FPanel, FFormats.get());
    for (int i = 0; i < FFormats->Count(); ++i) LBFormat->Items()->Add(FFormats->Strings(i));
    CBDelim->SetItemIndex(1);
    LBFormat->SetItemIndex(0);
    // Called directly, so that the first format's options are in place without waiting for a
    // click.
    RGFormatClick(this);
    EnableButtons();
    FUpdating = false;
  }
  InvokeControlHook(this);
}

void TGrafExportFormBase::RGFormatClick(TObject*) {
  // The options forms of formats chosen earlier can still sit in this sheet, so whatever is there
  // is hidden before the current one is put in.
  for (int i = TabOptions->ControlCount() - 1; i >= 0; --i) TabOptions->Controls(i)->Hide();
  TGrafExportFormat* format = SelectedFormat();
  TForm* options = format ? format->OptionsForm(true) : nullptr;
  // An options form without controls counts as none: its tab is hidden and the Size page comes
  // forward instead.
  if (options && options->ControlCount() > 0) {
    TabOptions->SetTabVisible(true);
    PageOptions->SetActivePage(TabOptions);
    EmbedFormInSheet(options, TabOptions);
    InvokeControlHook(options);
  } else {
    TabOptions->SetTabVisible(false);
    PageOptions->SetActivePage(TabSize);
  }
}

void TGrafExportFormBase::EWidthChange(TObject* Sender) {
  // A ratio of 0 must leave here, as the width is divided by it below.
  if (!FormShowing(this) || FUpdating || !CBAspect->Checked() || FRatio == 0) return;
  // Moving one up-down changes its edit box, which calls this handler again. Without the flag the
  // two sizes would keep correcting each other, and rounding could alter the number just typed.
  FUpdating = true;
  // With a ratio of 1.5, a width of 300 sets the height to 200, and a height of 100 sets the width
  // to 150.
  if (Sender == EWidth) UDHeight->SetPosition(static_cast<int>(Round(UDWidth->Position() / FRatio)));
  else UDWidth->SetPosition(static_cast<int>(Round(UDHeight->Position() * FRatio)));
  FUpdating = false;
}

void TGrafExportFormBase::EnableButtons() {
  TTabSheet* page = PageControl1->ActivePage();
  // A picture can always be copied, data only when there is a series, and a native chart only as
  // Text, index 1, because BCopyClick puts its bytes on the clipboard as text.
  bool copy =
      page == TabPicture || (page == TabData && HasData()) || (page == TabNative && CBNativeFormat->ItemIndex() == 1);
  // Index 3 is Excel, which can be saved or mailed but not copied.
  if (page == TabData && RGText->ItemIndex() == 3) copy = false;
  BCopy->SetEnabled(copy);
  // Brings back what only a file can take: the binary native form, and Excel data when there is a
  // series.
  const bool save = copy || page == TabNative || (page == TabData && HasData());
  BSave->SetEnabled(save);
  // Sending writes the export to a file first, so it needs all that saving needs, and a mail
  // program besides.
  BSend->SetEnabled(save && MapiAvailable());
}

void TGrafExportFormBase::BCopyClick(TObject*) {
  TTabSheet* page = PageControl1->ActivePage();
  if (page == TabPicture) {
    TGrafExportFormat* format = SelectedFormat();
    if (!format) return;
    // Changes in the size boxes are not passed to the format as they happen, so the size is handed
    // over just before the format is used.
    format->Width = UDWidth->Position();
    format->Height = UDHeight->Position();
    CopyPictureOf(format);
  } else if (page == TabData) {
    THourGlass wait;
    std::unique_ptr<TGrafExportData> data = CreateDataExporter();
    // TGrafExportFormBase makes no exporter and returns null, hence the test.
    if (data) data->CopyTextToClipboard();
  } else {
    // EnableButtons leaves Copy on for this page only in the Text form. The length goes along with
    // the bytes, since a memory stream has no terminating zero to rely on.
    std::unique_ptr<TMemoryStream> stream = NativeStream();
    if (stream)
      Clipboard()->SetAsText(
          std::string(reinterpret_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size())));
  }
}

void TGrafExportFormBase::SavePicture(const std::string& FileName) {
  TGrafExportFormat* format = nullptr;
  // The extension in the file name outranks the selection: "chart.BMP" finds the format with the
  // extension "bmp", whatever the case and whichever format is selected. The first match wins, and
  // an unknown or absent extension falls back to the selected format.
  for (int i = 0; i < FFormats->Count() && !format; ++i) {
    auto* f = static_cast<TGrafExportFormat*>(FFormats->Objects(i));
    if (SameText(ExtractFileExt(FileName), "." + f->FileExtension())) format = f;
  }
  if (!format) format = SelectedFormat();
  if (!format) return;
  format->Width = UDWidth->Position();
  format->Height = UDHeight->Position();
  THourGlass wait;
  SavePictureFile(format, FileName);
}

TFilterEntry TGrafExportFormBase::DataFilterIndex() const {
  // Within Text the delimiter picks the entry by row: Tab, index 1, is the second entry. The other
  // formats lie behind the five delimiters and go by number.
  return RGText->ItemIndex() > 0 ? TFilterEntry::OfNumber(RGText->ItemIndex() + kDataFilterFirstFormat)
                                 : TFilterEntry::OfRow(CBDelim->ItemIndex());
}

void TGrafExportFormBase::SaveData(const std::string& FileName) {
  THourGlass wait;
  std::unique_ptr<TGrafExportData> data = CreateDataExporter();
  if (data) data->SaveTextToFile(FileName);
}

void TGrafExportFormBase::BSaveClick(TObject*) {
  TTabSheet* page = PageControl1->ActivePage();
  if (page == TabPicture) {
    TGrafExportFormat* format = SelectedFormat();
    if (!format) return;
    // The dialog opens on the selected format's entry, but SavePicture goes by the extension of
    // the name that comes back.
    SaveDialogPicture->FilterIndex = format->FilterIndexOf();
    SaveDialogPicture->FileName.clear();
    if (SaveDialogPicture->Execute()) SavePicture(SaveDialogPicture->FileName);
  } else if (page == TabNative) {
    SaveDialogNative->FileName.clear();
    SaveDialogNative->Filter = FNativeFilter;
    // The file the dialog asked about, as it named it: "chart.ZCH" is not chart.zch.
    if (SaveDialogNative->Execute())
      SaveTellingChangedTexts([&] { SaveNativeFile(SaveDialogNative->FileName, CBNativeData->Checked()); });
  } else {
    SaveDialogData->FileName.clear();
    SaveDialogData->Filter = FDataFilter;
    SaveDialogData->FilterIndex = DataFilterIndex();
    if (!SaveDialogData->Execute()) return;
    const int chosen = SaveDialogData->FilterIndex.Number();
    // Only the format follows the filter; the delimiter stays as chosen.
    RGText->SetItemIndex(chosen > kDataFilterFirstFormat ? chosen - kDataFilterFirstFormat : 0);
    SaveTellingChangedTexts([&] { SaveData(SaveDialogData->FileName); });
  }
}

void TGrafExportFormBase::BSendClick(TObject*) {
  // xdg-email returns before the mail program has read the attachment, so
  // the file stays in the process's private work folder, which goes at exit.
  std::string folder = CreateUniqueFolder(zv_sysinfo::WorkFolder() + "mail-");
  if (folder.empty()) throw Exception(GrafMsgCanNotFindTempFolder);
  // Takes off the separator at the end of the path, as the line below adds its own.
  folder.pop_back();
  std::string file = folder + "/" + FMailSubject;
  // Only a mail that was not handed over takes its file away again.
  struct TCleanup {
    // These are references because the file gets its extension only after this object is made, and
    // the clean-up must delete it under its final name. A return without a format, or an exception
    // while writing, passes through here too.
    std::string& Mailed;
    const std::string& Folder;
    std::string& File;
    bool Keep = false;
    ~TCleanup() {
      if (Keep) return;
      DeleteFile(File);
      RemoveDir(Folder);
      Mailed.clear();
    }
  } cleanup{FMailedFile, folder, file};
  TTabSheet* page = PageControl1->ActivePage();
  if (page == TabPicture) {
    TGrafExportFormat* format = SelectedFormat();
    if (!format) return;
    // The mail's subject serves as the file name, so "GrafChart" becomes "GrafChart.bmp" for the
    // bitmap format, and SavePicture finds the format again by that extension.
    file = ChangeFileExt(file, "." + format->FileExtension());
    SavePicture(file);
  } else if (page == TabNative) {
    file = ChangeFileExt(file, "." + NativeExtension);
    SaveTellingChangedTexts([&] { SaveNativeFile(file, CBNativeData->Checked()); });
  } else {
    // The extension comes from the same filter entry that the Save button would preselect, so
    // mailed and saved data are named alike.
    file = ChangeFileExt(file, "." + FilterEntryExtension(FDataFilter.Text(), DataFilterIndex()));
    SaveTellingChangedTexts([&] { SaveData(file); });
  }
  // Recorded before the mail program runs, as the form may no longer exist when MailFile returns.
  FMailedFile = file;
  // The dialog may go while the mail program runs: nothing of it is touched
  // after, whatever the answer, and the file stays (the work folder goes at
  // exit) as it does once mailed.
  (void)MailFile(file, FMailSubject, TLoopHold{this});
  // Sets a local only. With it set, the clean-up returns before it reaches its reference to
  // FMailedFile, which may have gone with the form.
  cleanup.Keep = true;
}

void TGrafExportFormBase::CBFileSizeClick(TObject*) {
  if (CBFileSize->Checked()) {
    // The size is found by writing the whole chart into memory, so this is done only while the box
    // is ticked. NativeStream is virtual and, for a chart, follows the data box and the format
    // chosen.
    std::unique_ptr<TMemoryStream> stream = NativeStream();
    LabelSize->SetCaption(Format("%d bytes", {static_cast<int>(stream ? stream->Size() : 0)}));
  } else {
    LabelSize->SetCaption("?");
  }
}

void TGrafExportFormBase::RGTextClick(TObject*) {
  const bool text = RGText->ItemIndex() == 0;
  // The custom box goes with the delimiter box; choosing a delimiter then
  // leaves it on for "Custom" only.
  CBDelim->SetEnabled(text);
  ECustom->SetEnabled(text);
  EnableButtons();
}

void TGrafExportFormBase::CBDelimChange(TObject*) {
  const bool custom = CBDelim->ItemIndex() == 4;
  ECustom->SetEnabled(custom);
  // SetFocus fails on a control that cannot take the focus, for instance while its page is not
  // showing.
  if (custom && ECustom->CanFocus()) ECustom->SetFocus();
}

// Series titles can be long: the combo takes the width of the page, less a
// 14-pixel margin on the right.
void TGrafExportFormBase::TabDataResize(TObject*) {
  // On a page 354 wide with the combo at 60 this gives 280. The lower limit of 0 keeps a very
  // narrow page from giving a negative width.
  CBSeries->SetWidth(std::max(0, TabData->ClientWidth() - CBSeries->Left() - 14));
}

void TGrafExportFormBase::SaveNativeFile(const std::string& FileName, bool) {
  // Without a chart there is only the panel's plain component stream.
  std::unique_ptr<TMemoryStream> stream = NativeStream();
  if (stream) stream->SaveToFile(FileName);
}

std::unique_ptr<TMemoryStream> TGrafExportFormBase::NativeStream() {
  auto stream = std::make_unique<TMemoryStream>();
  if (FPanel) {
    // The panel is written visible whatever its state on the form.
    const bool visible = FPanel->Visible();
    FPanel->SetVisible(true);
    WriteComponentToStream(*stream, FPanel);
    FPanel->SetVisible(visible);
  }
  return stream;
}

void TGrafExportFormBase::PrepareDataTab() {
  // The base dialog knows no series, so the data page and the series data box are hidden.
  // TGrafExportForm replaces this method without calling it, which keeps both in view.
  TabData->SetTabVisible(false);
  CBNativeData->SetVisible(false);
}

// ---------------------------------------------------------------------------

TGrafExportForm::TGrafExportForm(TComponent* AOwner) : TGrafExportFormBase(AOwner) {}

// Null without a panel, and also for a panel that is not an axis panel; the native file, the
// series list and HasData depend on that test.
TCustomAxisPanel* TGrafExportForm::Chart() const { return dynamic_cast<TCustomAxisPanel*>(FPanel); }

std::unique_ptr<TGrafExportData> TGrafExportForm::CreateDataExporter() {
  TChartSeries* series = nullptr;
  const int s = CBSeries->ItemIndex();
  // Row 0 is "(all)" and -1 means no selection; both leave the series null, which stands for all
  // of them.
  if (s > 0) series = dynamic_cast<TChartSeries*>(CBSeries->Items()->Objects(s));
  std::unique_ptr<TSeriesData> data;
  switch (RGText->ItemIndex()) {
    case 1: data = std::make_unique<TSeriesDataXML>(Chart(), series); break;
    case 2: data = std::make_unique<TSeriesDataHTML>(Chart(), series); break;
    case 3: data = std::make_unique<TSeriesDataXLS>(Chart(), series); break;
    default: {
      auto text = std::make_unique<TSeriesDataText>(Chart(), series);
      switch (CBDelim->ItemIndex()) {
        case 0: text->Delimiter = ' '; break;
        case 2: text->Delimiter = ','; break;
        case 3: text->Delimiter = ';'; break;
        // An empty custom box falls back to a space, since there is no first character to take.
        case 4: text->Delimiter = ECustom->Text().empty() ? ' ' : ECustom->Text()[0]; break;
        default: text->Delimiter = '\t'; break;
      }
      text->Quotes = EQuotes->Text();
      data = std::move(text);
    }
  }
  // Set once behind the switch, so the four boxes apply to every format alike.
  data->WithLabels = CBLabels->Checked();
  data->WithIndex = CBIndex->Checked();
  data->IncludeHeader = CBHeader->Checked();
  data->WithColors = CBColors->Checked();
  return data;
}

void TGrafExportForm::SaveNativeFile(const std::string& FileName, bool WithData) {
  if (TCustomAxisPanel* chart = Chart()) WriteChartFile(chart, FileName, WithData, CBNativeFormat->ItemIndex() == 1);
}

bool TGrafExportForm::HasData() {
  TCustomAxisPanel* chart = Chart();
  return chart && chart->SeriesList()->Count() > 0;
}

std::unique_ptr<TMemoryStream> TGrafExportForm::NativeStream() {
  // Without a chart the stream comes back empty rather than null, so the size label then shows 0
  // bytes.
  auto stream = std::make_unique<TMemoryStream>();
  if (TCustomAxisPanel* chart = Chart())
    WriteChartStream(chart, *stream, CBNativeData->Checked(), CBNativeFormat->ItemIndex() == 1);
  return stream;
}

void TGrafExportForm::PrepareDataTab() {
  CBSeries->Items()->Clear();
  if (TCustomAxisPanel* chart = Chart()) FillSeriesNameList(CBSeries->Items(), chart->SeriesList(), true);
  // Put in after the series, which moves them down by one: the first series is row 1.
  // CreateDataExporter counts on this when it takes only rows above 0 as a series.
  CBSeries->Items()->Insert(0, "(all)");
  CBSeries->SetItemIndex(0);
}

void RegisterExportDialogClasses() {
  RegisterClasses({&TGrafExportFormBase::StaticClass(), &TGrafExportForm::StaticClass()});
}
