#pragma once

// The yearly pay data file: a 128-byte header and 15 fixed blocks of 89,944 bytes, one per pay
// period, read and written by position. Every operation opens the file for its own duration.

#include "core/records/payimage.h"
#include "core/util/prompter.h"
#include "core/util/status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv {

constexpr std::size_t kHeadSize = 128;
constexpr std::size_t kBlockSize = 89944;
constexpr std::size_t kYearFileSize = kHeadSize + kPeriods * kBlockSize; // 1,349,288
constexpr int kOldSlots = 30;
constexpr std::size_t kOldBlockSize = 30904;
constexpr std::size_t kOldYearFileSize = kHeadSize + kPeriods * kOldBlockSize; // 463,688

constexpr std::size_t blockOffset(int k) { return kHeadSize + (k - 1) * kBlockSize; }

// What one run remembers about files it created (offered for deletion when never saved).
struct YearFileRun {
    std::string CreatedFile;
    bool CreatedSaved = false;
};

// Creates an all-zero yearly file when none exists; clears the image's period and header.
// An existing file is left alone. Records the path in `run`.
Status CreateYearFile(const std::string &path, PayImage &img, YearFileRun &run);

// Reads the header and block k of `path` into the image. On any failure the image is left
// exactly as it was. Long mail addresses are cut to 48 bytes. A file that is not exactly
// kYearFileSize bytes long is refused with yearFileSizeMessage, as by every operation below
// except OpenPeriodReadOnly.
Status OpenPeriod(const std::string &path, int k, PayImage &img);

// One period as the file stores it: the header and block k, slot i at index i - 1.
#pragma pack(push, 1)
struct TPeriodBlock {
    TKihonRec Kihon;
    TSyainRec Syain[kSlots];
    TKintaiRec Kintai[kSlots];
    TSikyuRec Sikyu[kSlots];
    TKoujoRec Koujo[kSlots];
};
#pragma pack(pop)
struct StoredPeriod {
    THeadRec Head;
    TPeriodBlock Block;
};

// Reads the header and block k as stored, without building an image: for look-ups that need a
// few figures of other periods. Refused as OpenPeriod refuses; `out` is then unusable.
Status readStoredPeriod(const std::string &path, int k, StoredPeriod &out);
// The image of a stored period as OpenPeriod gives it.
void storedToImage(const StoredPeriod &p, int k, PayImage &img);

// Reads the header and every period of `path` into images[0..14] (period k into images[k-1])
// through one opening of the file, so all of them are of the same moment. On an error the
// images are partly filled and must not be used.
Status OpenAllPeriods(const std::string &path, PayImage *images);

// "データファイルの大きさが正しくありません（… バイト。正しい大きさは 1,349,288 バイトです）。"
// with the file's name: a file cut short or grown, which the program neither reads nor saves.
std::string yearFileSizeMessage(const std::string &path, std::uint64_t size);

// Rescue of a damaged file: reads the header and block k from whatever the file holds (bytes
// the file lacks read as zeros; nothing past the format's size is read) and writes nothing.
// The user sees what is left of the period; saving it back into that file stays refused.
struct RescuedPeriod {
    std::uint64_t fileSize = 0;
    bool headComplete = false;
    std::size_t periodBytes = 0; // bytes of block k the file held, of kBlockSize
};
Result<RescuedPeriod> OpenPeriodReadOnly(const std::string &path, int k, PayImage &img);

// Reads only the header.
Status readYearHead(const std::string &path, THeadRec &head);

// Closing a paid period (締め): a closed period is never changed by any writer, so a slip
// already handed out cannot change by accident. Saving, importing into or deleting a closed
// period is refused with this message.
inline constexpr char kClosedPeriodRefused[] = "締め済みの期間は変更できません。";
// Closing a period that was never saved is refused with this message.
inline constexpr char kCloseUnsavedRefused[] = "保存されていない期間は締められません。";
// Whether period k of the file is closed. A file that does not exist yet holds no closed
// period; a file that cannot be read is an error (nobody may write it then either).
Result<bool> isPeriodClosed(const std::string &path, int k);
// Closes (`closed` true) or reopens period k: only its flag in the header changes, written as
// the file is always written. Returns false when the flag already had that value.
Result<bool> setPeriodClosed(const std::string &path, int k, bool closed);

