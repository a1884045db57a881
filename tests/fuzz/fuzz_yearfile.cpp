// The yearly file reader on any bytes, and the range checks and the calculation on whatever
// records it decodes.
//
// Byte 0 chooses the period (1 + b % 15) and, with its top bit, what the rest is: the file
// itself (short and damaged files), or the records of a full-size file from its start: the
// header, the period's company block, then slot 1's master, attendance, pay and deductions,
// each at its place in the file. What the input does not reach stays zero.
#include "tests/fuzz/fuzzsupport.h"

#include "core/calc/calc.h"
#include "core/records/ranges.h"
#include "core/yearfile/yearfile.h"

#include <array>
#include <memory>

using namespace orv;

namespace {

const TableSet &tables()
{
    static const TableSet set = TableSet::load(ORV_FUZZ_BIN_DIR, 2026);
    return set;
}

// A December paid in January is withheld by the next year's tables.
const TableSet &nextYearTables()
{
    static const TableSet set = TableSet::load(ORV_FUZZ_BIN_DIR, 2027);
    return set;
}

// Places the next `n` bytes of the input at `at` in the file image.
void place(std::string &file, std::size_t at, std::string_view &input, std::size_t n)
{
    const std::size_t take = std::min(n, input.size());
    file.replace(at, take, input.substr(0, take));
    input.remove_prefix(take);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int k = 1 + data[0] % kPeriods;
    std::string_view input = fuzz::text(data + 1, size - 1);
    std::string file;
    if (data[0] & 0x80) {
        file.assign(input);
    } else {
        file.assign(kYearFileSize, '\0');
        const std::size_t block = blockOffset(k);
        const std::size_t syain = block + sizeof(TKihonRec);
        const std::size_t kintai = syain + kSlots * sizeof(TSyainRec);
        const std::size_t sikyu = kintai + kSlots * sizeof(TKintaiRec);
        const std::size_t koujo = sikyu + kSlots * sizeof(TSikyuRec);
        place(file, 0, input, sizeof(THeadRec));
        place(file, block, input, sizeof(TKihonRec));
        place(file, syain, input, sizeof(TSyainRec));
        place(file, kintai, input, sizeof(TKintaiRec));
        place(file, sikyu, input, sizeof(TSikyuRec));
        place(file, koujo, input, sizeof(TKoujoRec));
    }
    // A yearly file's own name, so that the bonus look-ups find "the year before" by name.
    const auto path = (fuzz::scratchDir() / "令和08年給与･賞与.dat").string();
    fuzz::writeBytes(path, file);

    auto img = std::make_unique<PayImage>();
    if (!OpenPeriod(path, k, *img))
        return 0;
    periodChanged(path, *img);
    checkRecord(RecordKind::Head, &img->Head);
    checkRecord(RecordKind::Kihon, &img->Kihon);
    checkRecord(RecordKind::Syain, &img->Syain[1]);
    checkRecord(RecordKind::Kintai, &img->Kintai[1]);
    checkRecord(RecordKind::Sikyu, &img->Sikyu[1]);
    checkRecord(RecordKind::Koujo, &img->Koujo[1]);

    static const TOption opt;
    static const SlipItems salary = SlipItems::defaults(SlipKind::Kyuyo);
    static const SlipItems bonus = SlipItems::defaults(SlipKind::Syoyo);
    CalcContext ctx{opt, k > 12 ? bonus : salary, tables(), path, false};
    ctx.payYearTables = &nextYearTables();
    ZenKeisanResult r = ZenKeisan(*img, ctx);
    switchTaxToManual(*img, r, true);
    SasihikiSikyu(*img, 1, ctx.items);
    return 0;
}
