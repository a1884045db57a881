#pragma once

// The records of the pension office's file SHFD0006.CSV from a year's determinations: every
// employee of the 定時決定, the chosen 随時改定, or the insured employees of one bonus, with the
// company database's particulars. Shared by the window 「社会保険の届出」 and orvane2-cli.

#include "core/insurance/egovcsv.h"
#include "settings/insurance/insurancedata.h"

#include <string>
#include <vector>

namespace orv {

struct EgovRequest {
    enum class Kind { Santei, Getsuhen, Bonus };
    Kind kind = Kind::Santei;
    std::vector<std::string> keys; // the 随時改定 chosen, by UniqueKey
    int bonusPeriod = 0;           // 13..15
};

// Why no records came out: an employee chosen without a 随時改定 to report, a text the layout
// cannot hold (the message names the employee and the field), or the bonus not readable.
struct EgovRecords {
    std::vector<std::string> lines; // data lines without their line end, UTF-8
    enum class Fault { None, NotCandidate, Refused, Source };
    Fault fault = Fault::None;
    std::string message; // UTF-8, when fault is not None
};
EgovRecords egovRecords(const DeterminationRun &run, int year, const EgovRequest &request);

// The file a target names: the target itself, or kEgovFileName in it when it is a folder.
std::string egovTarget(const std::string &target);

// The whole file of `lines` made on `created`, written to `target` (mode 0600, whole or not at
// all); a folder as target gets kEgovFileName in it. Returns the path written.
Result<std::string> writeEgovRecords(const EgovOffice &office, const std::vector<std::string> &lines,
                                     const Date &created, const std::string &target);

} // namespace orv
