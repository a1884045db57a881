// report retirementslip (退職所得の源泉徴収票・特別徴収票) and report withholdingpay (the
// 所得税徴収高計算書 figures of a month or of the 納期の特例 half-year).
#include "app/cli/clicommon.h"
#include "app/cli/reportjob.h"
#include "app/cli/retirementcli.h"
#include "core/calc/premiums.h"
#include "core/report/runlabel.h"
#include "core/util/fileio.h"
#include "reports/files/csvfile.h"
#include "reports/layout/retirementslip.h"
#include "reports/layout/withholdingpay.h"
#include "reports/model/payslip.h"
#include "reports/model/withholdingpay.h"
#include "reports/model/yearend.h"
#include "reports/qt/output.h"
#include "reports/qt/printjob.h"
#include "session/retirementwork.h"
#include "settings/companydb/retirementstore.h"
#include "settings/options.h"
#include "session/withholdingfile.h"

#include <filesystem>
#include <iostream>

namespace orv::cli
{
namespace
{

using reports::Document;

// The page outputs every printed report offers: --ops FILE, --pdf FILE, --png DIR,
// --printer QUEUE; and --csv FILE where the report has one.
struct PageOutput {
    // Only the page kinds, csv and json are ever set, by pageOutput.
    std::string kind; // ops, pdf, png, printer, csv, json
    std::string target;
};

// Exactly one output must be given. --csv counts only when the report allows it, and --json
// likewise. For example, --pdf a.pdf --png dir gives two and fails, and so does giving none.
Result<PageOutput> pageOutput(Args &args, bool csv, bool json)
{
    PageOutput out;
    int given = 0;
    for (const char *k : {"ops", "pdf", "png", "printer", "csv"}) {
        if (std::string(k) == "csv" && !csv)
            continue;
        if (auto v = args.value(std::string("--") + k)) {
            out = {k, *v};
            ++given;
        }
    }
    if (json && args.flag("--json")) {
        out = {"json", ""};
        ++given;
    }
    if (given != 1)
        return Status::error(std::string("give one of --ops FILE, --pdf FILE, --png DIR, "
                                         "--printer QUEUE") +
                             (csv ? ", --csv FILE" : "") + (json ? ", --json" : ""));
    return out;
}

// Callers handle csv and json themselves before calling. Any kind other than ops, pdf or png is
// sent to the printer branch.
Status renderPages(const Document &doc, const PageOutput &o, const std::string &title,
                   const std::string &author, const std::string &pngName)
{
    // The ops dump needs no GUI set-up, so it is handled before guiApplication. A target of "-"
    // sends it to stdout.
    if (o.kind == "ops") {
        const std::string text = reports::dump(doc);
        if (o.target == "-") {
            std::cout << text << std::flush;
            return Status::ok();
        }
        return writeOutputFile(o.target, text);
    }
    guiApplication();
    if (o.kind == "pdf") {
        // The title and author are set on a copy, so the caller's document is unchanged.
        Document titled = doc;
        titled.title = title;
        titled.author = author;
        return reports::writePdf(titled, o.target);
    }
    if (o.kind == "png") {
        // createPrivateFolder returns a nonzero error number on failure, which becomes the
        // message.
        if (int err = createPrivateFolder(o.target))
            return Status::error(ioErrorMessage(o.target, "フォルダーを作成できません。", err));
        return reports::writePngs(doc, o.target, pngName);
    }
    reports::PrintJob pj;
    pj.printer = o.target;
    // Every report printed through here uses orientation 1. The queue actually chosen is printed
    // only after printing succeeds.
    pj.orientation = 1;
    pj.title = title;
    auto used = reports::resolvePrinter(pj);
    if (!used)
        return used.status();
    Status s = reports::printDocument(doc, pj);
    if (s)
        std::cout << "printer: " << *used << "\n";
    return s;
}

std::string csvLine(const std::vector<std::string> &cells)
{
    std::string line;
    // Each cell goes through csvField with its second argument true, and every line ends with
    // CRLF.
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i ? "," : "") + reports::csvField(cells[i], true);
    return line + "\r\n";
}

std::string dateText(const std::optional<Date> &d)
{
    // A missing date becomes an empty cell.
    return d ? retirement::isoDate(*d) : std::string();
}

// The slips' CSV (docs/formats/retirement_slip.md): a heading line, then one line per slip.
std::string slipCsv(const std::vector<retirement::Slip> &slips, bool myNumber)
{
    // The heading has 6 + 12 + 6 = 24 columns. A slip's line has 12 + 4 per row, so it matches the
    // heading only when the slip has three rows.
    std::vector<std::string> head = {"UniqueKey", "氏名", "フリガナ", "住所", "役職", "年分"};
    for (const char *r : {"1号", "2号", "3項"})
        for (const char *c : {"支払金額", "源泉徴収税額", "市町村民税", "道府県民税"})
            head.push_back(std::string(r) + c);
    for (const char *c :
         {"退職所得控除額", "勤続年数", "就職年月日", "退職年月日", "摘要", "個人番号"})
        head.push_back(c);
    std::string csv = csvLine(head);
    for (const retirement::Slip &s : slips) {
        std::vector<std::string> row = {s.Key,
                                        s.Name,
                                        s.Kana.value_or(""),
                                        s.Address.value_or(""),
                                        s.Post.value_or(""),
                                        std::to_string(s.Year)};
        for (const retirement::SlipRow &r : s.rows)
            for (std::int64_t v : {r.Payment, r.IncomeTax, r.MunicipalTax, r.PrefecturalTax})
                row.push_back(std::to_string(v));
        row.push_back(std::to_string(s.Deduction));
        row.push_back(std::to_string(s.Years));
        row.push_back(dateText(s.Hired));
        row.push_back(dateText(s.Retired));
        row.push_back(s.Note);
        // Without --mynumber the cell is still written empty, so the column count does not change.
        row.push_back(myNumber ? s.MyNo.value_or("") : std::string());
        csv += csvLine(row);
    }
    return csv;
}

int reportRetirementSlip(const Context &ctx, Args &args)
{
    const std::string command = "report retirementslip";
    // The year is limited to 2004–2038.
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, command + ": " + year.message());
    const auto key = args.value("--key");
    const bool all = args.flag("--all");
    const auto copyName = args.value("--copy");
    const bool myNumber = args.flag("--mynumber");
    auto out = pageOutput(args, true, false);
    if (!out)
        return fail(kExitUsage, command + ": " + out.message());
    // finish runs only after every option above has been read.
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, command + ": " + s.message());
    // Given neither option, an empty key is passed on to loadRetirementSlips.
    if (key && all)
        return fail(kExitUsage, command + ": --key and --all exclude each other");
    // The employee copy is printed unless --copy names another.
    reports::RetirementCopy copy = reports::RetirementCopy::Employee;
    if (copyName) {
        if (*copyName == "taxoffice")
            copy = reports::RetirementCopy::TaxOffice;
        else if (*copyName == "municipal")
            copy = reports::RetirementCopy::Municipal;
        else if (*copyName != "employee")
            return fail(kExitUsage, command + ": --copy: '" + *copyName +
                                        "' is none of employee, taxoffice, municipal");
    }
    auto slips = loadRetirementSlips(ctx, *year, key.value_or(""));
    // A non-empty message means loading failed. badInput decides between a usage error and a plain
    // failure.
    if (!slips.message.empty())
        return fail(slips.badInput ? kExitUsage : kExitFail, command + ": " + slips.message);
    if (slips.slips.empty())
        return fail(kExitFail, "印刷対象者が選択されていません。");
    // Unconfirmed slips are only warned about; they are still output.
    for (const retirement::Slip &s : slips.slips)
        if (!s.Confirmed)
            std::cerr << "orvane2-cli: " << s.Name << ": 未確認の退職金があります。\n";
    if (out->kind == "csv") {
        auto bytes = reports::csvBytes(slipCsv(slips.slips, myNumber));
        Status s = bytes ? writeOutputFile(out->target, *bytes) : bytes.status();
        if (!s)
            return fail(kExitFail, command + ": " + s.message());
        std::cout << "written: " << out->target << "\n";
        return kExitOk;
    }
    // --mynumber applies only to the CSV; the chosen copy decides what the pages show.
    if (myNumber)
        return fail(kExitUsage, command + ": --mynumber is for --csv; the copy decides the pages");
    // The second argument tells LoadOptions whether a withholding file exists in the data folder.
    const TOption opt = LoadOptions(corpIni(ctx), !findWithholdingFile(dataDir(ctx)).empty());
    const Document doc =
        reports::retirementSlipDocument(opt.FontName, slips.slips, slips.payer, copy);
    // After rendering, the page count goes to stderr when the ops dump went to stdout, so the dump
    // is not mixed with it.
    if (Status s = renderPages(doc, *out,
                               reports::yearTitle(*year) + " 退職所得の源泉徴収票（" +
                                   reports::retirementCopyName(copy) + "）",
                               slips.payer.name, "retirementslip");
        !s)
        return fail(kExitFail, command + ": " + s.message());
    (out->target == "-" ? std::cerr : std::cout) << "pages: " << doc.pages.size() << "\n";
    return kExitOk;
}

