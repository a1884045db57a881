/*
 * Gathers and stores the data of the yearly labour-insurance return. loadLabourBook reads the
 * yearly files of the insurance year and the one after, which together cover April to March. It
 * takes the closing day, labour settings, year figures and employee choices from the company
 * database, and builds the wage summary from the saved runs and the slip item lists. It then
 * computes the return with the program's rate table. saveLabourChanges writes the settings, year
 * figures and choices back in one transaction.
 */
#include "session/labourinsurance.h"

#include "core/labourinsurance/wageitems.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

namespace orv {

Status saveLabourChanges(const std::string &dataDir, const SingleInstanceLock &lock,
                         const LabourChanges &c)
{
    auto db = companydb::Database::openForWriting(dataDir, lock);
    if (!db)
        return db.status();
    companydb::Database &d = **db;
    // Every put below runs inside this transaction. The first failure skips the later puts and
    // rolls back the earlier ones, so the database never keeps half a change.
    if (Status s = d.begin(); !s)
        return s;
    Status st = companydb::putLabourSettings(d, c.settings);
    if (st)
        st = companydb::putLabourYear(d, c.year);
    for (const auto &[key, choice] : c.choices)
        if (st)
            st = companydb::putLabourChoice(d, key, choice);
    if (!st) {
        d.rollback();
        return st;
    }
    return d.commit();
}

// April to December belongs to the year after the one just ended. In June 2025 the result is 2024
// (April 2024 to March 2025); in February 2025 it is 2023, because the 2024 year has not ended
// yet.
int currentLabourFiscal(const Date &today) { return today.month >= 4 ? today.year - 1 : today.year - 2; }

Result<LabourBook> loadLabourBook(const LabourPaths &paths, int fiscal)
{
    LabourBook b;
    b.fiscal = fiscal;
    labour::SummaryInput in;
    in.fiscal = fiscal;
    in.firstName = yearFileNameForYear(fiscal);
    in.secondName = yearFileNameForYear(fiscal + 1);
    // An absent file is skipped rather than treated as an error; the load fails below only when
    // neither file exists.
    for (int y : {fiscal, fiscal + 1}) {
        const std::string path = paths.dataDir + yearFileNameForYear(y);
        if (!fileExists(path))
            continue;
        auto snap = YearSnapshot::load(path);
        if (!snap)
            return snap.status();
        (y == fiscal ? in.first : in.second) = *snap;
    }
    if (!in.first && !in.second)
        return Status::error(labour::fiscalText(fiscal) + "（" + std::to_string(fiscal) + "年4月〜" +
                             std::to_string(fiscal + 1) + "年3月）の給与データがありません。");
    // Period 1 of the first file present supplies the company name and is the starting point for
    // the latest-run search.
    const PayImage &img = *(in.first ? in.first : in.second)->period(1);
    b.company = trim(sjisToUtf8(img.Kihon.Syamei.view()));

    auto db = companydb::Database::openForReading(paths.dataDir);
    if (!db)
        return db.status();
    auto company = (*db)->company();
    if (!company)
        return company.status();
    // A company with no stored closing day is summarised as closing on the 31st.
    in.closing = company->Closing.value_or(31);
    auto settings = companydb::labourSettings(**db);
    if (!settings)
        return settings.status();
    b.settings = *settings;
    auto year = companydb::labourYear(**db, fiscal);
    if (!year)
        return year.status();
    b.year = *year;
    auto choices = companydb::labourChoices(**db);
    if (!choices)
        return choices.status();
    in.choices = *choices;

    // The employment-insurance kind: as stored, else the company's 雇用保険 setting (一般事業所;
    // the others share one employee rate, so which of them it is must be chosen).
    // (The latest saved salary run of the year holds the company's setting.)
    const PayImage *latest = &img;
    // Walks both files in order, periods 1 to 12, so the last period whose Sakusei flag is set
    // wins. If no flag is set, period 1 of the first present file stays.
    for (const auto &snap : {in.first, in.second})
        for (int k = 1; snap && k <= 12; ++k)
            if (snap->head().Sakusei[k - 1])
                latest = snap->period(k);
    b.kindDerived = !b.settings.Kind;
    b.kind = b.settings.Kind.value_or(labour::KoyouKind::General);

    const TOption opt = LoadOptions(paths.corpIni, false);
    in.items = labour::wageItemsOf(opt, LoadSlipItems(paths.corpIni, SlipKind::Kyuyo, true),
                                   LoadSlipItems(paths.corpIni, SlipKind::Syoyo, true));
    b.summary = labour::summarize(in);

    auto rates = labour::LabourRates::loadFromProgram(paths.progDir);
    if (!rates)
        return rates.status();
    b.rates = *rates;
    // Both missing-setting cases return the book with the summary and rates filled but no ret, so
    // a caller can still show the wage table and the reason in returnError.
    if (!b.settings.Business) {
        b.returnError = "事業の種類が設定されていません（labourinsurance settings の Business）。";
        return b;
    }
    if (b.kindDerived && !latest->Kihon.Jigyo) {
        b.returnError = "雇用保険の事業の種類（農林水産・清酒製造／建設）が設定されていません（Kind）。";
        return b;
    }
    labour::ReturnInput ri;
    ri.fiscal = fiscal;
    ri.rosaiWages = b.summary.rosai;
    ri.koyouWages = b.summary.koyou;
    ri.business = *b.settings.Business;
    ri.kind = b.kind;
    ri.declared = b.year.DeclaredEstimate;
    ri.instalments = b.settings.Instalments;
    ri.expectedRosai = b.year.ExpectedRosai;
    ri.expectedKoyou = b.year.ExpectedKoyou;
    // A failing computation does not fail the load either; its message becomes returnError.
    auto r = labour::computeReturn(ri, b.rates);
    if (!r)
        b.returnError = r.message();
    else
        b.ret = std::move(*r);
    return b;
}

} // namespace orv
