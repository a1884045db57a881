#pragma once

// What a backup folder holds and how one data folder's files are copied into it and back.
//
// A backup folder has the same names on every machine: the files of the default data folder
// at its top, a sub-folder "Data2_x" with the files of each added set, "Orvane.ini",
// "Orvane_x.ini" of each added set, and the list kBackupManifest of every file it wrote,
// written last. Backups written before the list existed are recognised by their layout.

#include "core/util/status.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::datasets
{

// The list of a backup's files ("Orvane2-backup.txt").
inline constexpr const char kBackupManifest[] = "Orvane2-backup.txt";
// The first line of that list; the number is the layout's version.
inline constexpr const char kManifestHeader[] = "Orvane2 backup 1";
// A company data set's database in its data folder.
inline constexpr const char kCompanyDatabase[] = "company.db";

// Copies one file `from` to the new file `to` (0600). The company database is copied with
// SQLite's backup API (companydb::copyDatabase: always a whole, consistent database, refused
// when damaged), every other file byte for byte and checked.
using DataFileCopier = std::function<Status(const std::string &from, const std::string &to)>;

// Replaces how kCompanyDatabase is copied by backup and restore (for tests, or a database kept
// elsewhere); an empty copier restores companydb::copyDatabase.
void setCompanyDatabaseCopier(DataFileCopier copier);

// Copies one file of a data folder with the copier its name calls for.
Status copyDataFile(const std::string &from, const std::string &to);

// The files of data folder `dir` that a backup holds: plain files directly in it, sorted,
// except writers' temporary files, SQLite's side files ("-journal", "-wal", "-shm"), names of
// the backup layout itself ("Orvane*.ini", "Data2*", the list) and, with `skipPostal`, the
// postal-code table. A missing folder is empty; a folder that cannot be read is an error.
Result<std::vector<std::string>> dataFolderFiles(const std::string &dir, bool skipPostal);

// True for a name that is part of the layout at a backup's top rather than a data file:
// "Orvane.ini", "Orvane_x.ini", "Data2", "Data2_x", kBackupManifest.
bool isLayoutName(const std::string &name);
// "Data2_a" … "Data2_z" / "Orvane_a.ini" … "Orvane_z.ini".
std::string setFolderName(char letter);
std::string setIniName(char letter);

// One file of a backup: its path relative to the backup folder ("令和08年給与･賞与.dat",
// "Data2_a/システムログ.dat", "Orvane.ini") and its size in bytes.
struct BackupFile {
    std::string path;
    std::uint64_t size = 0;
};

// The list's text: kManifestHeader, then "F TAB size TAB path" per file, LF line ends.
std::string manifestText(const std::vector<BackupFile> &files);
// Reads a list; a line that is not of the form above, or a path outside the layout (more than
// one folder level, "..", a folder that is not "Data2_x"), is an error naming the list.
Result<std::vector<BackupFile>> readManifest(const std::string &path);

} // namespace orv::datasets

namespace orv::datasets
{

// True when `folder` is the settings folder `baseDir`, lies inside it or holds it: such a
// folder is never a backup's target or source. With `keptStatesAllowed`, a folder inside one
// of the restore's kept states ("復元前のデータ…") is allowed (it is restored from, never
// written).
bool isLiveDataFolder(const std::string &baseDir, const std::string &folder,
                      bool keptStatesAllowed);

} // namespace orv::datasets
