// The form the chart editor tests embed their editors in: a chart and, beside
// it, the sheet an editor form fills as the chart editor's pages fill theirs.
// The fixture built on it starts the window system, registers the editor
// library (and what the test program adds), fixes the program-wide number
// formats and finds, opens and hosts editor forms as the series and tools
// pages do.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/pages/series_page.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/stdctrls.h"

namespace editorhost {

// The control (or component) of that name owned by Owner, as a T; a failure
// when there is none.
template <class T>
T* Find(TComponent* Owner, const char* Name) {
  T* c = Owner ? dynamic_cast<T*>(Owner->FindComponent(Name)) : nullptr;
  EXPECT_NE(c, nullptr) << Name;
  return c;
}

// The window system (offscreen in tests) and the editor library's
// registrations.
void EnsureEditor();

// Typing into an edit, then leaving it.
void TypeAndLeave(TEdit* Edit, const std::string& Text);

struct TBounds {
  int Left, Top, Width, Height;
};

struct THostLayout {
  TBounds Form{20, 20, 800, 500};
  TBounds Chart{0, 0, 280, 200};
  TBounds Sheet{300, 0, 480, 320};
  std::string ChartName{};  // none unless given
  bool View3D = true;
};

// The host form, shown, with its chart and sheet.
std::unique_ptr<TForm> MakeHost(const THostLayout& Layout, TChart*& Chart, TPanel*& Sheet);

// The editor form of that class name, made on Owner and embedded client-wide
// in Sheet with Element in Tag, as the series and tools pages embed one;
// nullptr when no form class has that name.
TCustomForm* EmbedEditorOfClass(const std::string& ClassName, TObject* Element, TComponent* Owner, TWinControl* Sheet);

// The window system and the editor library's registrations, with the
// program-wide formats fixed ("." decimal, "," thousands, "dd/mm/yyyy",
// "hh:nn:ss") and a desktop whose decimal separator is the point for each
// test, given back after it.
class TEditorTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Registrations of the test's own, after the editor library's.
  virtual void RegisterTypes() {}

private:
  TFormatSettings FSaved;
};

// The host form made for each test and freed after it.
class TEditorHostTest : public TEditorTest {
protected:
  explicit TEditorHostTest(THostLayout Layout = {}) : FLayout(std::move(Layout)) {}

  void SetUp() override;
  void TearDown() override;

  // A series of type T named Name on the chart.
  template <class T>
  T* Add(const std::string& Name = "S1") {
    auto* s = new T(Host.get());
    s->SetName(Name);
    s->SetParentChart(Chart);
    return s;
  }
  TChartSeries* AddOfClass(TClass Class, const std::string& Name);
  // A tool on the chart.
  template <class T>
  T* AddTool() {
    auto* t = new T(Host.get());
    Chart->Tools()->AddTool(t);
    return t;
  }
  TGrafCustomTool* AddTool(TClass Class);

  // The element's editor form, found by the class name it answers.
  TCustomForm* Open(TCustomChartElement* Element);
  TCustomForm* Open(const std::string& ClassName, TObject* Element) {
    return EmbedEditorOfClass(ClassName, Element, Host.get(), Sheet);
  }
  // An editor form of class T on the element, as a page embeds its tabs.
  template <class T>
  T* Open(TObject* Element) {
    auto* form = new T(Host.get());
    EmbedEditorForm(form, Sheet, Element);
    return form;
  }

  // The series page on the series (the page opened before is freed), fed by
  // a series list on the host; the series' editor form in "Format".
  TCustomForm* OpenPage(TChartSeries* Series);
  void ClosePage();
  // The captions of the page's visible tabs.
  std::vector<std::string> Tabs() const;
  // The form of class T on the page's tab of that caption.
  template <class T>
  T* TabForm(const std::string& Caption) const {
    for (int i = 0; i < Page->PageSeries->PageCount(); ++i) {
      TTabSheet* tab = Page->PageSeries->Pages(i);
      if (tab->Caption() != Caption) continue;
      for (int c = 0; c < tab->ControlCount(); ++c)
        if (auto* f = dynamic_cast<T*>(tab->Controls(c))) return f;
    }
    return nullptr;
  }

  std::unique_ptr<TForm> Host;
  TChart* Chart = nullptr;
  TPanel* Sheet = nullptr;
  TFormGrafSeries* Page = nullptr;

private:
  THostLayout FLayout;
};

}  // namespace editorhost
