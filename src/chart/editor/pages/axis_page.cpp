// The chart editor's Axis page with its tabs for the chosen axis, and the axis range end dialog.
#include "chart/editor/pages/axis_page.h"

#include <cmath>
#include <memory>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/axis_increment_dialog.h"
#include "chart/editor/attribute_editors/format_editor.h"
#include "chart/editor/common/form_builders.h"
#include "platform/dialogs.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

namespace {

// The one value of e on this page. FillScales and ELogBaseChange compare the axis's base with it
// by ==, so the "e" box is ticked for exactly this double and not for a rounded 2.718.
const double kE = std::exp(1.0);

// e with every digit needed to read back as the same double.
std::string ExactEText() { return FloatToStrF(kE, ffGeneral, 17, 0); }

// Builds a number box with its up-down arrows at the right edge, so the pair is Width + 15 wide.
// The edit is returned and the arrows come back through UpDown. The page's change handlers hang on
// the edit but read the number from the up-down's Position, so both parts are needed.
TEdit* EdiaxisMakeSpin(TComponent* Owner, TWinControl* Parent, const char* Edit, const char* Ud, int Left, int Top,
                       TUpDown*& UpDown, int Min, int Max, int Increment = 1, int Width = 40) {
  TEdit* e = Make<TEdit>(Owner, Parent, Edit, Left, Top, Width, 21);
  e->SetText("0");
  UpDown = Make<TUpDown>(Owner, Parent, Ud, Left + Width, Top, 15, 21);
  UpDown->SetMin(Min);
  UpDown->SetMax(Max);
  UpDown->SetIncrement(Increment);
  UpDown->SetThousands(false);
  UpDown->SetAssociate(e);
  // Starts at the value in the range that lies nearest to 0: a range of -10000 to 10000 starts at
  // 0, 5 to 50 would start at 5, and -50 to -5 at -5.
  UpDown->SetPosition(Min > 0 ? Min : (Max < 0 ? Max : 0));
  return e;
}

// Owner is the form even for the inner tabs, while Pages is the tab control that shows the sheet.
// The two differ because tab controls are nested here, as with PageTitle inside TabTitle.
TTabSheet* EdiaxisMakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* sheet = new TTabSheet(Owner);
  sheet->SetName(Name);
  sheet->SetCaption(Caption);
  sheet->SetPageControl(Pages);
  return sheet;
}

// Lets the whole-number spin boxes show fractional axis positions. In the default rounding mode
// halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. The value must fit an int.
int RoundToInt(double Value) { return static_cast<int>(std::nearbyint(Value)); }

}  // namespace

// AxisOfItem and ItemOfAxis count on this exact order, so a change here has to be made in both.
// They also need DepthAxes to be true: without the two depth names the first custom axis would sit
// at item 4 and not at 6. A null Chart gives the standard names alone.
void FillAxisNames(TCustomAxisPanel* Chart, TStrings* List, bool DepthAxes) {
  List->Clear();
  List->Add(GrafMsgLeftAxis);
  List->Add(GrafMsgRightAxis);
  List->Add(GrafMsgTopAxis);
  List->Add(GrafMsgBottomAxis);
  if (DepthAxes) {
    List->Add(GrafMsgDepthRight);
    List->Add(GrafMsgDepthTop);
  }
  // The axes list holds the six standard axes at 0 to 5, and custom ones are numbered from 0 after
  // them, so the axis at index 7 is shown with the number 1.
  if (Chart && Chart->AxesList()->Count() > 6)
    for (int i = 6; i < Chart->AxesList()->Count(); ++i) List->Add(GrafMsgCustomPrefix + IntToStr(i - 6));
}

// ---- The axis end dialog -------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TAxisMaxMin, TForm)

