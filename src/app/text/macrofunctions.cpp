// The host functions of the macro language: model, engine, plot, file and program calls a script can make.
#include "app/text/macrofunctions.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/mainlink.h"
#include "app/common/workfolder.h"
#include "app/components/filecopier.h"
#include "app/components/launcher.h"
#include "app/state/programstate.h"
#include "app/text/texteditor.h"
#include "basic/host_interface.h"
#include "basic/typed_values.h"
#include "model/filekinds.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "refinement/refine.h"

// A macro's filter argument is the user's own text, shown as the macro gave
// it: the one filter no table makes. A save with any file chosen still gives
// a bare name the extension the window's dialog gives one (the macro
// window's .mac).
class TMacroArgumentFilter {
public:
  static TFileFilter Of(TSBCodeList& l, int index, const TFileFilter& dialogs) {
    return TFileFilter(GetArgString(l, index), dialogs.AnyFileExtension());
  }
};

namespace {

// ---- Shared state --------------------------------------------------------------

// The file READFILE reads, a block at a time; a failed read ends it.
class TMacroInput {
public:
  explicit TMacroInput(const std::string& fileName) : FFile(fileName) {}
  int Peek() { return Fill() ? static_cast<unsigned char>(FBuffer[FAt]) : EOF; }
  int Get() { return Fill() ? static_cast<unsigned char>(FBuffer[FAt++]) : EOF; }

private:
  bool Fill() {
    if (FAt < FBuffer.size()) return true;
    if (FEnd) return false;
    FBuffer.resize(65536);
    try {
      FBuffer.resize(FFile.Read(FBuffer.data(), FBuffer.size()));
    } catch (const EInOutError&) {
      FBuffer.clear();
    }
    FAt = 0;
    FEnd = FBuffer.empty();
    return !FEnd;
  }

