// yearend payees: the data the slips need beyond the yearly file — the company's address and
// telephone, the municipalities with their 指定番号, each employee's フリガナ, hire date, 役職,
// consent to electronic delivery and, for the slips of --year Y, the address on 1 January Y + 1
// with its municipality and 普通徴収 reason. --save merges what standard input gives: a key that
// is absent keeps its stored value, null clears it; any bad value refuses the whole input.
#include "app/cli/clicommon.h"
#include "app/cli/yearendcommon.h"
#include "core/exchange/payeecsv.h"
#include "core/util/fileio.h"
#include "core/util/jsonint.h"
#include "core/yearend/payeefields.h"
#include "core/yearend/slip.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include <iostream>
#include <iterator>
#include <set>

namespace orv::cli {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace orv::companydb;
using yearend::EmployeeYearEnd;
using yearend::YearEndBook;
using yearend::YearEndTotals;

// A missing value becomes JSON null, so every key appears in the printed document.
ordered_json optText(const std::optional<std::string> &v)
{
    return v ? ordered_json(*v) : ordered_json(nullptr);
}

// Accepts lengths from minLen to maxLen inclusive, with ASCII digits only. For example, "123"
// fails allDigits(s, 13, 13) on length, and a 13-character string containing a hyphen fails on the
// hyphen.
bool allDigits(const std::string &s, std::size_t minLen, std::size_t maxLen)
{
    if (s.size() < minLen || s.size() > maxLen)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isTel(const std::string &s) { return yearend::isTelNumber(s); }

// One field of the input: absent (nothing to do), null (clear) or a checked value.
using Check = bool (*)(const std::string &);

// Collects the error of the first refused key or value; callers stop at the first false and turn
// error into a Status. Nothing is written while reading.
class Reader {
public:
    // Applies `o[key]` to `field`: false with the message set when the value is bad.
    bool field(const json &o, const std::string &where, const char *key,
               std::optional<std::string> &target, Check ok, const char *expected)
    {
        // A missing key leaves target unchanged, which is how --save keeps stored values.
        auto it = o.find(key);
        if (it == o.end())
            return true;
        // JSON null clears the stored value.
        if (it->is_null()) {
            target.reset();
            return true;
        }
        // A non-string is refused like a bad string. For example, {"Tel": 5} under Company gives
        // "Company.Tel: 5 is not a telephone number (...)".
        if (!it->is_string() || !ok(it->get<std::string>())) {
            error = where + key + ": " + it->dump() + " is not " + expected;
            return false;
        }
        target = it->get<std::string>();
        return true;
    }
    // Also refuses a non-object. With an empty where (the top level) the message names "the
    // input".
    bool keys(const json &o, const std::string &where, const std::set<std::string> &allowed)
    {
        // Checked first because iterating keys needs an object.
        if (!o.is_object()) {
            error = (where.empty() ? std::string("the input") : where) + " must be an object";
            return false;
        }
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!allowed.count(it.key())) {
                error = where + it.key() + ": unknown key";
                return false;
            }
        return true;
    }
    std::string error;
};

// The limit is on bytes: 200 bytes of three-byte UTF-8 characters is about 66 characters.
bool anyText(const std::string &s) { return !s.empty() && s.size() <= 200; }
bool isCode(const std::string &s) { return yearend::isMunicipalityCode(s); }
bool isHouNo(const std::string &s) { return allDigits(s, 13, 13); }
bool isDesignation(const std::string &s) { return yearend::isDesignation(s); }
bool isDate(const std::string &s) { return yearend::parseIsoDate(s).has_value(); }
bool isKana(const std::string &s) { return yearend::isFullWidthKatakana(s); }
bool isOrdinary(const std::string &s) { return yearend::isOrdinaryCode(s); }

// The employees' rows of the payee CSV.
Result<std::vector<exchange::PayeeRow>> payeeRows(YearEndInputs &in)
{
    // One row per employee paid in the year. The per-year record is the one for in.year + 1, which
    // holds the address on 1 January of the next year. A profile or year record that does not
    // exist yet gives empty fields.
    std::vector<exchange::PayeeRow> rows;
    for (const yearend::EmployeeFigures &e : in.figures().employees) {
        auto p = in.db->profile(e.UniqueKey);
        if (!p)
            return p.status();
        auto y = in.db->employeeYear(e.UniqueKey, in.year + 1);
        if (!y)
            return y.status();
        const EmployeeProfile prof = p->value_or(EmployeeProfile{});
        const EmployeeYear yr = y->value_or(EmployeeYear{});
        // Slot is stored as text because every CSV field is text; csvInput converts it back.
        rows.push_back({{"Slot", std::to_string(e.slot)},
                        {"UniqueKey", e.UniqueKey},
                        {"Simei", e.Simei},
                        {"Kana", prof.Kana},
                        {"Hired", prof.Hired},
                        {"Post", prof.Post},
                        {"EDelivery", prof.EDelivery},
                        {"Address", yr.Address},
                        {"Municipality", yr.Municipality},
                        {"Ordinary", yr.Ordinary}});
    }
    return rows;
}

// The CSV's rows as the JSON input of --save: a column the file has is set (an empty field
// clears), one it leaves out keeps. `lines` gets each row's line number.
Result<json> csvInput(const std::string &text, std::vector<std::string> &lines)
{
    // Any fault in parsing the CSV is returned before any row is converted.
    auto csv = exchange::parsePayeeCsv(text);
    if (!csv)
        return csv.status();
    // Rows become Employees entries in file order, so entry i matches lines[i] and cmdYearPayees
    // can map "Employees[i]." back to a line number.
    json emps = json::array();
    for (const exchange::PayeeRow &r : csv->rows) {
        json o = json::object();
        for (const auto &[col, v] : r) {
            // "#line" holds the row's line number rather than a column of data, so it never
            // reaches the JSON.
            if (col == "#line") {
                lines.push_back(*v);
                continue;
            }
            // A slot with no value is left out. A given slot must be 1 to 4 digits, which also
            // keeps stoi in range. Whether it names a real slot (1..kSlots) is checked later in
            // readChanges.
            if (col == "Slot") {
                if (!v)
                    continue;
                const std::string &t = *v;
                if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos)
                    return Status::error("line " + *r.at("#line") + ": Slot: '" + t +
                                         "' is not a slot number");
                o["Slot"] = std::stoi(t);
            } else if (col == "UniqueKey" && !v) {
                continue;
            } else {
                // A column with no value becomes null, which readChanges treats as clearing the
                // stored value.
                o[col] = v ? json(*v) : json(nullptr);
            }
        }
        emps.push_back(o);
    }
    return json{{"Employees", emps}};
}

