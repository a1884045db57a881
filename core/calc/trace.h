#pragma once

// The working of one employee's calculation: every figure the salary or bonus calculation
// sets, with the rule, the inputs, the rounding and the table row it came from. The
// calculation records into a CalcTrace only when CalcContext::trace points at one; with a null
// pointer each step costs one test of that pointer and nothing is built.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The groups the steps are shown in, in the order of the calculation.
enum class TraceGroup {
    Pay,        // 支給
    Attendance, // 勤怠控除 (absence, late arrival)
    Premiums,   // 社会保険
    Tax,        // 所得税
    ResidentTax, // 住民税
    Deductions, // the user-named deductions
    NetPay,     // 控除合計, 差引支給額
    // The year-end adjustment's boxes (源泉徴収簿 ⑦–㉗).
    YearPay,        // 年間の給与と徴収税額 ⑦⑧
    YearIncome,     // 給与所得 ⑨–⑪
    YearDeductions, // 所得控除 ⑫–㉑
    YearTax,        // 年税額と過不足 ㉒–㉗
};
// The group's caption: "支給", "勤怠控除", "社会保険", "所得税", "住民税", "その他の控除",
// "差引支給額"; the year-end's "給与の総額と徴収税額", "給与所得", "所得控除", "年税額と過不足".
const char *traceGroupName(TraceGroup g);

// The table a figure was looked up in. For a row: from (inclusive) and to (exclusive) yen and
// the column; above the rows: the formula that replaces them.
struct TraceTable {
    std::string file; // "税額表(給与).dat"
    int year = 0;     // the year whose table it is (0 unknown)
    std::int64_t from = 0, to = 0;
    bool row = false;    // a row of the table (from, to valid)
    std::string column;  // "甲欄 扶養2人", "乙欄"
    std::string formula; // set when the figure is computed beyond the rows
};

struct TraceInput {
    std::string name;  // the record's field name or a short description
    std::string value; // as text: yen, hours, days or a rate
};

struct TraceStep {
    TraceGroup group = TraceGroup::Pay;
    std::string item; // the field name as calc prints it (Syotoku, Teate1, SasihikiSikyu, Proposed)
    std::int64_t value = 0;
    std::string rule;     // one sentence (UTF-8)
    std::vector<TraceInput> inputs;
    std::string rounding; // empty when none applies
    std::optional<TraceTable> table;
    bool manual = false; // entered by hand: the calculation kept the typed amount

    TraceStep &in(std::string name, std::string value);
    TraceStep &in(std::string name, std::int64_t yen); // "12,345円"
    TraceStep &inNumber(std::string name, double v);   // "12.5"
    TraceStep &rounded(std::string how);
};

class CalcTrace {
public:
    TraceStep &add(TraceGroup group, std::string item, std::int64_t value, std::string rule);
    const std::vector<TraceStep> &steps() const { return m_steps; }
    // The last step of an item; nullptr when it has none.
    const TraceStep *find(std::string_view item) const;
    void clear() { m_steps.clear(); }

private:
    std::vector<TraceStep> m_steps;
};

// Out of line and in the cold section, so that recording adds no code to the calculation's own
// path.
template <typename F>
[[gnu::noinline, gnu::cold]] void traceRecord(CalcTrace &trace, F &record)
{
    record(trace);
}

// Calls record(*trace) only while tracing: the single point every step is written through.
template <typename F>
inline void traceStep(CalcTrace *trace, F &&record)
{
    if (trace) [[unlikely]]
        traceRecord(*trace, record);
}

// The item names of pay item k (1..22) and deduction item k (1..23) as calc prints the fields,
// array members numbered from 1 ("Teate1", "HendoKoujo3"); "" for a number without a field.
const char *payFieldName(int k);
const char *deductFieldName(int k);

// The item's caption: "所得税" for Syotoku, "差引支給額" for SasihikiSikyu, "所得税の案" for
// Proposed; the name itself for one without a caption.
std::string traceItemCaption(const std::string &item);
// The same with the company's own names of the user-named items ("住宅手当" for Teate1).
std::string traceItemCaption(const std::string &item, const struct TOption &opt);

// A step for an item the pay form does not use.
extern const char kNotInUseRule[];
// Marks a step whose amount was entered by hand; computed is what the rule would have given.
void markManual(TraceStep &step, std::int64_t computed);

// One line of text for a step, as the CLI prints it and the window lists it:
// "Syotoku = 6,750円: <rule> [SyahoGo 300,000円, …] <rounding> {<table>}".
std::string traceValueText(const TraceStep &step); // "6,750円"; SyoyoRitu as a plain number
std::string traceInputsText(const TraceStep &step); // "SyahoGo 300,000円, 扶養… 2"
std::string traceTableText(const TraceTable &table); // "税額表(給与).dat (2026年) 299,000円以上302,000円未満 甲欄 扶養2人"
std::string traceStepText(const TraceStep &step);

// Texts shared by the steps.
std::string yenText(std::int64_t yen);            // "1,234円", "-500円"
std::string numberText(double v);                // "12.5", "20"
std::string roundingText(int hasuuSetting);      // "1円未満切り上げ" for the settings' kinds
extern const char kSyahoRounding[];              // 50銭以下切り捨て、50銭超切り上げ
extern const char kKoyouRounding[];              // 50銭以下切り捨て、50銭超切り上げ (employment)

} // namespace orv