// Builds the small dialog that edits one end of an axis range: the value
// (as a date and a time for a date-time axis), OK and Cancel.
TAxisMaxMin::TAxisMaxMin(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Axis Maximum and Minimum");
  SetPosition(poScreenCenter);
  SetClientWidth(240);
  SetClientHeight(104);
  // The names of the two boxes do not tell their use. EMaximum takes the date, or the whole value
  // on an axis without dates, and EMinimum takes the time. Both belong to the same end of the
  // range.
  EMaximum = Make<TEdit>(this, this, "EMaximum", 64, 12, 160, 21);
  EMaximum->SetHint("Enter Date");
  EMaximum->SetShowHint(true);
  Label1 = MakeLabel(this, this, "Label1", 12, 16, "&Date:", EMaximum);
  EMinimum = Make<TEdit>(this, this, "EMinimum", 64, 40, 160, 21);
  EMinimum->SetHint("Enter Time");
  EMinimum->SetShowHint(true);
  Label2 = MakeLabel(this, this, "Label2", 12, 44, "&Time:", EMinimum);
  BitBtn1 = Make<TButton>(this, this, "BitBtn1", 68, 72, 75, 25, "OK");
  BitBtn1->SetDefault(true);
  BitBtn2 = MakeCancelButton(this, this, "BitBtn2", 150, 72);
  SetActiveControl(EMaximum);
  BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
  // The boxes are filled when the dialog shows and not here, because the caller sets IsDateTime
  // and Value after the constructor has run.
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TAxisMaxMin::FormCreate(TObject*) { SetBorderStyle(bsDialog); }

// Shapes the dialog from IsDateTime and Value, which must both be set before it is shown. The
// dialog starts out with the date and time layout, so the other cases work by hiding and
// relabelling controls.
void TAxisMaxMin::FormShow(TObject*) {
  if (IsDateTime) {
    // A value below 1 is a time of day (day 0): the date box is hidden.
    if (Value >= 1) {
      // The whole part of the value is the day and the fraction the time of day. A value ending in
      // .75 puts its date here and 18:00 in the time box, while 0.25 shows just the time box with
      // 06:00.
      EMaximum->SetText(DateToStr(Value));
    } else {
      Label1->SetVisible(false);
      EMaximum->SetVisible(false);
    }
    EMinimum->SetText(TimeToStr(Value));
  } else {
    EMaximum->SetHint("");
    EMinimum->SetHint("");
    // A plain number needs one box, so the date box takes it under a new label and the time box
    // disappears. BitBtn1Click reads the number back from that same box.
    Label1->SetCaption("Value:");
    EMaximum->ShowNumber(Value, FloatToStr(Value));
    Label2->SetVisible(false);
    EMinimum->SetVisible(false);
  }
}

// Value and the modal result are set only after the text has been read. On a failed read both keep
// what they had, so the dialog stays open and the caller never sees a half-read value.
void TAxisMaxMin::BitBtn1Click(TObject*) {
  // A value that does not read keeps the dialog open, saying why.
  const auto refuse = [this](const std::string& Reason, TEdit* Box) {
    ShowMessage(Format(GrafMsgIncorrectValueReasonS, {Reason}));
    // Setting the focus to a control that cannot take it is an error in this kind of form library,
    // hence the question first.
    if (Box->CanFocus()) Box->SetFocus();
  };
  if (!IsDateTime) {
    // Read as every typed number is; the reason names the box.
    TTypedNumbers read;
    const double v = read.Double(EMaximum);
    // The number is checked before it is stored, so an unreadable text leaves the old Value in
    // place.
    if (!read.Ok()) return refuse(read.Message(), EMaximum);
    Value = v;
    SetModalResult(mrOk);
    return;
  }
  try {
    // With the date box showing, the two texts are joined by a space and read as one date-time.
    // With it hidden the result is a time alone, which keeps the value on day 0 as it was when the
    // dialog opened.
    if (EMaximum->Visible()) Value = StrToDateTime(EMaximum->Text() + " " + EMinimum->Text());
    else Value = StrToTime(EMinimum->Text());
  } catch (const std::exception& e) {
    // Date and time are read as one text, so which half failed is not known here. The focus goes
    // to the date box when it shows, and to the time box otherwise.
    return refuse(e.what(), EMaximum->Visible() ? EMaximum : EMinimum);
  }
  SetModalResult(mrOk);
}

// ---- The axis page -------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TFormGrafAxis, TForm)

// Builds the Axis page: the list of axes with add, delete and the visible
// and behind switches on the left, and tabs for the chosen axis's scales,
// title, labels, ticks, minor ticks and position.
TFormGrafAxis::TFormGrafAxis(TComponent* AOwner, TChartAxis* Axis) : TForm(AOwner), CurrentAxis(Axis) {
  // The fill flags are up while code and not the user changes the controls. This one starts up and
  // is first lowered at the end of PageAxisChange, once the controls show the values of a real
  // axis.
  FillingPage = true;
  FillingScales = false;
  SetClientWidth(400);
  SetClientHeight(248);

  LBAxes = Make<TListBox>(this, this, "LBAxes", 4, 20, 96, 160);
  LAxes = MakeLabel(this, this, "LAxes", 4, 4, "A&xes:", LBAxes);
  BAdd = Make<TSpeedButton>(this, this, "BAdd", 4, 184, 23, 22, "+");
  BAdd->SetFlat(true);
  BDelete = Make<TSpeedButton>(this, this, "BDelete", 30, 184, 23, 22, "-");
  BDelete->SetFlat(true);
  // Off until PageAxisChange finds a custom axis selected, since the standard axes cannot be
  // deleted.
  BDelete->SetEnabled(false);
  CBShow = Make<TCheckBox>(this, this, "CBShow", 4, 208, 96, 17, "Visible");
  CBAxisBeh = Make<TCheckBox>(this, this, "CBAxisBeh", 4, 228, 96, 17, "&Behind");
  PageAxis = Make<TPageControl>(this, this, "PageAxis", 104, 4, 292, 240);
  PageAxis->SetHotTrack(true);

  // Scales
  TabScales = EdiaxisMakeSheet(this, PageAxis, "TabScales", "Scales");
  CBAutomatic = Make<TCheckBox>(this, TabScales, "CBAutomatic", 6, 6, 90, 17, "&Automatic");
  CBVisible = Make<TCheckBox>(this, TabScales, "CBVisible", 6, 26, 90, 17, "&Visible");
  CBInverted = Make<TCheckBox>(this, TabScales, "CBInverted", 6, 46, 90, 17, "&Inverted");
  CBLogarithmic = Make<TCheckBox>(this, TabScales, "CBLogarithmic", 6, 66, 90, 17, "Logarith&mic");
  ELogBase = Make<TEdit>(this, TabScales, "ELogBase", 62, 86, 50, 21);
  ELogBase->SetText("10");
  LLogBase = MakeLabel(this, TabScales, "LLogBase", 6, 90, "L&og Base:", ELogBase);
  LogE = Make<TCheckBox>(this, TabScales, "LogE", 116, 88, 28, 17, "e");
  L6 = MakeLabel(this, TabScales, "L6", 6, 118, "Desired Increment:");
  LAxisIncre = MakeLabel(this, TabScales, "LAxisIncre", 6, 134, "");
  BIncre = Make<TButton>(this, TabScales, "BIncre", 6, 152, 75, 25, "&Change...");
  PageControl1 = Make<TPageControl>(this, TabScales, "PageControl1", 148, 4, 134, 140);
  TabSheet1 = EdiaxisMakeSheet(this, PageControl1, "TabSheet1", "Minimum");
  TabSheet2 = EdiaxisMakeSheet(this, PageControl1, "TabSheet2", "Maximum");
  CBAutoMin = Make<TCheckBox>(this, TabSheet1, "CBAutoMin", 6, 6, 60, 17, "Aut&o");
  LAxisMin = MakeLabel(this, TabSheet1, "LAxisMin", 6, 28, "(min)");
  BAxisMin = Make<TButton>(this, TabSheet1, "BAxisMin", 6, 46, 75, 25, "Cha&nge...");
  EMinOff = EdiaxisMakeSpin(this, TabSheet1, "EMinOff", "UDMinOff", 50, 80, UDMinOff, -10000, 10000);
  MakeLabel(this, TabSheet1, "LMinOff", 6, 84, "Offset:", EMinOff);
  CBAutoMax = Make<TCheckBox>(this, TabSheet2, "CBAutoMax", 6, 6, 60, 17, "A&uto");
  LAxisMax = MakeLabel(this, TabSheet2, "LAxisMax", 6, 28, "(max)");
  BAxisMax = Make<TButton>(this, TabSheet2, "BAxisMax", 6, 46, 75, 25, "C&hange...");
  EMaxOff = EdiaxisMakeSpin(this, TabSheet2, "EMaxOff", "UDMaxOff", 50, 80, UDMaxOff, -10000, 10000);
  MakeLabel(this, TabSheet2, "LMaxOff", 6, 84, "Offset:", EMaxOff);

  // Title
  TabTitle = EdiaxisMakeSheet(this, PageAxis, "TabTitle", "Title");
  PageTitle = Make<TPageControl>(this, TabTitle, "PageTitle", 0, 0, 284, 210);
  PageTitle->SetAlign(alClient);
  TabTitleStyle = EdiaxisMakeSheet(this, PageTitle, "TabTitleStyle", "Style");
  TabTitleText = EdiaxisMakeSheet(this, PageTitle, "TabTitleText", "Text");
  ETitle = Make<TEdit>(this, TabTitleStyle, "ETitle", 50, 8, 200, 21);
  MakeLabel(this, TabTitleStyle, "LTitle", 6, 12, "T&itle:", ETitle);
  // The arrows step by 90, so they go through 0, 90, 180, 270 and 360, while other angles in that
  // range can be typed.
  SETitleAngle = EdiaxisMakeSpin(this, TabTitleStyle, "SETitleAngle", "UDTitleAngle", 50, 36, UDTitleAngle, 0, 360, 90);
  MakeLabel(this, TabTitleStyle, "LTitleAngle", 6, 40, "&Angle:", SETitleAngle);
  SETitleSize = EdiaxisMakeSpin(this, TabTitleStyle, "SETitleSize", "UDTitleSize", 50, 64, UDTitleSize, 0, 1000);
  MakeLabel(this, TabTitleStyle, "LTitleSize", 6, 68, "Si&ze:", SETitleSize);
  CBTitleVisible = Make<TCheckBox>(this, TabTitleStyle, "CBTitleVisible", 6, 94, 90, 17, "&Visible");

  // Labels
  TabLabels = EdiaxisMakeSheet(this, PageAxis, "TabLabels", "Labels");
  PageLabels = Make<TPageControl>(this, TabLabels, "PageLabels", 0, 0, 284, 210);
  PageLabels->SetAlign(alClient);
  TabLabelsStyle = EdiaxisMakeSheet(this, PageLabels, "TabLabelsStyle", "Style");
  TabLabelsFormat = EdiaxisMakeSheet(this, PageLabels, "TabLabelsFormat", "Format");
  TabLabelsText = EdiaxisMakeSheet(this, PageLabels, "TabLabelsText", "Text");
  CBLabels = Make<TCheckBox>(this, TabLabelsStyle, "CBLabels", 6, 6, 90, 17, "V&isible");
  CBLabelStyle = Make<TComboFlat>(this, TabLabelsStyle, "CBLabelStyle", 50, 28, 80, 21);
  CBLabelStyle->SetStyle(csDropDownList);
  // The order of these items has to match the values of TAxisLabelStyle. FillLabels uses the style
  // as the item index and RGLabelStyleClick casts the index back, so an item inserted in the
  // middle would shift the ones after it to a wrong style.
  for (const char* s : {"Auto", "None", "Value", "Mark", "Text"}) CBLabelStyle->Items()->Add(s);
  MakeLabel(this, TabLabelsStyle, "LLabelStyle", 6, 32, "&Style:", CBLabelStyle);
  CBMultiline = Make<TCheckBox>(this, TabLabelsStyle, "CBMultiline", 6, 56, 110, 17, "Multi-lin&e");
  CBOnAxis = Make<TCheckBox>(this, TabLabelsStyle, "CBOnAxis", 6, 76, 110, 17, "Label On A&xis");
  CBRoundFirst = Make<TCheckBox>(this, TabLabelsStyle, "CBRoundFirst", 6, 96, 110, 17, "Ro&und First");
  CBAlternate = Make<TCheckBox>(this, TabLabelsStyle, "CBAlternate", 6, 116, 110, 17, "&Alternate");
  SELabelsSize = EdiaxisMakeSpin(this, TabLabelsStyle, "SELabelsSize", "UDLabelsSize", 210, 6, UDLabelsSize, 0, 1000);
  MakeLabel(this, TabLabelsStyle, "LLabelsSize", 140, 10, "Si&ze:", SELabelsSize);
  SELabelsAngle =
      EdiaxisMakeSpin(this, TabLabelsStyle, "SELabelsAngle", "UDLabelsAngle", 210, 32, UDLabelsAngle, 0, 360, 90);
  MakeLabel(this, TabLabelsStyle, "LLabelsAngle", 140, 36, "An&gle:", SELabelsAngle);
  SESepar = EdiaxisMakeSpin(this, TabLabelsStyle, "SESepar", "UDSepar", 210, 58, UDSepar, 0, 100, 10);
  MakeLabel(this, TabLabelsStyle, "LSepar", 120, 62, "Min. Se&paration %:", SESepar);
  CBLabelAlign = Make<TCheckBox>(this, TabLabelsStyle, "CBLabelAlign", 130, 96, 140, 17, "&Default Alignment");
  CBFormat = Make<TComboFlat>(this, TabLabelsFormat, "CBFormat", 6, 26, 180, 21);
  LabelAxisFormat = MakeLabel(this, TabLabelsFormat, "LabelAxisFormat", 6, 8, "Labels For&mat:", CBFormat);
  Button1 = Make<TButton>(this, TabLabelsFormat, "Button1", 190, 24, 25, 25, "...");
  CBExpo = Make<TCheckBox>(this, TabLabelsFormat, "CBExpo", 6, 56, 110, 17, "&Exponential");

  // Ticks
  TabTicks = EdiaxisMakeSheet(this, PageAxis, "TabTicks", "Ticks");
  // The pen buttons get no pen here. PageAxisChange links them to the pens of the axis that is
  // current at the time.
  BAxisPen = Make<TButtonPen>(this, TabTicks, "BAxisPen", 6, 6, 80, 25, "&Axis...");
  BTickPen = Make<TButtonPen>(this, TabTicks, "BTickPen", 6, 36, 80, 25, "T&icks...");
  SEAxisTickLength =
      EdiaxisMakeSpin(this, TabTicks, "SEAxisTickLength", "UDAxisTickLength", 124, 38, UDAxisTickLength, 0, 1000);
  MakeLabel(this, TabTicks, "LTickLen", 94, 42, "Len:", SEAxisTickLength);
  BTickInner = Make<TButtonPen>(this, TabTicks, "BTickInner", 6, 66, 80, 25, "I&nner...");
  SEInnerTicksLength =
      EdiaxisMakeSpin(this, TabTicks, "SEInnerTicksLength", "UDInnerTicksLength", 124, 68, UDInnerTicksLength, 0, 1000);
  MakeLabel(this, TabTicks, "LInnerLen", 94, 72, "Len:", SEInnerTicksLength);
  CBTickOnLabels = Make<TCheckBox>(this, TabTicks, "CBTickOnLabels", 6, 98, 140, 17, "At Labels Onl&y");
  BAxisGrid = Make<TButtonPen>(this, TabTicks, "BAxisGrid", 6, 122, 80, 25, "&Grid...");
  CBGridCentered = Make<TCheckBox>(this, TabTicks, "CBGridCentered", 94, 126, 80, 17, "C&entered");
  // Edit2 is the Z position of the grid. The similar Edit1 on the Position tab is the Z position
  // of the axis itself.
  Edit2 = EdiaxisMakeSpin(this, TabTicks, "Edit2", "UDGridZ", 200, 124, UDGridZ, 0, 100);
  MakeLabel(this, TabTicks, "LGridZ", 182, 128, "&Z:", Edit2);

  // Minor
  TabMinorTicks = EdiaxisMakeSheet(this, PageAxis, "TabMinorTicks", "Minor");
  BTickMinor = Make<TButtonPen>(this, TabMinorTicks, "BTickMinor", 6, 6, 80, 25, "&Ticks...");
  SEAxisMinorTickLen = EdiaxisMakeSpin(this, TabMinorTicks, "SEAxisMinorTickLen", "UDAxisMinorTickLen", 60, 38,
                                       UDAxisMinorTickLen, 0, 1000);
  MakeLabel(this, TabMinorTicks, "LMinorLen", 6, 42, "Length:", SEAxisMinorTickLen);
  SEMinorCount = EdiaxisMakeSpin(this, TabMinorTicks, "SEMinorCount", "UDMinorCount", 60, 66, UDMinorCount, 0, 1000);
  MakeLabel(this, TabMinorTicks, "LMinorCount", 6, 70, "&Count:", SEMinorCount);
  BMinorGrid = Make<TButtonPen>(this, TabMinorTicks, "BMinorGrid", 6, 96, 80, 25, "&Grid...");

  // Position
  TabPositions = EdiaxisMakeSheet(this, PageAxis, "TabPositions", "Position");
  // The position may lie far outside the chart on either side, so its range is -1000 to 1000,
  // whereas start, end and Z stay within 0 to 100.
  EPos = EdiaxisMakeSpin(this, TabPositions, "EPos", "UDPos", 80, 6, UDPos, -1000, 1000);
  MakeLabel(this, TabPositions, "LPos", 6, 10, "&Position %:", EPos);
  EStart = EdiaxisMakeSpin(this, TabPositions, "EStart", "UDStart", 80, 32, UDStart, 0, 100);
  MakeLabel(this, TabPositions, "LStart", 6, 36, "St&art %:", EStart);
  EEnd = EdiaxisMakeSpin(this, TabPositions, "EEnd", "UDEnd", 80, 58, UDEnd, 0, 100);
  MakeLabel(this, TabPositions, "LEnd", 6, 62, "&End %:", EEnd);
  Edit1 = EdiaxisMakeSpin(this, TabPositions, "Edit1", "UDZ", 80, 84, UDZ, 0, 100);
  MakeLabel(this, TabPositions, "LZ", 6, 88, "&Z %:", Edit1);
  CBPosUnits = Make<TComboFlat>(this, TabPositions, "CBPosUnits", 80, 112, 80, 21);
  CBPosUnits->SetStyle(csDropDownList);
  // Percent must stay item 0 and Pixels item 1: CBPosUnitsChange tests for index 1, and
  // FillPosition uses the axis's unit value as the index.
  CBPosUnits->Items()->Add("Percent");
  CBPosUnits->Items()->Add("Pixels");
  MakeLabel(this, TabPositions, "LPosUnits", 6, 116, "&Units:", CBPosUnits);
  CBOtherSide = Make<TCheckBox>(this, TabPositions, "CBOtherSide", 180, 8, 100, 17, "&Other side");
  CBHorizAxis = Make<TCheckBox>(this, TabPositions, "CBHorizAxis", 180, 30, 100, 17, "&Horizontal");

  // The handlers are attached after the controls have been built and given their first values, so
  // steps such as putting "10" into the log base box do not run them.
  LBAxes->OnClick = [this](TObject* s) { LBAxesClick(s); };
  BAdd->OnClick = [this](TObject* s) { BAddClick(s); };
  BDelete->OnClick = [this](TObject* s) { BDeleteClick(s); };
  CBShow->OnClick = [this](TObject* s) { CBShowClick(s); };
  CBAxisBeh->OnClick = [this](TObject* s) { CBAxisBehClick(s); };
  PageAxis->OnChange = [this](TObject* s) { PageAxisChange(s); };
  PageAxis->OnChanging = [this](TObject* s, bool& allow) { PageAxisChanging(s, allow); };
  CBAutomatic->OnClick = [this](TObject* s) { CBAutomaticClick(s); };
  // Both automatic boxes share one handler, which tells them apart by the sender.
  CBAutoMin->OnClick = [this](TObject* s) { CBAutoMaxClick(s); };
  CBAutoMax->OnClick = [this](TObject* s) { CBAutoMaxClick(s); };
  CBLogarithmic->OnClick = [this](TObject* s) { CBLogarithmicClick(s); };
  ELogBase->OnChange = [this](TObject* s) { ELogBaseChange(s); };
  LogE->OnClick = [this](TObject* s) { LogEClick(s); };
  BIncre->OnClick = [this](TObject* s) { BIncreClick(s); };
  BAxisMin->OnClick = [this](TObject* s) { BAxisMinClick(s); };
  BAxisMax->OnClick = [this](TObject* s) { BAxisMaxClick(s); };
  EMinOff->OnChange = [this](TObject* s) { EMinOffChange(s); };
  EMaxOff->OnChange = [this](TObject* s) { EMaxOffChange(s); };
  CBVisible->OnClick = [this](TObject* s) { CBVisibleClick(s); };
  CBInverted->OnClick = [this](TObject* s) { CBInvertedClick(s); };
  ETitle->OnChange = [this](TObject* s) { ETitleChange(s); };
  SETitleAngle->OnChange = [this](TObject* s) { SETitleAngleChange(s); };
  SETitleSize->OnChange = [this](TObject* s) { SETitleSizeChange(s); };
  CBTitleVisible->OnClick = [this](TObject* s) { CBTitleVisibleClick(s); };
  CBLabels->OnClick = [this](TObject* s) { CBLabelsClick(s); };
  CBLabelStyle->OnChange = [this](TObject* s) { RGLabelStyleClick(s); };
  CBMultiline->OnClick = [this](TObject* s) { CBMultilineClick(s); };
  CBOnAxis->OnClick = [this](TObject* s) { CBOnAxisClick(s); };
  CBRoundFirst->OnClick = [this](TObject* s) { CBRoundFirstClick(s); };
  CBAlternate->OnClick = [this](TObject* s) { CBAlternateClick(s); };
  SELabelsSize->OnChange = [this](TObject* s) { SELabelsSizeChange(s); };
  SELabelsAngle->OnChange = [this](TObject* s) { SELabelsAngleChange(s); };
  SESepar->OnChange = [this](TObject* s) { SESeparChange(s); };
  CBFormat->OnChange = [this](TObject* s) { CBFormatChange(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  CBExpo->OnClick = [this](TObject* s) { CBExpoClick(s); };
  CBLabelAlign->OnClick = [this](TObject* s) { CBLabelAlignClick(s); };
  SEAxisTickLength->OnChange = [this](TObject* s) { SEAxisTickLengthChange(s); };
  SEInnerTicksLength->OnChange = [this](TObject* s) { SEInnerTicksLengthChange(s); };
  CBTickOnLabels->OnClick = [this](TObject* s) { CBTickOnLabelsClick(s); };
  CBGridCentered->OnClick = [this](TObject* s) { CBGridCenteredClick(s); };
  Edit2->OnChange = [this](TObject* s) { Edit2Change(s); };
  SEAxisMinorTickLen->OnChange = [this](TObject* s) { SEAxisMinorTickLenChange(s); };
  SEMinorCount->OnChange = [this](TObject* s) { SEMinorCountChange(s); };
  EPos->OnChange = [this](TObject* s) { EPosChange(s); };
  EStart->OnChange = [this](TObject* s) { EStartChange(s); };
  EEnd->OnChange = [this](TObject* s) { EEndChange(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  CBPosUnits->OnChange = [this](TObject* s) { CBPosUnitsChange(s); };
  CBOtherSide->OnClick = [this](TObject* s) { CBOtherSideClick(s); };
  CBHorizAxis->OnClick = [this](TObject* s) { CBHorizAxisClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // Comes last because it puts the font editors into TabLabelsText and TabTitleText, which must
  // exist by then.
  FormCreate(this);
}

// OnDestroy is fired from this destructor because its handler calls FormDestroy, which uses
// PageAxis. Once the destructor of the derived class has finished, its members can no longer be
// used.
TFormGrafAxis::~TFormGrafAxis() { FireOnDestroy(this); }

void TFormGrafAxis::FormCreate(TObject*) {
  FillingPage = true;
  // The two font editors start without a font. FillLabels and FillTitle bind them to the fonts of
  // the current axis.
  LabelsFontEditor = EmbedFontEditor(TabLabelsText);
  TitleFontEditor = EmbedFontEditor(TabTitleText);
}

void TFormGrafAxis::FormDestroy(TObject*) {
  // The editor's tree mode may have lent the tabs to its host: they come home
  // so that they are freed with this page.
  if (PageAxis->Parent() != this) PageAxis->SetParent(this);
}

// Turns a row of LBAxes into its axis. The result is null when there is no current axis or chart,
// when nothing is selected (index -1), or when a custom index lies past the end of the axes list.
// LBAxesClick relies on that null to keep the present axis.
TChartAxis* TFormGrafAxis::AxisOfItem(int Item) const {
  TCustomAxisPanel* chart = CurrentAxis ? CurrentAxis->ParentChart() : nullptr;
  if (!chart || Item < 0) return nullptr;
  switch (Item) {
    // The list shows the standard axes as FillAxisNames names them (left,
    // right, top, bottom, depth, depth top), not in the axes list's order;
    // custom axes follow at their own index (6 on) in both.
    case 0: return chart->LeftAxis();
    case 1: return chart->RightAxis();
    case 2: return chart->TopAxis();
    case 3: return chart->BottomAxis();
    case 4: return chart->DepthAxis();
    case 5: return chart->DepthTopAxis();
    default: return Item < chart->AxesList()->Count() ? chart->AxesList()->AxisAt(Item) : nullptr;
  }
}

// The reverse of AxisOfItem. The standard axes are compared one by one because their place in the
// axes list differs from their row here; a custom axis has the same number in both. The axis must
// not be null and must still belong to a chart.
int TFormGrafAxis::ItemOfAxis(TChartAxis* Axis) const {
  TCustomAxisPanel* chart = Axis->ParentChart();
  if (Axis == chart->LeftAxis()) return 0;
  if (Axis == chart->RightAxis()) return 1;
  if (Axis == chart->TopAxis()) return 2;
  if (Axis == chart->BottomAxis()) return 3;
  if (Axis == chart->DepthAxis()) return 4;
  if (Axis == chart->DepthTopAxis()) return 5;
  return chart->AxesList()->IndexOf(Axis);
}

// Selects the axis given to the constructor and opens the first tab. Without an axis or a chart
// the page is left unfilled.
void TFormGrafAxis::FormShow(TObject*) {
  if (!CurrentAxis || !CurrentAxis->ParentChart()) return;
  TCustomAxisPanel* chart = CurrentAxis->ParentChart();
  FillingPage = true;
  FillAxisNames(chart, LBAxes->Items(), true);
  LBAxes->SetItemIndex(ItemOfAxis(CurrentAxis));
  // These two switches belong to the chart's whole set of axes and not to the selected one. That
  // is why they are filled here, once for each showing, and not again in PageAxisChange.
  CBShow->SetChecked(chart->AxisVisible());
  CBAxisBeh->SetChecked(chart->AxisBehind());
  PageAxis->SetActivePage(TabScales);
  PageLabels->SetActivePage(TabLabelsStyle);
  PageTitle->SetActivePage(TabTitleStyle);
  // Called directly, so the Scales tab is filled whether or not setting the active pages fired a
  // change event. It also lowers the flag raised above.
  PageAxisChange(this);
}

// Makes the clicked axis current and reloads the page for it. BDeleteClick calls it as well, after
// choosing a new row from code.
void TFormGrafAxis::LBAxesClick(TObject*) {
  TChartAxis* axis = AxisOfItem(LBAxes->ItemIndex());
  if (!axis) return;
  CurrentAxis = axis;
  FillingPage = true;
  PageAxisChange(this);
}

// Raised before the tab changes, so that controls changing during the switch do not write to the
// axis. PageAxisChange follows the switch and lowers the flag again.
void TFormGrafAxis::PageAxisChanging(TObject*, bool&) { FillingPage = true; }

// The common way to reload the page for CurrentAxis, used after a tab change, a new selection, an
// added axis and the first showing. Callers set CurrentAxis first; the flag is raised here too, so
// they need not do it.
void TFormGrafAxis::PageAxisChange(TObject*) {
  if (!CurrentAxis) return;
  FillingPage = true;
  // The pens are linked on each reload, including those on hidden tabs, because the current axis
  // may have changed since the last one.
  BAxisGrid->LinkPen(CurrentAxis->Grid());
  BTickMinor->LinkPen(CurrentAxis->MinorTicks());
  BTickInner->LinkPen(CurrentAxis->TicksInner());
  BTickPen->LinkPen(CurrentAxis->Ticks());
  BAxisPen->LinkPen(CurrentAxis->Axis());
  BMinorGrid->LinkPen(CurrentAxis->MinorGrid());
  TTabSheet* page = PageAxis->ActivePage();
  // Just the open tab is filled. The others are read from the axis when they are opened, so they
  // also pick up changes made elsewhere in the meantime.
  if (page == TabScales) FillScales();
  else if (page == TabTitle) FillTitle();
  else if (page == TabLabels) FillLabels();
  else if (page == TabTicks) FillTicks();
  else if (page == TabMinorTicks) FillMinor();
  else if (page == TabPositions) FillPosition();
  // The list selection decides this, so LBAxes must already point at the current axis when the
  // page is reloaded.
  BDelete->SetEnabled(IsCustomItem());
  CBVisible->SetChecked(CurrentAxis->Visible());
  CBLabelAlign->SetChecked(CurrentAxis->LabelsAlign() == alDefault);
  // Label alignment matters only on vertical axes, where labels of different
  // widths line up against the axis or away from it.
  CBLabelAlign->SetEnabled(!CurrentAxis->Horizontal() && !CurrentAxis->IsDepthAxis());
  // Lowered last: a value set after this line would be taken for an edit by the user.
  FillingPage = false;
}

// ---- Filling the tabs -----------------------------------------------------------

void TFormGrafAxis::FillScales() {
  TChartAxis* a = CurrentAxis;
  const bool dateTime = a->ShowsDateTime();
  LAxisIncre->SetCaption(AxisIncrementText(this, dateTime, a->ExactDateTime(), a->Increment(), a->AxisValuesFormat()));
  if (dateTime) {
    // The same rule as in the axis end dialog: 2.5 shows a date and a time, while 0.5 is a time of
    // day and shows no date.
    auto show = [](double v) { return v >= 1 ? DateTimeToStr(v) : TimeToStr(v); };
    LAxisMin->SetCaption(show(a->Minimum()));
    LAxisMax->SetCaption(show(a->Maximum()));
  } else {
    LAxisMin->SetCaption(FormatFloat(a->AxisValuesFormat(), a->Minimum()));
    LAxisMax->SetCaption(FormatFloat(a->AxisValuesFormat(), a->Maximum()));
  }
  // The old state is saved and put back, not simply cleared, so that a fill running inside another
  // one does not lower the flag too early for the outer one.
  const bool wasFilling = FillingScales;
  FillingScales = true;
  CBAutomatic->SetChecked(a->Automatic());
  CBAutoMax->SetChecked(a->AutomaticMaximum());
  CBAutoMin->SetChecked(a->AutomaticMinimum());
  UDMaxOff->SetPosition(a->MaximumOffset());
  UDMinOff->SetPosition(a->MinimumOffset());
  CBLogarithmic->SetChecked(a->Logarithmic());
  CBLogarithmic->SetEnabled(!a->IsDepthAxis());
  LogE->SetChecked(a->LogarithmicBase() == kE);
  // For e the box gets the 17-digit text, so that reading it back gives the same double and the
  // "e" box stays ticked. Other bases are shown in the usual short form.
  ELogBase->ShowNumber(a->LogarithmicBase(),
                       a->LogarithmicBase() == kE ? ExactEText() : FloatToStr(a->LogarithmicBase()));
  // Has to follow the two lines that set CBLogarithmic, since it reads both its tick and its
  // enabled state.
  EnableLogBase();
  CBInverted->SetChecked(a->Inverted());
  CBVisible->SetChecked(a->Visible());
  FillingScales = wasFilling;
}

// The base can be edited while the logarithmic box is both ticked and enabled. On a depth axis
// that box is disabled, so the base is closed there even if the tick is set.
void TFormGrafAxis::EnableLogBase() {
  // "e" goes with the base box, ticked or not; only typing the base in
  // disables a ticked one (ELogBaseChange).
  ELogBase->SetEnabled(CBLogarithmic->Checked() && CBLogarithmic->Enabled());
  LogE->SetEnabled(ELogBase->Enabled());
}

void TFormGrafAxis::FillTitle() {
  TChartAxis* a = CurrentAxis;
  ETitle->SetText(a->Title()->Caption());
  // The arrows are set and not the text, since the change handlers read the number from the
  // arrows.
  UDTitleAngle->SetPosition(a->Title()->Angle());
  UDTitleSize->SetPosition(a->TitleSize());
  CBTitleVisible->SetChecked(a->Title()->Visible());
  // Bound anew on each fill, because the font belongs to the title of the axis that is now
  // selected.
  TitleFontEditor->BindFont(a->Title()->Font());
}

// Loads the label settings and rebuilds the list of formats. The list cannot be built once in the
// constructor, as it depends on whether the axis shows dates and on how long a stretch it covers.
void TFormGrafAxis::FillLabels() {
  TChartAxis* a = CurrentAxis;
  CBLabels->SetChecked(a->Labels());
  CBLabelStyle->SetItemIndex(a->LabelStyle());
  CBOnAxis->SetChecked(a->LabelsOnAxis());
  CBRoundFirst->SetChecked(a->RoundFirstLabel());
  UDLabelsAngle->SetPosition(a->LabelsAngle());
  UDSepar->SetPosition(a->LabelsSeparation());
  UDLabelsSize->SetPosition(a->LabelsSize());
  CBMultiline->SetChecked(a->LabelsMultiLine());
  CBExpo->SetChecked(a->LabelsExponent());
  CBAlternate->SetChecked(a->LabelsAlternate());

  TStrings* items = CBFormat->Items();
  items->Clear();
  std::string current;
  if (a->ShowsDateTime()) {
    // The span is in days: a range of 30 offers date formats, and 0.5, which is twelve hours,
    // offers time formats. Exactly 1 still counts as time.
    const double span = a->Maximum() - a->Minimum();
    // More than a day in view: date formats; less: time formats.
    if (span > 1) {
      for (const std::string& f : {FormatSettings.ShortDateFormat, FormatSettings.LongDateFormat,
                                   std::string("yyyy-mm-dd"), std::string("mm-dd-yyyy"), std::string("dd-mm-yyyy"),
                                   std::string("ddd"), std::string("dddd"), std::string("mmm"), std::string("mmmm")})
        items->Add(f);
    } else {
      for (const std::string& f : {FormatSettings.ShortTimeFormat, FormatSettings.LongTimeFormat, std::string("hh:nn"),
                                   std::string("hh:nn:ss"), std::string("hh:nn:ss.zzz")})
        items->Add(f);
    }
    LabelAxisFormat->SetCaption(GrafMsgDateTimeFormat);
    // An empty format on the axis means the default. The default that fits the span is shown in
    // its place, and the axis itself keeps its empty format until the user picks one.
    current = a->DateTimeFormat().empty() ? DefaultDateTimeFormatFor(span) : a->DateTimeFormat();
  } else {
    AddValueFormats(items);
    LabelAxisFormat->SetCaption(GrafMsgValuesFormat);
    // Shown in the local number notation. StoreFormat turns it back, so the axis holds the neutral
    // form.
    current = LocalizeNumberFormat(a->AxisValuesFormat().empty() ? GrafMsgDefaultValueFormat : a->AxisValuesFormat());
  }
  // A format of the user's own is added to the list, so the index looked up next is found and the
  // box can select it.
  if (items->IndexOf(current) < 0) items->Add(current);
  CBFormat->SetItemIndex(items->IndexOf(current));
  CBFormat->SetText(current);
  LabelsFontEditor->BindFont(a->LabelsFont());
}

void TFormGrafAxis::FillTicks() {
  TChartAxis* a = CurrentAxis;
  UDAxisTickLength->SetPosition(a->TickLength());
  UDInnerTicksLength->SetPosition(a->TickInnerLength());
  CBTickOnLabels->SetChecked(a->TickOnLabelsOnly());
  CBGridCentered->SetChecked(a->GridCentered());
  // A fractional position is rounded for display alone. The axis keeps its exact value until the
  // user changes the box.
  UDGridZ->SetPosition(RoundToInt(a->Grid()->ZPosition()));
}

void TFormGrafAxis::FillMinor() {
  UDAxisMinorTickLen->SetPosition(CurrentAxis->MinorTickLength());
  UDMinorCount->SetPosition(CurrentAxis->MinorTickCount());
}

// The spin boxes hold whole numbers, so a start of 33.3 appears as 33. Filling runs under the
// flag, which keeps that rounded number from being written back to the axis.
void TFormGrafAxis::FillPosition() {
  TChartAxis* a = CurrentAxis;
  UDPos->SetPosition(RoundToInt(a->PositionPercent()));
  UDStart->SetPosition(RoundToInt(a->StartPosition()));
  UDEnd->SetPosition(RoundToInt(a->EndPosition()));
  UDZ->SetPosition(RoundToInt(a->ZPosition()));
  CBPosUnits->SetItemIndex(a->PositionUnits());
  const bool custom = IsCustomItem();
  CBOtherSide->SetChecked(a->OtherSide());
  // Only custom axes may change side or direction: the standard ones are
  // fixed by what they are.
  CBOtherSide->SetEnabled(custom);
  CBHorizAxis->SetChecked(a->Horizontal());
  CBHorizAxis->SetEnabled(custom);
}

// ---- Scales ---------------------------------------------------------------------------

void TFormGrafAxis::CBAutomaticClick(TObject*) {
  if (Quiet()) return;
  // The axis is asked again on the next line, so what follows depends on the state it took and not
  // on the tick. When it is automatic the range is worked out anew; when not, both ends are
  // released from automatic one by one.
  CurrentAxis->SetAutomatic(CBAutomatic->Checked());
  if (CurrentAxis->Automatic()) {
    CurrentAxis->UpdateMinMax();
  } else {
    CurrentAxis->SetAutomaticMaximum(false);
    CurrentAxis->SetAutomaticMinimum(false);
  }
  // Reloads the tab because the two automatic boxes and the range texts change along with this
  // switch.
  FillScales();
}

// Changes one end and leaves the other alone, then has the axis work out its range again before
// the new limits are shown.
void TFormGrafAxis::CBAutoMaxClick(TObject* Sender) {
  if (Quiet()) return;
  if (Sender == CBAutoMax) CurrentAxis->SetAutomaticMaximum(CBAutoMax->Checked());
  else CurrentAxis->SetAutomaticMinimum(CBAutoMin->Checked());
  CurrentAxis->UpdateMinMax();
  FillScales();
}

// Lets the user type one end of the range. The dialog works on a copy of the value, so the axis
// stays untouched until OK, and Cancel needs nothing undone.
void TFormGrafAxis::EditAxisEnd(bool Maximum) {
  if (!CurrentAxis) return;
  auto* chart = dynamic_cast<TCustomChart*>(CurrentAxis->ParentChart());
  std::unique_ptr<TAxisMaxMin> dialog(new TAxisMaxMin(this));
  const std::string caption = (Maximum ? GrafMsgMaximum : GrafMsgMinimum) + " " +
                              (chart ? chart->AxisDisplayName(CurrentAxis) : CurrentAxis->DisplayName());
  dialog->SetCaption(caption);
  // Wide enough for its caption: the window system cuts a long one (an
  // axis title such as "2 theta (deg)") short in the middle.
  const int captionWidth = dialog->Canvas()->TextWidth(caption) * 3 / 2 + 120;
  // Widens the dialog but does not narrow it. A caption 200 pixels wide asks for 200 * 3 / 2 + 120
  // = 420 and gets it; one of 80 asks for 240, which is the width the dialog already has.
  if (dialog->ClientWidth() < captionWidth) dialog->SetClientWidth(captionWidth);
  dialog->IsDateTime = CurrentAxis->ShowsDateTime();
  dialog->Value = Maximum ? CurrentAxis->Maximum() : CurrentAxis->Minimum();
  if (dialog->ShowModal() != mrOk) return;
  if (Maximum) {
    CurrentAxis->SetMaximum(dialog->Value);
    // A typed end is no longer automatic. No fill flag is raised here, so unticking the box can
    // run its own click handler, which switches the automatic end off on the axis.
    CBAutoMax->SetChecked(false);
  } else {
    CurrentAxis->SetMinimum(dialog->Value);
    CBAutoMin->SetChecked(false);
  }
  FillScales();
}

void TFormGrafAxis::BAxisMaxClick(TObject*) { EditAxisEnd(true); }
void TFormGrafAxis::BAxisMinClick(TObject*) { EditAxisEnd(false); }

// Works like EditAxisEnd: the increment and the exact flag are copied into the dialog and written
// back only after OK. The texts on the tab are then refreshed from the axis.
void TFormGrafAxis::BIncreClick(TObject*) {
  if (!CurrentAxis) return;
  auto* chart = dynamic_cast<TCustomChart*>(CurrentAxis->ParentChart());
  std::unique_ptr<TAxisIncrement> dialog(new TAxisIncrement(this));
  dialog->SetCaption(
      Format(GrafMsgDesiredSIncrement, {chart ? chart->AxisDisplayName(CurrentAxis) : CurrentAxis->DisplayName()}));
  dialog->IsDateTime = CurrentAxis->ShowsDateTime();
  dialog->ExactDateTime = CurrentAxis->ExactDateTime();
  dialog->Increment = CurrentAxis->Increment();
  // The list of date steps opens on the one nearest to the present increment, as that increment
  // need not be equal to a listed step.
  dialog->StepIndex = NearestDateTimeStepIndex(CurrentAxis->Increment());
  if (dialog->ShowModal() != mrOk) return;
  CurrentAxis->SetIncrement(dialog->Increment);
  CurrentAxis->SetExactDateTime(dialog->ExactDateTime);
  FillScales();
}

// Switches the scale and then lets the base box follow. The axis may refuse with an AxisException,
// and then both the axis and the box go back to linear.
void TFormGrafAxis::CBLogarithmicClick(TObject*) {
  if (Quiet()) return;
  try {
    CurrentAxis->SetLogarithmic(CBLogarithmic->Checked());
  } catch (const AxisException&) {
    // The axis refused: back to linear before the error shows.
    CurrentAxis->SetLogarithmic(false);
    // Unticking the box from code must not count as another click by the user, so the flag is up
    // while it happens.
    const bool was = FillingScales;
    FillingScales = true;
    CBLogarithmic->SetChecked(false);
    FillingScales = was;
    EnableLogBase();
    // The base box was brought in line just above, because the line at the end of the method is
    // not reached once the error is passed on.
    throw;
  }
  EnableLogBase();
}

// Runs while the user is typing, so it meets half-finished numbers. On the way to "10" the text
// "1" is turned away by the test below and the old base stays; then 10 is stored.
void TFormGrafAxis::ELogBaseChange(TObject*) {
  if (Quiet()) return;
  const TTypedNumber typed = BoxNumber(ELogBase, TNumberRule::Double());
  // A text that does not read as a number falls back to the base the axis already has, so it
  // changes nothing there. Written as !(base > 0), the test that follows also catches NaN, which
  // base <= 0 would let through.
  const double base = typed.Ok ? typed.Value : CurrentAxis->LogarithmicBase();
  // No base at or below 0 and no base of 1: every position would be NaN.
  if (!(base > 0) || base == 1) return;
  CurrentAxis->SetLogarithmicBase(base);
  const bool was = FillingScales;
  FillingScales = true;
  // Follows the typed base under the flag: ticked when it is exactly e, cleared for other values.
  LogE->SetChecked(base == kE);
  FillingScales = was;
  // While ticked, the "e" box is disabled, as the base already is e. Typing another base clears
  // the tick and opens the box again.
  LogE->SetEnabled(ELogBase->Enabled() && !LogE->Checked());
}

// Unticking is ignored, since it names no other base to use. Ticking puts e into the base box and
// sets no base on the axis itself; ELogBaseChange is the place that stores it.
void TFormGrafAxis::LogEClick(TObject*) {
  if (Quiet() || !LogE->Checked()) return;
  ELogBase->ShowNumber(kE, ExactEText());
  LogE->SetEnabled(false);
}

// Like the other number handlers below, it takes the value from the up-down, whose limits were set
// in the constructor, and not from the text.
void TFormGrafAxis::EMinOffChange(TObject*) {
  if (!Quiet()) CurrentAxis->SetMinimumOffset(UDMinOff->Position());
}

void TFormGrafAxis::EMaxOffChange(TObject*) {
  if (!Quiet()) CurrentAxis->SetMaximumOffset(UDMaxOff->Position());
}

// Concerns the current axis alone, unlike CBShowClick, which switches the chart's whole set of
// axes.
void TFormGrafAxis::CBVisibleClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetVisible(CBVisible->Checked());
}

void TFormGrafAxis::CBInvertedClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetInverted(CBInverted->Checked());
}

// ---- Title -------------------------------------------------------------------------------

void TFormGrafAxis::ETitleChange(TObject*) {
  if (!Quiet()) CurrentAxis->Title()->SetCaption(ETitle->Text());
}

void TFormGrafAxis::SETitleAngleChange(TObject*) {
  if (!Quiet()) CurrentAxis->Title()->SetAngle(UDTitleAngle->Position());
}

// The size goes through the axis and not through its Title(), unlike the caption, angle and
// visibility next to it.
void TFormGrafAxis::SETitleSizeChange(TObject*) {
  if (!Quiet()) CurrentAxis->SetTitleSize(UDTitleSize->Position());
}

void TFormGrafAxis::CBTitleVisibleClick(TObject*) {
  if (!Quiet()) CurrentAxis->Title()->SetVisible(CBTitleVisible->Checked());
}

// ---- Labels ------------------------------------------------------------------------------

void TFormGrafAxis::CBLabelsClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetLabels(CBLabels->Checked());
}

// An index of -1 means that nothing is selected and has no matching style, so it must not reach
// the cast. Item 2, "Value", becomes the style with the value 2.
void TFormGrafAxis::RGLabelStyleClick(TObject*) {
  if (!Quiet() && CBLabelStyle->ItemIndex() >= 0)
    CurrentAxis->SetLabelStyle(static_cast<TAxisLabelStyle>(CBLabelStyle->ItemIndex()));
}

void TFormGrafAxis::CBMultilineClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetLabelsMultiLine(CBMultiline->Checked());
}

void TFormGrafAxis::CBOnAxisClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetLabelsOnAxis(CBOnAxis->Checked());
}

void TFormGrafAxis::CBRoundFirstClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetRoundFirstLabel(CBRoundFirst->Checked());
}

