/*
 * Session's working steps. Choosing a company sets its paths. Opening a period reads the image;
 * preparePeriod then applies the period's settings, loads the tables of the file's year (and of
 * the next year for period 12) and reloads the company data. calcContext bundles the options,
 * tables and company data that recalcAll and recalc compute with. save and unsavedChanges refuse
 * or judge differently for read-only and closed periods, using a copy of the image taken when it
 * was opened. Every question goes through the prompter.
 */
#include "session/session.h"
#include "session/companyplace.h"
#include "session/periodsetup.h"
#include "session/sessiondetail.h"

#include "core/calc/agelimits.h"
#include "core/calc/premiums.h"
#include "core/calc/statutorycheck.h"
#include "core/util/fileio.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"
#include "platform/singleinstance.h"
#include "settings/companydb/leavestore.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"
#include "session/withholdingfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <tuple>

namespace orv {

using sessiondetail::inBrackets;

namespace {

// Compares whole objects, padding included, so it suits only the plain record structs of the
// image.
template <typename T>
bool sameBytes(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The header, the basic block and the four arrays, byte for byte.
bool sameImage(const PayImage &a, const PayImage &b)
{
    return sameBytes(a.Head, b.Head) && sameBytes(a.Kihon, b.Kihon) &&
           sameBytes(a.Syain, b.Syain) && sameBytes(a.Kintai, b.Kintai) &&
           sameBytes(a.Sikyu, b.Sikyu) && sameBytes(a.Koujo, b.Koujo) && a.KikanNo == b.KikanNo;
}

} // namespace

// img is allocated here, so *img is valid even before any period is opened.
Session::Session() : img(std::make_unique<PayImage>())
{
    today = localToday;
    // std::tm counts years from 1900 and months from 0, hence the +1900 and +1.
    now = [] {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return LogTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
    };
    // No slot is marked as a tax problem until a calculation says so.
    zeiOk.fill(true);
}

void Session::selectCompany(const std::string &suffix)
{
    corpSuffix = suffix;
    corpIni = loc.CorpIni(suffix);
    dataDir = loc.DataDir(suffix);
}

void Session::loadOptions()
{
    // The second argument tells whether the data folder holds a withholding-slip program file.
    opt = LoadOptions(corpIni, !findWithholdingFile(dataDir).empty());
}

int Session::fileYear() const
{
    // curFile is parsed on each call; a name that is not a yearly file name gives 0.
    auto id = parseYearFileName(curFile);
    return id ? id->gregorianYear : 0;
}

int Session::fileEraCode() const
{
    auto id = parseYearFileName(curFile);
    return id ? id->eraCode : 0;
}

int Session::fileEraYear() const
{
    auto id = parseYearFileName(curFile);
    return id ? id->eraYear : 0;
}

// Compares today's year with the open file's era and era year.
bool Session::keisanStop() const { return KeisanStop(today().year, fileEraCode(), fileEraYear()); }

std::optional<PeriodMonths> Session::periodMonths() const
{
    return orv::periodMonths(*img, fileYear());
}

std::optional<YearMonth> Session::premiumMonth() const
{
    auto m = periodMonths();
    return m ? std::optional<YearMonth>(m->premium) : std::nullopt;
}

void Session::preparePeriod(const std::string &file, int k)
{
    // Set first, because fileYear() below reads curFile.
    curFile = file;
    img->KikanNo = k;
    applyPeriodSettings(corpIni, k, opt, items);
    int year = fileYear();
    const CompanyPlace place = CompanyPlace::of(*this);
    // Tables are reloaded only when the year changes. Opening period 3 of 2025 after period 5 of
    // 2025 keeps them. A file of unknown year (0) loads today's year every time.
    if (year == 0 || tables.year() != year)
        tables = loadYearTables(place, year ? year : today().year);
    // December may be paid in January (the company's setting can change while it is open).
    if (k == 12 && year != 0 && nextYearTables.year() != year + 1)
        nextYearTables = loadYearTables(place, year + 1);
    else if (k != 12)
        nextYearTables = TableSet();
    // A new period starts with no tax flags raised.
    zeiOk.fill(true);
    periodOpen = true;
    // Comes last, because the levying year depends on the period just set up.
    reloadCompanyData();
}

void Session::reloadCompanyData()
{
    // The levying year follows the pay month. When the months are unknown (a bonus without a pay
    // month), 0 is passed.
    const auto months = periodMonthsOf(*img, fileYear());
    auto data = companydb::loadCompanyCalcData(
        dataDir, months ? residenttax::levyYearOfPay(months->pay) : 0);
    // On failure, the period computes with empty company data and the reason is kept for display.
    companyData = data ? std::move(*data) : CompanyCalcData{};
    companyDataProblem = data ? std::string() : data.message();
}

Status Session::openPeriod(const std::string &file, int k)
{
    // On failure preparePeriod is not run, so curFile and the tables stay as they were.
    if (Status s = OpenPeriod(file, k, *img); !s)
        return s;
    preparePeriod(file, k);
    // A copy is kept only for a closed period. Otherwise it is dropped, so no copy from an earlier
    // period is compared later.
    m_openedImage = closed() ? std::make_unique<PayImage>(*img) : nullptr;
    return Status::ok();
}

const TableSet &Session::withholdingTables() const
{
    const int year = fileYear();
    // A December 2025 salary paid in January 2026 has withholding year 2026, not 2025. If the 2026
    // set is loaded, that set is used.
    if (year != 0 && withholdingYear(*img, year) != year && nextYearTables.year() != 0)
        return nextYearTables;
    return tables;
}

Status Session::tablesCheck() const
{
    // The file year's fault is reported before the withholding set's.
    if (Status s = tables.startCheck(); !s)
        return s;
    return withholdingTables().startCheck();
}

CalcContext Session::calcContext() const
{
    // Without the year's tables the figures would be wrong; the period stays as it was saved.
    const bool withheld = keisanStop() || !tablesCheck();
    CalcContext ctx = periodContext(opt, items, tables, withholdingTables(), curFile, withheld);
    // The context points at companyData, so it must not outlive the Session or a later
    // reloadCompanyData.
    ctx.company = &companyData;
    return ctx;
}

ZenKeisanResult Session::recalcAll()
{
    ZenKeisanResult r = ZenKeisan(*img, calcContext());
    zeiOk = r.ZeiOk;
    return r;
}

Result<BonusResult> Session::recalc(int slot)
{
    CalcContext ctx = calcContext();
    // A bonus image returns its exception result; a salary returns an empty BonusResult after
    // success.
    if (img->isBonus())
        return SyoyoKeisan(*img, slot, ctx);
    if (Status s = KyuyoKeisan(*img, slot, ctx); !s)
        return s;
    return BonusResult{};
}

Result<bool> Session::save(Prompter &answerer)
{
    // The read-only check comes first, so a read-only closed period gets the read-only message.
    if (readOnly())
        return Status::error(kReadOnlySaveRefused + inBrackets(readOnlyFile));
    if (closed())
        return Status::error(kClosedPeriodRefused);
    // Held already for the whole run; a copy started beside another (with an argument) takes it
    // for the save, so orvane2-cli and it never write at once. The image stays on a failure.
    SingleInstanceLock lock = SingleInstanceLock::forWriting(loc.BaseDir);
    if (!lock.acquired())
        return Status::error(lock.message());
    return SavePeriod(curFile, *img, answerer, run);
}

Prompter::Answer Session::unsavedChanges(bool withQuestion, bool saveEnabled,
                                         Prompter &answerer) const
{
    // In these two cases nothing can be saved. An unchanged image means No (nothing to save); a
    // changed image without a question means Yes (changed). Otherwise Yes to the discard question
    // becomes No, and No becomes Cancel.
    if (readOnly() || closed()) {
        // The file cannot say what changed; the image as opened can. Changes cannot be saved.
        if (m_openedImage && sameImage(*img, *m_openedImage))
            return Prompter::Answer::No;
        if (!withQuestion)
            return Prompter::Answer::Yes;
        if (!saveEnabled)
            return Prompter::Answer::No;
        const std::string question = readOnly() ? kReadOnlyLeaveAsk + inBrackets(readOnlyFile)
                                                : std::string(kClosedLeaveAsk);
        return answerer.ask(Prompter::Kind::Warning, Prompter::Buttons::YesNo, question) ==
                       Prompter::Answer::Yes
                   ? Prompter::Answer::No
                   : Prompter::Answer::Cancel;
    }
    return UnsavedChanges(curFile, *img, withQuestion, saveEnabled, answerer);
}

std::string Session::periodTitle() const
{
    auto id = parseYearFileName(curFile);
    std::string era = id ? id->eraName : "";
    int year = id ? id->eraYear : 0;
    const int k = img->KikanNo;
    // Bonus periods 13–15 take their pay month from the header's SikyuM[k - 13].
    const int month = k <= 12 ? k : img->Head.SikyuM[k - 13];
    // The Heisei 31 file holds 2019, whose months from May on belong to Reiwa 1.
    if (id && id->eraCode == kEraHeisei && year == 31 && month > 4) {
        era = eraName(kEraReiwa);
        year = 1;
    }
    std::string title = era + std::to_string(year) + "年";
    // The SyoyoName option chooses 夏季/冬季 over 夏期/冬期.
    const char *season = opt.SyoyoName ? "季" : "期";
    if (k <= 12)
        title += std::to_string(k) + "月支給給与";
    else if (k == 13)
        title += std::string("・夏") + season + "賞与";
    else if (k == 14)
        title += std::string("・冬") + season + "賞与";
    else
        title += "・" + opt.TokuSyoyo;
    return title;
}

std::string Session::periodCaption() const
{
    std::string name = sjisToUtf8(trimView(img->Kihon.Syamei.view()));
    std::string caption = "カナリエ 【" + name + " " + periodTitle() + "】";
    if (readOnly())
        caption += std::string("（") + kReadOnlyMark + "）";
    if (closed())
        caption += std::string("（") + kClosedMark + "）";
    return caption;
}

bool Session::companyNameEmpty() const { return NoSpaces(img->Kihon.Syamei.view()).empty(); }

std::string taxExceptionQuestion(const PayImage &img, const std::vector<ProposedTax> &figures,
                                 std::string_view question)
{
    std::string q = std::string(kTaxExceptionWarning) + kTaxExceptionFigures;
    for (const ProposedTax &f : figures)
        q += "　【" + trim(sjisToUtf8(img.Syain[f.slot].Simei.view())) + "】 " +
             trim(FmtKingaku(1, static_cast<double>(f.yen))) + "円\r";
    q += "\r";
    q += question;
    return q;
}

ZenKeisanResult Session::recalcAllAsk()
{
    ZenKeisanResult r = recalcAll();
    for (const std::string &e : r.errors)
        ask().error(e);
    // Taxes waiting for the previous month's run: one notice for all of them.
    if (!r.notices.empty()) {
        std::string text;
        for (const std::string &n : r.notices)
            text += n + "\r";
        ask().information(text + kPreviousPayUnknownAdvice);
    }
    if (img->isBonus() && !r.exceptionSlots.empty()) {
        std::vector<ProposedTax> figures;
        // exceptionSlots and proposed are parallel: index i pairs a slot with its proposed tax.
        for (std::size_t i = 0; i < r.exceptionSlots.size(); ++i)
            figures.push_back({r.exceptionSlots[i], r.proposed[i]});
        const std::string text = taxExceptionQuestion(*img, figures, kTaxExceptionEnterAll);
        if (ask().ask(Prompter::Kind::Warning, Prompter::Buttons::YesNo, text) ==
            Prompter::Answer::Yes) {
            switchTaxToManual(*img, r, true);
            // Totals and net pay with the entered tax; a tax typed by hand is kept from now on,
            // so these slots are no longer exceptions.
            recalcAll();
            ask().information(kTaxSwitchedAll);
        }
    }
    return r;
}

bool Session::askTaxException(int slot, const BonusResult &r)
{
    const std::string text = taxExceptionQuestion(*img, {{slot, r.proposed}}, kTaxExceptionEnterOne);
    if (ask().ask(Prompter::Kind::Warning, Prompter::Buttons::YesNo, text) !=
        Prompter::Answer::Yes)
        return false;
    switchTaxToManual(*img, slot, r, true);
    // Totals and net pay with the entered tax.
    if (auto again = recalc(slot); !again)
        ask().error(again.message());
    // The slot now has a hand-entered tax, so it no longer counts as a problem.
    zeiOk[slot] = true;
    return true;
}

bool Session::confirmLeavePeriod()
{
    // After a Yes the period is saved and the test runs again. A failed save shows its error and
    // asks again, so leaving requires a save, a discard or a cancel.
    for (;;) {
        Prompter::Answer a = unsavedChanges(true, true, ask());
        if (a == Prompter::Answer::Cancel)
            return false;
        if (a != Prompter::Answer::Yes)
            return true;
        Result<bool> saved = save(ask());
        if (!saved)
            ask().error(saved.message());
    }
}

void Session::offerRemoveCreatedFile()
{
    // Offered only for a file created in this run, never saved, and still on disk.
    if (run.CreatedFile.empty() || run.CreatedSaved || !fileExists(run.CreatedFile))
        return;
    auto a = ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                       "作成されて保存されていない下記ファイルを削除しますか？\r【" +
                           run.CreatedFile + "】");
    if (a != Prompter::Answer::Yes)
        return;
    std::error_code ec;
    // Non-throwing remove. On success the name is cleared so the file is not offered again.
    std::filesystem::remove(std::filesystem::path(run.CreatedFile), ec);
    if (ec)
        ask().error(ioErrorMessage(run.CreatedFile, "delete", ec.value()));
    else
        run.CreatedFile.clear();
}

Status Session::sysLog(int code, const std::string &detail) const
{
    // The entry's time comes from now(), which tests can replace.
    return SysLog(dataDir, code, now(), detail);
}

} // namespace orv
