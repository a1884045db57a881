#include "reports/qt/taxslipmail.h"

#include "core/util/fileio.h"
#include "platform/mailaddress.h"
#include "reports/files/emlfile.h"
#include "reports/files/safename.h"
#include "reports/model/yearend.h"
#include "reports/qt/output.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace orv::reports {

std::string taxSlipMailSubject(int year) { return yearTitle(year) + " 給与所得の源泉徴収票"; }

std::string taxSlipMailBody(int year, const std::string &payerName)
{
    return yearTitle(year) + "の給与所得の源泉徴収票を送ります。\n添付のPDFファイルをご確認ください。\n" +
           (payerName.empty() ? std::string() : "\n" + payerName + "\n");
}

std::vector<SlipMailOutcome> runTaxSlipMail(const TaxSlipMailRun &run,
                                            const std::vector<TaxSlipMailTarget> &targets)
{
    std::vector<SlipMailOutcome> out;
    UniqueNames used;
    const std::string subject = taxSlipMailSubject(run.year);
    const std::string body = taxSlipMailBody(run.year, run.payer.name);
    for (const TaxSlipMailTarget &t : targets) {
        SlipMailOutcome o;
        o.slot = t.slip.slot;
        o.name = t.slip.Simei;
        o.address = std::string(trimmedMailAddress(t.address));
        if (!t.consent || t.consent->empty()) {
            o.state = SlipMailOutcome::State::Skipped;
            o.reason = kNoConsent;
        } else if (!mailAddressUsable(o.address)) {
            o.state = SlipMailOutcome::State::Skipped;
            o.reason = o.address.empty() ? kNoAddress : kUnusableAddress;
        }
        if (o.state == SlipMailOutcome::State::Skipped) {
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
    return out;
}

} // namespace orv::reports
