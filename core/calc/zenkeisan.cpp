#include "core/calc/calc.h"

#include "core/util/dates.h"
#include "core/util/rounding.h"
#include "core/util/sjis.h"

namespace orv {

const char kTaxExceptionWarning[] =
    "下記の何れかの例外に該当する為、所得税が自動計算されません。\r"
    "ユーザーによる所得税の計算と入力が必要です。\r"
    "　１．前月中に給与の支払いが無い。\r"
    "　２．今回支給の｢社保控除後計｣の金額が、前月中の給与等の金額\r"
    "　　　(社会保険控除後)の10倍を超えている。\r\r";
const char kTaxExceptionAskAll[] = "該当する社員の所得税を手入力モードに変更しますか？";
const char kTaxExceptionAskOne[] = "この社員の所得税を手入力モードに変更しますか？";
const char kTaxSwitchedAll[] = "該当社員の所得税計算を手入力モードに変更しました。\r"
                               "明細入力画面にて該当社員の確認と入力を行って下さい。";
const char kTaxSwitchedOne[] = "所得税計算を手入力モードに変更しました。\r"
                               "所得税の計算と入力を行って下さい。";
const char kPreviousPayUnknown[] =
    "賞与の所得税を計算していません。前月中に支払った給与が分かりません";

std::string previousPayUnknownNotice(const PayImage &img, int a, const PreviousMonthPay &p)
{
    return "【" + trim(sjisToUtf8(img.Syain[a].Simei.view())) + "】" + kPreviousPayUnknown +
           "（" + std::to_string(p.month) + "月: " + p.runs + "）。";
}

int withholdingYear(const PayImage &img, int fileYear)
{
    if (img.isBonus())
        return fileYear;
    return salaryPeriodMonths(fileYear, img.KikanNo, img.Kihon.SikyuKbn).pay.year;
}

Result<const TableSet *> withholdingTables(const PayImage &img, const CalcContext &ctx)
{
    if (ctx.runTaxTables)
        return ctx.runTaxTables;
    const auto id = parseYearFileName(ctx.curFile);
    if (!id || id->gregorianYear == 0 || ctx.tables.year() == 0)
        return &ctx.tables;
    const int year = withholdingYear(img, id->gregorianYear);
    if (ctx.payYearTables && ctx.payYearTables->year() == year)
        return ctx.payYearTables;
    if (ctx.tables.year() == year)
        return &ctx.tables;
    return Status::error("源泉徴収税額表（" + std::to_string(year) +
                         "年分）が読み込まれていないため計算できません。");
}

ZenKeisanResult ZenKeisan(PayImage &img, const CalcContext &ctx)
{
    ZenKeisanResult r;
    r.ZeiOk.fill(true);
    // Old data is left exactly as it is.
    if (ctx.keisanStop)
        return r;
    const bool bonus = img.isBonus();
    // Tables of another year than the pay's would give every employee a wrong tax: nothing
    // changes, with one report.
    const auto tax = withholdingTables(img, ctx);
    if (!tax) {
        r.errors.push_back(tax.message());
        return r;
    }
    // The saved periods a bonus run looks up are read once for all slots.
    SavedPeriods saved;
    CalcContext run = ctx;
    run.runTaxTables = *tax;
    // The caps of the bonus's pay month, the same for every slot; when they are missing each
    // slot reports it as before.
    std::optional<BonusCaps> caps;
    if (bonus) {
        if (auto c = bonusCapsFor(ctx.tables.statutory(), ctx.curFile,
                                  img.Head.SikyuM[img.KikanNo - 13]))
            caps = *c;
    }
    run.runBonusCaps = caps ? &*caps : nullptr;
    if (!run.saved)
        run.saved = &saved;
    run.trace = nullptr; // a working is one employee's, never a whole run's
    // The slip item lists are the same for every slot: each pay form's items are found once.
    std::array<ItemUse, 4> uses;
    run.itemUses = nullptr;
    for (int f = 1; f <= 3; ++f)
        uses[f] = itemUse(run, f);
    run.itemUses = &uses;
    for (int a = 1; a <= kSlots; ++a) {
        if (!SlotInUse(img, a)) {
            clearRecord(img.Kintai[a]);
            clearRecord(img.Sikyu[a]);
            clearRecord(img.Koujo[a]);
            continue;
        }
        if (!bonus) {
            if (Status s = KyuyoKeisan(img, a, run); !s)
                r.errors.push_back(s.message());
            continue;
        }
        auto res = SyoyoKeisan(img, a, run);
        if (!res) {
            r.errors.push_back(res.message());
            continue;
        }
        r.ZeiOk[a] = res->ok() && res->notice.empty();
        if (!res->notice.empty())
            r.notices.push_back(res->notice);
        if (!res->ok()) {
            r.exceptionSlots.push_back(a);
            r.exceptions.push_back(res->exception);
            r.proposed.push_back(res->proposed);
        }
    }
    return r;
}

void switchTaxToManual(PayImage &img, const ZenKeisanResult &r, bool enterProposed)
{
    for (std::size_t i = 0; i < r.exceptionSlots.size(); ++i) {
        BonusResult one;
        one.exception = r.exceptions[i];
        one.proposed = r.proposed[i];
        switchTaxToManual(img, r.exceptionSlots[i], one, enterProposed);
    }
}

void switchTaxToManual(PayImage &img, int a, const BonusResult &r, bool enterProposed)
{
    TKoujoRec &k = img.Koujo[a];
    k.Manual[7] = true;
    if (enterProposed && !r.ok())
        k.Syotoku = fitInt32(r.proposed).value_or(0);
}

} // namespace orv
