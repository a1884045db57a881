#pragma once

// The employee CSV file: the master data of the employees of a period, 34 columns, Shift-JIS
// text with CR LF line ends, employees matched by their unique key.

#include "core/records/payimage.h"
#include "core/util/prompter.h"
#include "core/util/status.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv
{

inline constexpr const char kCsvExportConfirm[] = "社員情報データをCSVファイルに出力します。";
inline constexpr const char kCsvImportConfirm[] =
    "社員情報のCSVファイルを読み、社員情報を更新します。";
// The largest employee CSV file read; a larger one is refused, never cut.
inline constexpr std::size_t kEmployeeCsvLimit = 16u << 20;
inline constexpr const char kCsvCannotOpen[] = "指定されたファイルが開けません。";
inline constexpr const char kCsvBadFile[] = "不正なデータファイルなので処理を中断しました。";
inline constexpr const char kCsvBadFormat[] = "ファイルフォーマットが違うので処理を中断しました。";
inline constexpr const char kCsvSlotsFull[] = "社員情報の登録上限に達したので中断します。";
inline constexpr const char kNextMonthExists[] =
    "現在入力中の月の翌月データが存在します。\rこの状態で追加した社員は翌月に引き継がれません。";

// The Gregorian year of a stored retirement era year (TaiYMD's first two characters): Reiwa
// when 2018 + year is at most the open file's year + 1, else Heisei (so 32 and above, which old
// imports wrote for Reiwa dates counted from 1988, read as the same Gregorian years).
int retirementYear(int eraYear, int fileYear);

// The file's bytes (Shift-JIS, CR LF): the header line, then one line per employee in use in
// slot order. `fileYear` is the Gregorian year of the open yearly file.
std::string employeeCsv(const PayImage &img, int fileYear);

// What an import did, for the caller's messages and the system log.
struct CsvImportResult {
    int count = 0; // lines taken over ("%d件のデータで社員情報を更新しました。")
    std::vector<int> added;        // slots of new employees
    std::vector<int> changed;      // slots of existing employees
    bool nextMonthWarning = false; // new employees were added while the next month exists
    // Lines of a file before version 1.2 (no levy, no birth date) were read: the levy and the
    // birth date of those employees were left as they were, new ones have neither.
    bool withoutLevyAndBirth = false;
};

// The notice for an import of a file without the levy and birth-date columns.
inline constexpr const char kCsvWithoutLevyAndBirth[] =
    "このファイルには子ども・子育て支援金と生年月日の列が有りません（FileVer 1.2より前の形式）。\r"
    "既存の社員はそのままで、新規登録した社員はどちらも未設定です。\r"
    "社員情報の修正で確認して下さい。";

// Reads the file completely and checks every line before anything changes; then applies it all
// at once. CP932, or UTF-8 after a byte-order mark; CR LF or LF; a last line without a line
// end counts. Errors name the line and field ("%d行目: %s"): a number that is not a whole
// number or lies outside what the editor accepts, a date that is no date or before Heisei, a
// text Shift-JIS cannot hold, a sequence number outside 0..90. A line whose unique key is not
// in the period asks `prompter` (Yes/No) whether to add it; new employees are refused in bonus
// periods. Text columns must be Shift-JIS and the name must not be blank; texts are cut to
// their field without splitting a character, then trimmed. A retirement date is stored in the
// era of its day (Reiwa from 2019-05-01); with the file's year `fileYear` (0: unchecked), a date
// that file would read back as another year (see retirementYear) is refused.
Result<CsvImportResult> importEmployeeCsv(PayImage &img, std::string_view bytes,
                                          Prompter &prompter, int fileYear = 0);

} // namespace orv
