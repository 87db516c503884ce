// The metafile export format (enhanced or old) and its options form.
#include "chart/editor/export_print/metafile_format.h"

#include "chart/core/texts.h"
#include "chart/editor/export_print/file_filters.h"
#include "platform/ui/exchange/clipboard.h"

// Draws the panel into a metafile for the clipboard or a stream, with one check box choosing
// between the enhanced and the old format. That box is the sole store of the choice: the
// extension, the filter entry and the drawing all ask Enhanced(), which reads it. The form is made
// on request, and until then the format counts as enhanced.
ZV_CLASS_IMPL_NOPROPS(TEMFOptions, TForm)
ZV_CLASS_IMPL_NOPROPS(TEMFExportFormat, TGrafExportFormat)

TEMFOptions::TEMFOptions(TComponent* AOwner) : TForm(AOwner) {
  SetName("EMFOptions");
  SetBorderIcons({biSystemMenu});
  SetClientWidth(152);
  SetClientHeight(75);
  CBEnhanced = new TCheckBox(this);
  CBEnhanced->SetName("CBEnhanced");
  CBEnhanced->SetParent(this);
  CBEnhanced->SetCaption("&Enhanced");
  CBEnhanced->SetBounds(8, 12, 137, 17);
  CBEnhanced->SetChecked(true);
}

bool TEMFExportFormat::Enhanced() const { return !Options() || Options()->CBEnhanced->Checked(); }

// With a first index of 3, enhanced answers 3 and old-format 4.
TFilterEntry TEMFExportFormat::FilterIndexOf() {
  return TFilterEntry::OfNumber(Enhanced() ? FFilterIndex : FFilterIndex + 1);
}

// Reserves two numbers: with Counter 2 on entry the entries are 3 and 4, and Counter leaves as 4.
void TEMFExportFormat::CountFilters(int& Counter) {
  FFilterIndex = Counter + 1;
  Counter += 2;
}

bool TEMFExportFormat::OwnsFilterIndex(TFilterEntry Entry) {
  if (Entry.Number() == FFilterIndex) return true;
  if (Entry.Number() == FFilterIndex + 1) {
    // The form is made here if need be, because the choice has nowhere else to be kept.
    if (TEMFOptions* o = static_cast<TEMFOptions*>(OptionsForm(true))) o->CBEnhanced->SetChecked(false);
    return true;
  }
  return false;
}

std::string TEMFExportFormat::DescriptionText() { return GrafMsgAsMetafile; }
TFileFilter TEMFExportFormat::FilterText() { return TGrafFileFilters::Metafiles(); }
TGraphicFactory TEMFExportFormat::GraphicClass() {
  return [] { return std::unique_ptr<TGraphic>(new TMetafile()); };
}

TForm* TEMFExportFormat::OptionsForm(bool Create) {
  // The form gets no owner component, so FOptions alone frees it.
  if (!FOptions && Create) FOptions = std::make_unique<TEMFOptions>(nullptr);
  return FOptions.get();
}

// Panel must be set and the size filled in beforehand, as CopyPictureOf and SavePictureFile do.
std::unique_ptr<TMetafile> TEMFExportFormat::Metafile() {
  return Panel->CreateMetafileOfRect(Enhanced(), Rect(0, 0, Width, Height));
}

void TEMFExportFormat::CopyPicture() { Clipboard()->Assign(Metafile().get()); }

void TEMFExportFormat::WritePicture(TStream& Stream) { Metafile()->SaveToStream(Stream); }

void RegisterMetafileExportFormat() { RegisterExportFormat(&TEMFExportFormat::StaticClass()); }
void UnregisterMetafileExportFormat() { UnregisterExportFormat(&TEMFExportFormat::StaticClass()); }
