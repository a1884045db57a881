#include "screens/main/session.h"

#include "core/calc/agelimits.h"
#include "core/calc/premiums.h"
#include "core/calc/statutorycheck.h"
#include "core/util/fileio.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"
#include "platform/singleinstance.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <tuple>

namespace orv {

namespace {

// A file named in a message: "【path】".
std::string inBrackets(const std::string &path) { return "【" + path + "】"; }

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

Session::Session() : img(std::make_unique<PayImage>())
{
    today = [] {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    };
    now = [] {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return LogTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
    };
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
    opt = LoadOptions(corpIni, !findWithholdingFile(dataDir).empty());
}

int Session::fileYear() const
{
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
    curFile = file;
    img->KikanNo = k;
    readRounding(corpIni, k, opt);
    items = LoadSlipItems(corpIni, k > 12 ? SlipKind::Syoyo : SlipKind::Kyuyo, true);
    int year = fileYear();
    if (year == 0 || tables.year() != year)
        tables = TableSet::load(loc.ProgDir, year ? year : today().year, loc.BaseDir + "tables");
    // December may be paid in January (the company's setting can change while it is open).
    if (k == 12 && year != 0 && nextYearTables.year() != year + 1)
        nextYearTables = TableSet::load(loc.ProgDir, year + 1, loc.BaseDir + "tables");
    else if (k != 12)
        nextYearTables = TableSet();
    zeiOk.fill(true);
    periodOpen = true;
}

Status Session::openPeriod(const std::string &file, int k)
{
    if (Status s = OpenPeriod(file, k, *img); !s)
        return s;
    preparePeriod(file, k);
    return Status::ok();
}

const TableSet &Session::withholdingTables() const
{
    const int year = fileYear();
    if (year != 0 && withholdingYear(*img, year) != year && nextYearTables.year() != 0)
        return nextYearTables;
    return tables;
}

Status Session::tablesCheck() const
{
    if (Status s = tables.startCheck(); !s)
        return s;
    return withholdingTables().startCheck();
}

CalcContext Session::calcContext() const
{
    // Without the year's tables the figures would be wrong; the period stays as it was saved.
    const bool withheld = keisanStop() || !tablesCheck();
    CalcContext ctx{opt, items, tables, curFile, withheld};
    ctx.payYearTables = &withholdingTables();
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
    if (img->isBonus())
        return SyoyoKeisan(*img, slot, ctx);
    if (Status s = KyuyoKeisan(*img, slot, ctx); !s)
        return s;
    return BonusResult{};
}

Result<bool> Session::save(Prompter &answerer)
{
    if (readOnly())
        return Status::error(kReadOnlySaveRefused + inBrackets(readOnlyFile));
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
    if (readOnly()) {
        // The file cannot say what changed; the image as opened can. Changes cannot be saved.
        if (m_openedImage && sameImage(*img, *m_openedImage))
            return Prompter::Answer::No;
        if (!withQuestion)
            return Prompter::Answer::Yes;
        if (!saveEnabled)
            return Prompter::Answer::No;
        return answerer.ask(Prompter::Kind::Warning, Prompter::Buttons::YesNo,
                            kReadOnlyLeaveAsk + inBrackets(readOnlyFile)) == Prompter::Answer::Yes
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
    const int month = k <= 12 ? k : img->Head.SikyuM[k - 13];
    // The Heisei 31 file holds 2019, whose months from May on belong to Reiwa 1.
    if (id && id->eraCode == kEraHeisei && year == 31 && month > 4) {
        era = eraName(kEraReiwa);
        year = 1;
    }
    std::string title = era + std::to_string(year) + "年";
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
    return "カナリエ 【" + name + " " + periodTitle() + "】" +
           (readOnly() ? std::string("（") + kReadOnlyMark + "）" : std::string());
}

bool Session::companyNameEmpty() const { return NoSpaces(img->Kihon.Syamei.view()).empty(); }

std::string Session::currentYearFile() const
{
    return dataDir + yearFileNameForYear(today().year);
}

Result<int> Session::prepareDataDir()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(fs::path(dataDir), ec))
        return 0;
    if (createPrivateFolder(dataDir) != 0 || !fs::is_directory(fs::path(dataDir), ec))
        return Status::error("データ用フォルダーが作成できません。");
    int migrated = 0;
    const std::string oldDir = loc.OldDataDir();
    if (fs::is_directory(fs::path(oldDir), ec)) {
        MigrationResult r = MigrateOldFiles(oldDir, dataDir);
        migrated = static_cast<int>(r.migrated.size());
        if (loc.MigratedToShared)
            fs::remove_all(fs::path(oldDir), ec);
    }
    return migrated;
}

Status Session::createYearFile() { return CreateYearFile(curFile, *img, run); }

Status Session::openRequestedPeriod(const PeriodRequest &req)
{
    const int k = req.k;
    if (k < 1 || k > kPeriods)
        return Status::error("period " + std::to_string(k) + " does not exist");
    THeadRec head;
    if (Status s = readYearHead(curFile, head); !s)
        return s;
    // Work on a copy so that a failure leaves the period in memory as it was.
    auto work = std::make_unique<PayImage>(*img);
    if (head.Sakusei[k - 1]) {
        if (Status s = OpenPeriod(curFile, k, *work); !s)
            return s;
    } else {
        work->Head = head;
        if (k > 12) {
            work->Head.SikyuM[k - 13] = req.sikyuM;
            work->Head.SikyuD[k - 13] = req.sikyuD;
        }
        NewPeriodInput in;
        in.curFile = curFile;
        in.k = k;
        in.defJikanD = readDefJikanD(corpIni);
        in.nissu = req.nissu;
        in.jikan = req.jikan;
        in.chooseReference = req.chooseReference;
        if (Status s = NewPeriod(in, *work, ask()); !s)
            return s;
    }
    if (k > 12) {
        work->Head.SikyuM[k - 13] = req.sikyuM;
        work->Head.SikyuD[k - 13] = req.sikyuD;
    }
    work->Kihon.Nissu = req.nissu;
    work->Kihon.Jikan = req.jikan;
    work->KikanNo = k;
    img = std::move(work);
    preparePeriod(curFile, k);
    readOnlyFile.clear();
    m_openedImage.reset();
    setUpThisRun = true;

    bool tablesOk = true;
    if (keisanStop()) {
        ask().information("平成24年以前のデータは給与/賞与の計算を行いません。");
    } else if (Status t = tablesCheck(); !t) {
        ask().error(t.message());
        tablesOk = false;
    }
    if (!keisanStop())
        askAgeLimits();
    if (k <= 12 && opt.KaigoChk) {
        PayDateResult pd =
            PayDate(fileEraCode(), fileEraYear(), k, img->Kihon.Sikyubi, img->Kihon.SikyuKbn);
        KaigoAgeCheck(*img, dataDir, Date{pd.gregorianYear, pd.month, pd.day}, ask(),
                      tables.grades(), premiumMonth());
    }
    // A company still to be set up gets the statutory rates in company information.
    if (!keisanStop() && tablesOk && !companyNameEmpty())
        askStatutoryRates();
    return Status::ok();
}

bool Session::offerReadOnlyOpen(const PeriodRequest &req)
{
    namespace fs = std::filesystem;
    const int k = req.k;
    std::error_code ec;
    if (k < 1 || k > kPeriods || !fs::is_regular_file(fs::path(curFile), ec))
        return false;
    const std::uintmax_t size = fs::file_size(fs::path(curFile), ec);
    if (ec || size == kYearFileSize)
        return false;
    if (ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                  kReadOnlyOpenAsk + inBrackets(curFile)) != Prompter::Answer::Yes)
        return false;
    auto work = std::make_unique<PayImage>(*img);
    Result<RescuedPeriod> r = OpenPeriodReadOnly(curFile, k, *work);
    if (!r) {
        ask().error(r.message());
        return false;
    }
    // The period as the file holds it: no carry-over, no dialog values, no calculation, so that
    // what is shown, printed and exported is what was saved.
    img = std::move(work);
    preparePeriod(curFile, k);
    readOnlyFile = curFile;
    m_openedImage = std::make_unique<PayImage>(*img);
    setUpThisRun = true;
    if (!r->headComplete || r->periodBytes < kBlockSize)
        ask().information("この期間のデータは一部しか残っていません（" +
                          std::to_string(r->periodBytes) + " / " + std::to_string(kBlockSize) +
                          " バイト）。\r残っていない部分は空欄（0）になっています。");
    return true;
}

