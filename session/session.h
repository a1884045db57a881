#pragma once

#include "update/version.h" // progVerStr()

// The program's working state: where things are, the company data set, its settings, the pay
// period in memory and the tables of its year. Plain C++ (no Qt) so that it can be tested and
// shared by every window and by orvane2-cli: both open a period through it, so they ask (or
// print) the same things and compute the same figures.

#include "core/calc/calc.h"
#include "core/options/option.h"
#include "core/options/slipitems.h"
#include "core/records/payimage.h"
#include "core/syslog/syslog.h"
#include "core/tables/tableset.h"
#include "core/util/dates.h"
#include "core/util/prompter.h"
#include "core/util/status.h"
#include "core/yearfile/yearfile.h"
#include "platform/locations.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The question after the notice of company rates that differ from the statutory ones, and the
// one when only the pension cap changes.
inline constexpr char kStatutoryRatesAsk[] = "法定の料率に変更しますか？";
inline constexpr char kPensionCapAsk[] = "等級表を選んだ社員の保険料を再設定しますか？";
// The warning when the statutory rates file is missing or refused, followed by its name or fault.
inline constexpr char kStatutoryRatesMissing[] =
    "法定料率のファイルが読めないため、保険料率を確認できません。\r";
// The status line while the calculation stops for a missing table (the message named the file).
inline constexpr char kTablesMissingNote[] = "表データファイルが足りないため計算を行いません";

// The questions of a bonus tax exception: the warning, the tax the law's monthly-table method
// gives each employee, and whether to switch to entry by hand with that figure entered.
inline constexpr const char *kTaxExceptionFigures = "法定の計算方法（月額表）による所得税：\r";
inline constexpr const char *kTaxExceptionEnterAll =
    "該当する社員の所得税を手入力モードに変更し、上記の金額を入力しますか？";
inline constexpr const char *kTaxExceptionEnterOne =
    "この社員の所得税を手入力モードに変更し、上記の金額を入力しますか？";

// After the notices of bonus taxes not computed for want of the previous month's pay.
inline constexpr const char *kPreviousPayUnknownAdvice =
    "前月に支払う給与の月を作成・保存してから再計算するか、所得税を手入力してください。";

// A yearly file of the wrong size opened to rescue what it holds: the question after the size
// message, the refusal of every write, and the question on leaving a changed rescued period.
// Each is followed by the file's name.
inline constexpr char kReadOnlyOpenAsk[] =
    "このファイルは読み取り専用で開くことができます（保存はできません。表示・印刷・出力はで"
    "きます）。\r読み取り専用で開きますか？\r";
inline constexpr char kReadOnlySaveRefused[] =
    "読み取り専用で開いているため保存できません（ファイルの大きさが正しくありません）。\r";
inline constexpr char kReadOnlyDeleteRefused[] =
    "読み取り専用で開いているため削除できません（ファイルの大きさが正しくありません）。\r";
inline constexpr char kReadOnlyLeaveAsk[] =
    "データが変更されていますが、読み取り専用で開いているため保存できません。\r"
    "変更を破棄しますか？\r";
// What the caption and the status line show while a period is open read-only.
inline constexpr char kReadOnlyMark[] = "読み取り専用";

// Closing a paid period (締め): the caption's mark while a closed period is open, the questions
// before closing and reopening, the refusal to close unsaved changes, and the question on
// leaving a closed period whose image was changed (Yes discards).
inline constexpr char kClosedMark[] = "締め済み";
inline constexpr char kCloseAsk[] =
    "この期間を締めますか？\r締めた期間のデータは、締めを解除するまで変更・保存できません。";
inline constexpr char kReopenAsk[] =
    "この期間の締めを解除しますか？\r解除すると、支給済みの明細の内容を変更できるようになります。";
inline constexpr char kCloseChangedRefused[] =
    "データが変更されています。保存してから締めてください。";
inline constexpr char kClosedLeaveAsk[] =
    "データが変更されていますが、締め済みの期間のため保存できません。\r変更を破棄しますか？";

// An exception slot and the tax proposed for it, yen.
struct ProposedTax {
    int slot = 0;
    std::int64_t yen = 0;
};
// The whole question (UTF-8, lines joined by "\r"): kTaxExceptionWarning, the figures as
// "　【name】 12,345円" lines, then `question`.
std::string taxExceptionQuestion(const PayImage &img, const std::vector<ProposedTax> &figures,
                                 std::string_view question);

// What the period selection hands over when the user confirms a period.
struct PeriodRequest {
    int k = 1;        // 1..15
    int nissu = 0;    // prescribed working days (months)
    double jikan = 0; // prescribed working hours (months)
    int sikyuM = 0;   // pay month and day (bonuses)
    int sikyuD = 0;
    // Offered when a new period of a set-up company would start without data.
    std::function<std::optional<ReferenceChoice>()> chooseReference;
};

