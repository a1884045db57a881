#pragma once

// The figures of one employee's 退職所得の源泉徴収票・特別徴収票 of a year: the payments of the
// year summed by the row of their route, with the payee and the dates the form shows.

#include "core/util/dates.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::retirement
{

// One row of the form: 支払金額, 源泉徴収税額, 特別徴収税額 (市町村民税, 道府県民税).
struct SlipRow {
    std::int64_t Payment = 0, IncomeTax = 0, MunicipalTax = 0, PrefecturalTax = 0;
};

// The rows in the form's order.
inline constexpr const char *kSlipRoutes[3] = {"1-1", "1-2", "3"};
// The row captions: 「所得税法第201条第1項第1号並びに地方税法第50条の6第1項第1号及び第328条の6第1項
// 第1号適用分」 shortened as the form prints them.
const char *slipRowCaption(int row);

struct SlipPayment {
    Date PaidOn;
    std::string Route;    // "1-1", "1-2", "3"
    std::string Category; // "General", "Officer", "ShortTerm"
    std::int64_t Amount = 0, IncomeTax = 0, MunicipalTax = 0, PrefecturalTax = 0;
    std::int64_t Deduction = 0;
    int Years = 0;
    std::optional<Date> ServiceFrom, ServiceTo;
    std::int64_t OtherThisYear = 0, OtherTax = 0; // route 1-2: the others' total and their tax
    bool Confirmed = true;
};

struct Slip {
    std::string Key;
    int Year = 0;
    std::string Name;
    std::optional<std::string> Kana, Address, Post, MyNo;
    std::array<SlipRow, 3> rows{};
    std::int64_t Deduction = 0; // 退職所得控除額 (of the latest payment with a 申告書)
    int Years = 0;              // 勤続年数
    std::optional<Date> Hired, Retired;
    std::string Note;     // 摘要
    std::string TaxLabel; // 「所得税及び復興特別所得税」 or with 防衛特別所得税
    bool Confirmed = true; // every payment confirmed
    std::vector<SlipPayment> payments;
};

struct SlipPayee {
    std::string Name;
    std::optional<std::string> Kana, Address, Post, MyNo;
    std::optional<Date> Hired; // the hire date the payer keeps, else the 申告書's
};

// The slip of `payments` (one employee's, of `year`, by pay date). `defenseTax`: the year's
// label names 防衛特別所得税.
Slip makeSlip(const std::string &key, int year, const std::vector<SlipPayment> &payments,
              const SlipPayee &payee, bool defenseTax);

} // namespace orv::retirement
