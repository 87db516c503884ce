// The per-user settings store, with the class library's registry classes.
//
// Each root key is kept in one file under ConfigFolder()
// (HKEY_CURRENT_USER.reg, HKEY_LOCAL_MACHINE.reg, ...). Key paths use '\';
// key and value names compare ignoring ASCII case and keep the spelling first
// written. Values are typed: strings, expandable strings, 32-bit integers and
// binary data (floating-point numbers and date-times are 8-byte binary values,
// stored little-endian whatever the machine).
//
// Changes collect in the process and are written when the key is closed or
// the object destroyed (and at program end; inside a TRegistryBatch, at the
// batch's end): the file is re-read, this
// process's changes are applied on top, and the result replaces the file
// atomically under a lock, so programs running at once never corrupt it and the
// last writer of a value wins; a value changed again while the file cannot be
// written (a full disk) replaces its queued change. A damaged file is read as
// far as its lines are valid (a key nested more than 512 deep is damage); the
// rest is reported once on standard error and dropped at the next write, which
// first keeps the damaged file as "<file>.bak" and says so. A file that exists
// but cannot be read (no permission) is reported once and never written: a
// change to it is refused (writing a value raises "Failed to set data for
// '<name>': <why>", opening a missing key with canCreate answers false).
// Temporary files of writers killed before their rename go at the first open.
//
// Opening a key first reads the file again when another program changed it
// since (one stat per open); values are read from the key as opened.
//
// Reading a value raises ERegistryException "Failed to get data for '<name>'"
// when the value is missing (ReadString returns "" instead) and
// "Invalid data type for '<name>'" when it has another type; writing through a
// closed or deleted key raises "Failed to set data for '<name>'".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/inifiles.h"

class TStrings;

// A root key; each root is one file of the store.
using HKEY = uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

// Access rights: only the difference between reading and writing matters.
constexpr unsigned KEY_QUERY_VALUE = 0x0001, KEY_SET_VALUE = 0x0002, KEY_CREATE_SUB_KEY = 0x0004,
                   KEY_ENUMERATE_SUB_KEYS = 0x0008, KEY_NOTIFY = 0x0010, KEY_READ = 0x20019, KEY_WRITE = 0x20006,
                   KEY_ALL_ACCESS = 0xF003F;

// A value's type: strings, strings to expand, 32-bit integers, binary data.
enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// A value's type and its size in bytes (a string counts its terminating 0).
struct TRegDataInfo {
  // The value's type, and its size in bytes.
  TRegDataType RegData = rdUnknown;
  int DataSize = 0;
};

// Counts of the open key's subkeys and values, and the longest name and data,
// in characters and bytes.
struct TRegKeyInfo {
  // Counts of subkeys and the longest subkey name.
  int NumSubKeys = 0;
  int MaxSubKeyLen = 0;
  int NumValues = 0;
  // Counts of values and the longest value name and data.
  int MaxValueLen = 0;
  int MaxDataLen = 0;
};

namespace zv_settings {
class TRoot;
}

