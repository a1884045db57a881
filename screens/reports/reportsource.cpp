#include "screens/reports/reportsource.h"

#include "core/records/payimage.h"
#include "core/report/yearsnapshot.h"
#include "core/util/dates.h"
#include "core/util/sjis.h"
#include "core/util/fileio.h"
#include "reports/files/csvfile.h"
#include "reports/files/ledgerfiles.h"
#include "reports/files/xlsxfile.h"
#include "reports/layout/denomination.h"
#include "reports/layout/employeelist.h"
#include "reports/layout/monthlylist.h"
#include "reports/layout/residenttax.h"
#include "reports/layout/wageledger.h"
#include "reports/model/denomination.h"
#include "reports/model/employeelist.h"
#include "reports/model/grandtotal.h"
#include "reports/model/monthlylist.h"
#include "reports/model/residenttax.h"
#include "reports/layout/payslips.h"
#include "reports/model/ledgertable.h"
#include "reports/model/payslip.h"
#include "session/session.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace orv {

namespace {

std::string format(const char *fmt, int a, int b = 0)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

std::string simei(const PayImage &img, int slot)
{
    if (slot < 1 || slot > kSlots)
        return {};
    return reports::validText(trim(img.Syain[slot].Simei.view()));
}

// Every slot in use: those of the list's order first, in that order, then the ones the list
// does not show (retired employees when they are hidden), in the main list's first order.
std::vector<int> everySlot(const PayImage &img, const std::vector<int> &listOrder)
{
    std::vector<int> out;
    std::vector<bool> seen(kSlots + 1, false);
    for (int slot : listOrder)
        if (slot >= 1 && slot <= kSlots && SlotInUse(img, slot) && !seen[slot]) {
            seen[slot] = true;
            out.push_back(slot);
        }
    for (int slot : reports::defaultListOrder(img))
        if (!seen[slot])
            out.push_back(slot);
    return out;
}

reports::LedgerFlags ledgerFlags(const Session &s)
{
    return reports::LedgerFlags{readDaichoAdd(s.corpIni), readDaichoDel(s.corpIni)};
}

reports::MonthlyTable monthlyTable(const Session &s, const std::vector<int> &listOrder,
                                   ListMethod method)
{
    const reports::MonthlySource src{*s.img,
                                     s.opt,
                                     s.items,
                                     ledgerFlags(s),
                                     static_cast<reports::MonthlyMethod>(method),
                                     s.opt.OldIchiran && method == ListMethod::Normal,
                                     s.fileEraCode(),
                                     s.fileEraYear(),
                                     nullptr};
    return reports::buildMonthlyList(src, everySlot(*s.img, listOrder));
}

Result<std::shared_ptr<const YearSnapshot>> savedYear(const Session &s)
{
    // A file opened read-only for rescue still gives what it holds of the other periods.
    return s.readOnly() && s.curFile == s.readOnlyFile ? YearSnapshot::loadRescued(s.curFile)
                                                       : YearSnapshot::load(s.curFile);
}

} // namespace

