#pragma once

// Backup and restore of every company data set of a settings folder.
//
// A backup folder (see backuplayout.h) holds the files of the default data folder (except
// "yubinno.dat"), a sub-folder "Data2_x" with the files of each added set that has any,
// "Orvane.ini", "Orvane_x.ini" of each added set whose settings file exists, and the list of
// what it wrote ("Orvane2-backup.txt"), written last.
//
// Both directions are staged and journalled so that a failure or a crash never leaves a
// mixture: whatever was interrupted is finished (a backup) or rolled back (a restore) by the
// next run. The caller holds the single-instance lock of the settings folder.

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
// The settings folder has no settings file ("Orvane.ini"): there is nothing to back up.
inline constexpr const char kNothingToBackUpMessage[] = "バックアップするデータが有りません。";
inline constexpr const char kBackupDoneMessage[] = "指定場所にバックアップしました。";
inline constexpr const char kNotABackupMessage[] =
    "バックアップ先にカナリエのバックアップ以外のファイルが有ります。\r"
    "空のフォルダーか、以前のバックアップ先を指定して下さい。";
inline constexpr const char kRestoreConfirmMessage[] =
    "復元を行うと現在の設定内容とデータは上書きされます。";
inline constexpr const char kRestoreFailedMessage[] =
    "ファイルが存在しない等のエラーにより中断しました。";
inline constexpr const char kRestoreDoneMessage[] =
    "指定された場所のデータで復元しました。\r復元を有効にする為、カナリエを終了します。";
inline constexpr const char kNoYearInSourceMessage[] =
    "復元元には、今のデータに有る会社データの年度ファイルが有りません。";
// Where a restore keeps what it replaced, inside the settings folder: one folder per restore,
// named "復元前のデータ_YYYYMMDD-HHMMSS" (and "-2", "-3" … when that exists), each a backup
// that can be restored. Older versions kept one folder named just so; it is left alone.
inline constexpr const char kBeforeRestoreFolder[] = "復元前のデータ";
// The restore's working folder inside the settings folder.
inline constexpr const char kRestoreWorkFolder[] = "Restore.work";
// The backup's working folder inside the backup folder.
inline constexpr const char kBackupWorkFolder[] = ".orvane2-backup.work";

// For tests: called after each step of a backup's or a restore's swap with the number of
// steps so far; returning false stops there, as a crash would, leaving the journal.
using SwapInterrupt = std::function<bool(int stepsSoFar)>;
using RestoreInterrupt = SwapInterrupt;

// Writes a backup of the settings folder `baseDir` into `target` (created 0700 when missing).
// The target must be empty, hold an earlier backup of this program (its list, or for a backup
// written before the list existed its layout: "Orvane.ini" and no "Data2" folder), or it is
// refused naming it and what is in it (kNotABackupMessage); of an earlier backup only what it
// wrote is replaced, anything else in the folder stays. Everything is first copied into
// kBackupWorkFolder and checked; then a journal is written and the previous backup's entries
// are moved aside and the new ones in, the list last. A crash during the moves is finished by
// the next backup or restore that meets the folder. A target that is the settings folder, lies
// inside it or holds it is refused (kLiveDataMessage). Errors begin with kBackupFailedMessage
// and name the file.
Status backupData(const std::string &baseDir, const std::string &target,
                  const SwapInterrupt &interrupt = {});

// Finishes a backup into `target` that a crash interrupted while it swapped the new backup in;
// without its journal, a leftover working folder is removed. True when there was one.
Result<bool> finishInterruptedBackup(const std::string &target);

// Copies the backup in `source` over the data of `baseDir`. The source is checked first:
// "Orvane.ini" must exist; every file its list names must be there with its size (an older
// backup without a list: every yearly file must have the yearly file's exact size); and where
// a data set of `baseDir` that the backup has has a yearly file, the backup must have one for
// it too (kNoYearInSourceMessage, naming the set). Files of the data the backup does not have
// stay; the postal-code table stays. Each replaced entry ("Data2", "Data2_x", "Orvane.ini",
// "Orvane_x.ini") is staged whole in kRestoreWorkFolder, then the old one moved aside and the
// staged one moved in under a journal. What was replaced is kept as a backup folder inside
// `baseDir` (see kBeforeRestoreFolder) named in `beforeFolder`; such a folder can itself be
// the source. Nothing else of the settings folder is touched (the lock file, temporary files,
// the old "Data" folder, earlier kept states). On failure the data is as it was; errors begin
// with kRestoreFailedMessage. `notes` gets what the user is told besides: for each data folder,
// whether its company database was restored or, the backup having none, kept as it is.
Status restoreData(const std::string &baseDir, const std::string &source,
                   std::string *beforeFolder = nullptr, const RestoreInterrupt &interrupt = {},
                   std::vector<std::string> *notes = nullptr);

// Under the lock, before anything reads the data: an interrupted restore is rolled back (or,
// when it had finished its moves, completed). Returns true when there was one.
Result<bool> recoverInterruptedRestore(const std::string &baseDir);

} // namespace orv::datasets
