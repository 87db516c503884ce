// The files the build puts in the program's folder for the program itself:
// the program, its updater and the libraries it loads at run time. The list
// is written by the build (the generated installedfiles.cpp). Only these are
// loaded by a bare name from that folder, and an update replaces these there
// but adds no library or settings file beside them.
#pragma once

#include <string>
#include <vector>

// Their names, without folders.
const std::vector<std::string>& InstalledProgramFiles();
// Whether name (without a folder, as written) is one of them.
bool IsInstalledProgramFile(const std::string& name);
