#pragma once

// Backup and restore of every company data set of a settings folder.
//
// A backup folder holds the "*.dat" files of the default data folder (except "yubinno.dat"), a
// sub-folder "Data2_x" with the "*.dat" files of each added set that has any, "Orvane.ini", and
// "Orvane_x.ini" of each added set whose settings file exists: the same names on every machine.
//
// Both directions are staged so that a failure never leaves a mixture. The caller holds the
// single-instance lock of the settings folder.

#include "core/util/status.h"

#include <functional>
#include <string>
#include <vector>

namespace orv::datasets
{

inline constexpr const char kLiveDataMessage[] =
    "バックアップ先(復元元)にカナリエのデータ用フォルダーは指定できません。";
inline constexpr const char kBackupFailedMessage[] =
    "容量不足､書き込み不可等のエラーにより中断しました。";
inline constexpr const char kBackupDoneMessage[] = "指定場所にバックアップしました。";
inline constexpr const char kRestoreConfirmMessage[] =
    "復元を行うと現在の設定内容とデータは上書きされます。";
inline constexpr const char kRestoreFailedMessage[] =
    "ファイルが存在しない等のエラーにより中断しました。";
inline constexpr const char kRestoreDoneMessage[] =
    "指定された場所のデータで復元しました。\r復元を有効にする為、カナリエを終了します。";
// Where a restore keeps what it replaced (inside the settings folder); one at a time.
inline constexpr const char kBeforeRestoreFolder[] = "復元前のデータ";
// The restore's working folder inside the settings folder.
inline constexpr const char kRestoreWorkFolder[] = "Restore.work";

// Writes a backup of the settings folder `baseDir` into `target` (created 0700 when missing).
// Everything is first copied into a staging folder inside the target and checked; only then
// are the target's entries replaced, its "Orvane.ini" last, so that a failed backup leaves the
// previous backup whole. Entries of the layout the new backup does not have (a set deleted
// since) are removed from the target, so the target then equals the data. A target that is the
// settings folder, lies inside it or holds it is refused (kLiveDataMessage). Errors begin with
// kBackupFailedMessage and name the file.
Status backupData(const std::string &baseDir, const std::string &target);

// For tests: called after each step of a restore's swap with the number of entries moved so
// far; returning false stops the restore there, as a crash would, leaving the journal.
using RestoreInterrupt = std::function<bool(int movedSoFar)>;

// Replaces the data of `baseDir` with the backup in `source`. The source is checked first:
// "Orvane.ini" must exist, and every yearly file (a "*.dat" with a yearly file's name) must
// have the yearly file's exact size. The backup is copied into kRestoreWorkFolder, then every
// entry of the layout ("Data2", "Data2_x", "Orvane.ini", "Orvane_x.ini") is moved aside and the
// staged one moved in, under a journal; entries the backup does not have are moved aside too.
// What was replaced ends in kBeforeRestoreFolder (an older one is removed), named in
// `beforeFolder`. Nothing else of the settings folder is touched (the lock file, temporary
// files, the old "Data" folder). On failure the data is as it was; errors begin with
// kRestoreFailedMessage.
// Each data folder's company database ("company.db") is restored with its folder, as one unit,
// copied with SQLite's backup API; a backup made before the database existed leaves the current
// database in place. `notes` receives a line for each database saying which happened.
Status restoreData(const std::string &baseDir, const std::string &source,
                   std::string *beforeFolder = nullptr, const RestoreInterrupt &interrupt = {},
                   std::vector<std::string> *notes = nullptr);

// At start, under the lock: an interrupted restore is rolled back (or, when it had finished
// its moves, completed). Returns true when there was one.
Result<bool> recoverInterruptedRestore(const std::string &baseDir);

} // namespace orv::datasets
