#pragma once

#include "core/util/status.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// Reads exactly `size` bytes at `offset`; a short read is an error naming the file.
Status readAt(const std::string &path, std::size_t offset, void *dest, std::size_t size);
// Reads the whole file.
Result<std::string> readWholeFile(const std::string &path);
// Reads at most `limit` bytes from the start of the file: a file of a known size is read with
// the size + 1, so that a larger file shows without being read whole.
Result<std::string> readFileUpTo(const std::string &path, std::size_t limit);

// Reads an input file the user named (a CSV, a work report) whole. It is opened without
// blocking, so a FIFO or a device never holds the program; anything but a plain file is refused
// (kNotPlainFileMessage), and so is a file over `limit` bytes (kInputTooLargeMessage with the
// limit): nothing is cut silently. Errors name the file.
Result<std::string> readInputFile(const std::string &path, std::size_t limit);
// The same check without reading: a plain file (links followed), else the error.
Status checkInputFile(const std::string &path);
inline constexpr const char kNotPlainFileMessage[] = "通常のファイルではないので読み込めません。";
inline constexpr const char kInputTooLargeMessage[] = "ファイルが大きすぎます。";

// Mode of a file the writers create: pay and employee data are for the owner alone.
constexpr unsigned kPrivateFileMode = 0600;
constexpr unsigned kPrivateFolderMode = 0700;

// Replaces the file's content as a whole: a temporary file beside it ("<name>.<pid>-XXXXXX.tmp")
// is written, synced and renamed over the old one, so a crash or a full disk never leaves a torn
// file. A symbolic link is followed: its target is replaced in the target's folder and the link
// stays. The new content keeps the mode and owner of the file it replaces; a new file gets
// `newMode` less the umask. A file whose mode lets nobody write it is refused (even for root).
// On any failure the old file is as it was and the temporary file is gone.
Status writeFileAtomic(const std::string &path, std::string_view bytes,
                       unsigned newMode = kPrivateFileMode);
// Writes an output file the user asked for (a CSV, workbook, PDF, image, message, exported
// list) at `path`, 0600 whatever the umask: a new temporary file is created in the target's
// folder without following links ("<name>.<pid>-XXXXXX.tmp", O_EXCL | O_NOFOLLOW), written,
// synced and renamed over `path`. A symbolic link at `path` is refused
// (kOutputIsLinkMessage), never followed: in a folder others can write, a planted link would
// otherwise have the program overwrite the file it points to. Anything else there that is not a
// plain file is refused too. Data files keep writeFileAtomic, which writes through a link.
Status writeOutputFile(const std::string &path, std::string_view bytes);
inline constexpr const char kOutputIsLinkMessage[] =
    "出力先がシンボリックリンクなので書き込みません。";

// The same replacement for callers with their own messages: 0, or the errno of the failure
// (EACCES for a file nobody may write).
int replaceFile(const std::string &path, std::string_view bytes, unsigned newMode);
// Where a write to `path` lands: the file at the end of its symbolic links (it need not exist).
// On a loop or an unreadable link the errno is returned and `target` is left alone.
int resolveLinks(const std::string &path, std::string &target);
// True when `mode` (st_mode) has no write bit: the file is meant to be read only.
bool modeIsReadOnly(unsigned mode);

// The temporary name the writer uses for `path` in process `pid` ("<path>.<pid>-XXXXXX.tmp").
std::string temporaryPrefix(const std::string &path, long pid);
// Removes the writers' leftovers in `dir` whose writer has ended: temporary files named with a
// pid that is no longer running. With `lockHeld` (the caller holds the single-instance lock of
// the settings folder, so no other copy writes) also the fixed names older versions used:
// "<name>.dat.tmp" and "<name>.ini.XXXXXX" (six characters mixing digits, capitals and small
// letters, as mkstemp makes them; "Orvane.ini.backup" stays). Returns the number removed.
int removeLeftoverTemporaries(const std::string &dir, bool lockHeld);
// True for a name a writer gives its temporary files (either form above), running or not.
bool isWriterTemporary(std::string_view entry);

// Creates the folder and any missing parents for the owner alone (kPrivateFolderMode); an
// existing folder is left as it is. 0 or the errno.
int createPrivateFolder(const std::string &path);

bool fileExists(const std::string &path);

// The message for an input/output failure on a data file.
std::string ioErrorMessage(const std::string &path, const std::string &what, int err);
// The message for a write that failed ("ファイルに書き込めません。").
std::string writeErrorMessage(const std::string &path, int err);

} // namespace orv