// The program's settings key below HKEY_CURRENT_USER belongs to its settings
// table (zv_settings::TRoot): a value written there with a name and a text of
// its own would pass by the row that gives its default and its bounds. No
// path reaches it or a key below it, but the subkeys others keep there (the
// windows' places, the toolbars' layout, the update's section): a literal
// naming it does not compile (TRegKeyPath), a path made at run time is refused
// when the store resolves it (ERegistryException), unless the cursor was given
// the key's pass, which only TRoot makes.
namespace zv_program_key {

inline constexpr std::string_view Key = "Software\\Zelvora";
// Below Key: each kept by its own keeper, never by the settings table.
inline constexpr std::string_view KeptByOthers[] = {"Toolbars",
                                                    "Update",
                                                    "Configuration\\ZelvoraForm",
                                                    "Configuration\\EditForm",
                                                    "Configuration\\MacroForm",
                                                    "Configuration\\WatchForm",
                                                    "Configuration\\PlotForm"};

// Where a path from the root lies against Key: apart from it, above it (the
// root or Software, whose removal takes it along), the table's, or a subkey
// another keeps.
enum class TPlace { Apart, Above, Table, KeptByOther };

constexpr char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The part of path from pos to the next '\' (empty at its end); pos moves past it.
constexpr std::string_view NextPart(std::string_view path, size_t& pos) {
  while (pos < path.size() && path[pos] == '\\') ++pos;
  const size_t start = pos;
  while (pos < path.size() && path[pos] != '\\') ++pos;
  return path.substr(start, pos - start);
}

// Whether path, from pos on, begins with every part of prefix (names compare ignoring ASCII case);
// pos moves past them.
constexpr bool StartsWithParts(std::string_view path, size_t& pos, std::string_view prefix) {
  size_t at = 0;
  for (std::string_view want = NextPart(prefix, at); !want.empty(); want = NextPart(prefix, at)) {
    const std::string_view part = NextPart(path, pos);
    if (part.size() != want.size()) return false;
    for (size_t i = 0; i < part.size(); ++i)
      if (Fold(part[i]) != Fold(want[i])) return false;
  }
  return true;
}

constexpr TPlace PlaceOf(std::string_view path) {
  size_t pos = 0;
  if (!StartsWithParts(path, pos, Key)) {
    size_t at = 0;
    return StartsWithParts(Key, at, path) ? TPlace::Above : TPlace::Apart;
  }
  for (std::string_view kept : KeptByOthers) {
    size_t at = pos;
    if (StartsWithParts(path, at, kept)) return TPlace::KeptByOther;
  }
  return TPlace::Table;
}

}  // namespace zv_program_key

// The pass to the program's settings key (see zv_program_key): only TRoot makes one.
class TProgramKeyPass {
  TProgramKeyPass() = default;
  friend class zv_settings::TRoot;
};

// A key path given to the store, as a parameter only (it views the text it
// was made from): a literal, checked by the compiler, or a text made at run
// time, checked when the store resolves it. A literal naming the program's
// settings key or a key of its table leaves the path's check unset, so it is
// no constant and does not compile.
class TRegKeyPath {
public:
  consteval TRegKeyPath(const char* literal) : FPath(literal) {
    if (zv_program_key::PlaceOf(literal) != zv_program_key::TPlace::Table) FChecked = true;
  }
  TRegKeyPath(const std::string& text) : FPath(text), FChecked(true) {}
  std::string Text() const { return std::string(FPath); }

private:
  std::string_view FPath;
  bool FChecked;
};

// One cursor into the store (see the top of this file): a root, an access
// right and the key open below it.
class TRegistry {
public:
  TRegistry();  // HKEY_CURRENT_USER, all access
  // HKEY_CURRENT_USER with the access rights given (KEY_READ: never writes).
  explicit TRegistry(unsigned access);
  virtual ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // The root key the paths start from.
  HKEY RootKey() const { return FRootKey; }
  // Closes the open key and changes the root.
  void SetRootKey(HKEY root);
  // Access rights the keys are opened with; without KEY_SET_VALUE nothing can be changed.
  unsigned Access() const { return FAccess; }
  void SetAccess(unsigned access) { FAccess = access; }
  // The path of the open key below the root, without a leading '\'; empty
  // for the root itself or when no key is open (see HasCurrentKey).
  const std::string& CurrentPath() const { return FCurrentPath; }
  bool HasCurrentKey() const { return FOpen; }
  // Lets this cursor reach the program's settings key and every key below it.
  void Admit(const TProgramKeyPass&) { FAdmitted = true; }

