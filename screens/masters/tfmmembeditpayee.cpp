// The employee editor's 住所・年末調整 and 社会保険 tabs and the company database: loaded with
// the record, stored on OK in one transaction where they differ from what the database holds.
#include "screens/masters/tfmmembedit.h"

#include "core/util/sjis.h"
#include "screens/masters/insuredtab.h"
#include "screens/masters/payeetab.h"
#include "session/session.h"
#include "session/employeestore.h"

#include <QTabWidget>

namespace orv {
namespace {

// The 1 January whose address the slips due next need: in January that day, else the next.
int defaultAddressYear(const Date &today) { return today.month == 1 ? today.year : today.year + 1; }

std::string keyOf(const TSyainRec &r) { return std::string(trimView(r.UniqueKey.view())); }

} // namespace

void TfmMembEdit::loadPayee()
{
    const std::string key = m_new ? std::string() : keyOf(m_work);
    const int year = defaultAddressYear(m_session.today());
    PayeeRecords stored;
    if (Status s = loadPayeeRecords(m_session, key, year, stored); !s)
        m_session.ask().error(s.message());
    const PayeeTab::Data loaded{stored.profile, stored.years, stored.municipalities};
    const std::string dataDir = m_session.dataDir;
    tsPayee->setYearLoader(
        [dataDir, key](int y) { return storedEmployeeYear(dataDir, key, y); });
    tsPayee->setData(loaded, year);
    tsPayee->setReadOnly(m_viewOnly);
    tsInsured->setData(loaded.profile);
    tsInsured->setReadOnly(m_viewOnly);
}

bool TfmMembEdit::payeeChanged() const
{
    auto v = tsPayee->values();
    if (!v)
        return true;
    auto insured = tsInsured->applyTo(v->profile);
    if (!insured)
        return true;
    v->profile = *insured;
    const std::string key = m_new ? std::string() : keyOf(m_work);
    return payeeDiffers(m_session, key, v->profile, v->years);
}

bool TfmMembEdit::savePayee()
{
    auto v = tsPayee->values();
    auto insured = v ? tsInsured->applyTo(v->profile) : Result<companydb::EmployeeProfile>(v.status());
    if (!insured)
        return false; // checked before the record was stored
    if (!payeeChanged())
        return true;
    if (!m_session.writeLock) {
        m_session.ask().error(
            "住所・年末調整と社会保険の内容を保存できません（設定フォルダーを他のカナリエが使用中です）。");
        return false;
    }
    const std::string key = keyOf(m_session.img->Syain[m_slot]);
    if (Status s = savePayeeRecords(m_session, key, *insured, v->years); !s) {
        m_session.ask().error(s.message());
        return false;
    }
    return true;
}

} // namespace orv