  TReadFile FFile;
  std::string FBuffer;
  std::size_t FAt = 0;
  bool FEnd = false;
};

struct TMacroState {
  std::string InputName;
  std::string DataName;
  std::string FileName;
  // 0 none, 1 named but not opened, 2 reading, 3 writing: a named file opens for the first read or write.
  int FileState = 0;
  std::unique_ptr<TMacroInput> In;
  std::string Out;       // lines written, saved at close
  bool Unsaved = false;  // Out holds lines the file does not have yet
};

TMacroState& State() {
  static TMacroState s;
  return s;
}

// Lets the windows work during a host function. The interpreter and the
// window that runs it outlive the run (the program's close waits for it);
// what a function uses after this it looks up anew.
void ProcessMessages() {
  if (Application) (void)Application->ProcessMessages(TLoopHold::Nothing());
}

// ---- Arguments --------------------------------------------------------------------

bool Present(TSBCodeList& l, int i) { return GetArgPtr(l, i) != nullptr; }
bool IsString(TSBCodeList& l, int i) { return Present(l, i) && GetArgType(l, i) == tcString; }
bool IsInteger(TSBCodeList& l, int i) { return Present(l, i) && GetArgType(l, i) == tcInteger; }

// Which order a macro function takes a scattering value's numbers in: the
// model's values (GETVALUE, SETVALUE) as (h, 99, entry, f' or f''), the
// engine's (GETPARAMETER, SETPARAMETER) as the input file does.
enum class TMacroAddressOrder { ModelValue, Engine };

// The address the first four arguments give; nothing when they name no kind
// of value (the functions then read 0 and store nothing).
std::optional<TParamAddress> ArgAddress(TSBCodeList& l, TMacroAddressOrder order) {
  const int h = GetArgInt(l, 0), p = GetArgInt(l, 1), a = GetArgInt(l, 2), t = GetArgInt(l, 3);
  return order == TMacroAddressOrder::ModelValue ? ValueAddressOfNumbers(h, p, a, t)
                                                 : ParamAddressOfNumbers(h, p, a, t);
}

// ---- The text file ------------------------------------------------------------------

bool OpenForReading(TMacroState& s) {
  // Only regular files, judged by the one open for reading: a pipe or a
  // device could keep a read waiting or never reach a line end.
  try {
    s.In = std::make_unique<TMacroInput>(s.FileName);
  } catch (const Exception&) {
    return false;
  }
  s.FileState = 2;
  return true;
}

bool AtEnd(TMacroState& s) { return !s.In || s.In->Peek() == EOF; }

// The next line (LF, CR LF or CR ends it); at most 255 characters are kept,
// the rest of a longer line is skipped.
std::string NextLine(TMacroInput& in) {
  std::string line;
  for (;;) {
    const int c = in.Get();
    if (c == EOF || c == '\n') break;
    if (c == '\r') {
      if (in.Peek() == '\n') in.Get();
      break;
    }
    // Bytes for 255 characters of up to four bytes each; CutText then cuts at a character, not inside one.
    if (line.size() < 4 * ShortStringMax) line += static_cast<char>(c);
  }
  return CutText(line);
}

void MacroOpenFile(TSBCodeList& l, TSBResultCell& r) {
  TMacroState& s = State();
  if (s.FileState >= 2) {
    SetResultInt(1, r);
    return;
  }
  const std::string name = Trim(GetArgString(l, 0));
  if (IsString(l, 0) && !name.empty()) {
    s.FileName = name;
    s.FileState = 1;
  }
  SetResultInt(0, r);
}

void MacroReadFile(TSBCodeList&, TSBResultCell& r) {
  TMacroState& s = State();
  if (s.FileState == 1) OpenForReading(s);
  if (s.FileState == 2 && !AtEnd(s)) {
    SetResultString(NextLine(*s.In), r);
    return;
  }
  SetResultString("", r);
}

void MacroWriteFile(TSBCodeList& l, TSBResultCell& r) {
  TMacroState& s = State();
  if (s.FileState == 1) {
    s.Out.clear();
    s.FileState = 3;
  }
  if (s.FileState != 3) {
    SetResultInt(2, r);
    return;
  }
  s.Out += GetArgString(l, 0);
  s.Out += '\n';
  s.Unsaved = true;
  SetResultInt(0, r);
}

// The lines written so far go to the file, whole (the atomic save), before
// the script hands files to anything else: a program it starts, the copier,
// a dialog, the engine. Saving after every line would rewrite the file once
// per line. A failure here is reported by CLOSEFILE, which tries again.
void SaveWrittenLines() {
  TMacroState& s = State();
  if (s.FileState != 3 || !s.Unsaved) return;
  try {
    WriteFileText(s.FileName, s.Out);
    s.Unsaved = false;
  } catch (const Exception&) {
  }
}

void MacroCloseFile(TSBCodeList&, TSBResultCell& r) { SetResultInt(CloseMacroTextFile() ? 0 : 1, r); }

void MacroEofFile(TSBCodeList&, TSBResultCell& r) {
  TMacroState& s = State();
  if (s.FileState == 0) {
    SetResultInt(1, r);
    return;
  }
  if (s.FileState == 1 && !OpenForReading(s)) {
    SetResultInt(1, r);  // a file that cannot be opened has nothing to read
    return;
  }
  SetResultInt(s.FileState != 2 || AtEnd(s) ? 1 : 0, r);
}

// ---- Window functions ---------------------------------------------------------------

std::string WriteText(TSBCodeList& l) {
  switch (GetArgType(l, 0)) {
    case tcSingle: return FloatToStrF(GetArgSingle(l, 0), ffGeneral, 7, 0);
    case tcDouble: return FloatToStr(GetArgDouble(l, 0));
    case tcInteger: return std::to_string(GetArgInt(l, 0));
    case tcString: return GetArgString(l, 0);
    case tcDate: return DateToStr(GetArgDate(l, 0));
    default: return {};
  }
}

std::string FileDialog(TOpenDialog* d, TSBCodeList& l) {
  if (!d || !IsString(l, 0) || !IsString(l, 1)) return {};
  d->FileName = GetArgString(l, 0);
  d->Filter = TMacroArgumentFilter::Of(l, 1, d->Filter);
  return d->Execute() ? d->FileName : std::string();
}

void Launch(TExFile* launcher, TSBCodeList& l) {
  if (!launcher || !IsString(l, 0)) return;
  launcher->SetProcFileName(GetArgString(l, 0));
  launcher->Execute();
}

// ---- Files -----------------------------------------------------------------------------

void MacroDeleteFile(TSBCodeList& l, TSBResultCell& r) {
  if (!IsString(l, 0)) {
    SetResultInt(mcRefused, r);
    return;
  }
  SetResultInt(DeleteFile(GetArgString(l, 0)) ? mcOk : mcNotDeleted, r);
}

void MacroRenameFile(TSBCodeList& l, TSBResultCell& r) {
  SetResultInt(mcRefused, r);
  if (!IsString(l, 0) || !IsString(l, 1)) return;
  const std::string from = GetArgString(l, 0), to = GetArgString(l, 1);
  if (!RenameFile(from, to)) {
    const std::string why = FileProblem();
    throw EInOutError(why.empty() ? "Cannot rename " + from + " to " + to : why, 5);
  }
}

void MacroFindFiles(TSBCodeList& l, TSBResultCell& r) {
  int stored = 0;
  if (IsString(l, 0) && GetArgType(l, 1) == tcString) {
    const std::string pattern = GetArgString(l, 0);
    std::string folder = ExtractFilePath(pattern);
    const std::string mask = ExtractFileName(pattern);
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (MatchesMask(name, mask)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      uint8_t* element = GetArgPtr(l, 1, stored);
      if (!element) break;
      StoreShortString(element, CutText(name));
      ++stored;
      ProcessMessages();  // a large folder must not freeze the windows while it is listed
    }
  }
  SetResultInt(stored, r);
}

// ---- Model and engine ------------------------------------------------------------------

bool RunOpen(int state) { return state >= rsStarted && state <= rsConverged; }

void SetLimits(TRefine& refine) {
  refine.IDSZ = IDSZ;
  refine.IRS = IRS;
}

// A function that did nothing for a reason other than its arguments: the
// result is the refusal, and GETERROR says the reason, not "Error in
// function arguments".
void RefuseFor(const std::string& why, TSBResultCell& r) { ScriptErrorCode.Set(SetResultInt(mcRefused, r), why); }

// A model with changes nobody saved goes only after the question File >
// Open asks; a refusal (or nobody there to ask) keeps it and tells the script.
bool ScriptMayReplaceModel(const char* function, TSBResultCell& r) {
  if (MayReplaceModel()) return true;
  const std::string kept =
      std::string("The model has changes that were not saved: ") + function + " did not replace it.";
  if (!DialogsAnswered()) ShowMessage(kept);
  RefuseFor(kept, r);
  return false;
}

void MacroRefineFile(TSBCodeList& l, TSBResultCell& r) {
  if (!IsString(l, 0)) {
    SetResultInt(0, r);
    return;
  }
  if (!ScriptMayReplaceModel("REFINEFILE", r)) return;
  if (!Model) Model = new TRietveld();
  // Only the file-name part's extension goes.
  const std::string name = WithoutExtension(GetArgString(l, 0));
  TModelFileDone read = ReadModelSafely(KindFileName(name, fkInput));
  if (!read) {
    ScriptErrorCode = SetResultInt(mcNotLoaded, r);
    return;
  }
  ModelIsFile(std::move(read));
  // The program names the model as the macro named it, without the extension.
  InputFileName = name;
  MainUpdateForm();
  // The run's files are of this name now: an UPDATE after it writes the
  // refined model here, not over a file an earlier OPENRIETVELD named.
  State().InputName = name;
  State().DataName.clear();
  TRefine& run = *BindingToSetUp(true);
  SetLimits(run);
  run.BaseName = name;
  run.RunInputFile = InputFileName;
  run.DataFileName = name;
  run.Model = Model;
  // The script learns of engine errors from the code it gets back; a message box would halt it unattended.
  run.Messages = false;
  run.StartRefinement();
  if (run.LastError == 0) {
    while (run.CycleCount() < Model->Cycles) {
      run.RunCycle();
      if (run.LastError != 0 || run.State() == rsConverged) break;
    }
    if (run.LastError == 0) run.FinishRefinement(true);
  }
  run.Messages = true;
  ScriptErrorCode = SetResultInt(run.LastError, r);
}

void MacroOpenRietveld(TSBCodeList& l, TSBResultCell& r) {
  if (!IsString(l, 0)) {
    ScriptErrorCode = SetResultInt(mcRefused, r);
    return;
  }
  if (!ScriptMayReplaceModel("OPENRIETVELD", r)) return;
  if (!Model) Model = new TRietveld();
  TMacroState& s = State();
  s.InputName = GetArgString(l, 0);
  s.DataName.clear();
  std::string file = s.InputName;
  if (ExtractFileExt(file).empty()) file = KindFileName(file, fkInput);
  TModelFileDone loaded = ReadModelSafely(file);
  // The main window names and saves the model that is loaded now, and the
  // refinement window runs it on its own data file, as after File > Open.
  const bool read = static_cast<bool>(loaded);
  if (read) {
    DataFileFollowsModel(file, Model->ReadFormat);
    ModelIsFile(std::move(loaded));
  }
  ScriptErrorCode = SetResultInt(read ? mcOk : mcNotLoaded, r);
}

void MacroStartRietveld(TSBCodeList&, TSBResultCell& r) {
  if (!Model) {
    RefuseFor("No model is open: STARTRIETVELD started no refinement.", r);
    return;
  }
  if (!Model->Loaded) {
    ScriptErrorCode = SetResultInt(mcNotLoaded, r);
    return;
  }
  // The run refines the model as the model windows show it.
  if (!MainSettleModelWindows()) {
    RefuseFor("The changes a model window holds were neither kept nor dropped: STARTRIETVELD started no refinement.",
              r);
    return;
  }
  TMacroState& s = State();
  TRefine& run = *BindingToSetUp(true);
  SetLimits(run);
  run.BaseName = s.InputName;
  run.RunInputFile = ExtractFileExt(s.InputName).empty() ? KindFileName(s.InputName, fkInput) : s.InputName;
  // The data file SETDATAFILE named; else, with "Automatically assign
  // datafile name", the model's own beside its file, as the refinement
  // window takes it (the engine adds the data format's extension), whatever
  // extension OPENRIETVELD was given.
  std::string data = s.DataName;
  if (data.empty()) data = AssignDatafile && !s.InputName.empty() ? WithoutExtension(run.RunInputFile) : s.InputName;
  run.DataFileName = data;
  run.Model = Model;
  const bool messages = run.Messages;
  run.Messages = false;
  run.StartRefinement();
  run.Messages = messages;
  ScriptErrorCode = SetResultInt(run.LastError, r);
}

void MacroStepRietveld(TSBCodeList& l, TSBResultCell& r) {
  TRefine* run = Model && Model->Loaded ? RunOfOpenModel() : nullptr;
  if (!IsInteger(l, 0)) {
    ScriptErrorCode = SetResultInt(mcRefused, r);
    return;
  }
  if (!run) {
    RefuseFor(Model && Model->Loaded ? "No refinement of the open model was started: STEPRIETVELD ran no cycle."
                                     : "No model is open: STEPRIETVELD ran no cycle.",
              r);
    return;
  }
  SetLimits(*run);
  // Cycles need a run that started and has not been finished.
  if (run->LastError != 0) {
    RefuseFor(
        "The refinement stopped on an error (" + EngineErrorText(run->LastError) + "): STEPRIETVELD ran no cycle.", r);
    return;
  }
  if (!RunOpen(run->State())) {
    RefuseFor("The refinement of the open model was finished: STEPRIETVELD ran no cycle.", r);
    return;
  }
  const int n = std::max(GetArgInt(l, 0), 1);
  const bool messages = run->Messages;
  run->Messages = false;
  for (int i = 0; i < n; ++i) {
    run->RunCycle();
    if (run->LastError != 0 || run->State() == rsConverged) break;
  }
  run->Messages = messages;
  ScriptErrorCode = SetResultInt(run->LastError, r);
}

void MacroEndRietveld(TSBCodeList&, TSBResultCell& r) {
  int result = 0;
  if (TRefine* run = Model && Model->Loaded ? RunOfOpenModel() : nullptr) {
    result = run->LastError;
    if (result == 0 && RunOpen(run->State())) run->FinishRefinement(true);
  }
  ScriptErrorCode = SetResultInt(result, r);
}

void MacroSaveRietveld(TSBCodeList& l, TSBResultCell& r) {
  if (!IsString(l, 0)) {
    SetResultInt(mcRefused, r);
    return;
  }
  const std::string name = Trim(GetArgString(l, 0));
  if (!Model || name.empty()) {
    SetResultInt(mcNoSaveName, r);
    return;
  }
  if (!Model->Loaded) {
    SetResultInt(mcRefused, r);
    return;
  }
  // Saved over the file the program names, the model is that file again,
  // named as the program names it.
  std::error_code ec;
  const bool over =
      !InputFileName.empty() && (name == InputFileName || std::filesystem::equivalent(name, InputFileName, ec));
  TModelFileDone written;
  try {
    written = WriteModelFile(over ? InputFileName : name);
  } catch (const Exception&) {
    written = {};
  }
  const bool saved = static_cast<bool>(written);
  if (over) ModelIsFile(std::move(written));
  // A file that was not written is not reported as saved.
  SetResultInt(saved ? mcOk : mcRefused, r);
}

void MacroGetFit(TSBCodeList& l, TSBResultCell& r) {
  const int h = GetArgInt(l, 0);
  TRefine* run = RunOfOpenModel();
  SetResultSingle(run && IsInteger(l, 0) && h >= 1 && h <= Model->HistogramCount() ? run->GetChi2(h) : 0.0f, r);
}

void MacroUpdate(TSBCodeList&, TSBResultCell& r) {
  int result = mcOk;
  // Only the updated model a run of the model there is now wrote at its
  // end: one left by an earlier run (of another model, or of this one before
  // a start that failed or was refused) would replace it.
  TRefine* run = RunOfOpenModel();
  if (run && (run->State() == rsIdle || run->State() == rsConverged) && run->UpdateWritten()) {
    // The name as OPENRIETVELD got it, with ".inp" added (run.inp gives
    // run.inp.inp, and the file opened stays as it was).
    const std::string name = State().InputName;
    const std::string target = KindFileName(name, fkInput);
    bool saved = false;
    // Without a name from OPENRIETVELD there is no file to write; the
    // refined model replaces the one the model windows show, whose typed
    // values are asked about first.
    if (!name.empty() && MainHoldModelWindows()) {
      const TModelFileDone read = ReadModelSafely(run->BaseName + ".upd");
      // The refined model is the run's own; the values typed into the model
      // windows go over it (or into the model kept, when it was not read).
      if (read) run->UpdatedModelRead();
      MainPutHeldModelWindows();
      if (read) {
        TModelFileDone written;
        try {
          written = WriteModelFile(target);
        } catch (const Exception&) {
          written = {};
        }
        saved = static_cast<bool>(written);
        // The model is the refined one now, and it lives in the target file.
        ModelIsFile(std::move(written));
      }
    }
    if (!saved) result = mcRefused;
  }
  SetResultInt(result, r);
}

void MacroPlotRietveld(TSBCodeList& l, TSBResultCell& r, TMacroHooks& hooks) {
  SetResultInt(0, r);
  TRefine* run = RunOfOpenModel();
  if (!run || run->State() == rsNew || !IsInteger(l, 0)) return;
  // A start that failed left no pattern: an empty chart is no plot of it.
  if (!run->IsLoaded()) {
    SetResultInt(mcRefused, r);
    return;
  }
  int h = GetArgInt(l, 0);
  if (h > Model->HistogramCount() || h <= 0) h = 1;
  if (!RefinePlotData) RefinePlotData = new TPlotData();
  run->GetPlot(*RefinePlotData, h);
  // The pattern and its histogram change together, before other work runs.
  RefinePlotData->SetHistogramRef(Model->Histogram(THistogramNo::Of(h)));
  ProcessMessages();
  // Work done meanwhile may have closed or replaced the model, or freed the plot.
  run = RunOfOpenModel();
  if (!run || !RefinePlotData) return;
  // The caption names the file the run is of.
  if (hooks.Views && hooks.Views->ShowPlot) hooks.Views->ShowPlot(*RefinePlotData, h, run->RunInputFile);
}

void MacroPlot(TSBCodeList& l, TSBResultCell& r, TMacroHooks& hooks) {
  SetResultInt(0, r);
  TMacroPlotTarget* plot = hooks.Plot;
  if (!plot) return;
  // Elements 0 to n, while both arrays hold them: no more than the arrays have.
  const int n = GetArgInt(l, 2);
  std::vector<double> x, y;
  for (int i = 0; n >= i; ++i) {
    if (!GetArgPtr(l, 0, i) || !GetArgPtr(l, 1, i)) break;
    x.push_back(GetArgDouble(l, 0, i));
    y.push_back(GetArgDouble(l, 1, i));
  }
  plot->Plot(x, y, n);
}

void MacroAddMenu(TSBCodeList& l, TSBResultCell& r, TMacroHooks& h) {
  if (!IsString(l, 0) || !IsString(l, 1) || !IsString(l, 2)) {
    SetResultInt(1, r);
    return;
  }
  if (h.AddUserMenu) h.AddUserMenu(GetArgString(l, 0), GetArgString(l, 1), GetArgString(l, 2));
  SetResultInt(0, r);
}

void MacroClearMenu(TSBCodeList&, TSBResultCell& r, TMacroHooks& h) {
  if (h.ClearUserMenu) h.ClearUserMenu();
  SetResultInt(0, r);
}

void MacroClearScreen(TSBCodeList&, TSBResultCell& r, TMacroHooks& h) {
  if (h.ClearOutput) h.ClearOutput();
  SetResultInt(0, r);
}

void MacroWrite(TSBCodeList& l, TSBResultCell& r, TMacroHooks& h) {
  if (h.WriteLine) h.WriteLine(WriteText(l));
  SetResultInt(0, r);
}

void MacroOpenDialog(TSBCodeList& l, TSBResultCell& r, TMacroHooks& h) {
  SetResultString(FileDialog(h.OpenDialog, l), r);
}

void MacroSaveDialog(TSBCodeList& l, TSBResultCell& r, TMacroHooks& h) {
  SetResultString(FileDialog(h.SaveDialog, l), r);
}

void MacroCopyFile(TSBCodeList& l, TSBResultCell& r, TMacroHooks& h) {
  if (h.FileCopy && IsString(l, 0) && IsString(l, 1)) h.FileCopy->CopyFile(GetArgString(l, 0), GetArgString(l, 1));
  // The same code copied or not: the copier tells the user of its failures itself, and scripts expect it.
  SetResultInt(mcRefused, r);
}

// Moving files was never offered to scripts: the name is known, the call refused.
void MacroMoveFile(TSBCodeList&, TSBResultCell& r) { SetResultInt(mcRefused, r); }

void MacroGetParameter(TSBCodeList& l, TSBResultCell& r) {
  TRefine* run = RunOfOpenModel();
  const auto address = run && IsInteger(l, 0) ? ArgAddress(l, TMacroAddressOrder::Engine) : std::nullopt;
  SetResultSingle(address ? run->GetParameterValue(*address) : 0.0f, r);
}

void MacroGetValue(TSBCodeList& l, TSBResultCell& r) {
  const auto address = Model ? ArgAddress(l, TMacroAddressOrder::ModelValue) : std::nullopt;
  SetResultSingle(address ? Model->GetParameterValue(*address) : 0.0f, r);
}

void MacroSetParameter(TSBCodeList& l, TSBResultCell& r) {
  TRefine* run = RunOfOpenModel();
  if (!run || !IsInteger(l, 0)) {
    SetResultInt(0, r);
    return;
  }
  // Numbers that name no value get the engine's answer to them: 1, or
  // the binding's when there is no engine to ask.
  const auto address = ArgAddress(l, TMacroAddressOrder::Engine);
  SetResultInt(address ? run->SetParameterValue(*address, GetArgSingle(l, 4)) : run->IsLoaded() ? 1 : reNotLoaded, r);
}

void MacroSetValue(TSBCodeList& l, TSBResultCell& r) {
  if (const auto address = Model ? ArgAddress(l, TMacroAddressOrder::ModelValue) : std::nullopt)
    Model->SetParameterValue(*address, GetArgSingle(l, 4));
  SetResultInt(0, r);
}

void MacroGetError(TSBCodeList&, TSBResultCell& r) {
  const std::string& why = ScriptErrorCode.Why();
  SetResultString(CutText(why.empty() ? EngineErrorText(ScriptErrorCode) : why), r);
}

void MacroNumHistograms(TSBCodeList&, TSBResultCell& r) { SetResultInt(Model ? Model->HistogramCount() : 0, r); }

void MacroNumPhases(TSBCodeList&, TSBResultCell& r) { SetResultInt(Model ? Model->PhaseCount() : 0, r); }

void MacroNumAtoms(TSBCodeList& l, TSBResultCell& r) {
  const int p = GetArgInt(l, 0);
  SetResultInt(
      Model && IsInteger(l, 0) && p >= 1 && p <= Model->PhaseCount() ? Model->Phase(TPhaseNo::Of(p))->AtomCount() : 0,
      r);
}

void MacroSetDataFile(TSBCodeList& l, TSBResultCell& r) {
  if (!IsString(l, 0)) {
    SetResultInt(0, r);
    return;
  }
  State().DataName = GetArgString(l, 0);
  TRefine* binding = BindingToSetUp(false);
  if (binding) binding->DataFileName = State().DataName;
  SetResultInt(binding ? mcOk : mcRefused, r);
}

void MacroExecute(TSBCodeList& l, TSBResultCell&, TMacroHooks& h) { Launch(h.ExFileNoWait, l); }

void MacroExecuteWait(TSBCodeList& l, TSBResultCell&, TMacroHooks& h) { Launch(h.ExFileWait, l); }

using TMacroProc = void (*)(TSBCodeList&, TSBResultCell&);
using TMacroHookedProc = void (*)(TSBCodeList&, TSBResultCell&, TMacroHooks&);

// A host function: its name, result type, argument count and handler. The
// handler is the constructor's to take, and a null one stops the build, so
// no function is registered that has nothing to run.
class TEntry {
public:
  consteval TEntry(const char* name, char result, int args, TMacroProc proc, bool handsFilesOn = false)
      : Name(name), Result(result), Args(args), HandsFilesOn(handsFilesOn), FProc(proc) {
    if (!proc) throw "a host function needs its handler";
  }
  consteval TEntry(const char* name, char result, int args, TMacroHookedProc proc, bool handsFilesOn = false)
      : Name(name), Result(result), Args(args), HandsFilesOn(handsFilesOn), FHookedProc(proc) {
    if (!proc) throw "a host function needs its handler";
  }

