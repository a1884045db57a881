#pragma once

// The employees' 源泉徴収票 by mail: each employee's copy as a PDF attached to a message written
// as an .eml file or handed to the mail program, only for employees whose consent to electronic
// delivery is recorded. Needs a QGuiApplication (offscreen is enough).

#include "core/yearend/yearfigures.h"
#include "reports/layout/taxslip.h"
#include "reports/model/mailtarget.h"
#include "reports/model/slippayer.h"
#include "reports/qt/slipmail.h"

#include <optional>
#include <string>
#include <vector>

namespace orv::reports {

struct TaxSlipMailRun {
    SlipMailWay way = SlipMailWay::WriteEml; // WriteEml or HandOver
    std::string folder;                      // existing folder the files go to
    int year = 0;
    TOption opt;
    SlipPayer payer;
    std::string date; // the .eml Date header (RFC 5322)
    std::function<Status(const MailHandoff &)> handOver;
    // Called before each employee (done so far, all, the name); false stops the run there, the
    // rest NotRun.
    std::function<bool(int done, int total, const std::string &name)> progress;
};

// The reason an employee without recorded consent is skipped.
inline constexpr const char *kNoConsent = "電子交付の同意が登録されていません";

// Why a slip to `address` (as stored) is not mailed (kNoConsent, kNoAddress, kUnusableAddress),
// or empty when it is.
std::string slipMailSkipReason(const std::optional<std::string> &consent, const std::string &address);
// Why `t` is not mailed, or empty when it is.
std::string taxSlipMailSkipReason(const TaxSlipMailTarget &t);

// 「令和8年分 給与所得の源泉徴収票」 and the message text.
std::string taxSlipMailSubject(int year);
std::string taxSlipMailBody(int year, const std::string &payerName);

// Runs over the targets in order: skipped without consent or without a usable address (the
// reasons kNoConsent, kNoAddress, kUnusableAddress) before anything is written for them; else
// "<令和8年分源泉徴収票>[<name>].pdf" (".eml" holding it), unique within the run, 0600.
std::vector<SlipMailOutcome> runTaxSlipMail(const TaxSlipMailRun &run,
                                            const std::vector<TaxSlipMailTarget> &targets);

} // namespace orv::reports
