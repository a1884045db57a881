// mail slips: each employee's pay slip as a mail message with its image attached, handed to the
// mail program (xdg-email) or written as .eml files; one line per employee says what happened.
#include "app/cli/clicommon.h"
#include "app/cli/reportjob.h"
#include "app/cli/retirementcli.h"
#include "app/cli/yearendcommon.h"
#include "core/calc/premiums.h"
#include "core/util/sjis.h"
#include "core/report/paydate.h"
#include "core/util/fileio.h"
#include "platform/mailcache.h"
#include "platform/mailhandoff.h"
#include "reports/files/emlfile.h"
#include "reports/qt/slipmail.h"
#include "reports/qt/retirementslipmail.h"
#include "reports/qt/taxslipmail.h"
#include "settings/options.h"
#include "session/withholdingfile.h"
#include "session/yearend/mailtargets.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <iostream>

namespace orv::cli
{
namespace
{

// Text from the data shown on a terminal: control characters as "?".
std::string shown(const std::string &text)
{
    std::string s = text;
    for (char &c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return s;
}

bool headerSafe(const std::string &text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    return !text.empty();
}

// One line per employee saying what happened; kExitFail when any failed.
// Where the messages of a run go: handed to the mail program (--send) or written as .eml files
// into the folder given (--eml DIR). Not kExitOk when that cannot be set up.
template <class Run>
int setUpMailWay(Run &run, bool send, const std::optional<std::string> &eml,
                 const std::optional<std::string> &date, const std::string &command)
{
    if (send) {
        (void)cleanMailCache();
        if (!mailProgramFound())
            return fail(kExitFail, command + ": no mail program (xdg-email) was found; write "
                                             ".eml files with --eml DIR");
        auto dir = newMailRunDir();
        if (!dir)
            return fail(kExitFail, dir.message());
        run.way = reports::SlipMailWay::HandOver;
        run.folder = *dir;
        run.handOver = [](const MailHandoff &m) { return handToMailProgram(m); };
    } else {
        if (::mkdir(eml->c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
            return fail(kExitFail, command + ": " + *eml + ": the folder cannot be made");
        run.way = reports::SlipMailWay::WriteEml;
        run.folder = *eml;
        run.date = date ? *date : reports::rfc5322Date(std::time(nullptr));
    }
    return kExitOk;
}

int reportOutcomes(const std::vector<reports::SlipMailOutcome> &outcomes, bool send)
{
    int failed = 0;
    for (const reports::SlipMailOutcome &o : outcomes) {
        const std::string who = shown(o.name) + " <" + shown(o.address) + ">";
        switch (o.state) {
        case reports::SlipMailOutcome::State::Done:
            if (send)
                std::cout << "handed to the mail program: " << who << "\n";
            else
                std::cout << "written: " << o.file << " (" << who << ")\n";
            break;
        case reports::SlipMailOutcome::State::Skipped:
            std::cout << "skipped: " << who << ": "
                      << (o.reason == reports::kUnusableAddress ? "unusable address" : o.reason)
                      << "\n";
            break;
        case reports::SlipMailOutcome::State::Failed:
        case reports::SlipMailOutcome::State::NotRun:
            ++failed;
            std::cout << "failed: " << who << ": " << shown(o.reason) << "\n";
            break;
        }
    }
    return failed ? kExitFail : kExitOk;
}

// mail taxslip: each consenting employee's 源泉徴収票 as a PDF attachment.
int mailTaxSlips(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "mail taxslip: " + year.message());
    auto who = EmployeeChoice::read(args, false);
    if (!who)
        return fail(kExitUsage, "mail taxslip: " + who.message());
    const bool all = args.flag("--all");
    const bool send = args.flag("--send");
    const auto eml = args.value("--eml");
    const auto date = args.value("--date");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "mail taxslip: " + s.message());
    if (all && who->given())
        return fail(kExitUsage, "mail taxslip: --slot, --key and --all exclude each other");
    if (send == eml.has_value())
        return fail(kExitUsage, "mail taxslip: give one of --eml DIR, --send");
    if (date && (!eml || !headerSafe(*date)))
        return fail(kExitUsage, eml ? "mail taxslip: --date: give an RFC 5322 date in ASCII"
                                    : "mail taxslip: --date goes with --eml");
    YearEndInputs in;
    if (int rc = in.load(ctx, *year, "mail taxslip", false); rc != kExitOk)
        return rc;
    std::string onlyKey;
    if (who->given()) {
        auto e = who->find(in.figures());
        if (!e)
            return fail(kExitUsage, "mail taxslip: " + e.message());
        onlyKey = (*e)->UniqueKey;
    }
    auto slips = slipsOf(in, onlyKey);
    if (!slips)
        return fail(kExitFail, "mail taxslip: " + slips.message());
    if (slips->empty())
        return fail(kExitFail, "メール送信対象者が選択されていません。");
    auto payer = slipPayerOf(in);
    if (!payer)
        return fail(kExitFail, "mail taxslip: " + payer.message());
    auto targets = taxSlipMailTargets(*in.ws, *slips);
    if (!targets)
        return fail(kExitFail, "mail taxslip: " + targets.message());

    reports::TaxSlipMailRun run;
    run.year = *year;
    run.opt = LoadOptions(corpIni(ctx), !findWithholdingFile(dataDir(ctx)).empty());
    run.payer = *payer;
    if (const int rc = setUpMailWay(run, send, eml, date, "mail taxslip"); rc != kExitOk)
        return rc;
    guiApplication();
    return reportOutcomes(reports::runTaxSlipMail(run, *targets), send);
}

// mail retirementslip: each consenting payee's 退職所得の源泉徴収票 (受給者交付用) as a PDF attachment.
int mailRetirementSlips(const Context &ctx, Args &args)
{
    const std::string cmd = "mail retirementslip";
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, cmd + ": " + year.message());
    const auto key = args.value("--key");
    const bool all = args.flag("--all");
    const bool send = args.flag("--send");
    const auto eml = args.value("--eml");
    const auto date = args.value("--date");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, cmd + ": " + s.message());
    if (all == key.has_value())
        return fail(kExitUsage, cmd + ": give one of --key KEY, --all");
    if (send == eml.has_value())
        return fail(kExitUsage, cmd + ": give one of --eml DIR, --send");
    if (date && (!eml || !headerSafe(*date)))
        return fail(kExitUsage, eml ? cmd + ": --date: give an RFC 5322 date in ASCII"
                                    : cmd + ": --date goes with --eml");
    auto slips = loadRetirementSlips(ctx, *year, key.value_or(""));
    if (!slips.message.empty())
        return fail(slips.badInput ? kExitUsage : kExitFail, cmd + ": " + slips.message);
    if (slips.slips.empty())
        return fail(kExitFail, "メール送信対象者が選択されていません。");
    auto targets = retirementSlipMailTargets(placeOf(ctx), *year, slips.slips);
    if (!targets)
        return fail(kExitFail, cmd + ": " + targets.message());
    reports::TaxSlipMailRun run;
    run.year = *year;
    run.opt = LoadOptions(corpIni(ctx), !findWithholdingFile(dataDir(ctx)).empty());
    run.payer = slips.payer;
    if (const int rc = setUpMailWay(run, send, eml, date, cmd); rc != kExitOk)
        return rc;
    guiApplication();
    return reportOutcomes(reports::runRetirementSlipMail(run, *targets), send);
}

} // namespace