  void Call(TSBCodeList& l, TSBResultCell& r, TMacroHooks& hooks) const {
    if (FHookedProc) FHookedProc(l, r, hooks);
    else FProc(l, r);
  }

  const char* Name;
  char Result;
  int Args;
  // Scripts hand the text file written so far on to what it calls (a file
  // dialog, a copy, another program, a refinement): the lines go to disk first.
  bool HandsFilesOn;

private:
  TMacroProc FProc = nullptr;
  TMacroHookedProc FHookedProc = nullptr;
};

constexpr bool kHandsFilesOn = true;

// The macro window's order; the main window moves its output, menu and
// folder functions to the front.
constexpr TEntry kFunctions[] = {
    {"OPENFILE", tcInteger, 1, MacroOpenFile},
    {"READFILE", tcString, 0, MacroReadFile},
    {"WRITEFILE", tcInteger, 1, MacroWriteFile},
    {"CLOSEFILE", tcInteger, 0, MacroCloseFile},
    {"EOFFILE", tcInteger, 0, MacroEofFile},
    {"ADDMENU", tcInteger, 3, MacroAddMenu},
    {"CLEARMENU", tcInteger, 0, MacroClearMenu},
    {"CLEARSCR", tcInteger, 0, MacroClearScreen},
    {"OPENDIALOG", tcString, 2, MacroOpenDialog, kHandsFilesOn},
    {"SAVEDIALOG", tcString, 2, MacroSaveDialog, kHandsFilesOn},
    {"COPYFILE", tcInteger, 2, MacroCopyFile, kHandsFilesOn},
    {"DELETEFILE", tcInteger, 1, MacroDeleteFile, kHandsFilesOn},
    {"MOVEFILE", tcInteger, 2, MacroMoveFile, kHandsFilesOn},
    {"RENAMEFILE", tcInteger, 2, MacroRenameFile, kHandsFilesOn},
    {"WRITE", tcInteger, 1, MacroWrite},
    {"REFINEFILE", tcInteger, 1, MacroRefineFile, kHandsFilesOn},
    {"OPENRIETVELD", tcInteger, 1, MacroOpenRietveld, kHandsFilesOn},
    {"STARTRIETVELD", tcInteger, 0, MacroStartRietveld, kHandsFilesOn},
    {"STEPRIETVELD", tcInteger, 1, MacroStepRietveld},
    {"ENDRIETVELD", tcInteger, 0, MacroEndRietveld},
    {"SAVERIETVELD", tcInteger, 1, MacroSaveRietveld},
    {"GETPARAMETER", tcSingle, 4, MacroGetParameter},
    {"GETVALUE", tcSingle, 4, MacroGetValue},
    {"SETPARAMETER", tcInteger, 5, MacroSetParameter},
    {"SETVALUE", tcInteger, 5, MacroSetValue},
    {"GETERROR", tcString, 0, MacroGetError},
    {"GETFIT", tcSingle, 1, MacroGetFit},
    {"NUMHISTOGRAMS", tcInteger, 0, MacroNumHistograms},
    {"NUMPHASES", tcInteger, 0, MacroNumPhases},
    {"NUMATOMS", tcInteger, 1, MacroNumAtoms},
    {"PLOTRIETVELD", tcInteger, 1, MacroPlotRietveld},
    {"PLOT", tcInteger, 3, MacroPlot},
    {"SETDATAFILE", tcInteger, 1, MacroSetDataFile, kHandsFilesOn},
    {"EXECUTE", tcInteger, 1, MacroExecute, kHandsFilesOn},
    {"EXECUTEWAIT", tcInteger, 1, MacroExecuteWait, kHandsFilesOn},
    {"FINDFILES", tcInteger, 2, MacroFindFiles, kHandsFilesOn},
    {"UPDATE", tcInteger, 0, MacroUpdate},
};

// The place of a function in the table, or its length when the table has none of that name.
constexpr std::size_t FunctionIndex(std::string_view Name) {
  std::size_t i = 0;
  while (i < std::size(kFunctions) && Name != kFunctions[i].Name) ++i;
  return i;
}

// The main window's scripts were written against these first, in this order.
constexpr std::string_view kMainWindowFront[] = {"OPENFILE", "READFILE", "WRITEFILE", "CLOSEFILE", "EOFFILE",
                                                 "CLEARSCR", "WRITE",    "ADDMENU",   "CLEARMENU"};

constexpr bool EveryFrontFunctionListed() {
  for (std::string_view n : kMainWindowFront)
    if (FunctionIndex(n) == std::size(kFunctions)) return false;
  return true;
}
static_assert(EveryFrontFunctionListed(), "a function the main window lists first is missing from the table");

// Compiled code names a host function by its place in the list, so each host keeps the order its scripts were
// written against; the main window's scripts also call GETERROR with an argument.
std::vector<TEntry> Ordered(TMacroHost host) {
  std::vector<TEntry> out;
  if (host == mhMacroWindow) return {std::begin(kFunctions), std::end(kFunctions)};
  for (std::string_view n : kMainWindowFront) out.push_back(kFunctions[FunctionIndex(n)]);
  for (const TEntry& e : kFunctions)
    if (std::find(std::begin(kMainWindowFront), std::end(kMainWindowFront), e.Name) == std::end(kMainWindowFront))
      out.push_back(e);
  for (TEntry& e : out)
    if (std::string_view(e.Name) == "GETERROR") e.Args = 1;
  return out;
}

}  // namespace