  // Opens key relative to the open key (absolute when it begins with '\');
  // with canCreate a missing key is made. False when it does not exist or the
  // root is unknown.
  bool OpenKey(const TRegKeyPath& key, bool canCreate);
  // OpenKey without creating, taking no changes through this key.
  bool OpenKeyReadOnly(const TRegKeyPath& key);
  // Writes pending changes and closes the key.
  void CloseKey();
  // Makes the key (and its missing parents); true when it exists afterwards.
  bool CreateKey(const TRegKeyPath& key);
  // Removes the key with all its subkeys and values.
  // False for the root, a missing key or a key opened read only.
  bool DeleteKey(const TRegKeyPath& key);
  // Whether the key exists (relative to the open key, absolute with a leading '\').
  bool KeyExists(const TRegKeyPath& key);
  // Copies the key oldName with everything below it to newName (both
  // relative to the open key) and, with deleteOld, removes the old one.
  // Nothing happens when oldName is missing or newName exists.
  void MoveKey(const TRegKeyPath& oldName, const TRegKeyPath& newName, bool deleteOld);

  // Whether the open key holds the value.
  bool ValueExists(const std::string& name);
  // False when no key is open, the value is missing or the key is read only.
  bool DeleteValue(const std::string& name);
  // Renames a value of the open key; nothing when it is missing or newName exists.
  void RenameValue(const std::string& oldName, const std::string& newName);
  // Whether the open key has subkeys.
  bool HasSubKeys();
  // Counts and longest names of the open key; false when no key is open.
  bool GetKeyInfo(TRegKeyInfo& info);
  // Subkey names sorted ignoring case; value names in the order first written.
  void GetKeyNames(TStrings& strings);
  void GetValueNames(TStrings& strings);
  std::vector<std::string> GetKeyNames();
  std::vector<std::string> GetValueNames();

  // The type and size of a value; false when it is missing.
  bool GetDataInfo(const std::string& name, TRegDataInfo& info);
  TRegDataType GetDataType(const std::string& name);  // rdUnknown when missing
  int GetDataSize(const std::string& name);           // -1 when missing; strings count their 0

  // Typed values; reading raises ERegistryException for a missing value (ReadString: "")
  // or one of another type. WriteExpandString stores a string marked to be expanded.
  std::string ReadString(const std::string& name);
  void WriteString(const std::string& name, const std::string& value);
  void WriteExpandString(const std::string& name, const std::string& value);
  int ReadInteger(const std::string& name);
  void WriteInteger(const std::string& name, int value);
  // Stored as an integer, 0 false and anything else true.
  bool ReadBool(const std::string& name);
  void WriteBool(const std::string& name, bool value);
  double ReadFloat(const std::string& name);
  void WriteFloat(const std::string& name, double value);
  // Day numbers (the date-time convention of platform/rtl/datetime.h) as an
  // 8-byte binary value.
  double ReadDateTime(const std::string& name);
  void WriteDateTime(const std::string& name, double value);
  double ReadDate(const std::string& name) { return ReadDateTime(name); }
  void WriteDate(const std::string& name, double value) { WriteDateTime(name, value); }
  double ReadTime(const std::string& name) { return ReadDateTime(name); }
  void WriteTime(const std::string& name, double value) { WriteDateTime(name, value); }
  // Copies up to bufSize bytes of a binary value; returns the value's size.
  int ReadBinaryData(const std::string& name, void* buffer, int bufSize);
  void WriteBinaryData(const std::string& name, const void* buffer, int bufSize);

  // The file that holds a root key.
  static std::string StoreFileName(HKEY root);
  // Writes every pending change of this process now.
  static void FlushAll();

protected:
  // Whether the open key takes no changes (opened read only, or no KEY_SET_VALUE access),
  // and whether it was opened read only.
  bool ReadOnly() const;
  bool IsReadOnlyKey() const { return FOpenReadOnly; }
  // Makes path (below the root) the open key again without any check.
  void RestoreKey(const std::string& path, bool readOnly);
  // Why the root's store refuses changes (its file cannot be read); empty
  // when it takes them.
  std::string StoreProblem() const;

private:
  // The path from the root that key names, refused (ERegistryException) when
  // it reaches the settings table's key without the pass; removing refuses a
  // parent of that key too.
  std::string Resolve(const TRegKeyPath& key, bool removing = false) const;
  void ReadData(const std::string& name, TRegDataType wanted, std::string& data, TRegDataType* type = nullptr);
  void WriteData(const std::string& name, TRegDataType type, const std::string& data);

