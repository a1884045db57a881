// The year-end declaration JSON on any bytes: refused with a message, or read; a declaration
// that is read prints as a document that reads back to the same document.
#include "tests/fuzz/fuzzsupport.h"

#include "settings/companydb/declarationjson.h"

#include <cstdlib>

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    auto parsed = companydb::parseDeclaration(std::string(fuzz::text(data, size)));
    if (!parsed) {
        if (parsed.message().empty())
            std::abort();
        return 0;
    }
    if (parsed->slot && (*parsed->slot < 1 || *parsed->slot > 90))
        std::abort();
    const std::string doc = companydb::declarationJson(parsed->declaration);
    auto again = companydb::parseDeclaration(doc);
    if (!again || companydb::declarationJson(again->declaration) != doc)
        std::abort();
    return 0;
}
