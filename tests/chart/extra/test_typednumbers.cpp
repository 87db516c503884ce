// Every number box of the chart library's windows that reads a typed number
// (the axis and increment dialogs, the function options, the series editors
// that read at every change, the data grid), tried on a desktop whose decimal
// separator is the point and on one whose separator is the comma: the
// desktop's separator is a decimal separator, "1,250" on a point desktop (a
// thousand and more, or one and a quarter) is refused, never taken as
// either, and a refusal names the
// field as the window shows it (its label) and quotes the text, where once
// it said "'x' is not a valid floating point value" of no box. Nothing is
// stored from a refused text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/attribute_editors/axis_increment_dialog.h"
#include "chart/editor/common/chart_grid.h"
#include "chart/editor/function_editors/bollinger_function_editor.h"
#include "chart/editor/function_editors/custom_function_editor.h"
#include "chart/editor/function_editors/exp_average_function_editor.h"
#include "chart/editor/pages/axis_page.h"
#include "chart/editor/pages/function_source_page.h"
#include "chart/editor/series_editors/contour_series_editor.h"
#include "chart/editor/series_editors/map_series_editor.h"
#include "chart/editor/series_editors/pie_series_editor.h"
#include "chart/extra/registration.h"
#include "chart/extra/series/box_plot_series.h"
#include "chart/extra/series/volume_pipe_series.h"
#include "chart/extra/series_editors/box_plot_series_editor.h"
#include "chart/extra/series_editors/volume_pipe_series_editor.h"
#include "chart/series/contour_series.h"
#include "chart/series/functions.h"
#include "chart/series/line_series.h"
#include "chart/series/map_series.h"
#include "chart/series/pie_series.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/controls/typednumbers.h"
#include "support/dialogresponder.h"
#include "support/editorhost.h"
#include "support/gui/guitest.h"

using editorhost::Find;

namespace {

// A number box of a window: shown, with what makes the window read it and
// what it stores.
struct TBox {
  TClass Window;  // the window's class, that holds the box
  std::function<TEdit*()> Open;
  std::function<void(TEdit*)> Read;  // after the text is set (a live box reads as it changes)
  std::function<double()> Stored;
  std::string Field;  // as the window shows it
  bool Integer = false;
  bool Says = true;  // a refusal is said (a silent box only leaves its value)
  double Start = 4;  // what the box shows when opened
  // A number this box takes written with the comma, which on a point desktop reads two ways.
  std::string TwoWays = "1,250";
  double TwoWaysValue = 1.25;
  // What the window's own message says before the refusal.
  std::string Before = "";
};

class ChartTypedNumbers : public editorhost::TEditorHostTest {
protected:
  ChartTypedNumbers() : TEditorHostTest({.ChartName = "Chart1", .View3D = false}) {}
  void RegisterTypes() override { RegisterExtraSeriesTypes(); }
  void TearDown() override {
    SetDesktopDecimalSeparator(0);
    Dialog.reset();
    TEditorHostTest::TearDown();
  }

  // A modal dialog shown as the chart editor shows it, kept until the next.
  template <class T>
  T* Show(const std::function<void(T&)>& Set) {
    Dialog.reset();
    auto* d = new T(nullptr);
    Dialog.reset(d);
    Set(*d);
    d->Show();
    guitest::ProcessEvents();
    return d;
  }