// Whether the image differs from what the file holds for its period (the closed flags are the
// file's and never count as a change). With `ask` and
// `saveEnabled` and a change, asks "データが変更されています。保存しますか？" (Yes/No/Cancel)
// and returns the answer; otherwise returns Yes when something changed and No when not.
// A file that cannot be read counts as changed.
enum class Change { None, Changed };
Change periodChanged(const std::string &path, const PayImage &img);
Prompter::Answer UnsavedChanges(const std::string &path, const PayImage &img, bool ask,
                                bool saveEnabled, Prompter &prompter);

// Writes the image's period into the file (header with the period's Sakusei flag set; the
// closed flags stay as the file has them, whatever the image holds). A closed period is
// refused with kClosedPeriodRefused.
// The file is replaced as a whole through a synced temporary file (writeFileAtomic), so a crash
// or a full disk leaves either the old or the new content; the file keeps its mode and owner, a
// new one is the owner's alone (0600). A file of the wrong size or one whose mode forbids writing
// is refused and left alone; the image is then as it was. Returns false when the user declined
// the next-month question, true when saved.
Result<bool> SavePeriod(const std::string &path, PayImage &img, Prompter &prompter,
                        YearFileRun &run);

// The bytes of the image's period block exactly as SavePeriod writes them (kBlockSize bytes):
// what a writer that must know whether a save reached the file compares the file with.
std::string periodBlockBytes(const PayImage &img);

// Removes a created period after the confirmation; clears the image and writes it as block k.
// Returns false when the user declined. A closed period is refused with kClosedPeriodRefused.
Result<bool> DeletePeriod(const std::string &path, int k, PayImage &img, Prompter &prompter);

// The previous era year's file in the same folder ("令和02" -> "平成31"); empty when the name
// is not a yearly file name.
std::string PrevYearFile(const std::string &path);
// The yearly files in `dataDir` offered for selection: Heisei 16..31, then Reiwa 02..20.
std::vector<std::string> YearFiles(const std::string &dataDir);

// Paid leave remaining of the employee with `uniqueKey` in period k-1 of `curFile` (for k = 1,
// period 12 of the previous year's file); -999 when the file is missing or the key is not found.
double PrevYukyuZan(const std::string &curFile, int k, std::string_view uniqueKey);

// A month of a yearly file chosen as the source of company and employee data.
struct ReferenceChoice {
    std::string file; // full path of the yearly file
    int month = 0;    // 0 clears
};

// What creating a period needs besides the image.
struct NewPeriodInput {
    std::string curFile;
    int k = 1;
    double defJikanD = 0;  // company's hours per day; above 0 once company information exists
    int nissu = 0;         // prescribed days and hours from the period dialog
    double jikan = 0;
    // Offered when the set-up company would start a period without data; may return nothing.
    std::function<std::optional<ReferenceChoice>()> chooseReference;
};

// Fills the image for period k that has not been created yet, carrying the company block,
// the employee master and paid-leave balances over from the source period. Writes nothing.
Status NewPeriod(const NewPeriodInput &in, PayImage &img, Prompter &prompter);

// Loads the company block and employee master of a reference month (other arrays cleared).
Status loadReference(const ReferenceChoice &ref, PayImage &img, Prompter &prompter);

// Converts the old 30-employee files of `oldDir` into `newDir`. Only files named like yearly
// files and exactly 463,688 bytes long are converted; "社員情報.dat" is copied unchanged.
struct MigrationResult {
    std::vector<std::string> migrated; // file names written into newDir
    std::vector<std::string> skipped;  // file names left alone, with the reason
};
MigrationResult MigrateOldFiles(const std::string &oldDir, const std::string &newDir);
Status MigrateOldFile(const std::string &source, const std::string &target);

} // namespace orv