void TFormGrafAxis::CBAlternateClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetLabelsAlternate(CBAlternate->Checked());
}

void TFormGrafAxis::SELabelsSizeChange(TObject*) {
  if (!Quiet()) CurrentAxis->SetLabelsSize(UDLabelsSize->Position());
}

void TFormGrafAxis::SELabelsAngleChange(TObject*) {
  if (!Quiet()) CurrentAxis->SetLabelsAngle(UDLabelsAngle->Position());
}

void TFormGrafAxis::SESeparChange(TObject*) {
  if (!Quiet()) CurrentAxis->SetLabelsSeparation(UDSepar->Position());
}

// An axis keeps a date-time format and a number format separately, and the kind of axis picks the
// one to write. Number formats are turned back from the local notation that FillLabels used for
// display, while date-time formats go in as typed.
void TFormGrafAxis::StoreFormat(const std::string& Text) {
  if (CurrentAxis->ShowsDateTime()) CurrentAxis->SetDateTimeFormat(Text);
  else CurrentAxis->SetAxisValuesFormat(DelocalizeNumberFormat(Text));
}

void TFormGrafAxis::CBFormatChange(TObject*) {
  if (Quiet()) return;
  const int i = CBFormat->ItemIndex();
  // The text of the box wins, so a format that is not in the list can be typed. The selected item
  // is used only when the text is empty.
  StoreFormat(i >= 0 && CBFormat->Text().empty() ? CBFormat->Items()->Strings(i) : CBFormat->Text());
}

