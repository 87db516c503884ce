// The interface through which a registered host function (and every built-in
// procedure) reads the arguments of its call and sets its result. Arguments
// are numbered from 0; element e of an argument counts from the element the
// argument names. Nothing here raises: a missing argument or element gives
// nil, #0, 0 or the empty string.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "basic/executor.h"
#include "basic/interpreter.h"

// The one way to register a host function with an interpreter. This header
// is given only to the interpreter and to the targets that write host
// functions (the program's are compiled under app/text/hostunit.h), so no
// host function is written anywhere else.
class TSBHostFunctions {
public:
  // Registers routine under name (in upper case, result type '0' to '4');
  // code compiled before is dropped: function indexes are part of it.
  static int Add(TSBasic& basic, const std::string& name, TSBHostProc routine, char resultCode, int argCount) {
    return basic.AddFunction(name, std::move(routine), resultCode, argCount);
  }
};

// The storage of element e of argument i, the run's own (valid during the
// call); nil outside it.
uint8_t* GetArgPtr(const TSBCodeList& list, int i, int e = 0);
// The argument's type code (tcSingle .. tcUser); tcNone for no such argument.
char GetArgType(const TSBCodeList& list, int i);
TSBValue GetArgCell(const TSBCodeList& list, int i, int e = 0);
int32_t GetArgInt(const TSBCodeList& list, int i, int e = 0);
float GetArgSingle(const TSBCodeList& list, int i, int e = 0);
double GetArgDouble(const TSBCodeList& list, int i, int e = 0);
// The text when the argument is a string; empty otherwise.
std::string GetArgString(const TSBCodeList& list, int i, int e = 0);
double GetArgDate(const TSBCodeList& list, int i, int e = 0);

// A truth value as the language keeps one: Integer 1 or 0.
void SetResultBool(bool value, TSBResultCell& cell);
// The SetResult calls make the call's result that value and type; this one
// returns value.
int32_t SetResultInt(int32_t value, TSBResultCell& cell);
void SetResultSingle(float value, TSBResultCell& cell);
void SetResultDouble(double value, TSBResultCell& cell);
void SetResultString(const std::string& value, TSBResultCell& cell);
void SetResultDate(double value, TSBResultCell& cell);
