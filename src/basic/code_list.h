// One compiled program: the main program of an interpreter ("MAIN") or the
// body of one user FUNCTION. It owns its code entries and all the storage the
// code works on (variables, constants, registers, pending arguments, argument
// slots), the compile-time stacks and label lists the translator fills, the
// limits of a run and the run's error record. Running it is the executor's
// part (executor.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basic/program_parts.h"

class TSBDataSource;
class TSBRunFrames;

// Frees the call frames a run keeps for reuse (executor.cpp).
struct TSBRunFramesDeleter {
  // Frees them (a nil is fine).
  void operator()(TSBRunFrames* frames) const;
};

using TSBVarList = std::vector<std::unique_ptr<TSBVar>>;

// What the host gives a run from outside: a routine called at least every
// PollInterval milliseconds while the run goes on (it lets the window
// system's messages through), and a stop request, which ends the run before
// its next entry with sbeStopped.
struct TSBRunControl {
  std::function<void()> OnPoll;  // none: nothing is called
  int PollInterval = 100;        // milliseconds
  bool StopRequested = false;    // set by the host, cleared by the next run
};

// See the top of this file. MaxCount bounds how often one entry may run
// (sbeTooManyCycles beyond); MaxDimension the elements of a variable.
class TSBCodeList {
public:
  static constexpr int RegisterCount = 151;  // R000 .. R150
  static constexpr int ArgSlotCount = 26;    // the arguments a call can pass

  // An empty list named `name`, its registers and argument slots made, its
  // names looked up in the interpreter's lists (not owned).
  TSBCodeList(TSBTypeList* types, const std::string& name, TSBFuncList* functions);
  ~TSBCodeList();
  TSBCodeList(const TSBCodeList&) = delete;
  TSBCodeList& operator=(const TSBCodeList&) = delete;

  // ---- Clearing ----
  void ClearVariables();
  void ClearStatementStacks();
  // Frees codes, constants and pending arguments, re-types every register to
  // SINGLE and clears the register counters and the error record.
  void ClearCode();
  // Prepares a run: no pending arguments, all run counts 0, error record cleared.
  void ResetRun();

  // ---- Translator services ----
  // Appends the entry; a register destination numbered -1 gets the next free
  // register. Returns the destination operand.
  TSBOperand AddCode(TSBCode code);
  TSBCode* CodeAt(int i);
  int CodeCount() const { return static_cast<int>(Codes.size()); }
  // A new constant of the type of typeCode ('1' INTEGER, '2' DOUBLE,
  // '3' STRING, '4' DATE, SINGLE otherwise) holding value.
  TSBOperand AddConstant(char typeCode, double value);
  // Dimension cut to MaxDimension; at least 1.
  int AddVariable(const std::string& name, int32_t dimension, bool byRef, int32_t typeIndex);
  // The argument's index among the pending ones.
  int AddParam(const TSBReg& reg);
  void PushJump(const TSBCode& code) { JumpStack.Push(code); }
  std::optional<TSBCode> PopJump(bool remove) { return JumpStack.Pop(remove); }
  void PushLoop(const TSBCode& code) { LoopStack.Push(code); }
  std::optional<TSBCode> PopLoop(bool remove) { return LoopStack.Pop(remove); }
  void PushFor(const TSBForStat& s) { ForStack.push_back(s); }
  void PushCase(const TSBCaseStat& s) { CaseStack.push_back(s); }
  void PushIf(const TSBIFStat& s) { IfStack.push_back(s); }
  // The open record; with remove it is taken off and nil returned.
  TSBForStat* TopFor(bool remove);
  TSBCaseStat* TopCase(bool remove);
  TSBIFStat* TopIf(bool remove);
  // The index of the named variable, register, constant or function; -1 when
  // none is so named. FindVariable: nil then.
  int FindInKind(uint8_t kind, const std::string& name) const;
  TSBVar* FindVariable(const std::string& name) const;
  TSBVarList* ListOfKind(uint8_t kind);
  // "V007", "R007", "C042", "P001"; "nil" for a negative number.
  static std::string MakeName(int kind, int n);

