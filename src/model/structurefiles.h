// Readers of a crystal structure, or part of one: a plain atom list, a
// crystallographic information file (CIF) and the atom list of an EXPO "xyz"
// file. Each reads into a phase it makes and hands that back, or nothing when
// the whole file could not be read (and says why: "Invalid atom file: ...",
// "Invalid CIF file: ...", "Invalid EXPO xyz file: ..."): no phase of a model
// is changed by a read, and what was read goes into the model only where the
// user chose the file (the phases window). An empty file name (a dialog that
// was cancelled) gives nothing and says nothing.
//
// Fields are separated by runs of blanks and tabs; labels and types become
// 4-character upper-case symbols (ToAtomSymbol4); new atoms have the TAtom
// defaults apart from label, type, position and occupancy: N is the full
// occupancy m / M of the site in the phase's space group (FullOccupancy),
// times the CIF's "_atom_site_occupancy" where the loop has that column.
// An atom the file names by its label alone takes the element the label
// begins with as its type ("PB1" lead); a label that names none is its own
// type, and the read says so. Lines beginning "#" are comments.
//
// A read takes the whole file or says, in one message naming the file, what
// it left out and where (the lines after the empty line that ends an atom
// list, a CIF's second data block, values that are no row of the loop they
// stand in).
#pragma once

#include <optional>
#include <string>

#include "model/rietclass.h"

// Lines "label type x y z" up to the end of the file or the first empty line
// (the lines after it are left out, and said):
// a phase of the space group given (the one of the phase the atoms are for),
// holding those atoms.
[[nodiscard]] std::optional<TPhase> ReadAtomFile(const std::string& fileName, const std::string& spaceGroup);

// From the first data block: a new phase with the file's cell, Z, space group
// (the older Hermann-Mauguin tag, else the current one; upper case, without
// quotes, at most 20 characters), the structural formula as the title and
// the atoms of every atom-site loop. Standard uncertainties in parentheses
// are dropped; "?" and "." (unknown) leave a new phase's value.
[[nodiscard]] std::optional<TPhase> ReadCifFile(const std::string& fileName);

// The atom lines after the header line (the first line holding "type"):
// "label x y z", the label telling the type; a phase of the space group
// given, holding those atoms.
[[nodiscard]] std::optional<TPhase> ReadExpoXyzFile(const std::string& fileName, const std::string& spaceGroup);