int reportWithholdingPay(const Context &ctx, Args &args)
{
    const std::string command = "report withholdingpay";
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, command + ": " + year.message());
    // A default of 0 marks --month or --half as not given, which the check below relies on.
    auto month = args.intValue("--month", 1, 12, 0);
    if (!month)
        return fail(kExitUsage, command + ": " + month.message());
    auto half = args.intValue("--half", 1, 2, 0);
    if (!half)
        return fail(kExitUsage, command + ": " + half.message());
    // The print date defaults to the system date; --today replaces it and must parse as a day.
    Date today = systemToday();
    if (auto t = args.value("--today")) {
        auto d = parseDay(*t);
        if (!d)
            return fail(kExitUsage, command + ": " + d.message());
        today = *d;
    }
    auto out = pageOutput(args, true, true);
    if (!out)
        return fail(kExitUsage, command + ": " + out.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, command + ": " + s.message());
    // This fails when both --month and --half are given or when neither is.
    if ((*month == 0) == (*half == 0))
        return fail(kExitUsage, command + ": give --month M or --half 1|2 (納期の特例)");
    // For example, --half 1 covers months 1–6, --half 2 covers 7–12, and --month 4 covers 4 to 4.
    const int from = *half ? (*half == 1 ? 1 : 7) : *month;
    const int to = *half ? (*half == 1 ? 6 : 12) : *month;

    auto files = yearend::loadYearFiles(dataDir(ctx), *year);
    if (!files)
        return fail(kExitFail, command + ": " + files.message());
    // The year's own data file must exist, even if other year files were loaded.
    if (!files->current)
        return fail(kExitFail, command + ": " + std::to_string(*year) + "年のデータファイル（" +
                                   files->currentName + "）がありません。");
    auto figures = yearend::collectYear(*year, *files);
    if (!figures)
        return fail(kExitFail, command + ": " + figures.message());
    auto db = companydb::Database::openForReading(dataDir(ctx));
    if (!db)
        return fail(kExitFail, command + ": " + db.message());
    auto stored = companydb::retirements(**db, *year);
    if (!stored)
        return fail(kExitFail, command + ": " + stored.message());
    std::vector<reports::RetirementPaid> paid;
    for (const companydb::RetirementPayment &p : *stored)
        paid.push_back(
            {retirement::parseIsoDate(p.PaidOn).value_or(Date{}), p.Amount, p.IncomeTax});
    const reports::WithholdingPay w = reports::buildWithholdingPay(*figures, paid, *year, from, to);
    // Warnings go to stderr for every output kind; the JSON also carries them.
    for (const std::string &warning : w.warnings)
        std::cerr << "orvane2-cli: " << warning << "\n";

    if (out->kind == "json") {
        // ordered_json keeps the keys in the order written here.
        auto rows = nlohmann::ordered_json::array();
        for (const reports::WithholdingPayRow &r : w.rows)
            rows.push_back({{"Kind", r.key},
                            {"Label", r.label},
                            {"People", r.people},
                            {"Paid", r.paid},
                            {"Tax", r.tax}});
        nlohmann::ordered_json j = {{"Year", w.year},       {"FromMonth", w.fromMonth},
                                    {"ToMonth", w.toMonth}, {"Rows", rows},
                                    {"Total", w.total},     {"Warnings", w.warnings}};
        std::cout << j.dump(2) << "\n";
        return kExitOk;
    }
    if (out->kind == "csv") {
        // The CSV is joined by hand from withholdingPayRows, with comma separators and CRLF line
        // ends.
        std::string csv;
        for (const auto &row : reports::withholdingPayRows(w)) {
            for (std::size_t k = 0; k < row.size(); ++k)
                csv += (k ? "," : "") + reports::csvCell(row[k]);
            csv += "\r\n";
        }
        auto bytes = reports::csvBytes(csv);
        Status s = bytes ? writeOutputFile(out->target, *bytes) : bytes.status();
        if (!s)
            return fail(kExitFail, command + ": " + s.message());
        std::cout << "written: " << out->target << "\n";
        return kExitOk;
    }
    const TOption opt = LoadOptions(corpIni(ctx), !findWithholdingFile(dataDir(ctx)).empty());
    std::string company;
    // The company name comes from period 1 of the current file; it stays empty when that period
    // cannot be read.
    if (const PayImage *img = files->current ? files->current->period(1) : nullptr)
        company = reports::validText(img->Kihon.Syamei.view());
    const reports::ListHeading heading{"[" + reports::yearTitle(*year) + "]", company,
                                       printDateText(today)};
    const Document doc = reports::withholdingPayDocument(opt, heading, w);
    if (Status s = renderPages(
            doc, *out, std::string(reports::kWithholdingPayTitle) + " " + reports::yearTitle(*year),
            company, "withholdingpay");
        !s)
        return fail(kExitFail, command + ": " + s.message());
    (out->target == "-" ? std::cerr : std::cout) << "pages: " << doc.pages.size() << "\n";
    return kExitOk;
}

} // namespace

int cmdReportRetirement(const Context &ctx)
{
    // The first argument picks the report and the rest are parsed as options, so ctx.args must not
    // be empty. Any first word other than "retirementslip" runs the withholding report.
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    if (ctx.args.front() == "retirementslip")
        return reportRetirementSlip(ctx, args);
    return reportWithholdingPay(ctx, args);
}

} // namespace orv::cli