  HKEY FRootKey = HKEY_CURRENT_USER;
  unsigned FAccess = KEY_ALL_ACCESS;
  std::string FCurrentPath;
  bool FOpen = false;
  bool FOpenReadOnly = false;
  bool FAdmitted = false;
};

// A batch of settings work (reading every setting at start, writing them at
// close): while a batch is alive, closing a key writes nothing and the store's
// file is looked at once for changes by other programs, not at every key
// opened; the end of the outermost batch writes each changed store once.
// FlushAll still writes at once.
class TRegistryBatch {
public:
  // Opens a batch; batches nest, and only the outermost one writes.
  TRegistryBatch();
  ~TRegistryBatch();
  TRegistryBatch(const TRegistryBatch&) = delete;
  TRegistryBatch& operator=(const TRegistryBatch&) = delete;
};

// The registry used as an INI file: the key given to the constructor is
// opened (made when missing); a section is a subkey of it (a section beginning
// with '\' names a key from the root), an ident a value. Integers and Booleans
// are written as text ("1"/"0"), and read from either text or integer values.
class TRegIniFile : public TRegistry {
public:
  // Opens fileName, a key path below HKEY_CURRENT_USER: made when missing where the
  // access allows KEY_CREATE_SUB_KEY (all access by default), else opened read only.
  explicit TRegIniFile(const TRegKeyPath& fileName);
  TRegIniFile(const TRegKeyPath& fileName, unsigned access);
  // The program's settings key, opened with its pass.
  explicit TRegIniFile(const TProgramKeyPass& pass, unsigned access = KEY_ALL_ACCESS);
  // The key given to the constructor.
  const std::string& FileName() const { return FFileName; }

  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;
  // Values of a section; a missing value, or a section that cannot be opened, gives the default.
  // Writing makes a missing section.
  std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue);
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  int ReadInteger(const std::string& section, const std::string& ident, int defaultValue);
  void WriteInteger(const std::string& section, const std::string& ident, int value);
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue);
  void WriteBool(const std::string& section, const std::string& ident, bool value);

  // The value names of a section, the sections (subkeys of the file key), a section's
  // name=value lines, and erasing a section with everything below it.
  void ReadSection(const std::string& section, TStrings& strings);
  void ReadSections(TStrings& strings);
  void ReadSectionValues(const std::string& section, TStrings& strings);
  void EraseSection(const std::string& section);
  using TRegistry::DeleteKey;
  // Deletes one value of a section.
  void DeleteKey(const std::string& section, const std::string& ident);

private:
  friend class TRegistryIniFile;
  // Opens the file key, made when missing where the access allows.
  void OpenFileKey();
  // Runs body with the section's key open (made when create), then reopens
  // the file key; false when the section could not be opened.
  template <class F>
  bool InSection(const std::string& section, bool create, F&& body);

  std::string FFileName;
};

// TRegIniFile behind the TCustomIniFile interface, for code that works with
// either store.
class TRegistryIniFile : public TCustomIniFile {
public:
  // Opens fileName as TRegIniFile does.
  explicit TRegistryIniFile(const TRegKeyPath& fileName, unsigned access = KEY_ALL_ACCESS);
  ~TRegistryIniFile() override;

  // The store behind it.
  TRegIniFile& RegIniFile() { return FRegIniFile; }

  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override;
  void WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
  int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) override;
  void WriteInteger(const std::string& section, const std::string& ident, int value) override;
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) override;
  void WriteBool(const std::string& section, const std::string& ident, bool value) override;
  void ReadSection(const std::string& section, TStrings& strings) override;
  void ReadSections(TStrings& strings) override;
  void ReadSectionValues(const std::string& section, TStrings& strings) override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& ident) override;
  void UpdateFile() override;
  bool SectionExists(const std::string& section) override;
  bool ValueExists(const std::string& section, const std::string& ident) override;

private:
  TRegIniFile FRegIniFile;
};
