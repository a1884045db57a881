// Work-report files on any bytes: the name in a file name and the items of the file.
#include "tests/fuzz/fuzzsupport.h"

#include "core/exchange/workreport.h"

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = fuzz::text(data, size);
    (void)workReportName(std::string(bytes.substr(0, 200)));
    (void)parseWorkReport(bytes);
    return 0;
}