void TFormGrafAxis::Button1Click(TObject*) {
  if (!CurrentAxis) return;
  const std::string format = TFormatEditor::EditFormat(this, CBFormat->Text(), CurrentAxis->ShowsDateTime());
  // The format is shown and also stored directly, so the axis receives it whether or not setting
  // the text fires the change handler.
  CBFormat->SetText(format);
  StoreFormat(format);
}

void TFormGrafAxis::CBExpoClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetLabelsExponent(CBExpo->Checked());
}

// The box knows two states: ticked stores alDefault, cleared stores alOpposite.
void TFormGrafAxis::CBLabelAlignClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetLabelsAlign(CBLabelAlign->Checked() ? alDefault : alOpposite);
}

// ---- Ticks ------------------------------------------------------------------------------

void TFormGrafAxis::SEAxisTickLengthChange(TObject*) {
  if (!Quiet()) CurrentAxis->SetTickLength(UDAxisTickLength->Position());
}

void TFormGrafAxis::SEInnerTicksLengthChange(TObject*) {
  if (!Quiet()) CurrentAxis->SetTickInnerLength(UDInnerTicksLength->Position());
}

void TFormGrafAxis::CBTickOnLabelsClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetTickOnLabelsOnly(CBTickOnLabels->Checked());
}

