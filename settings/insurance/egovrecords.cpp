/*
 * Builds the data lines of the pension office's CSV from one year's determinations, and writes the
 * finished file. egovRecords picks its source by the request kind: the 定時決定 entries that are not
 * excluded and have a master, the 随時改定 chosen by key, or the entries of one bonus. It turns each
 * into an Egov record, with the person fields from personOf, and formats it with the matching
 * egov*Line call. The first line that cannot be formatted empties the result and stops the run.
 * writeEgovRecords wraps the lines in a header, resolves a folder target through egovTarget and
 * writes the file.
 */
#include "settings/insurance/egovrecords.h"

#include "core/util/sjis.h"

#include <filesystem>

namespace orv {
namespace {

// Tanjobi is read as a yyyymmdd integer: 19850412 gives year 1985, month 4, day 12. Zero, a
// negative number or an impossible date gives nullopt.
std::optional<Date> birthOf(const TSyainRec &m)
{
    if (m.Tanjobi <= 0)
        return std::nullopt;
    Date d{m.Tanjobi / 10000, m.Tanjobi / 100 % 100, m.Tanjobi % 100};
    return isValidDate(d) ? std::optional<Date>(d) : std::nullopt;
}

// The person fields of an employee from the master and the company database.
EgovPerson personOf(const InsuranceData &data, const std::string &key, const TSyainRec &m)
{
    // The name comes from the master's Shift-JIS text. Kana, the insured and pension numbers and
    // over70 are filled only when the company database has a profile under the key; otherwise they
    // stay empty or at their defaults.
    EgovPerson p;
    p.name = trim(sjisToUtf8(m.Simei.view()));
    p.birth = birthOf(m);
    auto prof = data.profiles.find(key);
    if (prof != data.profiles.end()) {
        p.kana = prof->second.Kana.value_or("");
        p.insuredNo = prof->second.InsuredNo.value_or("");
        p.pensionNo = prof->second.PensionNo.value_or("");
        p.over70 = prof->second.Over70;
    }
    // The individual number only where the pension number is missing.
    if (p.pensionNo.empty() && static_cast<std::int64_t>(m.MyNo) > 0) {
        // The number is padded on the left with zeros to 12 digits, so 1234 becomes
        // "000000001234". A number with more than 12 digits leaves myNo empty.
        std::string n = std::to_string(static_cast<std::int64_t>(m.MyNo));
        if (n.size() <= 12)
            p.myNo = std::string(12 - n.size(), '0') + n;
    }
    return p;
}

// Zero or a negative amount means no previous standard is recorded.
std::optional<std::int64_t> standardOrNone(std::int64_t v)
{
    return v > 0 ? std::optional<std::int64_t>(v) : std::nullopt;
}

// e.master is dereferenced here, so the caller must pass only entries that have a master. The
// previous effective month is copied only when there is a previous health standard. The raise
// fields are copied only when raiseKind is not zero.
EgovSantei santeiRecord(const InsuranceData &data, const SanteiEntry &e, int year)
{
    EgovSantei r;
    r.person = personOf(data, e.key, *e.master);
    r.year = year;
    r.oldHealth = standardOrNone(e.previousHealthStandard);
    r.oldPension = standardOrNone(e.previousPensionStandard);
    if (r.oldHealth)
        r.oldApplied = e.previousEffective;
    if (e.raiseKind) {
        r.raiseMonth = e.raiseMonth.month;
        r.raiseKind = e.raiseKind;
    }
    for (const DeterminationMonth &m : e.months) {
        // Months go to array slots by their month number: April to 0, May to 1, June to 2. Any
        // other month is ignored.
        const int i = m.month.month - 4;
        if (i < 0 || i > 2)
            continue;
        r.days[static_cast<std::size_t>(i)] = m.days;
        r.currency[static_cast<std::size_t>(i)] = m.pay;
        r.counted[static_cast<std::size_t>(i)] = m.counted;
    }
    r.shortTime = e.rule.shortTimeWorker;
    r.partTime = e.fallback15;
    return r;
}

// The first three entries of e.months fill the day and pay slots in order; when there are fewer,
// the remaining slots keep their defaults.
EgovGetsuhen getsuhenRecord(const InsuranceData &data, const GetsuhenEntry &e)
{
    EgovGetsuhen r;
    r.person = personOf(data, e.key, *e.master);
    r.applied = e.effective;
    r.oldHealth = standardOrNone(e.previousHealthStandard);
    r.oldPension = standardOrNone(e.previousPensionStandard);
    if (r.oldHealth)
        r.oldApplied = e.previousEffective;
    r.raiseMonth = e.changeMonth.month;
    // A positive direction gives 1, a negative one 2, and zero gives 0. The reason text is chosen
    // by the same sign below.
    r.raiseKind = e.direction > 0 ? 1 : (e.direction < 0 ? 2 : 0);
    for (std::size_t i = 0; i < 3 && i < e.months.size(); ++i) {
        r.days[i] = e.months[i].days;
        r.currency[i] = e.months[i].pay;
    }
    r.shortTime = e.rule.shortTimeWorker;
    r.healthOnly = e.healthRevise && !e.pensionRevise;
    r.reason = e.direction == 0 ? "給与体系の変更" : "固定的賃金の変動";
    return r;
}

} // namespace

EgovRecords egovRecords(const DeterminationRun &run, int year, const EgovRequest &request)
{
    EgovRecords out;
    // When a line fails, the lines made so far are dropped, so the result holds either every line
    // or none. The fault is recorded as Refused with the formatter's message, and false makes the
    // caller return at once.
    auto add = [&](const Result<std::string> &line) {
        if (!line) {
            out.lines.clear();
            out.fault = EgovRecords::Fault::Refused;
            out.message = line.message();
            return false;
        }
        out.lines.push_back(*line);
        return true;
    };
    const EgovOffice &office = run.data.egov;
    switch (request.kind) {
    case EgovRequest::Kind::Santei:
        // Excluded entries and entries without a master are skipped without a fault.
        for (const SanteiEntry &e : santeiDetermination(*run.input, year))
            if (!e.excluded && e.master && !add(egovSanteiLine(office, santeiRecord(run.data, e, year))))
                return out;
        break;
    case EgovRequest::Kind::Getsuhen: {
        const auto candidates = getsuhenCandidates(*run.input, year);
        std::vector<const GetsuhenEntry *> chosen;
        // Keys are handled in request order. A key given twice yields its line twice.
        for (const std::string &key : request.keys) {
            const GetsuhenEntry *e = nullptr;
            // The last revising candidate for the key in list order wins.
            for (const GetsuhenEntry &c : candidates)
                if (c.key == key && c.revise())
                    e = &c; // the latest change of the year
            // A key without a revising candidate fails the whole request before any line is
            // formatted, so out.lines stays empty.
            if (!e) {
                out.fault = EgovRecords::Fault::NotCandidate;
                out.message = key + ": no 月額変更 in " + std::to_string(year);
                return out;
            }
            chosen.push_back(e);
        }
        for (const GetsuhenEntry *e : chosen)
            if (!add(egovGetsuhenLine(office, getsuhenRecord(run.data, *e))))
                return out;
        break;
    }
    case EgovRequest::Kind::Bonus: {
        // A bonus report that cannot be read is reported as a Source fault, and no lines are made.
        auto list = bonusReport(run.path, year, request.bonusPeriod, run.law);
        if (!list) {
            out.fault = EgovRecords::Fault::Source;
            out.message = list.message();
            return out;
        }
        for (const BonusEntry &e : *list) {
            EgovBonus r;
            r.person = personOf(run.data, e.key, e.master);
            r.paid = e.payDate;
            r.currency = e.bonus;
            r.firstDay = e.firstDayOfMonth;
            if (!add(egovBonusLine(office, r)))
                return out;
        }
        break;
    }
    }
    return out;
}

std::string egovTarget(const std::string &target)
{
    // A folder given: the file gets the name the pension office's program looks for.
    std::error_code ec;
    // With the error_code overload, a failed check (for example a missing path) counts as not a
    // folder, and the target is used as the file path.
    if (std::filesystem::is_directory(target, ec))
        return (std::filesystem::path(target) / kEgovFileName).string();
    return target;
}

Result<std::string> writeEgovRecords(const EgovOffice &office, const std::vector<std::string> &lines,
                                     const Date &created, const std::string &target)
{
    // When the file cannot be built, the status is returned and nothing is written.
    auto bytes = egovFile(office, EgovHeader{1, created}, lines);
    if (!bytes)
        return bytes.status();
    const std::string path = egovTarget(target);
    if (Status st = writeEgovFile(path, *bytes); !st)
        return st;
    return path;
}

} // namespace orv