Result<bool> Session::deletePeriod(int k)
{
    if (readOnly() && curFile == readOnlyFile)
        return Status::error(kReadOnlyDeleteRefused + inBrackets(curFile));
    SingleInstanceLock lock = SingleInstanceLock::forWriting(loc.BaseDir);
    if (!lock.acquired())
        return Status::error(lock.message());
    Result<bool> r = DeletePeriod(curFile, k, *img, ask());
    if (r && *r) {
        // The period in memory was cleared with the deleted block.
        periodOpen = false;
        readOnlyFile.clear();
        m_openedImage.reset();
    }
    return r;
}

void Session::askAgeLimits()
{
    const std::optional<YearMonth> month = premiumMonth();
    if (!month)
        return;
    const std::vector<AgeChange> changes = ageLimitChanges(*img, *month);
    if (changes.empty())
        return;
    if (ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                  ageChangesQuestion(changes)) != Prompter::Answer::Yes)
        return;
    for (const AgeChange &c : changes)
        applyAgeChange(*img, c, tables.grades(), month);
}

void Session::askStatutoryRates()
{
    const StatutoryRates *law = tables.statutory();
    const std::optional<PeriodMonths> months = periodMonths();
    if (!months)
        return;
    if (!law) {
        // Without the file nothing can be checked, the levy included: say so rather than
        // calculate on rates nobody has compared.
        const TableFileInfo &info = tables.statutoryInfo();
        ask().warning(std::string(kStatutoryRatesMissing) +
                      (info.status.isOk() ? info.name : info.status.message()));
        return;
    }
    const RateCheck check = checkRates(img->Kihon, *law, *months);
    if (!check.needsNotice())
        return;
    std::string text = rateNoticeText(check, periodTitle());
    if (!check.anyDiffers() && !check.pensionCapChanged()) {
        // Only rates not published yet: nothing to take over.
        while (!text.empty() && text.back() == '\r')
            text.pop_back();
        ask().information(text);
        return;
    }
    if (ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                  text + "\r" + (check.anyDiffers() ? kStatutoryRatesAsk : kPensionCapAsk)) !=
        Prompter::Answer::Yes)
        return;
    if (!applyStatutoryRates(img->Kihon, check))
        return; // employment insurance only: no premium of the master changes
    if (const GradeTable *grades = tables.grades()) {
        const std::vector<std::string> ungraded = applyRateChange(*img, *grades, premiumMonth());
        if (!ungraded.empty())
            ask().information(rateChangeUngradedMessage(ungraded));
    }
}

