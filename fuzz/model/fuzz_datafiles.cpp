// Mutation driver of the observed-data readers: damaged .dat (free and fixed
// header), GSAS raw (CONST, RALF, ESD, STD, ALT banks), .xy and .cpi files.
//
// One target per file kind. Rules besides the sanitizers' own: no exception
// leaves a reader; a read either fills the record (status 2, points within
// the arrays, every X finite) or leaves it empty (status 0, no points, no
// arrays) after its message (an x = 0 warning may come first); no read of these small files takes 5 s of
// processor time.
#include <cmath>
#include <string>
#include <vector>

#include "../platform/fuzzdriver.h"
#include "model/datafiles.h"
#include "model/plotdata.h"
#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysinfo.h"

namespace {

using fuzzdriver::Fault;

// Writes each mutated text to a work file, reads it as one kind of data file and checks the state
// the record is left in. Readers report trouble through dialogs, so main installs a handler that
// counts the messages and collects their text in these globals; Check clears them before a read
// and consults them after it. The handler and the work path must be in place before the driver
// starts, as Check uses both.
int gMessages = 0;
std::string gSaid;  // the messages of the last read
// A path without extension; Check appends the target's own, so every kind overwrites a single file
// of its own.
std::string gWork;

// Ends every line with CR LF, the last one included.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

void Check(const std::string& text, const char* extension, TFileKind kind) {
  const std::string file = gWork + extension;
  WriteFileAtomic(file, text);
  // A count left from the previous read would let a silent failure pass as one that gave its
  // reason.
  gMessages = 0;
  gSaid.clear();
  TPlotData d;
  // Started after the file is written, so that only the read counts.
  const fuzzdriver::TProcessorTimer timer;
  try {
    d.ReadDataFile(file, 1, kind);
  } catch (const std::exception& e) {
    Fault(std::string("an exception left the reader: ") + e.what());
  }
  if (timer.Seconds() > 5) Fault("a small data file took more than 5 s of processor time");
  if (d.Status() == psObserved) {
    // Establishes count <= capacity <= size of X, which the loop below relies on when it indexes
    // X.
    if (d.PointCount() < 0 || d.PointCount() > d.Capacity() || static_cast<size_t>(d.Capacity()) > d.X().size())
      Fault("points outside the arrays: " + std::to_string(d.PointCount()) + " of " + std::to_string(d.Capacity()));
    for (int i = 0; i < d.PointCount(); ++i)
      if (!std::isfinite(d.X()[static_cast<size_t>(i)])) Fault("a point without a finite position");
    // Called only so that the sanitizers see them walk the arrays.
    d.MinX(), d.MaxX(), d.MinY(), d.MaxY();
  } else if (d.Status() == psEmpty) {
    // The qualified name selects the base class's check, whatever the derived class declares.
    if (d.PointCount() != 0 || d.TData::IsAllocated()) Fault("a failed read left points");
    if (gMessages < 1) Fault("a failed read said " + std::to_string(gMessages) + " messages:" + gSaid);
  } else {
    Fault("status " + std::to_string(d.Status()) + " after a read");
  }
}

}  // namespace

int main(int argc, char** argv) {
  gWork = zv_sysinfo::WorkFolder() + "datafile";
  // The default answer comes back at once, so no read waits for a user.
  SetDialogHandler([](const TDialogRequest& r) {
    ++gMessages;
    gSaid += "\n  " + r.Text;
    return TDialogAnswer{};
  });
  std::vector<fuzzdriver::TTarget> targets;
  // Values at the edges of number parsing: 1e38 fits a float and 1e39 does not, the two ten-digit
  // numbers bound a 32-bit int, and "1,5" has a decimal comma.
  const std::vector<std::string> numbers{"0",          "-1",          "1e38",        "1e39", "nan", "inf",
                                         "2147483647", "-2147483648", "99999999999", ".",    ",",   "1,5",
                                         " ",          "\r\n",        "\n",          "\t",   "E",   "-"};
  // Takes its words by value, because the shared numbers are appended to them.
  auto dictionary = [&](std::vector<std::string> words) {
    words.insert(words.end(), numbers.begin(), numbers.end());
    return words;
  };
  targets.push_back(
      {"dat",
       {Lines({"1 1 3", "       1       2       3"}),
        Lines({"10.0000 0.0200 10.1000 title here", "      89     110     127     119      92      99", "  86"}),
        Lines({"  10.000   0.020  10.060", "1 2 3 4"}), Lines({"5,0 0,5 6,0", "1", "2", "3"})},
       [](const std::string& s) { Check(s, ".dat", fkStandardData); },
       dictionary({})});
  // The point count in each BANK line matches its data: STD has one number per point, ESD two,
  // FXYE and ALT three. The ESD seed's 4 points therefore take 8 numbers.
  targets.push_back(
      {"gsas",
       {Lines({"t", "BANK 1 2 1 CONST 100.00 100.00 0 0 STD", "       1       2"}),
        Lines({"Synthetic", "BANK 1 4 1 CONST 2000.00 800.00 0 0 ESD",
               "    71.0    8.43    63.0    7.94    56.0    7.48    51.0    7.14"}),
        Lines({"t", "BANK 1 3 1 RALF 3200 32 3200 0.0005 FXYE", "   100.0   5   1   200.0  6  1  300.0 7 1"}),
        Lines({"t", "BANK 1 2 1 CONST 100.00 100.00 0 0 ALT", "    1000     10     5    2000     20     6"})},
       [](const std::string& s) { Check(s, ".gs", fkGSASRaw); },
       dictionary({"BANK ", "CONST ", "RALF ", "SLOG ", "STD", "ESD", "ALT", "FXYE", "TIME_MAP"})});
  targets.push_back({"xy",
                     {Lines({"t", "1 1", "2 2", "3 3", "4 4"}), Lines({"# c", "10.0, 5.5", "10.02, 6.25", "10.04,7"}),
                      Lines({"t", "1\t1", "1.5\t2", "2\t3"})},
                     [](const std::string& s) { Check(s, ".xy", fkXYData); },
                     dictionary({"#", ";"})});
  // Start, end and step fit the counts: 10.00 to 10.10 by 0.02 makes 6 points, 1 to 5 by 1 makes
  // 5.
  targets.push_back({"cpi",
                     {Lines({"SIETRONICS XRD SCAN", "10.00 degrees", "10.10", "0.02", "Cu", "1.5406", "01-Jan-2000",
                             "300", "scan", "SCANDATA", "100", "200", "300", "400", "500", "600"}),
                      Lines({"SIETRONICS XRD SCAN", "1", "5", "1", "Cu", "1.5406", "01-Jan-2000", "300", "scan",
                             "SCANDATA", "1", "2", "3", "4", "5"})},
                     [](const std::string& s) { Check(s, ".cpi", fkCPIData); },
                     dictionary({"SCANDATA", "SIETRONICS"})});
  return fuzzdriver::Main(argc, argv, "fuzz-datafiles", targets);
}
