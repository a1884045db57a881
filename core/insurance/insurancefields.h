#pragma once

// The checks of the social-insurance particulars the pension office's files need, shared by
// every way they are entered (the employee editor, the company information window and
// `insurance settings`). Each takes the text as it would be stored (UTF-8, trimmed).

#include <string>

namespace orv {

// 都道府県コード: two digits 01..47.
bool isPrefectureCode(const std::string &v);
// 郡市区符号: two digits.
bool isDistrictCode(const std::string &v);
// 事業所記号: 1..4 half-width characters, each a digit, a latin letter or katakana (a voiced
// letter counts as two); full-width katakana counts as its half-width form.
bool isOfficeSymbol(const std::string &v);
// 事業所番号: 1..5 digits.
bool isOfficeNumber(const std::string &v);
// 郵便番号 "NNN-NNNN".
bool isZipCode(const std::string &v);
// The company's address on the files: at most 75 bytes in Shift-JIS.
bool isOfficeAddress(const std::string &v);
// 事業所名称: at most 50 bytes in Shift-JIS.
bool isOfficeName(const std::string &v);
// 事業主氏名: at most 25 bytes in Shift-JIS.
bool isOwnerName(const std::string &v);
// The telephone as the files split it: area-local-number, e.g. "03-1234-5678".
bool isOfficeTel(const std::string &v);
// 被保険者整理番号: 1..6 digits.
bool isInsuredNo(const std::string &v);
// 基礎年金番号 "NNNN-NNNNNN".
bool isPensionNo(const std::string &v);
// The closing day of the pay period: 1..31.
bool isClosingDay(int day);

} // namespace orv