std::vector<std::string> Session::tableNotes() const
{
    std::vector<std::string> notes;
    if (!keisanStop() && !tablesCheck())
        notes.push_back(kTablesMissingNote);
    const TableSet &withholding = withholdingTables();
    for (const TableUse &u : periodTableUses(tables, withholding)) {
        // A salary period never reads the bonus table (a bonus one reads the monthly table for
        // its exception figures); the rate list only serves the company window's picker.
        if (!u.provisional || u.name == tableKindFile(TableKind::KenhoRitu) ||
            (u.name == tableKindFile(TableKind::Syoyo) && !img->isBonus()))
            continue;
        std::string label = u.name;
        if (const auto dot = label.rfind(".dat"); dot != std::string::npos)
            label.erase(dot);
        // The withholding tables are asked for the year the pay is paid in.
        const bool tax = u.name == tableKindFile(TableKind::Kyuyo) ||
                         u.name == tableKindFile(TableKind::Syoyo);
        notes.push_back(label + "は" + std::to_string(u.year) + "年分を使用（" +
                        std::to_string((tax ? withholding : tables).year()) + "年分は未発表）");
    }
    return notes;
}

std::vector<ReferenceEntry> Session::referenceEntries() const
{
    std::vector<ReferenceEntry> out;
    for (const std::string &file : YearFiles(dataDir)) {
        THeadRec head;
        if (!readYearHead(file, head))
            continue;
        std::string name = std::filesystem::path(file).filename().string();
        std::string yearText = name.substr(0, name.find("年") + std::string("年").size());
        for (int m = 1; m <= 12; ++m) {
            if (!head.Sakusei[m - 1])
                continue;
            char month[32];
            std::snprintf(month, sizeof month, "%2d月支給給与", m);
            out.push_back(ReferenceEntry{yearText + month, yearText, ReferenceChoice{file, m}});
        }
    }
    return out;
}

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
    zeiOk[slot] = true;
    return true;
}

