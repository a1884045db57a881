// The session: start-up, opening a period and the questions of an opening.
#include "session/session.h"
#include "session/leavecheck.h"
#include "session/sessiondetail.h"

#include "core/calc/agelimits.h"
#include "core/calc/premiums.h"
#include "core/calc/statutorycheck.h"
#include "core/util/fileio.h"
#include "core/util/noticegatherer.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"
#include "platform/singleinstance.h"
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
    // What opening a period has to say comes in one window, with the question it leads to.
    NoticeGatherer gathered(ask());
    struct Restore {
        Prompter *&slot;
        Prompter *outer;
        ~Restore() { slot = outer; }
    } restore{prompter, prompter};
    prompter = &gathered;
    const int k = req.k;
    if (k < 1 || k > kPeriods)
        return Status::error("period " + std::to_string(k) + " does not exist");
    THeadRec head;
    if (Status s = readYearHead(curFile, head); !s)
        return s;
    // Work on a copy so that a failure leaves the period in memory as it was.
    auto work = std::make_unique<PayImage>(*img);
    if (head.Sakusei[k - 1] && head.Sime[k - 1]) {
        // A closed period as it was saved and paid: no dialog values, no calculation, no
        // questions whose answers could not be saved.
        if (Status s = OpenPeriod(curFile, k, *work); !s)
            return s;
        img = std::move(work);
        preparePeriod(curFile, k);
        readOnlyFile.clear();
        m_openedImage = std::make_unique<PayImage>(*img);
        setUpThisRun = true;
        return Status::ok();
    }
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
        KaigoAgeCheck(*img, readWithholdingFile(dataDir), Date{pd.gregorianYear, pd.month, pd.day}, ask(),
                      tables.grades(), premiumMonth());
    }
    // A company still to be set up gets the statutory rates in company information.
    if (!keisanStop() && tablesOk && !companyNameEmpty())
        askStatutoryRates();
    return Status::ok();
}

Status Session::openSavedPeriod(int k)
{
    if (k < 1 || k > kPeriods)
        return Status::error("period " + std::to_string(k) + " does not exist");
    auto saved = std::make_unique<PayImage>();
    if (Status s = OpenPeriod(curFile, k, *saved); !s)
        return s;
    PeriodRequest req;
    req.k = k;
    req.nissu = saved->Kihon.Nissu;
    req.jikan = saved->Kihon.Jikan;
    if (k > 12) {
        req.sikyuM = saved->Head.SikyuM[k - 13];
        req.sikyuD = saved->Head.SikyuD[k - 13];
    }
    if (Status s = openRequestedPeriod(req); !s)
        return s;
    if (!closed())
        recalcAllAsk();
    // A run saved before a leave was recorded or changed: said as the desktop says it.
    tellLeaveMismatches(*this);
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

} // namespace orv