void TFormGrafAxis::CBGridCenteredClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetGridCentered(CBGridCentered->Checked());
}

// Moves the grid lines in depth and leaves the axis where it is; Edit1Change moves the axis.
void TFormGrafAxis::Edit2Change(TObject*) {
  if (!Quiet()) CurrentAxis->Grid()->SetZPosition(UDGridZ->Position());
}

void TFormGrafAxis::SEAxisMinorTickLenChange(TObject*) {
  if (!Quiet()) CurrentAxis->SetMinorTickLength(UDAxisMinorTickLen->Position());
}

void TFormGrafAxis::SEMinorCountChange(TObject*) {
  if (!Quiet()) CurrentAxis->SetMinorTickCount(UDMinorCount->Position());
}

// ---- Position ----------------------------------------------------------------------------

void TFormGrafAxis::EPosChange(TObject*) {
  if (!Quiet()) CurrentAxis->SetPositionPercent(UDPos->Position());
}

// Keeps the start below the end. With the end at 80, a start of 80 or 95 is not stored and the box
// returns to the axis's own start, rounded; 79 is accepted.
void TFormGrafAxis::EStartChange(TObject*) {
  if (Quiet()) return;
  const int start = UDStart->Position();
  if (start >= CurrentAxis->EndPosition()) UDStart->SetPosition(RoundToInt(CurrentAxis->StartPosition()));
  else CurrentAxis->SetStartPosition(start);
}

