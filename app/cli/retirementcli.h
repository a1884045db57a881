#pragma once

// What the retirement commands and `report retirementslip` share: the JSON they print and the
// year's slips with their payer.

#include "app/cli/commands.h"
#include "core/retirement/calc.h"
#include "core/retirement/slip.h"
#include "reports/layout/taxslip.h"
#include "session/retirementslips.h"
#include "settings/companydb/retirementstore.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orv::cli
{

// {Route, Years, Deduction, Taxable, IncomeTax, MunicipalTax, PrefecturalTax, Category, Income,
// TaxLabel, Steps: [{item, value, rule, inputs, rounding, table}]}.
nlohmann::ordered_json outcomeJson(const retirement::Outcome &o);
// A stored payment: its input keys, then the computed figures, Municipality, Confirmed, SavedAt.
nlohmann::ordered_json storedJson(const companydb::RetirementPayment &p);
// The slip's items in the order of its CSV (docs/formats/retirement_slip.md).
nlohmann::ordered_json slipJson(const retirement::Slip &s, const reports::SlipPayer &payer);
void printSlipText(const retirement::Slip &s);

// The slips of `year` (orv::loadRetirementSlips with the command's folders): of the employee
// `key`, or of everyone with a saved payment when empty.
RetirementSlips loadRetirementSlips(const Context &ctx, int year, const std::string &key);

int cmdRetirement(const Context &ctx);
// report retirementslip and report withholdingpay (ctx.args starts with the report name).
int cmdReportRetirement(const Context &ctx);

} // namespace orv::cli