// One created month of a yearly file that a new period may take its company and employees from.
struct ReferenceEntry {
    std::string text;     // "令和08年 4月支給給与"
    std::string yearText; // "令和08年"
    ReferenceChoice choice;
};


// Orders of the employee list (the numbers are those the list keeps for the run).
enum class ListOrder { Slot = 1, Name = 2, Kubun = 3, Keitai = 4, Busyo = 5, SeqNo = 9 };

class SingleInstanceLock;

class Session {
public:
    Session();

    // The settings folder's single-instance lock while this program holds it: what may open the
    // company database for writing. Null when no lock is held (nothing is written there).
    const SingleInstanceLock *writeLock = nullptr;

    Locations loc;
    std::string corpSuffix; // "" the first company data set, else "_a" …
    std::string corpIni;    // settings file of the company
    std::string dataDir;    // data folder of the company, with trailing "/"
    std::string curFile;    // the open yearly file
    YearFileRun run;        // a file created this run and whether it was saved

    std::unique_ptr<PayImage> img;
    TOption opt;
    SlipItems items;
    TableSet tables; // of the open file's year
    // The next year's set while period 12 is open: a December salary paid in January is
    // withheld by it (withholdingTables()).
    TableSet nextYearTables;
    std::array<bool, kSlots + 1> zeiOk{};
    bool periodOpen = false;
    // The company database's leaves and the resident-tax amounts of the open period's levying
    // year, read when a period is prepared; companyDataProblem says why they could not be.
    CompanyCalcData companyData;
    std::string companyDataProblem;

    // Today's date; replaceable in tests.
    std::function<Date()> today;

    // Who answers questions: the message boxes in the program, a script in tests.
    Prompter *prompter = &nullPrompter();
    Prompter &ask() const { return *prompter; }

    // Sets corpIni and dataDir for a company data set.
    void selectCompany(const std::string &suffix);
    // Reads SysOption from the company's settings file.
    void loadOptions();
    // Gregorian year of the open file (0 when its name is not a yearly file name).
    int fileYear() const;
    int fileEraCode() const;
    int fileEraYear() const;
    // The calculation is withheld for old data.
    bool keisanStop() const;
    // The months of the open period; nullopt for a bonus whose pay month is not set.
    std::optional<PeriodMonths> periodMonths() const;
    // The month whose premiums the open period deducts (what the pension cap follows).
    std::optional<YearMonth> premiumMonth() const;

    // Reads period k of `file` into memory (the image stays as it was on an error), then the
    // period's rounding, its slip item lists and the tables of the file's year.
    Status openPeriod(const std::string &file, int k);
    // After the image was filled by other means (a new period): rounding, slip items, tables.
    void preparePeriod(const std::string &file, int k);
    // Reads companyData again (after leaves or resident-tax amounts were saved).
    void reloadCompanyData();

    // The withholding tables of the open period: those of the year its pay is paid in, the next
    // year's for a December salary paid in January, else `tables`.
    const TableSet &withholdingTables() const;
    // Both sets the open period's calculation reads are complete, else the first fault.
    Status tablesCheck() const;
    // The calculation context of the open period; nothing is computed for old data or while the
    // tables of the file's year or of the pay's year are incomplete (openRequestedPeriod has said
    // which file is missing).
    CalcContext calcContext() const;
    // ZenKeisan of every slot; keeps ZeiOk.
    ZenKeisanResult recalcAll();
    // One slot: the salary or bonus calculation.
    Result<BonusResult> recalc(int slot);

    // Saves the period in memory (asks the next-month question through the prompter). Refused
    // with kReadOnlySaveRefused while the period is open read-only, with kClosedPeriodRefused
    // while it is closed.
    Result<bool> save(Prompter &answerer);
    // The unsaved-change test of the yearly file. For a period open read-only the image is
    // compared with what the file held when it was opened, and the question is
    // kReadOnlyLeaveAsk: Yes discards the changes (returns No), No returns Cancel.
    Prompter::Answer unsavedChanges(bool withQuestion, bool saveEnabled, Prompter &answerer) const;

    // "令和8年4月支給給与", "令和8年・夏期賞与" … for the open period.
    std::string periodTitle() const;
    // The main window's caption: "カナリエ 【company period】", followed by "（読み取り専用）"
    // while the period is open read-only and by "（締め済み）" while it is closed.
    std::string periodCaption() const;
    bool companyNameEmpty() const;

    // ---- start-up and end ----

    // True from the main window's creation until the first period is open; while true,
    // closing asks nothing and writes no window geometry.
    bool starting = true;
    // The print preview's button-bar check ([Option] PreViewBtn of the global settings).
    bool previewBar = true;
    // A period was opened in this run: cancelling the period selection no longer asks.
    bool setUpThisRun = false;
    // The first-time hint of the period selection was shown.
    bool selectionHintShown = false;
    // A company data set was added or a backup restored: the program ends at once, asking
    // nothing and writing nothing (the settings may be another installation's now).
    bool endWithoutQuestions = false;