// The counterpart of EStartChange. With the start at 20, an end of 20 is turned back and 21 is
// accepted, so the axis keeps some length.
void TFormGrafAxis::EEndChange(TObject*) {
  if (Quiet()) return;
  const int end = UDEnd->Position();
  if (end > CurrentAxis->StartPosition()) CurrentAxis->SetEndPosition(end);
  else UDEnd->SetPosition(RoundToInt(CurrentAxis->EndPosition()));
}

void TFormGrafAxis::Edit1Change(TObject*) {
  if (!Quiet()) CurrentAxis->SetZPosition(UDZ->Position());
}

void TFormGrafAxis::CBPosUnitsChange(TObject*) {
  // Item 1 means pixels; the other item, and an empty selection too, gives percent.
  if (!Quiet()) CurrentAxis->SetPositionUnits(CBPosUnits->ItemIndex() == 1 ? muPixels : muPercent);
}

void TFormGrafAxis::CBOtherSideClick(TObject*) {
  if (!Quiet()) CurrentAxis->SetOtherSide(CBOtherSide->Checked());
}

void TFormGrafAxis::CBHorizAxisClick(TObject*) {
  if (Quiet()) return;
  // Indexes 0 to 5 are the standard axes, whose direction is fixed. The box is disabled for them
  // in FillPosition, and this holds the rule here as well. An axis not found in the list, at -1,
  // is turned away too.
  if (CurrentAxis->ParentChart()->AxesList()->IndexOf(CurrentAxis) < 6) return;
  CurrentAxis->SetHorizontal(CBHorizAxis->Checked());
  // An optional callback that lets a host react to the new direction. It comes after the change,
  // so the host sees the axis as it now is.
  if (OrientationChanged) OrientationChanged(CurrentAxis);
}