// Prints the same top-level keys and employee keys that readChanges accepts, so the output can be
// edited and given back to --save. Any lookup fault ends the command before anything is printed.
int printPayees(YearEndInputs &in)
{
    const Database &db = *in.db;
    auto company = db.company();
    if (!company)
        return fail(kExitFail, "yearend payees: " + company.message());
    auto munis = db.municipalities();
    if (!munis)
        return fail(kExitFail, "yearend payees: " + munis.message());
    ordered_json m = ordered_json::array();
    for (const Municipality &x : *munis)
        m.push_back({{"Code", x.Code}, {"Name", x.Name}, {"Designation", optText(x.Designation)}});
    ordered_json emps = ordered_json::array();
    for (const yearend::EmployeeFigures &e : in.figures().employees) {
        auto p = db.profile(e.UniqueKey);
        // Both lookups run before either result is checked, so a profile error is reported first.
        auto y = db.employeeYear(e.UniqueKey, in.year + 1);
        if (!p)
            return fail(kExitFail, "yearend payees: " + p.message());
        if (!y)
            return fail(kExitFail, "yearend payees: " + y.message());
        const EmployeeProfile prof = p->value_or(EmployeeProfile{});
        const EmployeeYear yr = y->value_or(EmployeeYear{});
        emps.push_back({{"Slot", e.slot},
                        {"UniqueKey", e.UniqueKey},
                        {"Simei", e.Simei},
                        {"Address", optText(yr.Address)},
                        {"Kana", optText(prof.Kana)},
                        {"Hired", optText(prof.Hired)},
                        {"Post", optText(prof.Post)},
                        {"Municipality", optText(yr.Municipality)},
                        {"Ordinary", optText(yr.Ordinary)},
                        {"EDelivery", optText(prof.EDelivery)}});
    }
    ordered_json out = {{"Year", in.year},
                        {"Company",
                         {{"Address", optText(company->Address)},
                          {"Tel", optText(company->Tel)},
                          {"HouNo", optText(company->HouNo)}}},
                        {"Municipalities", m},
                        {"Employees", emps}};
    // Text an older version stored from a CSV that was not UTF-8 shows with replacement
    // characters instead of stopping the program.
    std::cout << out.dump(2, ' ', false, ordered_json::error_handler_t::replace) << "\n";
    return kExitOk;
}

