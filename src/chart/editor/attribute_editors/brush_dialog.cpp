// The brush editor's form (hatch, pattern, texture or picture), and the font, brush and picture helpers.
#include "chart/editor/attribute_editors/brush_dialog.h"

#include <algorithm>

#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "platform/gfx/resources.h"
#include "platform/rtl/enumtable.h"
#include "platform/ui/dialogs/commondialogs.h"

using namespace editorbuild;

namespace {

// Lets the user change a chart brush in place, and holds the font, brush and picture routines that
// other editor forms call. The position in the style list decides what a click does: items 0 to 7
// set the brush's style and drop its image, later items put a pattern or texture bitmap into the
// brush's image. The same index picks the swatch when the list paints itself, so this table, the
// First constants and the texture arrays must keep one order. FormShow copies the brush before
// anything can be edited, and the Cancel button copies it back before the form closes.
const char* const kItems[] = {"Solid",
                              "None",
                              "Horizontal",
                              "Vertical",
                              "Diagonal",
                              "Back Diagonal",
                              "Cross",
                              "Diagonal Cross",
                              "Fill 80%",
                              "Fill 60%",
                              "Fill 40%",
                              "Fill 20%",
                              "Fill 10%",
                              "Zig zag",
                              "Vertical small",
                              "Horiz. small",
                              "Diag. small",
                              "Back Diag. small",
                              "Cross small",
                              "Diag. Cross small",
                              "Metal",
                              "Wood",
                              "Stone",
                              "Clouds",
                              "Grass",
                              "Fire",
                              "Snow"};
// The styles first, each at its own value: the list's index is the brush's style.
static_assert(TBrushDialog::FirstPattern == EnumCount<TBrushStyle> && std::size(kItems) == TBrushDialog::ItemCount,
              "a style's name for each brush style, then the patterns and textures");

// Same order as the last seven list items and as the image arrays in the constructor and
// ItemBitmap. Each name is also the tail of a resource name, so "Stone" loads "GrafTextureStone".
const char* const kTextures[7] = {"Metal", "Wood", "Stone", "Clouds", "Grass", "Fire", "Snow"};

// A null picture, a picture without a graphic and a picture with an empty graphic all count as
// holding nothing.
bool HoldsGraphic(TPicture* Picture) { return Picture && Picture->Graphic() && !Picture->Graphic()->Empty(); }

}  // namespace

bool RunFontDialog(TComponent* Owner, TFont* Font) {
  TFontDialog dialog(Owner);
  dialog.SetFont(Font);
  // Font is written only after OK, so a cancelled dialog leaves it untouched.
  if (!dialog.Execute()) return false;
  Font->Assign(dialog.Font());
  return true;
}

std::string AskPictureFileName(TComponent* Owner) {
  TOpenDialog dialog(Owner);
  dialog.Filter = TPicture::GraphicFilter();
  // Only existing files can be chosen, because callers hand the name straight to LoadFromFile.
  dialog.Options.Include(ofFileMustExist);
  return dialog.Execute() ? dialog.FileName : std::string();
}

void LoadOrClearPicture(TComponent* Owner, TPicture* Picture) {
  // Works as a toggle: a filled picture is cleared without asking and the call ends there, so
  // replacing a picture takes two calls.
  if (HoldsGraphic(Picture)) {
    Picture->SetGraphic(nullptr);
    return;
  }
  const std::string file = AskPictureFileName(Owner);
  if (!file.empty()) Picture->LoadFromFile(file);
}

void LoadBrushPatternBitmap(int Pattern, TBitmap* Bitmap) {
  // Resources are numbered from 1 and patterns from 0: list item 10 is pattern 2 and loads
  // "GrafBrush3".
  LoadBitmapResource(Bitmap, "GrafBrush" + std::to_string(Pattern + 1), "");
  if (!Bitmap->Empty()) Bitmap->SetPixelFormat(pf1bit);
  Bitmap->SetTransparentMode(tmFixed);
  Bitmap->SetTransparentColor(clWhite);
}

bool RunBrushDialog(TComponent* Owner, TChartBrush* Brush) {
  std::unique_ptr<TBrushDialog> dialog(CreateEditorDialog<TBrushDialog>(Owner));
  // Must be set before ShowModal, since FormShow reads the brush to make the backup and fill the
  // controls. The dialog only borrows it.
  dialog->TheBrush = Brush;
  InvokeControlHook(dialog.get());
  // The result only reports how the dialog ended. After OK the brush already has the changes,
  // because each one was written as it was made.
  return dialog->ShowModal() == mrOk;
}