ReportCount countReport(const Session &s, int tag, const std::vector<int> &checked,
                        const std::vector<int> &listOrder, ListMethod method)
{
    const PayImage &img = *s.img;
    ReportCount c;
    c.kind = tag / 100;
    c.selector = tag % 100;
    c.order = everySlot(img, listOrder);
    c.method = method;
    switch (static_cast<ReportKind>(c.kind)) {
    case ReportKind::EmployeeList: {
        const reports::EmployeeList list =
            reports::buildEmployeeList(img, s.opt, everySlot(img, listOrder));
        c.targetCount = static_cast<int>(list.columns.size());
        c.pageCount = list.pageCount();
        c.info = format(" %2d枚 [%d名]", c.pageCount, c.targetCount);
        break;
    }
    case ReportKind::PaySlips:
        if (c.selector == kAllChecked) {
            const int n = static_cast<int>(checked.size());
            c.sheets = reports::slipSheets(checked, s.opt.FormType);
            c.targetCount = n;
            c.pageCount = static_cast<int>(c.sheets.size());
            c.info = format(" %d枚 [%d名]", c.pageCount, n);
        } else {
            c.sheets.push_back({c.selector, 0});
            c.targetCount = c.pageCount = 1;
            c.info = " 1枚 [" + simei(img, c.selector) + "]";
        }
        break;
    case ReportKind::Ledger:
        if (c.selector == kAllChecked) {
            for (int slot : checked)
                c.sheets.push_back({slot, 0});
            c.targetCount = c.pageCount = static_cast<int>(checked.size());
            c.info = format(" %d枚", c.pageCount);
        } else {
            c.sheets.push_back({c.selector, 0});
            c.targetCount = c.pageCount = 1;
            c.info = " 1枚 [" + simei(img, c.selector) + "]";
        }
        break;
    case ReportKind::MonthlyList: {
        const reports::MonthlyTable table = monthlyTable(s, listOrder, method);
        c.pageCount = static_cast<int>(reports::monthlyPages(table).size());
        c.targetCount = table.activeCount;
        c.info =
            format(" %2d枚 [%d名、", c.pageCount, c.targetCount) + runLabelOf(s).listName() + "]";
        break;
    }
    case ReportKind::GrandTotal:
        c.pageCount = 0;
        c.info = " ファイル出力のみ";
        break;
    case ReportKind::Denomination: {
        const reports::DenominationTable t = reports::buildDenominationTable(
            img, s.items, reports::denominationOrder(), s.opt.Use2kSatu);
        c.targetCount = static_cast<int>(t.rows.size());
        c.pageCount = t.pageCount();
        c.info = format(" %2d枚 [%d名]", c.pageCount, c.targetCount);
        if (t.leftOut > 0)
            c.info += format(" 支給額0円以下の%d名を除く", t.leftOut);
        break;
    }
    case ReportKind::ResidentTax: {
        auto list = reports::buildResidentTaxList(img);
        c.targetCount = list ? list->targetCount() : 0;
        c.pageCount = list ? reports::residentTaxPageCount(*list) : 0;
        c.info = list ? format(" %2d枚 [%d件]", c.pageCount, c.targetCount) : list.message();
        break;
    }
    }
    return c;
}

bool reportLayoutAvailable(int kind)
{
    switch (static_cast<ReportKind>(kind)) {
    case ReportKind::EmployeeList:
    case ReportKind::PaySlips:
    case ReportKind::Ledger:
    case ReportKind::MonthlyList:
    case ReportKind::Denomination:
    case ReportKind::ResidentTax:
        return true;
    case ReportKind::GrandTotal:
        return false;
    }
    return false;
}

reports::Document ReportSource::all() const
{
    reports::Document doc;
    for (int p = 1; p <= pageCount(); ++p) {
        reports::Document one = page(p);
        if (p == 1) {
            doc.paperWidthMm = one.paperWidthMm;
            doc.paperHeightMm = one.paperHeightMm;
        }
        for (auto &pg : one.pages)
            doc.pages.push_back(std::move(pg));
    }
    return doc;
}

namespace {

// Pay slips of the period in memory, with the year-to-date totals from the saved year read once
// when the source is made.
class PaySlipSource : public ReportSource {
public:
    PaySlipSource(const Session &s, const ReportCount &count, const SlipPrintTexts &texts)
        : m_session(s), m_sheets(count.sheets), m_texts(texts)
    {
        if (s.opt.PrnRuikei) {
            // A file opened read-only for rescue still gives what it holds of the other periods.
            auto year = s.readOnly() && s.curFile == s.readOnlyFile
                            ? YearSnapshot::loadRescued(s.curFile)
                            : YearSnapshot::load(s.curFile);
            if (year)
                m_year = *year;
            else
                m_status = year.status();
        }
    }

    Status status() const override { return m_status; }
    int pageCount() const override { return static_cast<int>(m_sheets.size()); }
    reports::Document page(int p) const override
    {
        if (p < 1 || p > pageCount())
            return {};
        return reports::paySlipDocument(slipSource(), {m_sheets[static_cast<std::size_t>(p - 1)]});
    }
    reports::Document all() const override
    {
        return reports::paySlipDocument(slipSource(), m_sheets);
    }
    bool formPaper() const override { return m_session.opt.FormType == 2; }

private:
    reports::SlipSource slipSource() const
    {
        return reports::SlipSource{*m_session.img, m_session.items,       m_session.opt,
                                   m_year.get(),   runLabelOf(m_session), m_texts.payDate,
                                   m_texts.memo};
    }

    const Session &m_session;
    std::vector<std::array<int, 2>> m_sheets;
    SlipPrintTexts m_texts;
    std::shared_ptr<const YearSnapshot> m_year;
    Status m_status;
};

} // namespace