  std::vector<TBox> Boxes() {
    std::vector<TBox> b;
    auto click = [](TCustomForm* f, const char* Button) { Find<TButton>(f, Button)->Click(); };
    b.push_back({&TAxisMaxMin::StaticClass(),
                 [this] { return Find<TEdit>(Show<TAxisMaxMin>([](TAxisMaxMin& d) { d.Value = 4; }), "EMaximum"); },
                 [click, this](TEdit*) { click(Dialog.get(), "BitBtn1"); },
                 [this] {
                   auto* d = static_cast<TAxisMaxMin*>(Dialog.get());
                   return d->ModalResult() == mrOk ? d->Value : 4.0;
                 },
                 "Value"});
    b.back().Before = "Incorrect value. Reason: ";
    b.push_back(
        {&TAxisIncrement::StaticClass(),
         [this] { return Find<TEdit>(Show<TAxisIncrement>([](TAxisIncrement& d) { d.Increment = 4; }), "ECustom"); },
         [click, this](TEdit*) { click(Dialog.get(), "BOk"); },
         [this] {
           auto* d = static_cast<TAxisIncrement*>(Dialog.get());
           return d->ModalResult() == mrOk ? d->Increment : 4.0;
         },
         "Increment"});
    b.push_back({&TFormGrafAxis::StaticClass(),
                 [this] {
                   Chart->LeftAxis()->SetLogarithmicBase(4);
                   auto* page = new TFormGrafAxis(Host.get(), Chart->LeftAxis());
                   EmbedFormInSheet(page, Sheet);
                   return Find<TEdit>(page, "ELogBase");
                 },
                 [](TEdit*) {}, [this] { return Chart->LeftAxis()->LogarithmicBase(); }, "Log Base", false, false});
    b.push_back({&TCustomFunctionEditor::StaticClass(),
                 [this] {
                   auto* s = Add<TLineSeries>(Fresh("F1"));
                   auto* f =
                       static_cast<TCustomGrafFunction*>(CreateSeriesFunction(s, &TCustomGrafFunction::StaticClass()));
                   s->AssignFunction(f);
                   f->SetPeriod(4);
                   FuncPage = new TGrafFuncEditor(Host.get());
                   EmbedFormInSheetWithTag(FuncPage, Sheet, s);
                   return Find<TEdit>(FuncPage->OptionsEditor(), "EStep");
                 },
                 [this](TEdit*) { FuncPage->ApplyButton()->Click(); },
                 [this] { return static_cast<TCustomGrafFunction*>(Current->FunctionType())->Period(); }, "Step"});
    auto function = [this](TClass Class, const char* Name, const char* Box, const char* Start) {
      return [=, this] {
        auto* s = Add<TLineSeries>(Fresh(Name));
        s->AssignFunction(CreateSeriesFunction(s, Class));
        FuncPage = new TGrafFuncEditor(Host.get());
        EmbedFormInSheetWithTag(FuncPage, Sheet, s);
        auto* box = Find<TEdit>(FuncPage->OptionsEditor(), Box);
        box->SetText(Start);
        FuncPage->ApplyButton()->Click();
        return box;
      };
    };
    b.push_back({&TBollingerFuncEditor::StaticClass(), function(&TBollingerFunction::StaticClass(), "B1", "Edit1", "4"),
                 [this](TEdit*) { FuncPage->ApplyButton()->Click(); },
                 [this] { return static_cast<TBollingerFunction*>(Current->FunctionType())->Deviation(); },
                 "Deviation"});
    b.push_back({&TExpAveFuncEditor::StaticClass(), function(&TExpAverageFunction::StaticClass(), "E1", "Edit1", "0.4"),
                 [this](TEdit*) { FuncPage->ApplyButton()->Click(); },
                 [this] { return static_cast<TExpAverageFunction*>(Current->FunctionType())->Weight(); }, "Weight",
                 false, true, 0.4, "0,125", 0.125});
    b.push_back({&TContourSeriesEditor::StaticClass(),
                 [this] {
                   auto* contour = Add<TContourSeries>(Fresh("C1"));
                   contour->SetAutomaticLevels(false);
                   contour->Levels()->AddLevel(clRed, 4);
                   return Find<TEdit>(Open<TContourSeriesEditor>(contour), "EValue");
                 },
                 [](TEdit*) {},
                 [this] { return static_cast<TContourSeries*>(Current)->Levels()->GetLevel(0)->UpToValue(); },
                 "the value of level 0"});
    b.push_back({&TMapSeriesEditor::StaticClass(),
                 [this] {
                   auto* map = Add<TMapSeries>(Fresh("M1"));
                   map->Shapes()->AddPolygon()->SetZ(4);
                   return Find<TEdit>(Open<TMapSeriesEditor>(map), "EditZ");
                 },
                 [](TEdit*) {}, [this] { return static_cast<TMapSeries*>(Current)->Shapes()->Polygon(0)->Z(); }, "Z"});
    b.push_back({&TPieSeriesEditor::StaticClass(),
                 [this] {
                   auto* pie = Add<TPieSeries>(Fresh("P1"));
                   pie->OtherSlice()->SetValue(4);
                   auto* form = Open<TPieSeriesEditor>(pie);
                   Find<TComboBox>(form, "CBOther")->UserSelected(poBelowValue);
                   return Find<TEdit>(form, "EOtherValue");
                 },
                 [](TEdit*) {}, [this] { return static_cast<TPieSeries*>(Current)->OtherSlice()->Value(); }, "Value"});
    b.push_back({&TBoxSeriesEditor::StaticClass(),
                 [this] {
                   auto* box = Add<TBoxSeries>(Fresh("X1"));
                   box->SetWhiskerLength(4);
                   return Find<TEdit>(Open(box), "ELength");
                 },
                 [](TEdit*) {}, [this] { return static_cast<TBoxSeries*>(Current)->WhiskerLength(); }, "Length"});
    b.push_back({&TVolumePipeSeriesEditor::StaticClass(),
                 [this] {
                   auto* pipe = Add<TVolumePipeSeries>(Fresh("V1"));
                   pipe->SetConePercent(4);
                   return Find<TEdit>(Open(pipe), "Edit2");
                 },
                 [](TEdit*) {},
                 [this] { return static_cast<double>(static_cast<TVolumePipeSeries*>(Current)->ConePercent()); },
                 "Cone percent", true});
    b.push_back({&TCustomChartGrid::StaticClass(),
                 [this] {
                   auto* line = Add<TLineSeries>(Fresh("G1"));
                   for (double y : {4.0, 5.0}) line->AddSingleValue(y);
                   Grid = new TChartGrid(Host.get());
                   Grid->SetParent(Sheet);
                   Grid->SetBounds(0, 0, 300, 200);
                   Grid->SetSeries(line);
                   Grid->SetCol(2);
                   Grid->SetRow(Grid->FixedRows());
                   Grid->SetFocus();
                   guitest::Key(Grid, VK_F2);
                   return static_cast<TEdit*>(Grid->InplaceEditor());
                 },
                 [this](TEdit*) { guitest::Key(Grid->InplaceEditor(), VK_RETURN, "\r"); },
                 [this] { return Current->YValues()->GetValue(0); }, "Y of G1, row 0"});
    return b;
  }

