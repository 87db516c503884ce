// Tests of reading atom lists, EXPO and CIF files into a phase of the reader's own, and bad files giving none.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "model/filereports.h"
#include "model/structurefiles.h"
#include "platform/rtl/brkapart.h"
#include "support/testlocale.h"
#include "test_import_support.h"

using namespace importtest;

namespace {

// What a reader gives a new phase it does not read.
const TPhase kNew;

class StructureFiles : public ::testing::Test {
protected:
  std::string Write(const std::string& name, const std::string& text) { return Dir.Write(name, text); }
  // Label, type and position of every atom, one per line.
  static std::string Atoms(const TPhase& phase) {
    std::string s;
    for (const auto& a : phase.Atoms)
      s += "'" + a->Label + "' '" + a->AtomType + "' " +
           testlocale::CFormat("%f %f %f", static_cast<double>(a->Position[0]), static_cast<double>(a->Position[1]),
                               static_cast<double>(a->Position[2])) +
           "\n";
    return s;
  }

  TDialogResponder Dialogs;
  TTempDir Dir;
};

// ---- Atom lists --------------------------------------------------------------

TEST_F(StructureFiles, AtomListUpToTheFirstEmptyLine) {
  const std::optional<TPhase> read = ReadAtomFile(FixturePath("atoms.txt"), "P 1");
  ASSERT_TRUE(read);
  // The atom after the empty line is not read, and the user is told.
  EXPECT_EQ(Dialogs.Texts(), Texts{"atoms.txt: Line 4 was not read: the atom list ends at its empty line 3."});
  EXPECT_EQ(Atoms(*read),
            "'SI1 ' 'SI  ' 0.125000 0.125000 0.125000\n"
            "'O1  ' 'O   ' 0.250000 0.000000 0.500000\n");
  EXPECT_FLOAT_EQ(read->Atom(TAtomNo(1))->B, 0.6f);
  EXPECT_FLOAT_EQ(read->Atom(TAtomNo(1))->N, 1.0f);
  // A new phase of the group given, holding the atoms.
  EXPECT_EQ(read->SpaceGroup, "P 1");
  EXPECT_EQ(read->Title, kNew.Title);

  Dialogs.Clear();
  const std::optional<TPhase> crlf = ReadAtomFile(Write("crlf.txt", "fe1 Fe 0.1 0.2 0.3\r\nX x 1 2 3\r\n"), "P 1");
  EXPECT_EQ(Dialogs.Texts(), Texts{});
  ASSERT_TRUE(crlf);
  EXPECT_EQ(Atoms(*crlf), "'FE1 ' 'FE  ' 0.100000 0.200000 0.300000\n'X   ' 'X   ' 1.000000 2.000000 3.000000\n");
}

TEST_F(StructureFiles, BadAtomListsGiveNoPhase) {
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {"", "Invalid atom file: " + Dir.File("bad.txt") + " holds no atom lines."},
      {"\nSi Si 0 0 0\n", "Invalid atom file: " + Dir.File("bad.txt") +
                              " holds no atom lines before its empty line 1, which ends the "
                              "atom list."},
      {"\n\n  \n", "Invalid atom file: " + Dir.File("bad.txt") + " holds no atom lines."},
      {"Si Si 0 0 0\nO O 0.1 0.2\n", "Invalid atom file: line 2 holds 4 values where 5 are needed."},
      {"Si Si 0 zero 0\n", "Invalid atom file: line 1, value 4: \"zero\" is not a number."},
      {std::string("Si Si 0 0 0\n\0\n", 14), "Invalid atom file: " + Dir.File("bad.txt") + " holds binary data."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    Dialogs.Clear();
    EXPECT_FALSE(ReadAtomFile(Write("bad.txt", c.Text), "P 1"));
    EXPECT_EQ(Dialogs.Texts(), Texts{FileReportText("bad.txt", c.Message)});
  }
  // No name: nothing at all; a name that cannot be opened: a message.
  Dialogs.Clear();
  EXPECT_FALSE(ReadAtomFile("", "P 1"));
  EXPECT_EQ(Dialogs.Count(), 0u);
  EXPECT_FALSE(ReadAtomFile(Dir.File("none.txt"), "P 1"));
  EXPECT_EQ(Dialogs.Texts(),
            Texts{"Invalid atom file: " + Dir.File("none.txt") + " cannot be opened: it does not exist."});
}

// ---- EXPO xyz ----------------------------------------------------------------

TEST_F(StructureFiles, ExpoAtomsAfterTheHeaderLine) {
  const std::optional<TPhase> read = ReadExpoXyzFile(FixturePath("expo.xyz"), "P 1");
  ASSERT_TRUE(read);
  EXPECT_EQ(Dialogs.Texts(), Texts{});
  // The label is all the file says of an atom: its element is the type.
  EXPECT_EQ(Atoms(*read),
            "'O1  ' 'O   ' 0.304800 0.304800 0.000000\n"
            "'TI1 ' 'TI  ' 0.000000 0.000000 0.000000\n");
}

TEST_F(StructureFiles, BadExpoFilesGiveNoPhase) {
  const std::string name = Dir.File("bad.xyz");
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {"O1 0 0 0\n", "Invalid EXPO xyz file: " + name + " has no header line holding \"type\"."},
      {"label type\n\n  \n", "Invalid EXPO xyz file: no atom lines follow the header line of " + name + "."},
      {"label type\nO1 0.1 0.2\n", "Invalid EXPO xyz file: line 2 holds 3 values where 4 are needed."},
      {"label type\nO1 0.1 0.2 0.3\nEND of the list\n",
       "Invalid EXPO xyz file: line 3, value 2: \"of\" is not a number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    Dialogs.Clear();
    EXPECT_FALSE(ReadExpoXyzFile(Write("bad.xyz", c.Text), "P 1"));
    EXPECT_EQ(Dialogs.Texts(), Texts{FileReportText("bad.xyz", c.Message)});
  }
}

// What the CIF fixture's read says of its second data block.
const std::string kSecondBlockLeftOut =
    "structure.cif: Lines 37-44 were not read: a phase is read from the first data block alone, and "
    "\"data_second\" begins a second one at line 37.";

// ---- What a read leaves out ---------------------------------------------------

// Every reader reads its file whole, or says what it left out and where: a
// blank line, a comment, rows after the end of a list or a loop, a second
// data block, labels that name no element. Each row: the atoms read (label
// and type) and everything the read said.
TEST_F(StructureFiles, EveryReaderReadsItsFileWholeOrSaysWhatItLeftOut) {
  enum TReader { rdAtomList, rdCif, rdExpo };
  // A CIF's head and its atom loop's header: label, type, x, y, z.
  const std::string cif = "data_a\n_cell_length_a 5\n_symmetry_space_group_name_H-M 'P 1'\n",
                    atomLoop =
                        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                        "_atom_site_fract_y\n_atom_site_fract_z\n",
                    noTypeLoop =
                        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                        "_atom_site_fract_z\n";
  const std::string expo = "EXPO atoms\n label x y z (type)\n";
  const struct {
    const char* What;
    TReader Reader;
    std::string Text;
    std::string Atoms;  // "LABEL/TYPE ..."
    Texts Said;
  } cases[] = {
      {"atom list, a blank line", rdAtomList, "Pb1 Pb 0.1 0.2 0.3\nS1 S 0.4 0.5 0.6\n\nO1 O 0.7 0.8 0.9\n",
       "PB1/PB S1/S", Texts{"f.txt: Line 4 was not read: the atom list ends at its empty line 3."}},
      {"atom list, comments", rdAtomList, "# lead sulphate\nPb1 Pb 0.1 0.2 0.3\n#O9 O 0 0 0\nS1 S 0.4 0.5 0.6\n",
       "PB1/PB S1/S", Texts{}},
      {"atom list, text after its end", rdAtomList, "Pb1 Pb 0.1 0.2 0.3\n\n\nS1 S 0.4 0.5 0.6\nend of list\n  \n",
       "PB1/PB", Texts{"f.txt: Lines 4-5 were not read: the atom list ends at its empty line 2."}},
      {"atom list, types that are no elements", rdAtomList, "Pb1 Pb 0.1 0.2 0.3\nQ1 Q 0 0 0\n", "PB1/PB Q1/Q", Texts{}},
      {"CIF, a blank line and a comment between rows", rdCif,
       cif + atomLoop + "Pb1 Pb 0.1 0.2 0.3\n\n# the sulphur\nS1 S 0.4 0.5 0.6\n", "PB1/PB S1/S", Texts{}},
      {"CIF, rows after the end of the atom loop", rdCif,
       cif + atomLoop +
           "Pb1 Pb 0.1 0.2 0.3\nloop_ _atom_type_symbol _atom_type_number_in_cell\nPb 4\nS 4\n"
           "O1 O 0.7 0.8 0.9\nO2 O 0.1 0.8 0.9\n",
       "PB1/PB",
       Texts{"f.cif: Lines 14-15 were not read: it does not hold the 2 values of a row of the loop of line 11 it "
             "stands in."}},
      {"CIF, a row after an item", rdCif, cif + atomLoop + "Pb1 Pb 0.1 0.2 0.3\n_cell_length_b 6\nO1 O 0.7 0.8 0.9\n",
       "PB1/PB", Texts{"f.cif: Line 12 was not read: it holds values outside every loop, after no item name."}},
      {"CIF, a second data block", rdCif,
       cif + atomLoop + "Pb1 Pb 0.1 0.2 0.3\n\ndata_b\n" + atomLoop + "S1 S 0.4 0.5 0.6\n", "PB1/PB",
       Texts{"f.cif: Lines 12-19 were not read: a phase is read from the first data block alone, and \"data_b\" "
             "begins a second one at line 12."}},
      {"CIF, labels alone", rdCif, cif + noTypeLoop + "Pb1 0.1 0.2 0.3\nO12 0.4 0.5 0.6\nQ1 0 0 0\nX2 0 0 0\n",
       "PB1/PB O12/O Q1/Q1 X2/X2",
       Texts{"f.cif: The labels of lines 11-12 (\"Q1\", \"X2\") name no element: the type of their atoms is the "
             "label; set the type in the atoms' Type column before a run."}},
      {"EXPO, a blank line", rdExpo, expo + "PB1 0.1 0.2 0.3\n\nS1 0.4 0.5 0.6\n", "PB1/PB S1/S", Texts{}},
      {"EXPO, a comment", rdExpo, expo + "PB1 0.1 0.2 0.3\n# the sulphur\nS1 0.4 0.5 0.6\n", "PB1/PB S1/S", Texts{}},
      {"EXPO, labels that are no elements", rdExpo, expo + "PB1 0.1 0.2 0.3\nQ1 0 0 0\n", "PB1/PB Q1/Q1",
       Texts{"f.xyz: The label of line 4 (\"Q1\") names no element: the type of its atom is that label; set the "
             "type in the atoms' Type column before a run."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Dialogs.Clear();
    const std::optional<TPhase> read = c.Reader == rdAtomList ? ReadAtomFile(Write("f.txt", c.Text), "P 1")
                                       : c.Reader == rdCif    ? ReadCifFile(Write("f.cif", c.Text))
                                                              : ReadExpoXyzFile(Write("f.xyz", c.Text), "P 1");
    if (!read) {
      ADD_FAILURE() << "refused: " << ::testing::PrintToString(Dialogs.Texts());
      continue;
    }
    std::string atoms;
    for (const auto& a : read->Atoms)
      atoms += (atoms.empty() ? "" : " ") + TrimText(a->Label) + "/" + TrimText(a->AtomType);
    EXPECT_EQ(atoms, c.Atoms);
    EXPECT_EQ(Dialogs.Texts(), c.Said);
    // The same with Windows line ends.
    Dialogs.Clear();
    const std::optional<TPhase> crlf = c.Reader == rdAtomList ? ReadAtomFile(Write("f.txt", WithCrLf(c.Text)), "P 1")
                                       : c.Reader == rdCif    ? ReadCifFile(Write("f.cif", WithCrLf(c.Text)))
                                                           : ReadExpoXyzFile(Write("f.xyz", WithCrLf(c.Text)), "P 1");
    ASSERT_TRUE(crlf) << "refused with CR LF";
    EXPECT_EQ(crlf->AtomCount(), read->AtomCount());
    EXPECT_EQ(Dialogs.Texts(), c.Said);
  }
}

// ---- Occupancy of new atoms ----------------------------------------------------

// Every reader gives a new atom the full occupancy of its site in the space
// group of the phase it is for (a CIF's own), m / M (rutile, P 42/m n m, M = 16: 2a 2/16, 4f 4/16, the
// general position 1); a CIF's occupancy column multiplies it. A group the
// library does not know leaves 1.
TEST_F(StructureFiles, NewAtomsFullyOccupyTheirSites) {
  const struct {
    const char* What;
    std::function<std::optional<TPhase>(const std::string& group)> Read;
    std::string Group;  // of the phase the atoms are for (a CIF has its own)
    std::vector<float> Expected;
  } cases[] = {
      {"atom list",
       [&](const std::string& g) {
         return ReadAtomFile(Write("a.txt", "Ti1 Ti 0 0 0\nO1 O 0.3 0.3 0\nX1 C 0.1 0.2 0.3\n"), g);
       },
       "P 42/M N M",
       {0.125f, 0.25f, 1.0f}},
      {"EXPO",
       [&](const std::string& g) {
         return ReadExpoXyzFile(Write("a.xyz", "label x y z type\nTI1 0 0 0\nO1 0.3 0.3 0\nC1 0.1 0.2 0.3\n"), g);
       },
       "P 42/M N M",
       {0.125f, 0.25f, 1.0f}},
      {"CIF fixture",
       [&](const std::string&) { return ReadCifFile(FixturePath("structure.cif")); },
       "P 1",
       {0.125f, 0.25f}},
      {"CIF with occupancies",
       [&](const std::string&) {
         return ReadCifFile(Write("o.cif",
                                  "data_o\n_symmetry_space_group_name_H-M 'P 42/m n m'\nloop_\n"
                                  "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                  "_atom_site_occupancy\nTi1 0 0 0 0.9(1)\nO1 0.3 0.3 0 0.5\nC1 0.1 0.2 0.3 ?\n"));
       },
       "P 1",
       {0.9f * 0.125f, 0.125f, 1.0f}},
      {"unknown group",
       [&](const std::string& g) { return ReadAtomFile(Write("u.txt", "Ti1 Ti 0 0 0\n"), g); },
       "Q 99",
       {1.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::optional<TPhase> read = c.Read(c.Group);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->AtomCount(), static_cast<int>(c.Expected.size()));
    for (const TAtomNo a : read->AtomNumbers())
      EXPECT_FLOAT_EQ(read->Atom(a)->N, c.Expected[static_cast<std::size_t>(a.Index())]) << a;
  }
  EXPECT_EQ(Dialogs.Texts(), Texts{kSecondBlockLeftOut});
}

// ---- CIF ---------------------------------------------------------------------

TEST_F(StructureFiles, CifFixture) {
  const std::optional<TPhase> read = ReadCifFile(FixturePath("structure.cif"));
  ASSERT_TRUE(read);
  EXPECT_EQ(Dialogs.Texts(), Texts{kSecondBlockLeftOut});
  EXPECT_EQ(read->Title, "Ti O2");
  EXPECT_EQ(read->SpaceGroup, "P 42/m n m");  // the current tag, without its double quotes
  EXPECT_FLOAT_EQ(read->A, 4.5937f);          // without the uncertainty
  EXPECT_FLOAT_EQ(read->C, 2.9587f);
  EXPECT_FLOAT_EQ(read->Beta.Degrees(), 90.0f);
  EXPECT_EQ(read->Z, 2);
  // The second data block is not read (and that is said).
  EXPECT_EQ(Atoms(*read),
            "'TI1 ' 'TI  ' 0.000000 0.000000 0.000000\n"
            "'O1  ' 'O   ' 0.304800 0.304800 0.000000\n");
}

// The atom a phase read from a CIF needs at least.
const std::string kOneAtom =
    "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nO1 0 0 0\n";

// A phase as GSAS-II writes it: its name, the space group under the older tag
// in double quotes, the atom loop with the displacement of each atom as
// U_iso (or B_iso), anisotropic atoms in a loop of their own, and a loop
// whose tags stand on the loop_ line.
std::string GsasIICif(const std::string& atomHeader, const std::string& atomRows, const std::string& aniso) {
  return " \n"
         "######################################################################\n"
         "data_pbso4-phase\n"
         "\n"
         "# phase info for PbSO4 follows\n"
         "_pd_phase_name  PbSO4\n"
         "_cell_length_a  8.48\n"
         "_cell_length_b  5.398\n"
         "_cell_length_c  6.958\n"
         "_cell_angle_alpha  90\n"
         "_cell_angle_beta   90\n"
         "_cell_angle_gamma  90\n"
         "_cell_volume  318.503\n"
         "_symmetry_cell_setting  orthorhombic\n"
         "_symmetry_space_group_name_H-M  \"P n m a\"\n"
         "loop_\n"
         "    _space_group_symop_id\n"
         "    _space_group_symop_operation_xyz\n"
         "     1  x,y,z\n"
         "     2  1/2-x,1/2+y,1/2+z\n"
         "\n"
         "# ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS\n"
         "loop_ \n"
         "   _atom_site_label\n"
         "   _atom_site_type_symbol\n"
         "   _atom_site_fract_x\n"
         "   _atom_site_fract_y\n"
         "   _atom_site_fract_z\n"
         "   _atom_site_occupancy\n"
         "   _atom_site_adp_type\n" +
         atomHeader + "   _atom_site_symmetry_multiplicity\n" + atomRows + "\n" + aniso +
         "loop_  _atom_type_symbol _atom_type_number_in_cell\n"
         "  O    16\n"
         "  Pb   4\n"
         "\n"
         "_cell_formula_units_Z  4\n"
         "_chemical_formula_sum  \"O4 Pb S\"\n";
}

// The phase's name is the file's; displacements come as the file gives them:
// B = 8 pi^2 U_iso, or B_iso as it stands; anisotropic U_ij (or B_ij) become
// the model's terms exp(-(B11 h^2 + ... + 2 B12 h k ...)), 2 pi^2 a*_i a*_j
// U_ij; an unknown value leaves the default.
TEST_F(StructureFiles, CifPhaseNameAndDisplacements) {
  const double eightPiSquared = 8 * std::acos(-1.0) * std::acos(-1.0);
  const double a2 = 1 / (8.48 * 8.48), b2 = 1 / (5.398 * 5.398), c2 = 1 / (6.958 * 6.958);
  const double ab = 1 / (8.48 * 5.398);
  const std::string rows =
      "Pb     Pb   0.18820     0.25000     0.16700     1.000      Uani 0.010      4   \n"
      "O3     O    0.08500     0.02600     0.80600     1.000      Uiso ?          8   \n";
  const struct {
    const char* What;
    std::string Header, Aniso;
    float B1, B2;
    std::array<double, 6> Terms1;  // of the first atom
  } cases[] = {
      {"U_iso", "   _atom_site_U_iso_or_equiv\n", "", float(eightPiSquared * 0.010), 0.6f, {}},
      {"B_iso", "   _atom_site_B_iso_or_equiv\n", "", 0.010f, 0.6f, {}},
      {"U_aniso",
       "   _atom_site_U_iso_or_equiv\n",
       "loop_\n   _atom_site_aniso_label\n   _atom_site_aniso_U_11\n   _atom_site_aniso_U_22\n"
       "   _atom_site_aniso_U_33\n   _atom_site_aniso_U_12\n   _atom_site_aniso_U_13\n   _atom_site_aniso_U_23\n"
       "Pb    0.0120(5)  0.0080  0.0100  0.0010  0.0000  0.0000\n"
       "O3    ?          0.0080  0.0100  0.0010  0.0000  0.0000\n\n",
       float(eightPiSquared * 0.010),
       0.6f,
       {eightPiSquared / 4 * a2 * 0.012, eightPiSquared / 4 * b2 * 0.008, eightPiSquared / 4 * c2 * 0.010,
        eightPiSquared / 4 * ab * 0.001, 0, 0}},
      {"B_aniso",
       "   _atom_site_B_iso_or_equiv\n",
       "loop_\n   _atom_site_aniso_label\n   _atom_site_aniso_B_11\n   _atom_site_aniso_B_33\nPb 0.8 1.2\n\n",
       0.010f,
       0.6f,
       {a2 * 0.8 / 4, 0, c2 * 1.2 / 4, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::optional<TPhase> read = ReadCifFile(Write("p.cif", GsasIICif(c.Header, rows, c.Aniso)));
    ASSERT_TRUE(read);
    const TPhase& phase = *read;
    EXPECT_EQ(Dialogs.Texts(), Texts{});
    EXPECT_EQ(phase.Title, "PbSO4");
    EXPECT_EQ(phase.SpaceGroup, "P n m a");
    EXPECT_EQ(phase.Z, 4);
    ASSERT_EQ(phase.AtomCount(), 2);
    EXPECT_FLOAT_EQ(phase.Atom(TAtomNo(1))->B, c.B1);
    EXPECT_FLOAT_EQ(phase.Atom(TAtomNo(2))->B, c.B2);
    for (const auto t : ParamTypes(apB11, apB23)) {
      EXPECT_NEAR(*phase.Atom(TAtomNo(1))->Value(t), c.Terms1[static_cast<std::size_t>(t - apB11)], 1e-8)
          << AtomParameterName(t);
      EXPECT_EQ(*phase.Atom(TAtomNo(2))->Value(t), 0.0f)
          << AtomParameterName(t);  // a row with an unknown value is left out
    }
  }

  // The structural formula wins over the phase's name, which stands in
  // without it, in either order.
  for (const std::string named : {"data_x\n_chemical_formula_structural 'Pb S O4'\n_pd_phase_name 'lead sulphate'\n",
                                  "data_x\n_pd_phase_name 'lead sulphate'\n_chemical_formula_structural 'Pb S O4'\n"}) {
    const std::optional<TPhase> read = ReadCifFile(Write("n.cif", named + kOneAtom));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Title, "Pb S O4");
  }
}

TEST_F(StructureFiles, CifItems) {
  const struct {
    std::string Text;
    std::string SpaceGroup;
    std::string Title;
    float A;
  } cases[] = {
      {"_symmetry_space_group_name_H-M 'P 21/c'\n_space_group_name_H-M_alt 'P 1'\n_cell_length_a 5.4310(3)\n", "P 21/c",
       kNew.Title, 5.431f},
      {"_space_group_name_H-M_alt \"P n m a\"\n_cell_length_a 7\n", "P n m a", kNew.Title, 7},
      {"_symmetry_space_group_name_H-M  P 21 21 21  # a comment\n_cell_length_a ?\n", "P 21 21 21", kNew.Title, 3.8f},
      {"_symmetry_space_group_name_H-M\n'I 41/a m d'\n_cell_length_a\n  3.0\n", "I 41/a m d", kNew.Title, 3.0f},
      {"_chemical_formula_structural\n;\n Fe2 O3\n;\n_cell_length_a .\n", "P 1", "Fe2 O3", 3.8f},
      {"_cell_length_a 6.1\r\n_symmetry_space_group_name_H-M 'A very long symbol of 31 chars'\r\n",
       "A very long symbol o", kNew.Title, 6.1f},
      {"_symmetry_space_group_name_H-M   \t 'P 63/m m c'  \n", "P 63/m m c", kNew.Title, 3.8f},
      // The title as written, trimmed, without enclosing single quotes only.
      {"_chemical_formula_structural   Si O2  \n", "P 1", "Si O2", 3.8f},
      {"_chemical_formula_structural 'Si O2'\n", "P 1", "Si O2", 3.8f},
      {"_chemical_formula_structural \"Si O2\"\n", "P 1", "\"Si O2\"", 3.8f},
      {"_chemical_formula_structural 'Si O2' # from a database\n", "P 1", "'Si O2' # from a database", 3.8f},
      {"_chemical_formula_structural\n  'Al2 O3'\n", "P 1", "Al2 O3", 3.8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::optional<TPhase> read = ReadCifFile(Write("i.cif", "data_x\n" + c.Text + kOneAtom));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->SpaceGroup, c.SpaceGroup);
    EXPECT_EQ(read->Title, c.Title);
    EXPECT_FLOAT_EQ(read->A, c.A);
  }
  EXPECT_EQ(Dialogs.Texts(), Texts{});
}

// Z as databases write it: a whole-valued real is that number; anything else
// leaves a new phase's Z and reads the rest of the file.
TEST_F(StructureFiles, CifFormulaUnitsAsReals) {
  const struct {
    const char* Value;
    int Z;
  } cases[] = {{"6.000", 6},       {"4", 4},         {"8.", 8},      {"4.5", kNew.Z},
               {"4.0(1)", kNew.Z}, {"many", kNew.Z}, {"1e9", kNew.Z}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    const std::optional<TPhase> read = ReadCifFile(
        Write("z.cif", std::string("data_z\n_cell_formula_units_Z ") + c.Value + "\n_cell_length_a 4.75\n" + kOneAtom));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Z, c.Z);
    EXPECT_FLOAT_EQ(read->A, 4.75f);
  }
  EXPECT_EQ(Dialogs.Texts(), Texts{});
}

TEST_F(StructureFiles, CifAtomLoops) {
  // The label as the fourth item: not an atom loop unless one of the first
  // three is an atom-site item; a loop ends at a new tag, loop_ or data_.
  const std::string text =
      "data_a\n"
      "loop_\n_atom_site_occupancy\n_atom_site_U_iso\n_atom_site_B_iso\n_atom_site_label\n1 2 3 X1\n"
      "loop_\n_atom_site_type_symbol\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n"
      "Na Na1 0.1 0.2 0.3\n"
      "# comment\n"
      "\n"
      "'Cl' 'Cl 1' 0.5 0.5(1) 0.5\n"
      "_cell_length_a 5.64\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nK1 0 0 0\n"
      "loop_\n_geom_bond_atom_site_label_1\nNa1\n"
      "data_b\nZ9 0 0 0\n";
  const std::optional<TPhase> read = ReadCifFile(Write("a.cif", text));
  ASSERT_TRUE(read);
  EXPECT_EQ(Dialogs.Texts(), Texts{"a.cif: Lines 28-29 were not read: a phase is read from the first data block "
                                   "alone, and \"data_b\" begins a second one at line 28."});
  // An atom without a type takes the element its label names.
  EXPECT_EQ(Atoms(*read),
            "'NA1 ' 'NA  ' 0.100000 0.200000 0.300000\n"
            "'CL 1' 'CL  ' 0.500000 0.500000 0.500000\n"
            "'K1  ' 'K   ' 0.000000 0.000000 0.000000\n");
  EXPECT_FLOAT_EQ(read->A, 5.64f);
}

// A CIF as databases write it.
const char* const kFluorite =
    "data_CaF2\n"
    "_chemical_formula_structural 'Ca F2'\n"
    "_cell_length_a 5.4631(2)\n"
    "_cell_length_b 5.4631(2)\n"
    "_cell_length_c 5.4631(2)\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta 90\n"
    "_cell_angle_gamma 90\n"
    "_cell_formula_units_Z 4\n"
    "_symmetry_space_group_name_H-M 'F m -3 m'\n"
    "loop_\n"
    "_symmetry_equiv_pos_as_xyz\n"
    "'x, y, z'\n"
    "'-x, -y, z'\n"
    "'-x, y, -z'\n"
    "'x, -y, -z'\n"
    "loop_\n"
    "_atom_site_label\n"
    "_atom_site_type_symbol\n"
    "_atom_site_fract_x\n"
    "_atom_site_fract_y\n"
    "_atom_site_fract_z\n"
    "_atom_site_occupancy\n"
    "Ca1 Ca 0 0 0 1\n"
    "F1 F 0.25 0.25 0.25 1\n"
    "loop_\n"
    "_atom_site_aniso_label\n"
    "_atom_site_aniso_U_11\n"
    "Ca1 0.0101\n"
    "F1 0.0152\n"
    "#END\n";

// A CIF cut short is refused, naming what it lacks, and gives no phase; read
// whole it gives the phase its cell, space group and atoms. A
// cut exactly at the end of an atom row cannot be told from a file that ends
// there: the rows before it are read, and nothing else differs. Nor can a
// cut at a line end after the cell and space group and before the atom-site
// loop: the phase takes them, and is told that no atoms were read; a cut
// inside a loop is refused.
TEST_F(StructureFiles, ACutCifIsRefusedNamingWhatItLacks) {
  const std::string whole = kFluorite;
  const std::string name = Dir.File("cut.cif");
  auto at = [&](const std::string& line) { return whole.find("\n" + line) + 1; };
  const std::string none = "Invalid CIF file: " + name + " holds no atom sites; it ends without ";
  const struct {
    const char* Where;
    size_t Cut;
    std::string Message;
  } cases[] = {
      {"at its start", 0, "Invalid CIF file: " + name + " holds no cell, space group or atom sites."},
      {"after the cell's second length", at("_cell_length_c"),
       none + "_cell_length_c, _cell_angle_alpha, _cell_angle_beta, _cell_angle_gamma, a space group and an "
              "atom-site loop."},
      {"inside the cell's second length", at("_cell_length_b") + 18,
       "Invalid CIF file: line 4: the file ends inside _cell_length_b (no line end after it)."},
      {"inside the space group", at("_symmetry_space_group") + 36,
       "Invalid CIF file: line 10: the file ends inside _symmetry_space_group_name_H-M (no line end after it)."},
      {"inside the symmetry operations", at("'-x, y, -z'") + 5, none + "an atom-site loop."},
      {"inside the symmetry loop's header", at("_symmetry_equiv_pos_as_xyz") + 27, none + "an atom-site loop."},
      {"inside the atom-site loop's header", at("_atom_site_fract_y") + 10,
       "Invalid CIF file: the file ends inside the header of the atom-site loop of line 17."},
      {"after the atom-site loop's header", at("Ca1 Ca"), none + "rows in the atom-site loop of line 17."},
      {"inside the first atom's z", at("Ca1 Ca") + 11,
       "Invalid CIF file: line 24: the file ends inside this row of the atom-site loop (no line end after it)."},
      {"inside the last atom's occupancy", at("F1 F") + 21,
       "Invalid CIF file: line 25: the file ends inside this row of the atom-site loop (no line end after it)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Where);
    Dialogs.Clear();
    EXPECT_FALSE(ReadCifFile(Write("cut.cif", whole.substr(0, c.Cut))));
    EXPECT_EQ(Dialogs.Texts(), Texts{FileReportText("cut.cif", c.Message)});
  }

  std::optional<TPhase> wholeRead = ReadCifFile(Write("whole.cif", whole));
  ASSERT_TRUE(wholeRead);
  TPhase& read = *wholeRead;
  ASSERT_EQ(read.AtomCount(), 2);
  EXPECT_EQ(read.SpaceGroup, "F m -3 m");
  EXPECT_FLOAT_EQ(read.Atom(TAtomNo(2))->Position[0], 0.25f);
  // Every place of a cut: refused, or read as the whole file is; fewer atoms only at the end of the first atom's row, none
  // (said so) at a line end between the space group and the atom-site loop.
  const size_t firstRowEnd = at("F1 F");
  const std::string noAtoms =
      FileReportText("cut.cif", name +
                                    " holds no atom sites: the phase takes its cell, Z and space group, and no "
                                    "atoms were read.");
  int cellOnly = 0;
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    Dialogs.Clear();
    const std::string text = whole.substr(0, cut);
    std::optional<TPhase> cutRead = ReadCifFile(Write("cut.cif", text));
    if (!cutRead) {
      EXPECT_EQ(Dialogs.Count(), 1u) << "cut at " << cut;
      continue;
    }
    TPhase& phase = *cutRead;
    const bool atoms = cut >= firstRowEnd;
    EXPECT_EQ(Dialogs.Texts(), atoms ? Texts{} : Texts{noAtoms}) << "cut at " << cut;
    cellOnly += !atoms;
    EXPECT_EQ(phase.Title, read.Title) << "cut at " << cut;
    EXPECT_EQ(phase.SpaceGroup, read.SpaceGroup) << "cut at " << cut;
    for (const auto k : ParamTypes(ppA, ppGamma)) EXPECT_FLOAT_EQ(*phase.Value(k), *read.Value(k)) << "cut at " << cut;
    EXPECT_EQ(phase.Z, read.Z) << "cut at " << cut;
    ASSERT_EQ(phase.AtomCount(), !atoms ? 0 : cut == firstRowEnd ? 1 : 2) << "cut at " << cut;
    for (const TAtomNo a : phase.AtomNumbers())
      for (const auto t : {apX, apY, apZ, apN})
        EXPECT_EQ(*phase.Atom(a)->Value(t), *read.Atom(a)->Value(t)) << "cut at " << cut << ", atom " << a;
  }
  EXPECT_EQ(cellOnly, 5) << "before the symmetry loop and after each of its four rows";
}

TEST_F(StructureFiles, BadCifFilesGiveNoPhase) {
  const std::string name = Dir.File("bad.cif");
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {"", "Invalid CIF file: " + name + " holds no cell, space group or atom sites."},
      {"data_x\n_journal_year 1999\n", "Invalid CIF file: " + name + " holds no cell, space group or atom sites."},
      {"data_x\n_cell_length_a 5.43x\n", "Invalid CIF file: line 2, _cell_length_a: \"5.43x\" is not a number."},
      {"data_x\n_cell_length_a 5\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
       "_atom_site_fract_z\nO1 0.1 0.2\n",
       "Invalid CIF file: line 8 holds 3 values where the atom-site loop needs 4."},
      {"data_x\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nO1 ? 0 0\n",
       "Invalid CIF file: line 7, value 2: the coordinate is unknown."},
      {"data_x\nloop_\n_atom_site_label\n_atom_site_Cartn_x\n_atom_site_Cartn_y\n_atom_site_Cartn_z\nO1 1 2 3\n",
       "Invalid CIF file: the atom-site loop of line 2 has no fractional coordinates."},
      {"data_x\n_publ_section_comment\n;\nnever closed\n",
       "Invalid CIF file: line 4: the file ends inside a text field."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    Dialogs.Clear();
    EXPECT_FALSE(ReadCifFile(Write("bad.cif", c.Text)));
    EXPECT_EQ(Dialogs.Texts(), Texts{FileReportText("bad.cif", c.Message)});
  }
}

}  // namespace