int cmdMail(const Context &ctx)
{
    if (!ctx.args.empty() && ctx.args.front() == "retirementslip") {
        Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
        return mailRetirementSlips(ctx, args);
    }
    if (!ctx.args.empty() && ctx.args.front() == "taxslip") {
        Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
        return mailTaxSlips(ctx, args);
    }
    if (ctx.args.empty() || ctx.args.front() != "slips")
        return fail(kExitUsage, "mail: give what to mail: slips, taxslip or retirementslip (see --help)");
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "mail slips: " + year.message());
    auto period = args.intValue("--period", 1, 15, std::nullopt);
    if (!period)
        return fail(kExitUsage, "mail slips: " + period.message());
    auto slot = args.intValue("--slot", 1, kSlots, 0);
    if (!slot)
        return fail(kExitUsage, "mail slips: " + slot.message());
    const bool all = args.flag("--all");
    const bool send = args.flag("--send");
    const auto eml = args.value("--eml");
    const auto date = args.value("--date");
    Date today = systemToday();
    if (auto t = args.value("--today")) {
        auto d = parseDay(*t);
        if (!d)
            return fail(kExitUsage, "mail slips: " + d.message());
        today = *d;
    }
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "mail slips: " + s.message());
    if (all && *slot != 0)
        return fail(kExitUsage, "mail slips: --slot and --all exclude each other");
    if (send == eml.has_value())
        return fail(kExitUsage, "mail slips: give one of --eml DIR, --send");
    if (date && (!eml || !headerSafe(*date)))
        return fail(kExitUsage, eml ? "mail slips: --date: give an RFC 5322 date in ASCII"
                                    : "mail slips: --date goes with --eml");

    auto opened = openReportJob(ctx, *year, *period, today);
    if (!opened)
        return fail(kExitFail, opened.message());
    const ReportJob &job = **opened;
    const PayImage &img = *job.img;
    std::vector<int> targets;
    if (*slot != 0) {
        if (!SlotInUse(img, *slot) || IsRetired(img, *slot))
            return fail(kExitUsage, "mail slips: slot " + std::to_string(*slot) +
                                        " holds no employee who has not retired");
        targets.push_back(*slot);
    } else {
        targets = reports::slipTargets(img);
    }
    if (targets.empty())
        return fail(kExitFail, "メール送信対象者が選択されていません。");

    const SlipPayDate pd = defaultSlipPayDate(img, job.eraCode, job.eraYear);
    auto checked = checkPayDate(pd.eraCode, pd.eraYear == 0 ? "" : std::to_string(pd.eraYear),
                                pd.tukiText(), pd.hiText(), pd.gregorianYear);
    if (!checked)
        return fail(kExitFail, "mail slips: " + checked.message());
    const reports::SlipSource src{img,       job.items, job.opt, job.year.get(),
                                  job.label, *checked,  job.memo};
    const RunNames names{job.opt.SyoyoName, job.opt.TokuSyoyo};

    reports::SlipMailRun run;
    run.runPart = reports::slipFileRunPart(job.period, pd.eraYear, names);
    run.subject = reports::slipMailSubject(job.period, *checked, names);
    const std::vector<std::string> lines = readMailText(corpIni(ctx));
    for (std::size_t i = 0; i < lines.size(); ++i)
        run.body += (i ? "\n" : "") + lines[i];
    if (const int rc = setUpMailWay(run, send, eml, date, "mail slips"); rc != kExitOk)
        return rc;
    guiApplication();
    return reportOutcomes(reports::runSlipMail(src, run, targets), send);
}

} // namespace orv::cli
