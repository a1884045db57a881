#include "reports/qt/taxslipmail.h"

#include "reports/qt/retirementslipmail.h"

#include "core/records/payimage.h"
#include "core/report/yearsnapshot.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "platform/mailaddress.h"
#include "reports/files/emlfile.h"
#include "reports/files/safename.h"
#include "reports/layout/retirementslip.h"
#include "reports/model/yearend.h"
#include "reports/qt/output.h"
#include "settings/companydb/yearslips.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>

namespace orv::reports {

std::string taxSlipMailSubject(int year) { return yearTitle(year) + " 給与所得の源泉徴収票"; }

std::string taxSlipMailBody(int year, const std::string &payerName)
{
    return yearTitle(year) + "の給与所得の源泉徴収票を送ります。\n添付のPDFファイルをご確認ください。\n" +
           (payerName.empty() ? std::string() : "\n" + payerName + "\n");
}

std::string taxSlipMailSkipReason(const TaxSlipMailTarget &t)
{
    return slipMailSkipReason(t.consent, t.address);
}

namespace {

// When run k of a yearly file is paid, as (month, day, k) to order the runs: a salary in its
// month (the next one when the run pays the month after), a bonus in the month its header sets
// (a bonus without one before every run).
std::tuple<int, int, int> payOrder(const PayImage &img, int k)
{
    if (k <= 12)
        return {k + (img.Kihon.SikyuKbn == 1 ? 1 : 0), img.Kihon.Sikyubi, k};
    const int m = img.Head.SikyuM[k - 13];
    return {m >= 1 && m <= 12 ? m : 0, img.Head.SikyuD[k - 13], k};
}

// The employee's mail address in the latest paid saved run of the year that holds them: a
// December salary after the summer bonus, whatever their period numbers.
std::string yearMailAddress(const yearend::YearFiles &files, const yearend::Slip &s)
{
    if (!files.current || s.slot < 1 || s.slot > kSlots)
        return {};
    const PayImage *latest = nullptr;
    std::tuple<int, int, int> latestOrder{-1, 0, 0};
    for (int k = 1; k <= kPeriods; ++k) {
        const PayImage *img = files.current->period(k);
        if (!img || !img->Head.Sakusei[k - 1])
            continue;
        const TSyainRec &rec = img->Syain[s.slot];
        if (std::string(trimView(rec.UniqueKey.view())) != s.UniqueKey)
            continue;
        if (const auto order = payOrder(*img, k); order > latestOrder) {
            latest = img;
            latestOrder = order;
        }
    }
    return latest ? std::string(trimView(latest->Syain[s.slot].MailAdrs.view())) : std::string();
}

// The same by key alone, whatever slot holds the employee in each run (a 退職金's payee).
std::string yearMailAddressOf(const yearend::YearFiles &files, const std::string &key)
{
    if (!files.current || key.empty())
        return {};
    std::string address;
    std::tuple<int, int, int> latestOrder{-1, 0, 0};
    for (int k = 1; k <= kPeriods; ++k) {
        const PayImage *img = files.current->period(k);
        if (!img || !img->Head.Sakusei[k - 1])
            continue;
        for (int slot = 1; slot <= kSlots; ++slot) {
            const TSyainRec &rec = img->Syain[slot];
            if (trimView(rec.UniqueKey.view()) != key)
                continue;
            if (const auto order = payOrder(*img, k); order > latestOrder) {
                address = std::string(trimView(rec.MailAdrs.view()));
                latestOrder = order;
            }
            break;
        }
    }
    return address;
}

} // namespace

Result<std::vector<TaxSlipMailTarget>> taxSlipMailTargets(const std::vector<yearend::Slip> &slips,
                                                          const yearend::YearFiles &files,
                                                          const companydb::Database &db)
{
    std::vector<TaxSlipMailTarget> targets;
    for (const yearend::Slip &s : slips) {
        auto prof = db.profile(s.UniqueKey);
        if (!prof)
            return prof.status();
        targets.push_back({s, yearMailAddress(files, s), *prof ? (*prof)->EDelivery : std::nullopt});
    }
    return targets;
}

namespace {

// One employee's message: who, and the PDF attached.
struct MailItem {
    int slot = 0;
    std::string name, address;
    std::optional<std::string> consent;
    std::function<Document()> document;
};

} // namespace

std::string slipMailSkipReason(const std::optional<std::string> &consent, const std::string &stored)
{
    if (!consent || consent->empty())
        return kNoConsent;
    const std::string address(trimmedMailAddress(stored));
    if (!mailAddressUsable(address))
        return address.empty() ? kNoAddress : kUnusableAddress;
    return {};
}

namespace {

// The run over `items` in order; each file "<stemTitle>[<name>].pdf" (".eml" holding it).
std::vector<SlipMailOutcome> runPdfMail(const TaxSlipMailRun &run, const std::string &subject,
                                        const std::string &body, const std::string &stemTitle,
                                        const std::vector<MailItem> &items)
{
    std::vector<SlipMailOutcome> out;
    UniqueNames used;
    const int total = static_cast<int>(items.size());
    bool stopped = false;
    for (const MailItem &t : items) {
        SlipMailOutcome o;
        o.slot = t.slot;
        o.name = t.name;
        o.address = std::string(trimmedMailAddress(t.address));
        if (!stopped && run.progress)
            stopped = !run.progress(static_cast<int>(out.size()), total, o.name);
        if (stopped) {
            out.push_back(std::move(o));
            continue;
        }
        o.reason = slipMailSkipReason(t.consent, t.address);
        if (!o.reason.empty()) {
            o.state = SlipMailOutcome::State::Skipped;
            out.push_back(std::move(o));
            continue;
        }
        const std::string stem = safeFileComponent(stemTitle + "[" + o.name + "]");
        const bool eml = run.way == SlipMailWay::WriteEml;
        o.file = run.folder + "/" + used.file(stem, eml ? ".eml" : ".pdf");
        Document titled = t.document();
        titled.title = subject;
        titled.author = run.payer.name;
        Status st;
        if (eml) {
            // The PDF is made beside the message under a hidden name, read back and removed.
            const std::string pdf = o.file.substr(0, o.file.size() - 4) + ".pdf.part";
            st = writePdf(titled, pdf);
            if (st) {
                auto bytes = readWholeFile(pdf);
                st = bytes ? Status::ok() : bytes.status();
                if (st) {
                    const std::string name = o.file.substr(run.folder.size() + 1);
                    EmlMessage m{o.address, subject, body, run.date,
                                 name.substr(0, name.size() - 4) + ".pdf", "application/pdf",
                                 *bytes};
                    st = writeOutputFile(o.file, emlText(m));
                }
            }
            std::error_code ec;
            std::filesystem::remove(pdf, ec);
        } else {
            st = writePdf(titled, o.file);
            if (st)
                st = run.handOver ? run.handOver(MailHandoff{o.address, subject, body, o.file})
                                  : Status::error("メールソフトがありません");
        }
        o.state = st ? SlipMailOutcome::State::Done : SlipMailOutcome::State::Failed;
        if (!st)
            o.reason = st.message();
        out.push_back(std::move(o));
    }
    if (run.progress && !stopped)
        run.progress(total, total, std::string());
    return out;
}

} // namespace

std::vector<SlipMailOutcome> runTaxSlipMail(const TaxSlipMailRun &run,
                                            const std::vector<TaxSlipMailTarget> &targets)
{
    std::vector<MailItem> items;
    for (const TaxSlipMailTarget &t : targets)
        items.push_back({t.slip.slot, t.slip.Simei, t.address, t.consent, [&run, &t] {
                             return taxSlipDocument(run.opt, run.year, {t.slip}, run.payer,
                                                    SlipCopy::Employee);
                         }});
    return runPdfMail(run, taxSlipMailSubject(run.year), taxSlipMailBody(run.year, run.payer.name),
                      yearTitle(run.year) + "源泉徴収票", items);
}

std::string retirementSlipMailSubject(int year)
{
    return yearTitle(year) + " 退職所得の源泉徴収票";
}

std::string retirementSlipMailBody(int year, const std::string &payerName)
{
    return yearTitle(year) + "の退職所得の源泉徴収票・特別徴収票を送ります。\n添付のPDFファイルをご確認ください。\n" +
           (payerName.empty() ? std::string() : "\n" + payerName + "\n");
}

Result<std::vector<RetirementSlipMailTarget>>
retirementSlipMailTargets(const std::vector<retirement::Slip> &slips,
                          const yearend::YearFiles &files, const companydb::Database &db)
{
    std::vector<RetirementSlipMailTarget> targets;
    for (const retirement::Slip &s : slips) {
        auto prof = db.profile(s.Key);
        if (!prof)
            return prof.status();
        targets.push_back({s, yearMailAddressOf(files, s.Key),
                           *prof ? (*prof)->EDelivery : std::nullopt});
    }
    return targets;
}

std::vector<SlipMailOutcome> runRetirementSlipMail(const TaxSlipMailRun &run,
                                                   const std::vector<RetirementSlipMailTarget> &targets)
{
    std::vector<MailItem> items;
    for (const RetirementSlipMailTarget &t : targets)
        items.push_back({0, t.slip.Name, t.address, t.consent, [&run, &t] {
                             return retirementSlipDocument(run.opt.FontName, {t.slip}, run.payer,
                                                           RetirementCopy::Employee);
                         }});
    return runPdfMail(run, retirementSlipMailSubject(run.year),
                      retirementSlipMailBody(run.year, run.payer.name),
                      yearTitle(run.year) + "退職所得の源泉徴収票", items);
}

} // namespace orv::reports