// ---- The dialog -----------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TBrushDialog, TForm)

TBrushDialog::TBrushDialog(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Pattern Color Editor");
  SetClientWidth(325);
  SetClientHeight(158);
  SetPosition(poScreenCenter);
  SetBorderIcons({biSystemMenu});

  LStyle = Make<TListBox>(this, this, "LStyle", 8, 8, 161, 142);
  // Owner drawing makes the list call LStyleDrawItem for the swatch and name. With items 16 pixels
  // high the swatch comes out 14 wide and 12 high.
  LStyle->SetStyle(lbOwnerDrawFixed);
  LStyle->SetItemHeight(16);
  for (const char* item : kItems) LStyle->Items()->Add(item);
  BColor = Make<TButtonColor>(this, this, "BColor", 178, 8, 75, 25, "&Color...");
  GroupBox2 = Make<TGroupBox>(this, this, "GroupBox2", 178, 40, 139, 77, "Image:");
  // Below the group's caption, not over it.
  Image1 = Make<TImage>(this, GroupBox2, "Image1", 8, 18, 49, 49);
  Image1->SetStretch(true);
  Button1 = Make<TButton>(this, GroupBox2, "Button1", 62, 20, 70, 25, "&Image...");
  Button2 = MakeOkButton(this, this, "Button2", 164, 126);
  Button3 = MakeCancelButton(this, this, "Button3", 244, 126);
  // Addresses of the members, so one loop can create and store all seven. Index 2 gives
  // ImageStone, which list item 22 uses.
  TImage** textures[7] = {&ImageMetal, &ImageWood, &ImageStone, &ImageClouds, &ImageGrass, &ImageFire, &ImageSnow};
  for (int i = 0; i < 7; ++i) {
    const std::string name = std::string("Image") + kTextures[i];
    TImage* image = Make<TImage>(this, this, name.c_str(), 0, 0, 16, 16);
    // These images only store the textures for ItemBitmap and are not meant to be seen on the
    // form.
    image->SetVisible(false);
    if (std::unique_ptr<TBitmap> b = LoadResourceBitmap(std::string("GrafTexture") + kTextures[i]))
      image->Picture()->SetGraphic(b.get());
    *textures[i] = image;
  }
  SetActiveControl(LStyle);

  LStyle->OnClick = [this](TObject* s) { LStyleClick(s); };
  LStyle->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState st) {
    LStyleDrawItem(c, i, r, st);
  };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  // Cancel needs a handler to undo the edits. OK gets none here, as the brush is already up to
  // date.
  Button3->OnClick = [this](TObject* s) { Button3Click(s); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

TBrushDialog::~TBrushDialog() = default;

void TBrushDialog::FormCreate(TObject*) { SetBorderStyle(bsDialog); }

// The backup lives for one showing only. Button3Click has used it by now, and the next FormShow
// makes a new one.
void TBrushDialog::FormClose(TObject*, TCloseAction&) { FBackupBrush.reset(); }

void TBrushDialog::FormShow(TObject*) {
  FBackupBrush = std::make_unique<TChartBrush>();
  if (!TheBrush) return;
  // Copied before the controls are linked to the brush, so the backup holds the values from before
  // any edit.
  FBackupBrush->Assign(TheBrush);
  // With an image no item is selected, because the image does not tell which pattern, texture or
  // file it came from. HasImage is asked first, so Image() is called only for a brush that has
  // one.
  LStyle->SetItemIndex(HoldsGraphic(TheBrush->HasImage() ? TheBrush->Image() : nullptr) ? -1 : TheBrush->Style());
  BColor->LinkProperty(TheBrush, "Color");
  RefreshImageState();
  RefreshColorEnabling();
}

// Sets the tag, caption and preview together. Button1Click decides by the tag, 1 to clear and 0 to
// browse, so call this after every change to the brush's image.
void TBrushDialog::RefreshImageState() {
  TPicture* image = TheBrush && TheBrush->HasImage() ? TheBrush->Image() : nullptr;
  if (HoldsGraphic(image)) {
    Button1->SetTag(1);
    Button1->SetCaption("Clea&r");
    Image1->Picture()->Assign(image);
  } else {
    Button1->SetTag(0);
    Button1->SetCaption("B&rowse...");
    Image1->Picture()->SetGraphic(nullptr);
  }
}

// Style "None" paints nothing, so its colour cannot be edited. LStyleClick calls this again
// whenever the style may have changed.
void TBrushDialog::RefreshColorEnabling() { BColor->SetEnabled(!TheBrush || TheBrush->Style() != bsClear); }

// Index must be at least FirstPattern, which both callers check first. Item 22 copies textures[2],
// and item 8 loads pattern 0. A texture whose resource was not found gives an empty bitmap.
std::unique_ptr<TBitmap> TBrushDialog::ItemBitmap(int Index) {
  auto bitmap = std::make_unique<TBitmap>();
  if (Index >= FirstTexture) {
    TImage* textures[7] = {ImageMetal, ImageWood, ImageStone, ImageClouds, ImageGrass, ImageFire, ImageSnow};
    if (TGraphic* g = textures[Index - FirstTexture]->Picture()->Graphic()) bitmap->Assign(g);
  } else {
    LoadBrushPatternBitmap(Index - FirstPattern, bitmap.get());
  }
  return bitmap;
}

void TBrushDialog::LStyleClick(TObject*) {
  const int index = LStyle->ItemIndex();
  if (!TheBrush || index < 0) return;
  if (index < FirstPattern) {
    TheBrush->SetStyle(static_cast<TBrushStyle>(index));
    // The image has to go as well, since FormShow and RefreshImageState look at the image before
    // the style.
    TheBrush->SetImage(nullptr);
  } else {
    std::unique_ptr<TBitmap> bitmap = ItemBitmap(index);
    // Only the image changes here; the brush keeps the style it had.
    TheBrush->Image()->SetGraphic(bitmap.get());
  }
  RefreshImageState();
  RefreshColorEnabling();
}

void TBrushDialog::Button1Click(TObject*) {
  if (!TheBrush) return;
  LStyle->SetItemIndex(TheBrush->Style());
  if (Button1->Tag() == 1) {
    TheBrush->SetImage(nullptr);
  } else {
    const std::string file = AskPictureFileName(this);
    // An empty name means the file dialog was cancelled, and the brush keeps its image.
    if (!file.empty()) {
      TPicture* image = TheBrush->Image();
      image->LoadFromFile(file);
      if (image->Graphic() && !dynamic_cast<TBitmap*>(image->Graphic())) {
        // A metafile or other picture becomes a bitmap of its size.
        TBitmap bitmap(image->Width(), image->Height());
        // Drawn before SetGraphic replaces the very graphic that is being copied.
        bitmap.Canvas()->Draw(0, 0, image->Graphic());
        image->SetGraphic(&bitmap);
      }
    }
  }
  RefreshImageState();
}

void TBrushDialog::Button3Click(TObject*) {
  // Assigning the whole backup undoes style, colour and image together. It must happen before the
  // form closes, because FormClose drops the backup.
  if (TheBrush && FBackupBrush) TheBrush->Assign(FBackupBrush.get());
  SetModalResult(mrCancel);
}

void TBrushDialog::LStyleDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState) {
  TCanvas* canvas = LStyle->Canvas();
  canvas->FillRect(Rect);
  // The text stands 20 pixels right of the swatch at the swatch's top; "None"
  // has no swatch and takes the item's own corner.
  int textLeft = Rect.Left + 20, textTop = Rect.Top;
  if (Index != bsClear) {
    // The canvas settings are saved here and put back after the swatch, so the name below is
    // written in the text colour the list had chosen for the item.
    const TColor oldText = canvas->SetTextColor(clBlack);
    const TBrushStyle oldStyle = canvas->Brush()->Style();
    const TColor oldColor = canvas->Brush()->Color();
    canvas->SetBkColor(clWhite);
    canvas->SetBkMode(TRANSPARENT);
    // For an item from top 32 to bottom 48 with left 0, the swatch spans 2 to 16 across and 34 to
    // 46 down, and the text starts at 22, 34.
    const TRect swatch = ::Rect(Rect.Left + 2, Rect.Top + 2, Rect.Left + 16, Rect.Bottom - 2);
    if (Index < FirstPattern) {
      canvas->Brush()->SetColor(clBlack);
      canvas->Brush()->SetStyle(static_cast<TBrushStyle>(Index));
      canvas->FillRect(swatch);
    } else {
      std::unique_ptr<TBitmap> bitmap = ItemBitmap(Index);
      canvas->StretchDraw(swatch, bitmap.get());
    }
    canvas->SetTextColor(oldText);
    canvas->Brush()->SetStyle(oldStyle);
    canvas->Brush()->SetColor(oldColor);
    textLeft = swatch.Left + 20;
    textTop = swatch.Top;
  }
  // A clear brush keeps TextOut from filling a box behind the name.
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(textLeft, textTop, LStyle->Items()->Strings(Index));
}

void RegisterBrushDialogClasses() { RegisterClasses({&TBrushDialog::StaticClass()}); }
