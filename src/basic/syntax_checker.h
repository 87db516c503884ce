// The syntax checker: checks a macro program line by line before anything is
// translated: the characters of a raw line, the form of each complete
// statement (brackets, the order of program sections, the statement's own
// form and its expressions) and, at the end, blocks left open. It keeps the
// first error as an error record and turns it into the message the
// interpreter shows.
#pragma once

#include <string>
#include <vector>

#include "basic/program_parts.h"

// Blocks kept on the block stack (the keyword's kind; 65 for CASE ELSE).
constexpr int blFor = 34, blIf = 37, blElse = 40, blElseIf = 41, blDo = 57, blSelect = 63, blCase = 64, blCaseElse = 65;

// The checker (see the top of this file); the error record keeps the first error.
class TSBError {
public:
  // Back to the start of a program: no error, no block open.
  void Reset();
  // Overwrites the error record.
  void SetError(int code, int line, const std::string& name);
  // A character the language does not take, or quotes that do not pair up
  // on the line, is an error of that line.
  TSBErrorRecord CheckCharacters(int lineNo, const std::string& upperLine);
  // Checks one complete statement; nothing for an empty list.
  TSBErrorRecord CheckLine(int lineNo, const TSBTokenList& tokens);
  // 0, or 3 for a malformed expression.
  int CheckExpression(const TSBTokenList& tokens) const;
  int CheckExpression(const TSBLex* tokens, std::size_t count) const;
  // Blocks still open at the end of the program.
  TSBErrorRecord CheckProgramEnd();
  // "Invalid statement. Line:0012"; empty without error.
  std::string ErrorMessage() const;
  TSBErrorRecord ErrorRecord() const { return TSBErrorRecord{ErrorCode, ErrorLine, 0, ErrorName}; }

  // Where the program is (types, functions, main code): a statement out of
  // its place is sbeSection.
  int Section = 0;
  // Brackets and blocks (bl...) open so far.
  std::vector<int> ParenStack;
  std::vector<int> BlockStack;
  int Line = 0;  // the line being checked
  // The first error: its code (0 none), line and the name it quotes.
  int ErrorCode = 0;
  int ErrorLine = 0;
  std::string ErrorName;

private:
  void CheckStatement(const TSBTokenList& t);
  int PopBlock();
  int CheckFunctionHeader(const TSBTokenList& t) const;
  int CheckCase(const TSBTokenList& t);
  int CheckDeclaration(const TSBTokenList& t) const;
};