bool Session::confirmLeavePeriod()
{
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
    if (run.CreatedFile.empty() || run.CreatedSaved || !fileExists(run.CreatedFile))
        return;
    auto a = ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                       "作成されて保存されていない下記ファイルを削除しますか？\r【" +
                           run.CreatedFile + "】");
    if (a != Prompter::Answer::Yes)
        return;
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(run.CreatedFile), ec);
    if (ec)
        ask().error(ioErrorMessage(run.CreatedFile, "delete", ec.value()));
    else
        run.CreatedFile.clear();
}

namespace {

// A name as the list sorts it: padded with blanks like "%-19s", ASCII letters in lower case.
std::string sortText(std::string_view sjisText, std::size_t width)
{
    std::string s(sjisText);
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsLeadByte(c)) {
            ++i; // the trail byte of a double-byte character is never a letter
            continue;
        }
        s[i] = static_cast<char>(std::tolower(c));
    }
    return s;
}

} // namespace

std::vector<int> Session::listSlots(ListOrder order, bool showRetired) const
{
    std::vector<int> slots;
    bool anySeqNo = false;
    for (int i = 1; i <= kSlots; ++i) {
        if (!SlotInUse(*img, i))
            continue;
        anySeqNo = anySeqNo || img->Syain[i].SeqNo > 0;
        if (IsRetired(*img, i) && !showRetired)
            continue;
        slots.push_back(i);
    }
    if (order == ListOrder::Slot && anySeqNo)
        order = ListOrder::SeqNo;
    const auto &S = img->Syain;
    auto by = [&](auto key) {
        std::stable_sort(slots.begin(), slots.end(),
                         [&](int a, int b) { return key(a) < key(b); });
    };
    switch (order) {
    case ListOrder::Slot:
        break;
    case ListOrder::Name:
        by([&](int i) { return std::make_tuple(sortText(S[i].Simei.view(), 19), i); });
        break;
    case ListOrder::Busyo:
        by([&](int i) { return std::make_tuple(sortText(S[i].Busyo.view(), 19), i); });
        break;
    case ListOrder::Kubun:
        by([&](int i) {
            int kubun = S[i].Kubun == -1 ? 9 : S[i].Kubun;
            return std::make_tuple(kubun, sortText(sjis(KubunText(S[i])), 18), i);
        });
        break;
    case ListOrder::Keitai:
        // Pay forms 1, 2, 3; a damaged value goes last rather than out of the list.
        by([&](int i) {
            int k = S[i].Keitai >= 1 && S[i].Keitai <= 3 ? S[i].Keitai : 4;
            return std::make_tuple(k, i);
        });
        break;
    case ListOrder::SeqNo:
        by([&](int i) { return std::make_tuple(static_cast<int>(S[i].SeqNo), i); });
        break;
    }
    return slots;
}

int Session::namedSlots() const
{
    int n = 0;
    for (int i = 1; i <= kSlots; ++i)
        if (!trimView(img->Syain[i].Simei.view()).empty())
            ++n;
    return n;
}

bool Session::withholdingFileOfYearExists() const
{
    auto id = parseYearFileName(curFile);
    if (!id)
        return false;
    char year[8];
    std::snprintf(year, sizeof year, "%.2d", id->eraYear);
    return fileExists(dataDir + "源泉徴収(" + id->eraName + year + "年).dat");
}

Status Session::sysLog(int code) const { return SysLog(dataDir, code, now()); }

} // namespace orv
