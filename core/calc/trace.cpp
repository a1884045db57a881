#include "core/calc/trace.h"

#include "core/calc/calcsupport.h"
#include "core/options/option.h"
#include "core/util/rounding.h"

#include <cmath>
#include <cstdio>

namespace orv {

const char kSyahoRounding[] = "50銭以下切り捨て、50銭を超えると切り上げ";
const char kKoyouRounding[] = "50銭以下切り捨て、50銭を超えると切り上げ（雇用保険）";

const char kNotInUseRule[] = "この支給形態の明細項目にないため計算しない";

const char *payFieldName(int k)
{
    static const char *const names[] = {"",         "Kihonkyu", "Yakuin",    "Family",
                                        "Teate1",   "Teate2",   "Teate3",    "Zangyo",
                                        "Sinya",    "KyuZangyo", "KyuSinya", "Koutuhi0",
                                        "Koutuhi1", "Hendo1",   "Hendo2",    "Hendo3",
                                        "Kekkin",   "Chisou",   "KazeiTotal", "SikyuTotal",
                                        "Sonota1",  "Sonota2",  "Sonota3"};
    return k >= 1 && k <= 22 ? names[k] : "";
}

const char *deductFieldName(int k)
{
    static const char *const names[] = {"",           "KenhoRyo",    "KoseiRyo",    "Kakekin",
                                        "KoyouRyo",   "KaigoRyo",    "SyahoTotal",  "SyahoGo",
                                        "Syotoku",    "Juumin",      "Koujo1",      "Koujo2",
                                        "Koujo3",     "HendoKoujo1", "HendoKoujo2", "HendoKoujo3",
                                        "KoujoTotal", "SyahoSantei", "Sonota1",     "Sonota2",
                                        "Sonota3",    "SyoyoRitu",   "SienRyo",
                                        "NentyoKafusoku"};
    return k >= 1 && k <= 23 ? names[k] : "";
}

std::string traceItemCaption(const std::string &item)
{
    if (item == "SasihikiSikyu")
        return "差引支給額";
    if (item == "Proposed")
        return "所得税の案（月額表）";
    for (int k = 1; k <= 23; ++k) {
        if (item == payFieldName(k))
            return payItemCaption(k);
        if (item == deductFieldName(k))
            return deductItemCaption(k);
    }
    return item;
}

std::string traceItemCaption(const std::string &item, const TOption &opt)
{
    static const std::pair<const char *, std::string TOption::*> named[] = {
        {"Teate1", &TOption::FixTeate1},  {"Teate2", &TOption::FixTeate2},
        {"Teate3", &TOption::FixTeate3},  {"Hendo1", &TOption::VarTeate1},
        {"Hendo2", &TOption::VarTeate2},  {"Hendo3", &TOption::VarTeate3},
        {"Koujo1", &TOption::FixKoujo1},  {"Koujo2", &TOption::FixKoujo2},
        {"Koujo3", &TOption::FixKoujo3},  {"HendoKoujo1", &TOption::VarKoujo1},
        {"HendoKoujo2", &TOption::VarKoujo2}, {"HendoKoujo3", &TOption::VarKoujo3},
        {"Sonota1", &TOption::Sonota1},   {"Sonota2", &TOption::Sonota2},
        {"Sonota3", &TOption::Sonota3},
    };
    for (const auto &[field, name] : named)
        if (item == field && !(opt.*name).empty())
            return opt.*name;
    return traceItemCaption(item);
}

void markManual(TraceStep &step, std::int64_t computed)
{
    step.manual = true;
    step.rule = "手入力された額をそのまま使う（計算では" + yenText(computed) + "）: " + step.rule;
    step.rounding.clear();
}

const char *traceGroupName(TraceGroup g)
{
    switch (g) {
    case TraceGroup::Pay:
        return "支給";
    case TraceGroup::Attendance:
        return "勤怠控除";
    case TraceGroup::Premiums:
        return "社会保険";
    case TraceGroup::Tax:
        return "所得税";
    case TraceGroup::ResidentTax:
        return "住民税";
    case TraceGroup::Deductions:
        return "その他の控除";
    case TraceGroup::NetPay:
        return "差引支給額";
    case TraceGroup::YearPay:
        return "給与の総額と徴収税額";
    case TraceGroup::YearIncome:
        return "給与所得";
    case TraceGroup::YearDeductions:
        return "所得控除";
    case TraceGroup::YearTax:
        return "年税額と過不足";
    }
    return "";
}

std::string yenText(std::int64_t yen)
{
    if (yen == kYenOutOfRange)
        return "範囲外";
    const bool negative = yen < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(yen) : static_cast<std::uint64_t>(yen);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[static_cast<std::size_t>(i)];
    }
    return (negative ? "-" : "") + out + "円";
}

std::string numberText(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string roundingText(int hasuuSetting)
{
    switch (roundRuleFromSetting(hasuuSetting)) {
    case RoundRule::Up:
        return "1円未満切り上げ";
    case RoundRule::HalfUp:
        return "1円未満四捨五入";
    case RoundRule::Truncate:
        break;
    }
    return "1円未満切り捨て";
}

std::string traceValueText(const TraceStep &step)
{
    if (step.item == "SyoyoRitu")
        return std::to_string(step.value);
    return yenText(step.value);
}

std::string traceInputsText(const TraceStep &step)
{
    std::string out;
    for (const TraceInput &i : step.inputs)
        out += (out.empty() ? "" : ", ") + i.name + " " + i.value;
    return out;
}

std::string traceTableText(const TraceTable &t)
{
    std::string out = t.file;
    if (t.year)
        out += "（" + std::to_string(t.year) + "年）";
    if (t.row)
        out += " " + yenText(t.from) + "以上" + yenText(t.to) + "未満の行";
    if (!t.column.empty())
        out += " " + t.column;
    if (!t.formula.empty())
        out += (t.row ? "、" : " ") + t.formula;
    return out;
}

std::string traceStepText(const TraceStep &step)
{
    std::string out = step.item + " = " + traceValueText(step) + ": " + step.rule;
    if (!step.inputs.empty())
        out += " [" + traceInputsText(step) + "]";
    if (!step.rounding.empty())
        out += " （" + step.rounding + "）";
    if (step.table)
        out += " {" + traceTableText(*step.table) + "}";
    return out;
}

TraceStep &TraceStep::in(std::string name, std::string v)
{
    inputs.push_back({std::move(name), std::move(v)});
    return *this;
}

TraceStep &TraceStep::in(std::string name, std::int64_t yen) { return in(std::move(name), yenText(yen)); }

TraceStep &TraceStep::inNumber(std::string name, double v) { return in(std::move(name), numberText(v)); }

TraceStep &TraceStep::rounded(std::string how)
{
    rounding = std::move(how);
    return *this;
}

TraceStep &CalcTrace::add(TraceGroup group, std::string item, std::int64_t value, std::string rule)
{
    TraceStep s;
    s.group = group;
    s.item = std::move(item);
    s.value = value;
    s.rule = std::move(rule);
    m_steps.push_back(std::move(s));
    return m_steps.back();
}

const TraceStep *CalcTrace::find(std::string_view item) const
{
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
        if (it->item == item)
            return &*it;
    return nullptr;
}

} // namespace orv
