#include "reports/qt/taxslipmail.h"

#include "core/records/payimage.h"
#include "core/report/yearsnapshot.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "platform/mailaddress.h"
#include "reports/files/emlfile.h"
#include "reports/files/safename.h"
#include "reports/model/yearend.h"
#include "reports/qt/output.h"
#include "settings/companydb/yearslips.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    if (!t.consent || t.consent->empty())
        return kNoConsent;
    const std::string address(trimmedMailAddress(t.address));
    if (!mailAddressUsable(address))
        return address.empty() ? kNoAddress : kUnusableAddress;
    return {};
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

Result<SlipPayer> yearSlipPayer(const yearend::YearFiles &files, const companydb::Database &db)
{
    SlipPayer payer;
    auto company = db.company();
    if (!company)
        return company.status();
    payer.address = company->Address;
    payer.tel = company->Tel;
    const companydb::PayerNumber no = companydb::payerHouNo(companydb::yearHouNo(files), company->HouNo);
    payer.houNo = no.houNo;
    payer.houNoWarning = no.warning;
    takeSummaryFacts(payer, *company);
    for (int k = kPeriods; k >= 1 && payer.name.empty() && files.current; --k)
        if (const PayImage *img = files.current->period(k); img && img->Head.Sakusei[k - 1])
            payer.name = trim(sjisToUtf8(img->Kihon.Syamei.view()));
    return payer;
}

void takeSummaryFacts(SlipPayer &payer, const companydb::CompanyInfo &c)
{
    payer.owner = c.Owner;
    payer.contactName = c.ContactName;
    payer.contactSection = c.ContactSection;
    payer.contactTel = c.ContactTel;
    payer.business = c.Business;
    payer.accountant = c.Accountant;
    payer.accountantTel = c.AccountantTel;
    payer.submitted = c.Submitted;
}

std::vector<SlipMailOutcome> runTaxSlipMail(const TaxSlipMailRun &run,
                                            const std::vector<TaxSlipMailTarget> &targets)
{
    std::vector<SlipMailOutcome> out;
    UniqueNames used;
    const std::string subject = taxSlipMailSubject(run.year);
    const std::string body = taxSlipMailBody(run.year, run.payer.name);
    const int total = static_cast<int>(targets.size());
    bool stopped = false;
    for (const TaxSlipMailTarget &t : targets) {
        SlipMailOutcome o;
        o.slot = t.slip.slot;
        o.name = t.slip.Simei;
        o.address = std::string(trimmedMailAddress(t.address));
        if (!stopped && run.progress)
            stopped = !run.progress(static_cast<int>(out.size()), total, o.name);
        if (stopped) {
            out.push_back(std::move(o));
            continue;
        }
        o.reason = taxSlipMailSkipReason(t);
        if (!o.reason.empty()) {
            o.state = SlipMailOutcome::State::Skipped;
            out.push_back(std::move(o));
            continue;
        }
        const std::string stem = safeFileComponent(yearTitle(run.year) + "源泉徴収票[" + o.name + "]");
        const bool eml = run.way == SlipMailWay::WriteEml;
        o.file = run.folder + "/" + used.file(stem, eml ? ".eml" : ".pdf");
        const Document doc =
            taxSlipDocument(run.opt, run.year, {t.slip}, run.payer, SlipCopy::Employee);
        Document titled = doc;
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

} // namespace orv::reports
