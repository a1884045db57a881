/*
 * Turns a calculation step's inputs into the captions and values the window shows. A name ending
 * in "(Field)" loses that ending, and a bare field name goes through traceItemCaption, with
 * "Teate" handled here. A SikUnit value that parses as a whole integer becomes its unit's name.
 * traceInputsShown then joins caption and value for each input of a step.
 */
#include "core/calc/traceshown.h"

#include "core/options/option.h"

#include <charconv>
#include <string_view>

namespace orv {

namespace {

// True only for ASCII letters and digits with an uppercase first letter: "KazeiTotal" passes,
// while "kazei" and any name holding a non-ASCII byte, such as a Japanese caption, do not.
bool isFieldName(std::string_view s)
{
    if (s.empty() || !(s[0] >= 'A' && s[0] <= 'Z'))
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The field name in "説明(Field)"; empty when the name has no such ending.
std::string_view fieldSuffix(std::string_view name)
{
    // Example: for "A(B)" the size is 4, open is 1 and the field is substr(2, 1) = "B"; the - 2 in
    // the length leaves out both brackets. Refusing open == 0 keeps some caption before the
    // bracket.
    if (name.size() < 3 || name.back() != ')')
        return {};
    const std::size_t open = name.rfind('(');
    if (open == std::string_view::npos || open == 0)
        return {};
    const std::string_view field = name.substr(open + 1, name.size() - open - 2);
    return isFieldName(field) ? field : std::string_view();
}

} // namespace

const char *sikUnitName(int unit)
{
    static const char *const names[] = {"",          "1日毎",     "毎月",      "1･4･7･10月",
                                        "2･5･8･11月", "3･6･9･12月", "1･7月",     "2･8月",
                                        "3･9月",     "4･10月",    "5･11月",    "6･12月"};
    // names[0] is never returned; the range check keeps the index within the eleven named units.
    return unit >= 1 && unit <= 11 ? names[unit] : "";
}

std::string traceInputCaption(const std::string &name, const TOption &opt)
{
    // Cuts "(Field)" off: for "実働時間(JitudoJikan)" the field is 11 bytes and 13 bytes are removed,
    // leaving the caption.
    if (const std::string_view field = fieldSuffix(name); !field.empty())
        return name.substr(0, name.size() - field.size() - 2);
    // Japanese captions and other names that are not field names are shown as they are.
    if (!isFieldName(name))
        return name;
    if (name == "Teate")
        return "固定手当";
    return traceItemCaption(name, opt);
}

std::string traceInputValue(const TraceInput &input)
{
    if (fieldSuffix(input.name) == "SikUnit") {
        int unit = 0;
        // The whole value must parse: "2" becomes "毎月", while "2x", an empty value or 0 (whose
        // name is "") fall through to the raw text.
        const auto [end, ec] = std::from_chars(input.value.data(),
                                               input.value.data() + input.value.size(), unit);
        if (ec == std::errc() && end == input.value.data() + input.value.size())
            if (const char *text = sikUnitName(unit); *text)
                return text;
    }
    return input.value;
}

std::string traceInputsShown(const TraceStep &step, const TOption &opt)
{
    std::string out;
    for (const TraceInput &i : step.inputs)
        out += (out.empty() ? "" : "、") + traceInputCaption(i.name, opt) + " " + traceInputValue(i);
    return out;
}

} // namespace orv