void RegisterMacroFunctions(TSBasic& basic, TMacroHooks& hooks, TMacroHost host) {
  TMacroHooks* h = &hooks;
  for (const TEntry& e : Ordered(host)) {
    // Scripts reach the program only through these functions: the program's
    // close, asked for while the script ran, ends it at its next call.
    TSBHostFunctions::Add(
        basic, e.Name,
        [e, h](TSBCodeList& l, TSBResultCell& r) {
          if (BusyEndRequested()) throw EAbort("The macro was stopped: the program is closing.");
          if (e.HandsFilesOn) SaveWrittenLines();
          e.Call(l, r, *h);
        },
        e.Result, e.Args);
  }
}

std::vector<std::string> MacroFunctionNames(TMacroHost host) {
  std::vector<std::string> names;
  for (const TEntry& e : Ordered(host)) names.push_back(e.Name);
  return names;
}

std::vector<std::pair<std::string, int>> MacroFunctionArgs(TMacroHost host) {
  std::vector<std::pair<std::string, int>> functions;
  for (const TEntry& e : Ordered(host)) functions.emplace_back(e.Name, e.Args);
  return functions;
}

const std::string& MacroInputName() { return State().InputName; }
const std::string& MacroDataName() { return State().DataName; }
int MacroFileState() { return State().FileState; }

bool CloseMacroTextFile() {
  TMacroState& s = State();
  bool ok = true;
  if (s.FileState == 3) {
    try {
      WriteFileText(s.FileName, s.Out);
    } catch (const Exception& e) {
      // The lines written are lost: the user learns why.
      ShowMessage(e.Message());
      ok = false;
    }
  }
  s.In.reset();
  s.Out.clear();
  s.Unsaved = false;
  s.FileState = 0;
  return ok;
}

void ResetMacroState() {
  TMacroState& s = State();
  s.In.reset();
  s.Out.clear();
  s.Unsaved = false;
  s.FileState = 0;
  s.FileName.clear();
  s.InputName.clear();
  s.DataName.clear();
}