// Everything the input changes, checked as a whole before anything is written.
struct Changes {
    // Empty when the input has no Company key, and the stored company is then not written.
    std::optional<CompanyInfo> company;
    std::vector<Municipality> municipalities;
    std::vector<EmployeeProfile> profiles;
    std::vector<EmployeeYear> years;
    std::vector<std::string> names; // of the employees changed, for the report
};

// The checks run in document order (Year, Company, Municipalities, Employees), and the first
// refusal is returned. Every record starts from its stored value, so the keys the input omits are
// kept.
Result<Changes> readChanges(const json &doc, YearEndInputs &in)
{
    Reader r;
    Changes c;
    const Database &db = *in.db;
    if (!r.keys(doc, "", {"Year", "Company", "Municipalities", "Employees"}))
        return Status::error(r.error);
    // Year is optional. When given it must be an integer equal to --year; the string "2024" is
    // refused even when --year is 2024.
    if (auto it = doc.find("Year"); it != doc.end() && (!it->is_number_integer() || *it != in.year))
        return Status::error("Year: " + it->dump() + " is not --year " + std::to_string(in.year));
    if (auto it = doc.find("Company"); it != doc.end()) {
        auto stored = db.company();
        if (!stored)
            return stored.status();
        // Starts from the stored company so that only the keys given change.
        CompanyInfo ci = *stored;
        if (!r.keys(*it, "Company.", {"Address", "Tel", "HouNo"}) ||
            !r.field(*it, "Company.", "Address", ci.Address, anyText, "an address") ||
            !r.field(*it, "Company.", "Tel", ci.Tel, isTel, "a telephone number (\"03-1234-5678\")") ||
            !r.field(*it, "Company.", "HouNo", ci.HouNo, isHouNo, "a 法人番号 of 13 digits"))
            return Status::error(r.error);
        c.company = ci;
    }
    if (auto it = doc.find("Municipalities"); it != doc.end()) {
        if (!it->is_array())
            return Status::error("Municipalities must be a list");
        auto stored = db.municipalities();
        if (!stored)
            return stored.status();
        std::size_t i = 0;
        for (const json &o : *it) {
            const std::string where = "Municipalities[" + std::to_string(i++) + "].";
            // A missing or invalid Code is refused: Code is what identifies the municipality.
            if (!r.keys(o, where, {"Code", "Name", "Designation"}))
                return Status::error(r.error);
            auto code = o.find("Code");
            if (code == o.end() || !code->is_string() || !isCode(code->get<std::string>()))
                return Status::error(where + "Code: " + (code == o.end() ? "missing" : code->dump()) +
                                     " is not a 全国地方公共団体コード (6 digits, the last the check digit)");
            Municipality m;
            m.Code = code->get<std::string>();
            // Takes the stored entry with the same code. A new code starts with an empty Name and
            // no Designation.
            for (const Municipality &s : *stored)
                if (s.Code == m.Code)
                    m = s;
            // Name is held as an optional so that JSON null can clear it, which the check below
            // then refuses.
            std::optional<std::string> name = m.Name.empty() ? std::nullopt : std::optional(m.Name);
            if (!r.field(o, where, "Name", name, anyText, "a name") ||
                !r.field(o, where, "Designation", m.Designation, isDesignation,
                         "a 指定番号 (digits and letters)"))
                return Status::error(r.error);
            // The check covers both a new code given without a Name and an explicit null.
            if (!name)
                return Status::error(where + "Name: a municipality needs its name");
            m.Name = *name;
            c.municipalities.push_back(m);
        }
    }
    if (auto it = doc.find("Employees"); it != doc.end()) {
        if (!it->is_array())
            return Status::error("Employees must be a list");
        std::size_t i = 0;
        for (const json &o : *it) {
            const std::string where = "Employees[" + std::to_string(i++) + "].";
            if (!r.keys(o, where, {"Slot", "UniqueKey", "Simei", "Address", "Kana", "Hired", "Post",
                                   "Municipality", "Ordinary", "EDelivery"}))
                return Status::error(r.error);
            // An employee is named by UniqueKey, or by Slot only when no key is given. slotNo
            // stays 0 when no slot is given, and 0 matches no employee.
            const yearend::EmployeeFigures *who = nullptr;
            auto key = o.find("UniqueKey");
            auto slot = o.find("Slot");
            if (key != o.end() && !key->is_string())
                return Status::error(where + "UniqueKey: " + key->dump() + " is not a key");
            int slotNo = 0; // none given
            if (slot != o.end()) {
                // The slot must be an integer from 1 to kSlots.
                const auto given = jsonInteger(*slot, 1, kSlots);
                if (!given)
                    return Status::error(where + "Slot: " + slot->dump() + " is not a slot number");
                slotNo = static_cast<int>(*given);
            }
            // When several employees match, the last one is kept.
            for (const yearend::EmployeeFigures &e : in.figures().employees)
                if ((key != o.end() && e.UniqueKey == key->get<std::string>()) ||
                    (key == o.end() && slotNo && e.slot == slotNo))
                    who = &e;
            if (!who)
                return Status::error(where + (key != o.end() ? "UniqueKey: " + key->dump()
                                              : slot != o.end() ? "Slot: " + slot->dump()
                                                                : std::string("Slot: missing")) +
                                     " names no employee paid in " + std::to_string(in.year));
            // When both are given they must agree. For example, {"UniqueKey": "K", "Slot": 3} for
            // an employee in slot 2 is refused.
            if (key != o.end() && slotNo && slotNo != who->slot)
                return Status::error(where + "Slot: " + slot->dump() + " is not the slot of " +
                                     who->UniqueKey);
            auto p = db.profile(who->UniqueKey);
            if (!p)
                return p.status();
            EmployeeProfile prof = p->value_or(EmployeeProfile{});
            // Set on every record, so a record created from the default gets its key.
            prof.UniqueKey = who->UniqueKey;
            auto y = db.employeeYear(who->UniqueKey, in.year + 1);
            if (!y)
                return y.status();
            EmployeeYear yr = y->value_or(EmployeeYear{});
            yr.UniqueKey = who->UniqueKey;
            // The year record is always the one for the year after --year, matching what payeeRows
            // and printPayees read.
            yr.Year = in.year + 1;
            if (!r.field(o, where, "Kana", prof.Kana, isKana, "full-width katakana") ||
                !r.field(o, where, "Hired", prof.Hired, isDate, "a date \"YYYY-MM-DD\"") ||
                !r.field(o, where, "Post", prof.Post, anyText, "a 役職") ||
                !r.field(o, where, "EDelivery", prof.EDelivery, isDate, "a date \"YYYY-MM-DD\"") ||
                !r.field(o, where, "Address", yr.Address, anyText, "an address") ||
                !r.field(o, where, "Municipality", yr.Municipality, isCode,
                         "a 全国地方公共団体コード (6 digits, the last the check digit)") ||
                !r.field(o, where, "Ordinary", yr.Ordinary, isOrdinary,
                         "a 普通徴収 reason \"普A\"…\"普F\""))
                return Status::error(r.error);
            c.profiles.push_back(prof);
            c.years.push_back(yr);
            // The name and slot are kept only for the "saved:" line.
            c.names.push_back(who->Simei + " (slot " + std::to_string(who->slot) + ")");
        }
    }
    return c;
}

} // namespace

