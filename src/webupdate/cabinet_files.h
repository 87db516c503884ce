// Unpacking of update files: cabinet archives and LZ ("SZDD") compressed
// files, both read with libmspack.
#pragma once

#include <string>

#include "webupdate/update_places.h"

// Extracts every file of the cabinet below targetFolder (the current folder
// when empty), creating the folders the entries name and giving each file
// the cabinet's date and time. The folder and every entry are judged by
// places before the first byte is written: when one is refused nothing at
// all is written. 0 on success; CabinetRefused when places refused the
// folder or an entry; -1 when the file is not a readable cabinet or an entry
// failed. Then why (when given) says what ("<cabinet> holds <entry>: <why
// places refused it>").
constexpr int CabinetRefused = -2;
int ExtractCabinet(const std::string& cabinetFile, const std::string& targetFolder, const TUpdatePlaces& places,
                   std::string* why = nullptr);

// The name an LZ-compressed file expands to: its own name with the final '_'
// replaced by the character its header keeps ("upd.ex_" -> "upd.exe"), in the
// same folder. Empty when the file is not LZ-compressed or would expand onto
// itself.
std::string LZExpandedName(const std::string& fileName);
// Expands an LZ-compressed file to LZExpandedName (replacing that file in
// one step) and deletes the compressed file, when places allow both. A file
// that is not LZ-compressed is left alone. True when a file was expanded;
// else why (when given) says what was refused or failed.
bool ExpandLZFile(const std::string& fileName, const TUpdatePlaces& places, std::string* why = nullptr);
// Expands an LZ-compressed file into a judged target; the compressed file stays.
bool ExpandLZFileTo(const std::string& fileName, const TUpdateTarget& target);