  // ---- Function registry ----
  void RegisterFloatFunction(const std::string& name, TSBFloatProc proc, int paramCount);
  void RegisterHostFunction(const std::string& name, TSBHostProc proc, char resultCode, int paramCount);

  // ---- Operand access ----
  TSBVar* OperandVar(const TSBOperand& reg) const;
  int32_t RegisterInt(int n) const;
  // Argument i (0-based) of the call being made.
  const TSBReg* ParamReg(int i) const;
  char ParamTypeCode(int i) const;
  // Element e of argument i; nil when outside the argument's storage.
  uint8_t* ParamElementAddress(int i, int e) const;

  // ---- Linking ----
  void Link();
  void ResolveGotos();
  void RemoveMarks();
  void LinkOperands();
  void DeleteCode(int i);

  // ---- Stream ----
  void SaveCode(TSBWriter& w) const;
  // Reads a code list written by SaveCode, checking every count, size, index
  // and jump target (calls are checked by the component, which knows every
  // function). Raises EReadError for anything that does not fit.
  void LoadCode(TSBReader& r);

  // ---- Executor (executor.cpp) ----
  TSBErrorRecord Run();
  void RecordError(int ip, int code, const std::string& Name = std::string());
  // " Run time error :310  IP:0042   Line:0012.  Too many cycles"; empty without error.
  std::string ErrorReport() const;

  std::string Name;      // "MAIN", or the FUNCTION's name
  int32_t ArgCount = 0;  // a FUNCTION's parameters
  // Source lines before the program's own (the library's): a reported line
  // is counted from the program's first.
  int32_t LineOffset = 0;
  // The compile's open blocks: jumps to patch, FOR, SELECT CASE and IF
  // statements not yet closed.
  TSBStack LoopStack;
  TSBStack JumpStack;
  std::vector<TSBForStat> ForStack;
  std::vector<TSBCaseStat> CaseStack;
  std::vector<TSBIFStat> IfStack;
  // The code entries, in the order they run.
  std::vector<TSBCode> Codes;
  // The interpreter's lists (not owned).
  TSBFuncList* Functions;
  TSBTypeList* Types;
  // The list's constants, variables and registers (R000 ..), owned.
  TSBVarList Constants;
  TSBVarList Variables;
  TSBVarList Registers;
  // The arguments pushed for the calls under way (skPush), dropped by each call.
  std::vector<TSBReg> Params;
  // The registers a statement took so far, and the most any took (a mark
  // entry, ending a statement, frees them).
  int32_t RegisterHighWater = 0;
  int32_t NextRegister = 0;
  // The last compile or run error; ErrorCode 0 for none.
  TSBErrorRecord Error;
  int32_t MaxCount = 10000;
  int32_t MaxDimension = 1000;
  // Where compiled code is kept: a file, or a field of a data source.
  std::string Code_File;
  std::string Code_DataField;
  TSBDataSource* Code_DataSource = nullptr;
  // ArgSlotCount Single variables, one an argument of a call.
  TSBVarList ArgSlots;
  // The labels defined, and the GOTOs to them, joined at the end of a compile.
  TSBLabel Labels;
  TSBLabel GotoRefs;

  // One more than the highest register the linked code uses; a call saves
  // and restores that many registers of its caller.
  int32_t RegistersInUse = 0;
  // Runs of this list in progress (recursion).
  int32_t RunDepth = 0;
  // The host's poll and stop request for runs started here (the main list's
  // component sets it); nil for none.
  TSBRunControl* RunControl = nullptr;
  // Call frames of the runs started here, kept for the next run.
  std::unique_ptr<TSBRunFrames, TSBRunFramesDeleter> RunFrames;
};
