#pragma once

// The 退職金 payment as JSON: what `retirement calc` and `retirement save` read and what
// `retirement list` prints (docs/formats/company_db.md lists every key). Reading is strict: an
// unknown key, a value of the wrong type or an impossible date is refused with a message naming
// the key ("Declaration.OtherThisYear[0].Tax: …").

#include "core/retirement/calc.h"
#include "settings/companydb/retirementstore.h"

#include <optional>
#include <string>

namespace orv::companydb
{

struct RetirementRequest {
    std::string Key;
    retirement::Payment payment;
    std::optional<bool> Confirmed; // absent: confirmed when saved
};

// {Key, PaidOn, Amount, Declaration: null | {Kind, From, To, OfficerFrom, OfficerTo, Overlap,
// OtherThisYear, Earlier}, Service: {From, To} (no 申告書 only), Confirmed}.
Result<RetirementRequest> parseRetirementRequest(const std::string &json);
// The document of a stored payment, in the keys parseRetirementRequest reads.
std::string retirementDocument(const RetirementPayment &p, int indent = -1);
// `patch` applied to the stored payment's document: an absent key keeps its value, null clears
// it (Declaration null: no 申告書), objects merge key by key. Returns the merged document.
Result<std::string> mergeRetirement(const RetirementPayment &stored, const std::string &patch);
// The document with the employee's stored payment of the same day (Key, PaidOn) merged in as
// mergeRetirement does; the document itself when none is stored.
Result<std::string> mergeWithStored(const Database &db, const std::string &json);
// What is stored of a request and its outcome.
RetirementPayment storedRetirement(const RetirementRequest &r, const retirement::Outcome &o,
                                   const std::optional<std::string> &municipality);
// The document of a request, as retirement save reads it (every key given).
std::string requestDocument(const RetirementRequest &r);
// The request a stored payment was computed from.
Result<RetirementRequest> requestOf(const RetirementPayment &p);

} // namespace orv::companydb
