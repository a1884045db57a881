// The salary calculation of one employee slot.
#include "core/calc/calc.h"

#include "core/calc/calcsupport.h"
#include "core/calc/tax.h"
#include "core/util/rounding.h"
#include "core/util/sjis.h"

namespace orv {
namespace {

// Whether commuting is paid in month m for pay cycle unit (2..11).
bool commutingMonth(int unit, int m)
{
    // Unit 2 pays every month. Units 3..5 pay every third month: unit 3 in 1, 4, 7, 10; unit 4 in
    // 2, 5, 8, 11; unit 5 in 3, 6, 9, 12. Units 6..11 pay twice, six months apart, in unit - 5 and
    // unit + 1; e.g. unit 6 in 1 and 7, unit 11 in 6 and 12. Any other unit returns false; per-day
    // commuting is decided by the caller.
    switch (unit) {
    case 2:
        return true;
    case 3:
    case 4:
    case 5:
        return (m - (unit - 2)) % 3 == 0;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        return m == unit - 5 || m == unit + 1;
    default:
        return false;
    }
}

// The calculation, instantiated once recording and once not: the same code, the untraced copy
// without a test of the trace pointer at every step.
template <bool Traced>
Status salaryOf(PayImage &img, int a, const CalcContext &ctx);

} // namespace

Status KyuyoKeisan(PayImage &img, int a, const CalcContext &ctx)
{
    // The trace pointer picks the instantiation once, so the untraced copy builds no trace steps.
    return ctx.trace ? salaryOf<true>(img, a, ctx) : salaryOf<false>(img, a, ctx);
}

namespace {

template <bool Traced>
Status salaryOf(PayImage &img, int a, const CalcContext &ctx)
{
    // A stopped calculation or a slot outside 1..kSlots changes nothing and returns success.
    if (ctx.keisanStop || a < 1 || a > kSlots)
        return Status::ok();
    // The withholding tables of the year the pay is paid in.
    const auto taxSet = withholdingTables(img, ctx);
    // Without withholding tables for the pay year, the calculation stops with that error before
    // any record is touched.
    if (!taxSet)
        return taxSet.status();
    // A retired employee's pay and deduction records are cleared and nothing else is computed.
    if (IsRetired(img, a)) {
        clearRecord(img.Sikyu[a]);
        clearRecord(img.Koujo[a]);
        return Status::ok();
    }
    const TSyainRec &m = img.Syain[a];
    const TKintaiRec &t = img.Kintai[a];
    const TOption &opt = ctx.opt;
    const ItemUse use = itemUse(ctx, m.Keitai);
    // Items and totals are set through w, and w.commit() at the end gives the status returned.
    SlotWork w(img, a);
    const int month = img.KikanNo;
    // In the untraced instantiation trace is a constant null, so every traceStep call below
    // receives null.
    CalcTrace *const trace = Traced ? ctx.trace : nullptr;
    // sik rounds pay products with HasuuSik, gen the absence and lateness products with HasuuGen.
    auto sik = [&](double q, double p) { return Hasuu(opt.HasuuSik, q * p); };
    auto gen = [&](double q, double p) { return Hasuu(opt.HasuuGen, q * p); };

    std::int64_t kazei = 0, sikyu = 0, notSyaho = 0;
    // A computed item: 0 when not in use; else the computed value unless entered by hand.
    auto setPay = [&](int k, std::int64_t value, bool taxable) {
        if (!use.pay[k]) {
            w.pay(k) = 0;
            return;
        }
        if (!w.payManual(k))
            w.pay(k) = value;
        // Taxable items go into kazei, and every item in use goes into sikyu.
        if (taxable)
            kazei = addYen(kazei, w.pay(k));
        sikyu = addYen(sikyu, w.pay(k));
    };
    // Its step while tracing; why(step) explains the computed value.
    auto explainPay = [&](int k, std::int64_t value, auto &&why) {
        traceStep(trace, [&](CalcTrace &tr) {
            // Items 16 and up, absence and lateness, are listed with attendance.
            const TraceGroup group = k >= 16 ? TraceGroup::Attendance : TraceGroup::Pay;
            TraceStep &st = tr.add(group, payFieldName(k), w.pay(k), "");
            if (!use.pay[k]) {
                st.rule = kNotInUseRule;
                return;
            }
            why(st);
            // A manual value is marked together with the computed value it replaced.
            if (w.payManual(k))
                markManual(st, value);
        });
    };
    auto payItem = [&](int k, std::int64_t value, bool taxable, auto &&why) {
        setPay(k, value, taxable);
        explainPay(k, value, why);
    };
    // The pay-item rounding of a product, as the step says it.
    const auto sikRounding = [&] { return "積を" + roundingText(opt.HasuuSik); };

    std::int64_t base = m.Chingin1;
    // Keitai 2 (daily) and 3 (hourly) take the rate times days or hours plus paid-leave days at
    // the leave rate, each product rounded on its own; e.g. 10,000 × 20 days + 8,000 × 2 leave
    // days = 216,000. Any other form takes Chingin1 as it stands.
    if (m.Keitai == 2 || m.Keitai == 3) {
        base = sik(m.Keitai == 2 ? t.SyukkinNissu : t.JitudoJikan, m.Chingin1);
        base = addYen(base, sik(t.YukyuNissu, m.Yukyu));
    }
    payItem(1, base, true, [&](TraceStep &st) {
        if (m.Keitai == 2 || m.Keitai == 3) {
            const bool daily = m.Keitai == 2;
            st.rule = daily ? "日給 × 出勤日数 + 有休単価 × 有休日数"
                            : "時給 × 実働時間 + 有休単価 × 有休日数";
            st.in(daily ? "日給(Chingin1)" : "時給(Chingin1)", std::int64_t{m.Chingin1});
            if (daily)
                st.inNumber("出勤日数(SyukkinNissu)", t.SyukkinNissu);
            else
                st.inNumber("実働時間(JitudoJikan)", t.JitudoJikan);
            st.in("有休単価(Yukyu)", std::int64_t{m.Yukyu}).inNumber("有休日数(YukyuNissu)", t.YukyuNissu);
            st.rounded("それぞれの積を" + roundingText(opt.HasuuSik));
        } else {
            st.rule = "社員情報の基本給（月給）";
            st.in("基本給(Chingin1)", std::int64_t{m.Chingin1});
        }
    });
    payItem(2, m.Yakuin, true, [&](TraceStep &st) {
        st.rule = "社員情報の役職手当";
        st.in("役職手当(Yakuin)", std::int64_t{m.Yakuin});
    });
    payItem(3, m.Family, true, [&](TraceStep &st) {
        st.rule = "社員情報の家族手当";
        st.in("家族手当(Family)", std::int64_t{m.Family});
    });
    // Fixed allowances 1..3 are items 4..6; opt.Kazei[i] and opt.Syaho[i] decide whether each is
    // taxable and subject to social insurance.
    for (int i = 0; i < 3; ++i) {
        int k = 4 + i;
        payItem(k, m.Teate[i], opt.Kazei[i], [&](TraceStep &st) {
            st.rule = std::string("社員情報の固定手当") + (opt.Kazei[i] ? "（課税）" : "（非課税）") +
                      (opt.Syaho[i] ? "" : "、社会保険の対象外");
            st.in("固定手当" + std::to_string(i + 1) + "(Teate" + std::to_string(i + 1) + ")",
                  std::int64_t{m.Teate[i]});
        });
        // Allowances outside social insurance are summed so they can be taken off the pay total
        // that deductions start from.
        if (use.pay[k] && !opt.Syaho[i])
            notSyaho = addYen(notSyaho, w.pay(k));
    }
    // Overtime k: hours at the employee's rate for them.
    auto overtime = [&](int k, double hours, const char *hoursName, std::int32_t price,
                        const char *priceName) {
        payItem(k, sik(hours, price), true, [&](TraceStep &st) {
            st.rule = "残業単価 × 時間";
            st.in(priceName, std::int64_t{price}).inNumber(hoursName, hours).rounded(sikRounding());
        });
    };
    overtime(7, t.ZangyoJikan, "普通残業時間(ZangyoJikan)", m.Chingin2, "普通残業単価(Chingin2)");
    overtime(8, t.SinyaJikan, "深夜残業時間(SinyaJikan)", m.Chingin3, "深夜残業単価(Chingin3)");
    overtime(9, t.KyuZangyoJikan, "休日普通残業時間(KyuZangyoJikan)", m.Chingin4,
             "休日普通残業単価(Chingin4)");
    overtime(10, t.KyuSinyaJikan, "休日深夜残業時間(KyuSinyaJikan)", m.Chingin5,
             "休日深夜残業単価(Chingin5)");

    // Commuting.
    const bool perDay = m.SikUnit == 1;
    // Per-day commuting is paid every period; otherwise the pay cycle decides the month.
    const bool paying = perDay || commutingMonth(m.SikUnit, month);
    const std::int32_t masterKoutuhi[] = {m.Koutuhi0, m.Koutuhi1};
    for (int i = 0; i < 2; ++i) {
        int k = 11 + i;
        // Per day, the master's amount is multiplied by attendance days; otherwise it is used as
        // it stands.
        std::int64_t value = perDay ? sik(t.SyukkinNissu, masterKoutuhi[i]) : masterKoutuhi[i];
        auto why = [&](TraceStep &st) {
            const std::string name = std::string(i == 0 ? "非課税通勤費" : "課税通勤費") +
                                     "(Koutuhi" + std::to_string(i) + ")";
            if (perDay) {
                st.rule = "1日あたりの通勤費 × 出勤日数";
                st.in(name, std::int64_t{masterKoutuhi[i]})
                    .inNumber("出勤日数(SyukkinNissu)", t.SyukkinNissu)
                    .rounded(sikRounding());
            } else if (paying) {
                st.rule = "通勤費を支給する月なので社員情報の額";
                st.in(name, std::int64_t{masterKoutuhi[i]});
            } else {
                st.rule = "通勤費を支給しない月なので0円";
            }
            st.in("支給単位(SikUnit)", std::to_string(m.SikUnit)).in("月", std::to_string(month));
        };
        // In a month without commuting, a computed item becomes 0 but a manual entry is kept. When
        // in use, that entry is still counted, and item 12 (index 1) is taxable. An item not in
        // use keeps any manual value but is counted nowhere.
        if (!paying) {
            if (!w.payManual(k))
                w.pay(k) = 0;
            if (!use.pay[k]) {
                traceStep(trace, [&](CalcTrace &tr) {
                    tr.add(TraceGroup::Pay, payFieldName(k), w.pay(k), kNotInUseRule);
                });
                continue;
            }
            traceStep(trace, [&](CalcTrace &tr) {
                TraceStep &st = tr.add(TraceGroup::Pay, payFieldName(k), w.pay(k), "");
                why(st);
                if (w.payManual(k))
                    markManual(st, 0);
            });
            if (i == 1)
                kazei = addYen(kazei, w.pay(k));
            sikyu = addYen(sikyu, w.pay(k));
            continue;
        }
        payItem(k, value, i == 1, why);
    }

    // Variable allowances 13..15 are entered each time and never computed; their tax and
    // social-insurance treatment comes from opt.Kazei and opt.Syaho at 3..5.
    for (int i = 0; i < 3; ++i) {
        int k = 13 + i;
        traceStep(trace, [&](CalcTrace &tr) {
            tr.add(TraceGroup::Pay, payFieldName(k), w.pay(k),
                   use.pay[k] ? std::string("毎回入力する変動手当の額") +
                                    (opt.Kazei[3 + i] ? "（課税）" : "（非課税）") +
                                    (opt.Syaho[3 + i] ? "" : "、社会保険の対象外")
                              : std::string("この支給形態の明細項目にないため合計に含めない"));
        });
        if (!use.pay[k])
            continue; // keeps its value, counted nowhere
        if (opt.Kazei[3 + i])
            kazei = addYen(kazei, w.pay(k));
        if (!opt.Syaho[3 + i])
            notSyaho = addYen(notSyaho, w.pay(k));
        sikyu = addYen(sikyu, w.pay(k));
    }
    // The rate is negated before rounding, so absence becomes a negative pay item that lowers both
    // taxable and total pay.
    payItem(16, gen(t.KekkinNissu, -static_cast<double>(m.Kekkin)), true, [&](TraceStep &st) {
        st.rule = "欠勤1日あたりの控除額 × 欠勤日数（マイナスの支給）";
        st.in("欠勤控除単価(Kekkin)", std::int64_t{m.Kekkin})
            .inNumber("欠勤日数(KekkinNissu)", t.KekkinNissu)
            .rounded("積を" + roundingText(opt.HasuuGen));
    });
    payItem(17, gen(t.ChisouJikan, -static_cast<double>(m.Chisou)), true, [&](TraceStep &st) {
        st.rule = "遅刻早退1時間あたりの控除額 × 遅刻早退時間（マイナスの支給）";
        st.in("遅刻早退控除単価(Chisou)", std::int64_t{m.Chisou})
            .inNumber("遅刻早退時間(ChisouJikan)", t.ChisouJikan)
            .rounded("積を" + roundingText(opt.HasuuGen));
    });
    w.kazeiTotal() = kazei;
    w.sikyuTotal() = sikyu;
    traceStep(trace, [&](CalcTrace &tr) { payTotalsStep(tr, w, use, opt, false); });

    // Deductions.
    DeductionRun run(w, use, subYen(sikyu, notSyaho));
    const TKihonRec &kh = img.Kihon;
    auto fromMaster = [&](const char *what, const char *field, std::int32_t amount, bool joined,
                          const char *flag, const char *scheme) {
        return [=](TraceStep &st) {
            st.rule = joined ? std::string("社員情報の") + what + "（等級から設定した月額）"
                             : std::string(scheme) + "に加入していないため0円";
            st.in(std::string(flag), joined ? "加入" : "未加入");
            if (joined)
                st.in(std::string(field), std::int64_t{amount});
        };
    };
    // A leave may exempt the premiums of the month they are for (health, care, the levy and
    // pension, both shares); employment insurance is charged on what is paid.
    const auto fileId = parseYearFileName(ctx.curFile);
    // A file name that does not parse gives year 0, for which no months exist, so neither an
    // exemption nor recorded resident tax applies.
    const int fileYear = fileId ? fileId->gregorianYear : 0;
    const std::optional<PremiumExemption> exempt = premiumExemption(img, a, fileYear, ctx.company);
    // orExempt shows the exemption's explanation whenever one applies, and why otherwise.
    auto orExempt = [&](auto why) {
        return [&, why](TraceStep &st) {
            if (exempt)
                exempt->explain(st);
            else
                why(st);
        };
    };
    // An exemption zeroes health, welfare pension, care and the levy; the pension fund (3) and
    // employment insurance (4) are charged regardless.
    run.set(1, m.Kenkou && !exempt ? m.KenhoRyo : 0, true, trace, TraceGroup::Premiums,
            orExempt(fromMaster("健康保険料", "KenhoRyo", m.KenhoRyo, m.Kenkou, "健康保険(Kenkou)",
                                "健康保険")));
    run.set(2, m.NenHoken && !exempt ? m.KoseiRyo : 0, true, trace, TraceGroup::Premiums,
            orExempt(fromMaster("厚生年金保険料", "KoseiRyo", m.KoseiRyo, m.NenHoken,
                                "厚生年金(NenHoken)", "厚生年金")));
    run.set(3, m.NenKikin ? m.Kakekin : 0, true, trace, TraceGroup::Premiums,
            fromMaster("厚生年金基金の掛金", "Kakekin", m.Kakekin, m.NenKikin,
                       "厚生年金基金(NenKikin)", "厚生年金基金"));
    // Employment insurance applies the rate to the whole pay total, including allowances outside
    // social insurance, rounded by KoyouHasuu; e.g. 300,000 at 0.6% gives 1,800.
    run.set(4, m.Koyou ? KoyouHasuu(static_cast<double>(sikyu) * (kh.KoyRitu / 100.0)) : 0,
            true, trace, TraceGroup::Premiums, [&](TraceStep &st) {
                if (!m.Koyou) {
                    st.rule = "雇用保険に加入していないため0円";
                    st.in("雇用保険(Koyou)", "未加入");
                    return;
                }
                st.rule = "支給合計 × 雇用保険料率";
                st.in("SikyuTotal", w.sikyuTotal()).in("雇用保険料率(KoyRitu)", numberText(kh.KoyRitu) + "%");
                st.rounded(kKoyouRounding);
            });
    // Care and the levy are part of health insurance: none without it, whatever the care flag.
    run.set(5, m.Kenkou && m.Kaigo && !exempt ? m.KaigoRyo : 0, true, trace, TraceGroup::Premiums,
            orExempt([&](TraceStep &st) {
        if (m.Kenkou && m.Kaigo) {
            st.rule = "社員情報の介護保険料（等級から設定した月額）";
            st.in("KaigoRyo", std::int64_t{m.KaigoRyo});
        } else {
            st.rule = m.Kenkou ? "介護保険料を徴収しない社員のため0円"
                               : "健康保険に加入していないため0円";
        }
        st.in("介護保険(Kaigo)", m.Kaigo ? "徴収する" : "徴収しない")
            .in("健康保険(Kenkou)", m.Kenkou ? "加入" : "未加入");
    }));
    // Deduction 22, the child-support levy, depends only on health insurance; the care flag
    // mattered only when the amount was set from the grade.
    run.set(22, m.Kenkou && !exempt ? m.SienRyo : 0, true, trace, TraceGroup::Premiums,
            orExempt(fromMaster("子ども・子育て支援金", "SienRyo", m.SienRyo, m.Kenkou,
                                "健康保険(Kenkou)", "健康保険")));

    // Resident tax: the June amount in June, or in July when the slip of the input month is the
    // previous month's and the company shifts the June amount.
    // The year's amounts recorded from the notice go by the month the pay is paid in.
    const std::optional<ResidentTaxDue> recorded = recordedResidentTax(img, a, fileYear, ctx.company);
    // SikyuKbn -1 with Juumin6 set to 1 moves the June amount to period 7; period 6 then deducts
    // Juumin and period 7 Juumin6.
    const int juneMonth = (img.Kihon.SikyuKbn == -1 && img.Kihon.Juumin6 == 1) ? 7 : 6;
    // Amounts recorded for the levy year take precedence over the master's Juumin6 and Juumin.
    if (recorded) {
        run.set(9, recorded->amount, false, trace, TraceGroup::ResidentTax, [&](TraceStep &st) {
            const bool june = recorded->payMonth.month == 6;
            st.rule = std::string(june ? "6月分" : "7月分以降") +
                      "の住民税（" + std::to_string(recorded->payMonth.year) + "年" +
                      std::to_string(recorded->payMonth.month) +
                      "月に支払う給与で控除。税額通知から登録した額）";
            st.in("6月分", recorded->amounts.june).in("7月分以降", recorded->amounts.monthly);
        });
    } else {
        run.set(9, month == juneMonth ? m.Juumin6 : m.Juumin, false, trace, TraceGroup::ResidentTax,
                [&](TraceStep &st) {
                    const bool june = month == juneMonth;
                    st.rule = june ? "6月分の住民税の額（" + std::to_string(juneMonth) + "月の明細で控除）"
                                   : "7月分以降の住民税の額（6月分を控除する月以外）";
                    if (juneMonth == 7)
                        st.rule += "。前月分を支給する設定で6月分を7月にずらす";
                    st.in("月", std::to_string(month))
                        .in(june ? "住民税6月分(Juumin6)" : "住民税(Juumin)",
                            std::int64_t{june ? m.Juumin6 : m.Juumin});
                });
    }

    run.userNamedAndTotals(opt, DeductionRun::fixedOf(m), kazei, trace);

    // Income tax.
    if (!use.deduct[8]) {
        w.deduct(8) = 0;
        traceStep(trace, [&](CalcTrace &tr) { tr.add(TraceGroup::Tax, "Syotoku", 0, kNotInUseRule); });
    } else {
        // NoSyoto sets the tax to 0 even over a manual entry.
        if (m.NoSyoto) {
            w.deduct(8) = 0;
            traceStep(trace, [&](CalcTrace &tr) {
                tr.add(TraceGroup::Tax, "Syotoku", 0, "所得税を計算しない社員のため0円（手入力の額も0円）")
                    .in("所得税なし(NoSyoto)", "はい");
            });
        } else if (!w.deductManual(8)) {
            // The table explanation is built only while tracing; otherwise KyuyoZei gets null, and
            // the move from how happens only inside a traced step.
            std::optional<TraceTable> how; // only while tracing: nothing to build otherwise
            if (trace)
                how.emplace();
            // The tax is taken on w.syahoGo() with the master's Zeigaku and Sinzoku, so it must
            // come after the premiums and other deductions set above.
            w.deduct(8) = KyuyoZei(**taxSet, w.syahoGo(), m.Zeigaku, m.Sinzoku, opt.HasuuKou,
                                   how ? &*how : nullptr);
            traceStep(trace, [&](CalcTrace &tr) { salaryTaxStep(tr, w, m, opt, std::move(*how)); });
        } else {
            traceStep(trace, [&](CalcTrace &tr) {
                TraceStep &st = tr.add(TraceGroup::Tax, "Syotoku", w.deduct(8), "");
                st.manual = true;
                st.rule = "手入力された額をそのまま使う";
            });
        }
        // Income tax is added to the deductions only when the item is in use.
        run.add(8);
    }
    run.settlement(trace);
    // koujo is read after settlement, so the total includes income tax.
    w.koujoTotal() = run.koujo();
    traceStep(trace, [&](CalcTrace &tr) { deductionTotalStep(tr, w, use, false); });
    Status s = w.commit();
    // The net-pay step is traced even when commit fails, and commit's status is still returned.
    traceStep(trace, [&](CalcTrace &tr) { netPayStep(tr, img, a, ctx); });
    return s;
}

} // namespace

} // namespace orv