  // A name no series of the test has had yet (every case adds its own); the
  // series added last is Current.
  std::string Fresh(const std::string& Name) { return Name + "_" + std::to_string(++FCount); }
  template <class T>
  T* Add(const std::string& Name) {
    T* s = TEditorHostTest::Add<T>(Name);
    s->SetTitle(Name.substr(0, Name.find('_')));
    Current = s;
    return s;
  }

  std::unique_ptr<TCustomForm> Dialog;
  TGrafFuncEditor* FuncPage = nullptr;
  TChartGrid* Grid = nullptr;
  TChartSeries* Current = nullptr;
  int FCount = 0;
};

TEST_F(ChartTypedNumbers, EveryBoxTakesTheDesktopsNumberAndRefusesOtherTextsByTheFieldsName) {
  int tried = 0;
  for (const char desktop : {'.', ','}) {
    SetDesktopDecimalSeparator(desktop);
    for (const TBox& box : Boxes()) {
      // The desktop's number; and one that reads two ways on a point desktop.
      const std::string number = std::string(box.Integer ? "2" : "0") + desktop + (box.Integer ? "0" : "5");
      struct TText {
        std::string Text;
        double Stored;  // NAN: refused
      };
      const TText texts[] = {
          {number, box.Integer ? 2 : 0.5},
          {box.Integer ? "2,000" : box.TwoWays, desktop == '.' ? NAN
                                                : box.Integer  ? 2
                                                               : box.TwoWaysValue},
          {"12abc", NAN},
      };
      for (const TText& t : texts) {
        SCOPED_TRACE(box.Window->Name() + " on a '" + desktop + "' desktop, " + t.Text);
        ++tried;
        TEdit* edit = box.Open();
        ASSERT_NE(edit, nullptr);
        bool held = false;
        for (TComponent* c = edit; c && !held; c = c->Owner()) held = c->InheritsFrom(box.Window);
        EXPECT_TRUE(held) << "the box is the window's";
        ASSERT_EQ(box.Stored(), box.Start);
        TDialogResponder said;
        std::string raised;
        try {
          edit->SetText(t.Text);
          box.Read(edit);
        } catch (const EConvertError& e) {
          raised = e.Message();
        }
        guitest::ProcessEvents();
        if (!std::isnan(t.Stored)) {
          EXPECT_EQ(box.Stored(), t.Stored);
          EXPECT_EQ(raised, "");
          EXPECT_EQ(said.Count(), 0u) << said.Last().Text;
          continue;
        }
        EXPECT_EQ(box.Stored(), box.Start) << "nothing stored";
        const std::string message = raised.empty() && said.Count() ? said.Last().Text : raised;
        if (!box.Says) {
          EXPECT_EQ(message, "");
          continue;
        }
        EXPECT_EQ(said.Count() + (raised.empty() ? 0 : 1), 1u) << message;
        EXPECT_EQ(message.rfind(box.Before + MessageQuote(t.Text) + " in " + box.Field + " ", 0), 0u) << message;
      }
    }
  }
  EXPECT_EQ(tried, 2 * 12 * 3);
}

}  // namespace
