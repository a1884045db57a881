/*
 * Picks which 法人番号 the papers print and finds the HouNo of the current yearly file. It also builds
 * the e-filing notice. The typed number is used only when companyInfo is positive, and otherwise
 * the stored one is used. yearHouNo walks the current file's periods downward, so the highest
 * created period decides.
 */
#include "core/yearend/slipnotes.h"

#include "core/records/validate.h"

namespace orv::yearend {

PayerNumber payerHouNo(std::int64_t companyInfo, const std::optional<std::string> &stored)
{
    PayerNumber n;
    const std::optional<std::string> typed =
        companyInfo > 0 ? std::optional<std::string>(formatHouNo(companyInfo)) : std::nullopt;
    n.houNo = typed ? typed : stored;
    // An absent or empty stored number raises no warning, so only two given numbers that differ
    // are reported.
    if (typed && stored && !stored->empty() && *typed != *stored)
        n.warning = "会社情報の設定の法人番号と会社データベースの法人番号が違います。会社情報の設定の番号（" +
                    *typed + "）を印刷します。";
    return n;
}

std::int64_t yearHouNo(const YearFiles &files)
{
    if (!files.current)
        return 0;
    for (int k = kPeriods; k >= 1; --k)
        if (const PayImage *img = files.current->period(k); img && img->Head.Sakusei[k - 1])
            return img->Kihon.HouNo;
    return 0;
}

std::string eFilingNotice(const SlipTotals &t, const Rules &rules)
{
    if (!t.efileRequired)
        return {};
    return "源泉徴収票・給与支払報告書が" + std::to_string(rules.efileSlips) +
           "枚以上のため電子提出（e-Tax・eLTAX・光ディスク）が必要です。" + kEltaxFileNote;
}

} // namespace orv::yearend