    // The current yearly file of the data folder for today (the whole of 2019 is Heisei 31).
    std::string currentYearFile() const;
    // Creates the data folder when it does not exist and then migrates the old 30-employee
    // files into it (removing the old folder afterwards when this start seeded a fresh settings
    // folder). Returns the number of files migrated, or "データ用フォルダーが作成できません。".
    Result<int> prepareDataDir();
    // Creates curFile when it does not exist.
    Status createYearFile();

    // Opens or creates a period as the selection window confirms it: rounding, the header's
    // bonus pay date, OpenPeriod or NewPeriod (with the reference chooser), the prescribed days
    // and hours, then the KeisanStop notice or the missing-table message, the age limits of the
    // employees with a birth date, the care-insurance age check of the others (salary months)
    // and the company rates beside the statutory ones.
    Status openRequestedPeriod(const PeriodRequest &req);
    // Opens period k of curFile as the period selection confirms it with the days, hours and
    // bonus pay date the file holds (openRequestedPeriod and its questions), then computes it
    // as the main window shows it (recalcAllAsk; nothing is computed for a closed period). The
    // command line opens every period it works on so.
    Status openSavedPeriod(int k);
    // After openRequestedPeriod refused curFile for its size: asks kReadOnlyOpenAsk and on Yes
    // opens the period read-only with what the file still holds (OpenPeriodReadOnly; missing
    // bytes read as zeros, the days, hours and pay date as the file has them). Until another
    // period is opened nothing is written to that file. True when the period is open.
    bool offerReadOnlyOpen(const PeriodRequest &req);
    // The file the open period was rescued from; empty for a period opened from a sound file.
    std::string readOnlyFile;
    bool readOnly() const { return !readOnlyFile.empty(); }
    // ---- closing a paid period ----

    // The open period is closed: it is shown as saved (no calculation, no questions on opening)
    // and nothing of it can be saved.
    bool closed() const;
    // The menu's 締め: closes the open period after kCloseAsk (refused with kCloseChangedRefused
    // while it has unsaved changes), or reopens it after kReopenAsk. Both go to the system log.
    // True when the state changed.
    Result<bool> toggleClosed();
    // Closes or reopens period k of curFile as asked (no question), under the writers' lock,
    // and writes it to the system log. False when it already was so.
    Result<bool> setClosed(int k, bool closed);

    // Deletes period k of curFile after its confirmation, under the writers' lock. Refused with
    // kReadOnlyDeleteRefused for the file a read-only period came from. False when declined or
    // when the period was not created.
    Result<bool> deletePeriod(int k);

    // The insurance changes the employees' birth dates call for in the open period's premium
    // month, in one question; Yes applies them all.
    void askAgeLimits();
    // The notice of company rates that differ from the statutory ones or are not published yet;
    // when some differ, Yes takes the statutory rates and sets the graded premiums again.
    void askStatutoryRates();
    // Which provisional tables the open period uses, one line each ("賞与の税額表は2026年分を
    // 使用（2027年分は未発表）"); empty when every table is the year's own.
    std::vector<std::string> tableNotes() const;
    // Every created month of every yearly file, for the reference chooser.
    std::vector<ReferenceEntry> referenceEntries() const;

    // ZenKeisan of every slot with the questions that follow it: overflow reports as errors,
    // and in a bonus period with tax exceptions, showing the tax the law's monthly-table method
    // gives each of them, whether to switch their tax to entry by hand with that figure entered.
    ZenKeisanResult recalcAllAsk();
    // The same question for one slot after its bonus calculation `r` (the detail entry screen);
    // Yes switches its tax to entry by hand with the proposed figure entered and computes the
    // slot again. True when the user agreed.
    bool askTaxException(int slot, const BonusResult &r);

    // Close: the unsaved-change test with its question, saving on Yes and testing again.
    // False when the user cancelled.
    bool confirmLeavePeriod();
    // On close: offers to delete a yearly file created in this run and never saved.
    void offerRemoveCreatedFile();

    // ---- employee list ----

    // The slots the main list shows in `order`, retired employees only with `showRetired`.
    std::vector<int> listSlots(ListOrder order, bool showRetired) const;
    int namedSlots() const; // slots with a name
    // The withholding-slip program's data file of the open file's era year exists.
    bool withholdingFileOfYearExists() const;

    // ---- system log ----

    // Local time now; replaceable in tests.
    std::function<LogTime()> now;
    // Appends event `code` to the company's system log, with what it concerned when given.
    Status sysLog(int code, const std::string &detail = {}) const;

private:
    std::unique_ptr<PayImage> m_openedImage; // a read-only or closed period as first shown
};

} // namespace orv