RunLabel runLabelOf(const Session &s)
{
    const PayImage &img = *s.img;
    const int k = img.KikanNo;
    const int bonusMonth = k >= 13 && k <= 15 ? img.Head.SikyuM[k - 13] : 0;
    return runLabel(s.fileEraCode(), s.fileEraYear(), k, img.Kihon.SikyuKbn, bonusMonth,
                    RunNames{s.opt.SyoyoName, s.opt.TokuSyoyo});
}

std::string tableFileStem(const Session &s, int kind)
{
    switch (static_cast<ReportKind>(kind)) {
    case ReportKind::Ledger:
        return "給与台帳";
    case ReportKind::GrandTotal:
        return "総合計台帳";
    case ReportKind::MonthlyList: {
        const RunLabel l = runLabelOf(s);
        return l.eraName() + std::to_string(l.eraYear) + "年･" + l.runName + "一覧";
    }
    default:
        return {};
    }
}

bool tableOutputAvailable(const Session &s, int kind, ListMethod method)
{
    switch (static_cast<ReportKind>(kind)) {
    case ReportKind::Ledger:
    case ReportKind::GrandTotal:
        return true;
    case ReportKind::MonthlyList:
        return !(s.opt.OldIchiran && method == ListMethod::Normal);
    default:
        return false;
    }
}

namespace {

Status writeTableFile(const std::string &path, reports::TableFormat format,
                      const Result<std::string> &csv, const reports::WorkbookSheet &sheet,
                      int timeStyle)
{
    if (format == reports::TableFormat::Xlsx)
        return reports::writeWorkbook(path, {sheet}, timeStyle);
    if (!csv)
        return csv.status();
    return writeOutputFile(path, *csv);
}

} // namespace

Result<TableOutputResult> writeTableOutput(const Session &s, const ReportCount &count,
                                           const std::vector<int> &listOrder, ListMethod method,
                                           const std::string &path,
                                           const std::function<bool(const std::string &)> &confirm)
{
    const reports::TableFormat format = reports::formatOfPath(path);
    TableOutputResult out;
    switch (static_cast<ReportKind>(count.kind)) {
    case ReportKind::Ledger: {
        auto year = savedYear(s);
        if (!year)
            return year.status();
        const SlipItems salary = LoadSlipItems(s.corpIni, SlipKind::Kyuyo, true);
        const SlipItems bonus = LoadSlipItems(s.corpIni, SlipKind::Syoyo, true);
        const reports::LedgerSource src{**year, s.opt, salary, bonus, ledgerFlags(s), &s.img->Head};
        std::vector<reports::LedgerEmployee> employees;
        for (const auto &sheet : count.sheets) {
            const int slot = sheet[0];
            if (slot < 1 || slot > kSlots || !SlotInUse(*s.img, slot))
                continue;
            employees.push_back({slot, std::string(s.img->Syain[slot].UniqueKey.view()),
                                 simei(*s.img, slot)});
        }
        auto written = reports::writeLedgerFiles(src, employees, path, format, confirm);
        if (!written)
            return written.status();
        out.files = written->files;
        out.stopped = written->stopped;
        return out;
    }
    case ReportKind::MonthlyList: {
        if (!tableOutputAvailable(s, count.kind, method))
            return Status::error("旧形式の一覧表はファイルに出力できません。");
        const reports::MonthlyTable table = monthlyTable(s, listOrder, method);
        const std::string stem = std::filesystem::path(path).stem().string();
        if (Status st = writeTableFile(path, format, reports::monthlyListCsv(table),
                                       reports::monthlyListSheet(table, stem), s.opt.TimeStyle);
            !st)
            return st;
        out.files.push_back(path);
        return out;
    }
    case ReportKind::GrandTotal: {
        auto year = savedYear(s);
        if (!year)
            return year.status();
        const SlipItems salary = LoadSlipItems(s.corpIni, SlipKind::Kyuyo, true);
        const SlipItems bonus = LoadSlipItems(s.corpIni, SlipKind::Syoyo, true);
        const reports::LedgerTable table =
            reports::buildGrandTotal({**year, s.opt, salary, bonus, ledgerFlags(s)});
        const reports::WorkbookSheet sheet = reports::grandTotalSheet(
            table, reports::grandTotalSheetName(s.fileEraCode(), s.fileEraYear()));
        if (Status st = writeTableFile(path, format, reports::grandTotalCsv(table), sheet,
                                       s.opt.TimeStyle);
            !st)
            return st;
        out.files.push_back(path);
        return out;
    }
    default:
        return Status::error("この帳票はファイルに出力できません。");
    }
}

