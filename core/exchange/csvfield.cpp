/*
 * Writes one CSV field. A text starting with =, +, - or @ gets a leading apostrophe, and a field
 * holding a comma, quote, CR or LF is quoted with inner quotes doubled.
 */
#include "core/exchange/csvfield.h"

namespace orv::exchange {

std::string csvField(std::string_view text, bool isText)
{
    std::string s;
    if (isText && !text.empty() &&
        (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@'))
        s += '\'';
    s += text;
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"')
            q += '"';
        q += c;
    }
    q += '"';
    return q;
}

} // namespace orv::exchange
