// The files of an open database, reached through the folders the file layer
// holds (heldfolder.h). SQLite is given a database's name together with a
// file system of ours (a VFS) that opens, creates, deletes and checks every
// file SQLite names (the database, its journal, the super-journal of a
// transaction over several files, the write-ahead log and its shared
// memory) relative to the folder the walk reached, held while the database
// is open, and never follows a link at the last name: a folder swapped for
// a link meanwhile carries no file elsewhere, and SQLite walks no path.
// Every file is opened by the file layer's open (OpenInHeldFolder), which
// never waits and takes a stored regular file only, refusing a pipe, a
// device or a folder by what it is; of the files SQLite keeps beside the
// database (journal, write-ahead log, shared memory), one another user owns
// in a folder others may make files in is refused too, for SQLite would
// play it back into the database. None is written that has another name
// too (a hard link): the file of that name would change with it; a
// database that may be read but not written (that one, one marked
// immutable, one the user may only read) is read. A database replaced or
// deleted since it was opened takes no more writes, in either journal mode.
// Locks are taken on the open file's own description, so two connections
// of this process lock each other out as two programs do, and programs
// using SQLite's own locks see them.
#pragma once

#include <memory>
#include <string>

// The folders and file system of one open database (see above); one per connection.
class TDatabaseFiles {
public:
  // Holds nothing until Hold.
  TDatabaseFiles();
  ~TDatabaseFiles();
  TDatabaseFiles(const TDatabaseFiles&) = delete;
  TDatabaseFiles& operator=(const TDatabaseFiles&) = delete;

  // Walks fileName as a save does (every link on the way judged) and holds
  // the folder it reaches until this object ends; the name to give SQLite.
  // EDatabaseError (naming displayName) when the walk is refused or the
  // name is no regular file ("...: it is a named pipe.").
  std::string Hold(const std::string& fileName, const std::string& displayName);
  // The name of the file system to open with (sqlite3_open_v2's last).
  const char* VfsName() const;
  // Why the file system last refused a file, in the file layer's words;
  // empty when it did not.
  std::string Problem() const;
  // Why the databases opened for reading only (a file the user may only
  // read, one marked immutable, on a read-only file system, or that has
  // another name too) were ("<name> was opened for reading only, for it is
  // marked immutable."); empty when none was.
  std::string ReadOnlyReason() const;

  struct TImpl;

private:
  std::unique_ptr<TImpl> FImpl;
};