// ---- The chart's axes ----------------------------------------------------------------------

void TFormGrafAxis::BAddClick(TObject*) {
  // The current axis is the way to the chart, so without one there is no place to add to.
  if (!CurrentAxis) return;
  TCustomAxisPanel* chart = CurrentAxis->ParentChart();
  // The new axis is created inside the chart's collection of custom axes, which keeps it; this
  // page holds a plain pointer and does not free it here.
  CurrentAxis = new TChartAxis(chart->CustomAxes());
  FillingPage = true;
  FillAxisNames(chart, LBAxes->Items(), true);
  // Needs the refilled list, since the new axis has a row there only after FillAxisNames has run.
  LBAxes->SetItemIndex(ItemOfAxis(CurrentAxis));
  PageAxisChange(this);
}

void TFormGrafAxis::BDeleteClick(TObject*) {
  if (!CurrentAxis || !IsCustomItem()) return;
  // The row is noted before the list changes, as it is needed again for the new selection.
  const int item = LBAxes->ItemIndex();
  TChartAxis* axis = CurrentAxis;
  // The page moves to the left axis before the delete, so CurrentAxis does not point at a freed
  // axis while the list is rebuilt.
  CurrentAxis = CurrentAxis->ParentChart()->LeftAxis();
  // The chart has to be fetched through the axis before that axis is gone; it is used three steps
  // later.
  TCustomAxisPanel* chart = axis->ParentChart();
  delete axis;
  LBAxes->Items()->Delete(item);
  // The remaining custom axes are renumbered.
  FillAxisNames(chart, LBAxes->Items(), true);
  // Selects the row above the deleted one. Custom axes start at row 6, so the result is at least
  // 5, the depth top axis, and the list is not left without a selection.
  LBAxes->SetItemIndex(item - 1);
  // Called directly to make the selected axis current. The reload also links the pen buttons to
  // its pens, which until now still referred to those of the deleted axis.
  LBAxesClick(this);
  chart->Invalidate();
}

void TFormGrafAxis::CBShowClick(TObject*) {
  if (!Quiet()) CurrentAxis->ParentChart()->AxesList()->SetVisible(CBShow->Checked());
}

// Chart-wide like CBShowClick: it goes to the axes list, so the selected axis makes no difference
// beyond naming the chart.
void TFormGrafAxis::CBAxisBehClick(TObject*) {
  if (!Quiet()) CurrentAxis->ParentChart()->AxesList()->SetBehind(CBAxisBeh->Checked());
}

void RegisterAxisPageClasses() { RegisterClasses({&TFormGrafAxis::StaticClass(), &TAxisMaxMin::StaticClass()}); }
