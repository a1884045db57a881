// employees import on any bytes, with the round trip: when a file is accepted, the program's own
// export of the result imports again and changes nothing (no stored byte, no employee).
#include "tests/fuzz/fuzzsupport.h"

#include "core/exchange/employeecsv.h"
#include "core/util/sjis.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace orv;

namespace {

std::unique_ptr<PayImage> twoEmployees()
{
    auto img = std::make_unique<PayImage>();
    img->KikanNo = 4;
    const char *names[] = {"山田　太郎", "ｻﾄｳ ﾊﾅｺ"};
    for (int i = 0; i < 2; ++i) {
        TSyainRec r{};
        r.Simei.set(sjis(names[i]));
        r.UniqueKey.set(i == 0 ? "k1" : "k2");
        r.Keitai = 1;
        r.SeqNo = static_cast<std::uint16_t>(i + 1);
        r.SikUnit = 2;
        img->Syain[i + 1] = r;
    }
    return img;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::unique_ptr<PayImage> start = twoEmployees();
    auto img = std::make_unique<PayImage>(*start);
    SilentPrompter yes(Prompter::Answer::Yes);
    if (!importEmployeeCsv(*img, fuzz::text(data, size), yes, 2026))
        return 0;
    const std::string exported = employeeCsv(*img, 2026);
    auto again = std::make_unique<PayImage>(*img);
    auto r = importEmployeeCsv(*again, exported, yes, 2026);
    if (!r || !r->added.empty() ||
        std::memcmp(&again->Syain, &img->Syain, sizeof img->Syain) != 0)
        std::abort(); // the export of an import does not import to the same records
    return 0;
}
