#pragma once

// The year-end declaration as JSON: what `yearend declaration` prints, `yearend declare` reads
// and the company database stores (docs/formats/company_db.md lists every key). Reading is
// strict: an unknown key, a value of the wrong type, a negative amount, an impossible date or a
// code of the wrong form is refused with a message naming the key ("Relatives[1].Birth: …"),
// and nothing of the document is used.

#include "core/util/status.h"
#include "core/yearend/declaration.h"

#include <string>

namespace orv::companydb {

// Parses a declaration document. `Slot`, `UniqueKey` and `Year`, when present, are returned
// for the caller to check against the employee and year it is saving for.
struct ParsedDeclaration {
    yearend::Declaration declaration;
    std::optional<int> slot;
    std::optional<std::string> uniqueKey;
    std::optional<int> year;
};
Result<ParsedDeclaration> parseDeclaration(const std::string &json);
// What is checked where a declaration is entered (check digits, フリガナ, …) is
// yearend::checkDeclaration, not this reader, so a declaration kept before a check stays readable.

// The document of a declaration: every key, in the order the command prints them (without
// Slot, UniqueKey and Year, which the caller adds). `indent` as nlohmann::json::dump.
std::string declarationJson(const yearend::Declaration &d, int indent = -1);

} // namespace orv::companydb
