#pragma once

#include <filesystem>
#include <string>

namespace orv::tablegen
{

// Each builder reads the source CSV files of one data folder and returns the table file's
// bytes, validated by the same loader the program uses. Throws std::runtime_error naming the
// file and the fault.

// 税額表(給与).dat from kyuyo_getsugaku.csv, kyuyo_top.csv, kyuyo_rules.csv; year is the year the
// table is first in force, recorded in the extension block.
std::string buildSalaryTable(const std::filesystem::path &dir, int year);
// 税額表(賞与).dat from syoyo_kou.csv and syoyo_otsu.csv.
std::string buildBonusTable(const std::filesystem::path &dir);
// 健康保険料額表.dat from kenpo_grades.csv.
std::string buildGradeTable(const std::filesystem::path &dir);
// 健康保険料率.dat (Shift-JIS lines, CRLF) from kenpo_rates.csv.
std::string buildRateList(const std::filesystem::path &dir);
// 法定料率.csv (UTF-8 text) from rates.csv and kenpo_rates_by_pref.csv of the data root.
std::string buildStatutoryRates(const std::filesystem::path &data);
// 銀行支店.csv (UTF-8 text) from banks/zengin-branches.csv and the snapshot's date in
// banks/snapshot.csv of the data root; `date` receives that date.
std::string buildBankTable(const std::filesystem::path &data, std::string &date);
// 祝日.csv (UTF-8 text) from holidays/holidays.csv and holidays/years.csv of the data root,
// each year checked against the holiday law's fixed rules.
std::string buildHolidayList(const std::filesystem::path &data);

} // namespace orv::tablegen

namespace orv::tablegen
{
// 年末調整.csv (UTF-8 text) of `year` from that year's nencho.csv: a format and a year line, then
// the source's rows, checked by the program's own parser.
std::string buildYearEndRules(const std::filesystem::path &nenchoCsv, int year);
} // namespace orv::tablegen

namespace orv::tablegen
{
// 退職所得.csv (UTF-8 text) of `year` from that year's taishoku.csv, in the same way.
std::string buildRetirementRules(const std::filesystem::path &taishokuCsv, int year);
} // namespace orv::tablegen

namespace orv::tablegen
{
// 労働保険料率.csv (UTF-8 text) from labour_insurance.csv of the data root. Each employment-
// insurance total must exceed the employee's part rates.csv gives for April of its first year.
std::string buildLabourRates(const std::filesystem::path &data);
} // namespace orv::tablegen