namespace {

// Without --year: the year whose slips are being made now, the calendar year, or in January
// (slips are filed by the end of that month) the year before.
int slipYearNow()
{
    // For example, a run in January 2025 gives 2024, and a run in March 2025 gives 2025; tm_mon is
    // 0 for January.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900 - (tm.tm_mon == 0 ? 1 : 0);
}

} // namespace

// There are four modes. With no flags it prints JSON. --csv alone writes the CSV. --save reads
// JSON from standard input. --save with --csv reads that CSV file instead. The input is read and
// parsed before the year's inputs are loaded.
int cmdYearPayees(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, slipYearNow());
    if (!year)
        return fail(kExitUsage, "yearend payees: " + year.message());
    const bool save = args.flag("--save");
    const std::optional<std::string> csvFile = args.value("--csv");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "yearend payees: " + s.message());
    json doc;
    std::vector<std::string> csvLines;
    if (save && csvFile) {
        auto text = readInputFile(*csvFile, kStandardInputLimit);
        if (!text)
            return fail(kExitUsage, "yearend payees: " + text.message());
        auto d = csvInput(*text, csvLines);
        if (!d)
            return fail(kExitUsage, "yearend payees: " + *csvFile + ": " + d.message());
        doc = std::move(*d);
    } else if (save) {
        auto text = readStandardInput();
        if (!text)
            return fail(kExitUsage, "yearend payees: " + text.message());
        // Parsing without exceptions: malformed text yields a discarded value and is reported as a
        // usage error.
        doc = json::parse(*text, nullptr, false);
        if (doc.is_discarded())
            return fail(kExitUsage, "yearend payees: standard input is not JSON");
    }
    YearEndInputs in;
    // save asks for the writable database that the save below uses.
    if (int rc = in.load(ctx, *year, "yearend payees", save); rc != kExitOk)
        return rc;
    if (!save && csvFile) {
        auto rows = payeeRows(in);
        if (!rows)
            return fail(kExitFail, "yearend payees: " + rows.message());
        if (Status s = writeOutputFile(*csvFile, exchange::payeeCsv(*rows)); !s)
            return fail(kExitFail, "yearend payees: " + s.message());
        std::cout << "written: " << *csvFile << " (" << rows->size() << " employees)\n";
        return kExitOk;
    }
    if (!save)
        return printPayees(in);
    auto changes = readChanges(doc, in);
    if (!changes) {
        std::string m = changes.message();
        // A CSV's faults are named by line and column.
        for (std::size_t i = 0; i < csvLines.size(); ++i) {
            const std::string from = "Employees[" + std::to_string(i) + "].";
            if (m.rfind(from, 0) == 0)
                m = *csvFile + ": line " + csvLines[i] + ": " + m.substr(from.size());
        }
        return fail(kExitUsage, "yearend payees: " + m);
    }
    // All writes share one transaction. Each put runs only while every earlier step succeeded, and
    // the first failure skips the rest and rolls back, so the input is saved whole or not at all.
    Database &db = *in.writable;
    if (Status s = db.begin(); !s)
        return fail(kExitFail, "yearend payees: " + s.message());
    Status s;
    if (changes->company)
        s = db.putCompany(*changes->company);
    for (const Municipality &m : changes->municipalities)
        if (s)
            s = db.putMunicipality(m);
    for (const EmployeeProfile &p : changes->profiles)
        if (s)
            s = db.putProfile(p);
    for (const EmployeeYear &y : changes->years)
        if (s)
            s = db.putEmployeeYear(y);
    if (s)
        s = db.commit();
    if (!s) {
        db.rollback();
        return fail(kExitFail, "yearend payees: " + s.message());
    }
    // Lists what was written: the company, the number of municipalities, and each changed employee
    // with their slot.
    std::cout << "saved:";
    if (changes->company)
        std::cout << " company";
    if (!changes->municipalities.empty())
        std::cout << " " << changes->municipalities.size() << " municipalities";
    for (const std::string &n : changes->names)
        std::cout << " " << n;
    std::cout << "\n";
    return kExitOk;
}

} // namespace orv::cli
