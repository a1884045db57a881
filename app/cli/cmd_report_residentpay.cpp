// report residentpay: the 住民税 payment list of a run, or of the half year of the 納期の特例,
// with the 退職金's resident tax paid in those months.
#include "app/cli/reportcommand.h"

#include "app/cli/clicommon.h"
#include "core/residenttax/residenttax.h"
#include "core/retirement/calc.h"
#include "core/util/dates.h"
#include "core/util/fileio.h"
#include "core/util/holidays.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"
#include "reports/files/csvfile.h"
#include "reports/files/safename.h"
#include "reports/layout/residentpayment.h"
#include "reports/model/residentpayment.h"
#include "settings/companydb/companydb.h"
#include "settings/companydb/retirementstore.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

namespace orv::cli::reportcmd {

int reportResidentPay(const Context &ctx, const ReportArgs &a, const ReportJob &job)
{
    // The company database is opened read-only; no step here writes to it.
    auto db = companydb::Database::openForReading(dataDir(ctx));
    if (!db)
        return fail(kExitFail, db.message());
    // By default the levy year is derived from the command's year and the job's period. The
    // special branch replaces it with the levy year of the pay month.
    int levyYear = reports::residentLevyYear(a.year, job.period);
    // 納期の特例: every saved salary run paid in the half year (June–November or December–May)
    // whose pay month the period's pay falls in, paid by 10 December or 10 June.
    std::vector<std::unique_ptr<PayImage>> halfYear;
    // halfYear owns every image loaded below, while runs only points at images owned by halfYear
    // or by the job. halfYear must live as long as runs is used.
    std::vector<const PayImage *> runs{job.img.get()};
    std::string months, due;
    if (a.special) {
        const auto pm = periodMonthsOf(*job.img, a.year);
        // The half-year list needs a salary period whose pay month can be worked out; bonus
        // periods are refused.
        if (!pm || job.img->isBonus())
            return fail(kExitUsage, "report residentpay --special: give a salary period");
        levyYear = residenttax::levyYearOfPay(pm->pay);
        // June to November is the first half; otherwise the window runs from December to May of
        // the next year. If levyYearOfPay gives 2024 for a pay in February 2025, the window is
        // 2024-12 to 2025-05.
        const bool first = pm->pay.month >= 6 && pm->pay.month <= 11;
        const YearMonth from = first ? YearMonth{levyYear, 6} : YearMonth{levyYear, 12};
        const YearMonth to = first ? YearMonth{levyYear, 11} : YearMonth{levyYear + 1, 5};
        // The job's own image is dropped. It comes back only if it is found again among the saved
        // runs of the year files.
        runs.clear();
        // The search starts one file year before the window, because the window check on each
        // run's pay month decides membership. Reading an extra year only adds candidates, and
        // missing year files are skipped.
        for (int fileYear = from.year - 1; fileYear <= to.year; ++fileYear) {
            const std::string path = yearFilePath(ctx, fileYear);
            if (!fileExists(path))
                continue;
            for (int k = 1; k <= 12; ++k) {
                auto img = std::make_unique<PayImage>();
                // Only salary periods 1 to 12 that were actually created (Head.Sakusei) are taken.
                if (!OpenPeriod(path, k, *img) || !img->Head.Sakusei[k - 1])
                    continue;
                const auto m = periodMonthsOf(*img, fileYear);
                if (!m || m->pay < from || to < m->pay)
                    continue;
                // The pointer is taken before the move. Moving a unique_ptr keeps the object's
                // address, so the pointer stays valid.
                runs.push_back(img.get());
                halfYear.push_back(std::move(img));
            }
        }
        // The holiday calendar is needed only to move the due date off non-working days in the
        // special branch.
        auto text = readWholeFile(ctx.progDir + "/tables/" + kHolidayFile);
        if (!text)
            return fail(kExitFail, "report residentpay: " + text.message());
        auto cal = HolidayCalendar::parse(*text, kHolidayFile);
        if (!cal)
            return fail(kExitFail, "report residentpay: " + cal.message());
        auto d = residenttax::paymentDue(to, true, *cal);
        if (!d)
            return fail(kExitFail, "report residentpay: " + d.message());
        // Sixteen bytes hold a four-digit "YYYY-MM-DD" plus the terminating zero.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d->year, d->month, d->day);
        due = buf;
        months = formatYearMonth(from) + "～" + formatYearMonth(to);
    }
    // Each unique key is looked up once; the first run holding it wins. Keys with no employee-year
    // record or no municipality get no entry, while a database error ends the command.
    std::map<std::string, std::string> codeOf;
    for (const PayImage *run : runs)
        for (int slot = 1; slot <= kSlots; ++slot) {
            if (!SlotInUse(*run, slot))
                continue;
            const std::string key(trimView(run->Syain[slot].UniqueKey.view()));
            if (codeOf.count(key))
                continue;
            auto y = (*db)->employeeYear(key, levyYear);
            if (!y)
                return fail(kExitFail, y.message());
            if (*y && (*y)->Municipality)
                codeOf[key] = *(*y)->Municipality;
        }
    auto ms = (*db)->municipalities();
    if (!ms)
        return fail(kExitFail, ms.message());
    std::map<std::string, reports::MunicipalityInfo> municipalities;
    // Municipalities are keyed by code, and a missing designation becomes empty text.
    for (const companydb::Municipality &m : *ms)
        municipalities[m.Code] = {m.Name, m.Designation.value_or("")};
    // The 退職金 paid in the list's pay months (the run's month, or the half year of the 納期の
    // 特例): their resident tax goes to the municipality of the 1 January address of the year of
    // payment (the payment's own code, else that levying year's).
    std::vector<reports::RetirementResidentTax> retirements;
    if (!job.img->isBonus()) {
        // The pay month of the job's salary period. In the special case this is widened to the
        // same half-year window as above.
        YearMonth first = salaryPeriodMonths(a.year, job.period, job.img->Kihon.SikyuKbn).pay;
        YearMonth last = first;
        if (a.special) {
            const bool june = first.month >= 6 && first.month <= 11;
            first = june ? YearMonth{levyYear, 6} : YearMonth{levyYear, 12};
            last = june ? YearMonth{levyYear, 11} : YearMonth{levyYear + 1, 5};
        }
        // Stored retirement payments are read for every calendar year the window touches. The
        // month check below then keeps only payments inside it.
        for (int year = first.year; year <= last.year; ++year) {
            auto stored = companydb::retirements(**db, year);
            if (!stored)
                return fail(kExitFail, "report residentpay: " + stored.message());
            for (const companydb::RetirementPayment &p : *stored) {
                const std::optional<Date> paidOn = retirement::parseIsoDate(p.PaidOn);
                const YearMonth paid = paidOn ? YearMonth{paidOn->year, paidOn->month} : YearMonth{};
                // Payments with an unreadable payment date are skipped silently.
                if (!paidOn || paid < first || last < paid)
                    continue;
                reports::RetirementResidentTax r{p.UniqueKey, p.Municipality.value_or(""), "",
                                                 p.MunicipalTax, p.PrefecturalTax};
                // With no municipality on the payment, the code falls back to the employee's
                // record for the year of payment.
                if (r.code.empty()) {
                    auto y = (*db)->employeeYear(p.UniqueKey, paidOn->year);
                    if (!y)
                        return fail(kExitFail, y.message());
                    if (*y && (*y)->Municipality)
                        r.code = *(*y)->Municipality;
                }
                // The place name is taken from the first run and slot holding the same key,
                // converted from Shift JIS. Once it is set, the inner loop stops for every later
                // run.
                for (const PayImage *run : runs)
                    for (int slot = 1; slot <= kSlots && r.place.empty(); ++slot)
                        if (trimView(run->Syain[slot].UniqueKey.view()) == p.UniqueKey)
                            r.place = sjisToUtf8(trimView(run->Syain[slot].Chouson.view()));
                // Unconfirmed payments are still listed; they only produce a warning.
                if (!p.Confirmed)
                    std::cerr << "orvane2-cli: " << p.UniqueKey << ": 未確認の退職金があります（"
                              << p.PaidOn << "）。\n";
                retirements.push_back(std::move(r));
            }
        }
    }
    auto list = reports::buildResidentPaymentList(runs, levyYear, codeOf, municipalities,
                                                  retirements);
    if (!list)
        return fail(kExitUsage, "report residentpay: " + list.message());
    // Months and due date stay empty unless the special half-year branch filled them.
    list->months = months;
    list->due = due;
    if (a.output == Output::Csv || a.output == Output::Xlsx) {
        reports::WorkbookSheet sheet;
        sheet.name = reports::safeSheetName(std::filesystem::path(a.target).stem().string());
        sheet.rows = reports::residentPaymentRows(*list);
        // The CSV text is built from the same rows as the sheet, with quoted cells joined by
        // commas and CRLF line ends, so both files hold the same table.
        std::string csv;
        for (const auto &row : sheet.rows) {
            for (std::size_t k = 0; k < row.size(); ++k)
                csv += (k ? "," : "") + reports::csvCell(row[k]);
            csv += "\r\n";
        }
        return writeTableFile(a, reports::csvBytes(csv), sheet, job.opt.TimeStyle);
    }
    const Document doc = reports::residentPaymentDocument(
        job.opt, reports::listHeading(*job.img, job.label, a.today), *list);
    if (Status s = render(doc, a, std::string(reports::kResidentPaymentTitle) + " " +
                                      job.label.title());
        !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    return kExitOk;
}

} // namespace orv::cli::reportcmd
