// Text as the chart library's files keep it: Windows-1252 bytes, which stored
// files and other programs read. Every text a file of the library holds in
// that code page is turned into its bytes here. A character the code page
// lacks is written as the reference "&#N;" (N its code point in decimal):
// this library reads it back as the character, and a reader without it shows
// the reference as text. An "&" that would start such a reference is itself
// written "&#38;". What a file cannot keep as it is (a reference in a file
// whose readers do not read it back, a text past the file's room) is told to
// the save's report.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

// What a file takes of a text: whether this library reads the file's
// references back (the chart file) or only other programs read it (a
// worksheet), and how many bytes the text may have there.
struct TFileTextRoom {
  // The file reads &#n; references back, and the text's limit in bytes.
  bool ReadsReferences;
  std::size_t MaxBytes;
};

// The file's bytes of a text: whole where they fit, else cut after the last
// character that fits (never inside a character or a reference).
std::string FileTextBytes(const std::string& Text, const TFileTextRoom& Room);

// The text of a file's bytes, the references this library writes read back.
std::string FileTextOfBytes(const std::string& Bytes);

// A text a save did not keep as it is.
struct TChangedFileText {
  std::string Text;     // as the chart has it
  std::string Written;  // as a reader of the file finds it
  // With Cut, how many characters of Text the file keeps.
  std::size_t KeptCharacters;
  bool Cut;
};

// The texts the saves made on this thread while it is open did not keep as
// they are. Reports nest: a save reports to the innermost one.
class TFileTextReport {
public:
  // Opens a report: the saves on this thread report to it until it goes.
  TFileTextReport();
  ~TFileTextReport();
  TFileTextReport(const TFileTextReport&) = delete;
  TFileTextReport& operator=(const TFileTextReport&) = delete;

  // Each changed text once, in the order the saves met them.
  const std::vector<TChangedFileText>& Changes() const { return FChanges; }
  // What the user is told after the save; empty when every text was kept.
  std::string Message() const;

private:
  friend std::string FileTextBytes(const std::string& Text, const TFileTextRoom& Room);
  std::vector<TChangedFileText> FChanges;
  std::unordered_set<std::string> FSeen;
  TFileTextReport* FOuter;
};
