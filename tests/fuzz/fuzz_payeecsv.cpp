// The payee CSV on any bytes: a file that is read holds only UTF-8 text (what the database stores
// and the JSON output shows), and what the program writes of its rows reads back the same.
#include "tests/fuzz/fuzzsupport.h"

#include "core/exchange/payeecsv.h"
#include "core/util/sjis.h"

#include <cstdlib>

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    auto csv = exchange::parsePayeeCsv(fuzz::text(data, size));
    if (!csv)
        return 0;
    std::vector<exchange::PayeeRow> rows;
    for (exchange::PayeeRow row : csv->rows) {
        for (const auto &[column, value] : row)
            if (value && !isValidUtf8(*value))
                std::abort();
        row.erase("#line");
        rows.push_back(std::move(row));
    }
    auto back = exchange::parsePayeeCsv(exchange::payeeCsv(rows));
    if (!back || back->rows.size() != rows.size())
        std::abort();
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (const auto &[column, value] : rows[i]) {
            auto it = back->rows[i].find(column);
            if (it == back->rows[i].end() || it->second != value)
                std::abort();
        }
    return 0;
}