namespace {

// A report whose pages are drawn at once when the output starts (lists and ledgers: a few
// pages, drawn in milliseconds); a page is cut from the whole.
class DocumentSource : public ReportSource {
public:
    explicit DocumentSource(Result<reports::Document> doc)
    {
        if (doc)
            m_doc = std::move(*doc);
        else
            m_status = doc.status();
    }
    Status status() const override { return m_status; }
    int pageCount() const override { return static_cast<int>(m_doc.pages.size()); }
    reports::Document page(int p) const override
    {
        reports::Document one;
        one.paperWidthMm = m_doc.paperWidthMm;
        one.paperHeightMm = m_doc.paperHeightMm;
        if (p >= 1 && p <= pageCount())
            one.pages.push_back(m_doc.pages[static_cast<std::size_t>(p - 1)]);
        return one;
    }
    reports::Document all() const override { return m_doc; }

private:
    reports::Document m_doc;
    Status m_status;
};

Date todayOf(const Session &s)
{
    return s.today ? s.today() : Date{};
}

Result<reports::Document> ledgerDocument(const Session &s, const ReportCount &count)
{
    auto year = savedYear(s);
    if (!year)
        return year.status();
    const SlipItems salary = LoadSlipItems(s.corpIni, SlipKind::Kyuyo, true);
    const SlipItems bonus = LoadSlipItems(s.corpIni, SlipKind::Syoyo, true);
    const reports::LedgerSource src{**year, s.opt, salary, bonus, ledgerFlags(s), &s.img->Head};
    std::vector<int> slots;
    for (const auto &sheet : count.sheets)
        if (sheet[0] >= 1 && sheet[0] <= kSlots && SlotInUse(*s.img, sheet[0]))
            slots.push_back(sheet[0]);
    std::vector<reports::LedgerTable> tables;
    tables.reserve(slots.size());
    for (int slot : slots)
        tables.push_back(reports::buildLedger(src, s.img->Syain[slot].UniqueKey.view()));
    std::vector<reports::WageLedgerSheet> sheets;
    for (std::size_t i = 0; i < slots.size(); ++i)
        sheets.push_back({tables[i], s.img->Syain[slots[i]].Simei.str()});
    const reports::WageLedgerHeader header{s.opt, s.fileEraCode(), s.fileEraYear(),
                                           s.img->Kihon.Syamei.str(), todayOf(s)};
    return reports::wageLedgerDocument(header, sheets);
}

Result<reports::Document> listDocument(const Session &s, const ReportCount &count)
{
    const PayImage &img = *s.img;
    switch (static_cast<ReportKind>(count.kind)) {
    case ReportKind::EmployeeList:
        return reports::employeeListDocument(
            {s.opt, img.Kihon.Syamei.str(), todayOf(s)},
            reports::buildEmployeeList(img, s.opt, count.order));
    case ReportKind::MonthlyList:
        return reports::monthlyListDocument(monthlyTable(s, count.order, count.method), s.opt,
                                            printDateText(todayOf(s)));
    case ReportKind::Denomination:
        return reports::denominationDocument(
            s.opt, reports::listHeading(img, runLabelOf(s), todayOf(s)),
            reports::buildDenominationTable(img, s.items, reports::denominationOrder(),
                                            s.opt.Use2kSatu));
    case ReportKind::ResidentTax: {
        auto list = reports::buildResidentTaxList(img);
        if (!list)
            return list.status();
        return reports::residentTaxDocument(
            s.opt, reports::listHeading(img, runLabelOf(s), todayOf(s)), *list);
    }
    default:
        return Status::error("この帳票は印刷できません。");
    }
}

} // namespace

std::unique_ptr<ReportSource> makeReportSource(const Session &s, const ReportCount &count,
                                               const SlipPrintTexts &texts)
{
    switch (static_cast<ReportKind>(count.kind)) {
    case ReportKind::PaySlips:
        return std::make_unique<PaySlipSource>(s, count, texts);
    case ReportKind::Ledger:
        return std::make_unique<DocumentSource>(ledgerDocument(s, count));
    case ReportKind::EmployeeList:
    case ReportKind::MonthlyList:
    case ReportKind::Denomination:
    case ReportKind::ResidentTax:
        return std::make_unique<DocumentSource>(listDocument(s, count));
    case ReportKind::GrandTotal:
        break;
    }
    return nullptr;
}

std::unique_ptr<ReportSource> documentSource(reports::Document doc)
{
    return std::make_unique<DocumentSource>(std::move(doc));
}

} // namespace orv
