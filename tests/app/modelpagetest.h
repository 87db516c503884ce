// The model editor windows under test: the one model read from an example
// input file, the program-wide state of a fresh program, and the written
// input file compared with reviewed texts in tests/app/golden/.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/state/programstate.h"
#include "model/crystal.h"
#include "model/rietclass.h"
#include "modelchanged.h"
#include "platform/rtl/stringlist.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"

namespace modelpagetest {

inline std::string SourceDir() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/";
}

// Compares the text with tests/app/golden/<name>; ZELVORA_UPDATE_GOLDEN=1
// writes it instead (read it before keeping it).
inline void ExpectGoldenText(const std::string& text, const std::string& name) {
  const std::string path = SourceDir() + "tests/app/golden/" + name;
  if (std::getenv("ZELVORA_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << text;
    GTEST_SKIP() << "wrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << path;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(text, golden.str()) << "differs from " << name;
}

class ModelPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    ModelChangedForTests = false;
    AcceptChanges = false;
    LastActiveControl = nullptr;
    Model = new TRietveld();
  }
  void TearDown() override {
    delete Model;
    Model = nullptr;
    ModelChangedForTests = false;
    AcceptChanges = false;
    LastActiveControl = nullptr;
  }
  // Reads examples/<name> into the model, unchanged from its file as after
  // the program's read; returns the text written from it untouched.
  std::string Load(const std::string& name) {
    {
      TDialogResponder quiet;
      EXPECT_TRUE(Model->ReadInputFile(SourceDir() + "examples/" + name));
    }
    ModelChangedForTests = false;
    return Written();
  }
  // The input file as Save would write it now.
  std::string Written() {
    TDialogResponder quiet;
    return Model->InputFileText();
  }
};

// The same with the tables the phases window fills its lists from.
class PhaseTablesTest : public ModelPageTest {
protected:
  void SetUp() override {
    ModelPageTest::SetUp();
    FillSpaceGroupTable();
    if (!ScatterSymbols) ScatterSymbols = new TStringList;
  }
  void TearDown() override {
    delete ScatterSymbols;
    ScatterSymbols = nullptr;
    ModelPageTest::TearDown();
  }
};

}  // namespace modelpagetest
