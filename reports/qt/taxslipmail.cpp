#include "reports/qt/taxslipmail.h"

#include "reports/qt/retirementslipmail.h"

#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "platform/mailaddress.h"
#include "reports/files/emlfile.h"
#include "reports/files/safename.h"
#include "reports/layout/retirementslip.h"
#include "reports/model/yearend.h"
#include "reports/qt/output.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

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
