// The employee editor's 住所・年末調整 tab and the company database: loaded with the record,
// stored on OK where it differs from what the database holds.
#include "screens/masters/tfmmembedit.h"

#include "core/util/sjis.h"
#include "screens/masters/payeetab.h"
#include "session/session.h"
#include "settings/companydb/companydb.h"

#include <QTabWidget>

namespace orv {
namespace {

// The 1 January whose address the slips due next need: in January that day, else the next.
int defaultAddressYear(const Date &today) { return today.month == 1 ? today.year : today.year + 1; }

bool sameProfile(const companydb::EmployeeProfile &a, const companydb::EmployeeProfile &b)
{
    return a.Kana == b.Kana && a.Hired == b.Hired && a.Post == b.Post && a.EDelivery == b.EDelivery;
}

bool sameYear(const companydb::EmployeeYear &a, const companydb::EmployeeYear &b)
{
    return a.Address == b.Address && a.Municipality == b.Municipality && a.Ordinary == b.Ordinary;
}

bool emptyYear(const companydb::EmployeeYear &y) { return !y.Address && !y.Municipality && !y.Ordinary; }

std::string keyOf(const TSyainRec &r) { return std::string(trimView(r.UniqueKey.view())); }

} // namespace

void TfmMembEdit::loadPayee()
{
    PayeeTab::Data loaded;
    const std::string key = m_new ? std::string() : keyOf(m_work);
    loaded.profile.UniqueKey = key;
    const int year = defaultAddressYear(m_session.today());
    auto db = companydb::Database::openForReading(m_session.dataDir);
    Status s = db ? Status::ok() : db.status();
    if (db) {
        if (auto m = (*db)->municipalities(); m)
            loaded.municipalities = std::move(*m);
        else
            s = m.status();
    }
    if (s && !key.empty()) {
        if (auto p = (*db)->profile(key); !p)
            s = p.status();
        else if (*p)
            loaded.profile = **p;
        if (auto y = (*db)->employeeYear(key, year); !y)
            s = y.status();
        else if (*y)
            loaded.years[year] = **y;
    }
    if (!s)
        m_session.ask().error(s.message());
    const std::string dataDir = m_session.dataDir;
    tsPayee->setYearLoader([dataDir, key](int y) -> std::optional<companydb::EmployeeYear> {
        if (key.empty())
            return std::nullopt;
        auto d = companydb::Database::openForReading(dataDir);
        auto row = d ? (*d)->employeeYear(key, y) : Result<std::optional<companydb::EmployeeYear>>(d.status());
        return row ? *row : std::nullopt;
    });
    tsPayee->setData(loaded, year);
    tsPayee->setReadOnly(m_viewOnly);
}

bool TfmMembEdit::payeeChanged() const
{
    auto v = tsPayee->values();
    if (!v)
        return true;
    const std::string key = m_new ? std::string() : keyOf(m_work);
    auto db = companydb::Database::openForReading(m_session.dataDir);
    if (!db)
        return true;
    companydb::EmployeeProfile stored;
    if (!key.empty())
        if (auto p = (*db)->profile(key); p && *p)
            stored = **p;
    if (!sameProfile(v->profile, stored))
        return true;
    for (const companydb::EmployeeYear &y : v->years) {
        auto row = key.empty() ? Result<std::optional<companydb::EmployeeYear>>(std::nullopt)
                               : (*db)->employeeYear(key, y.Year);
        if (!row)
            return true;
        if (*row ? !sameYear(y, **row) : !emptyYear(y))
            return true;
    }
    return false;
}

bool TfmMembEdit::savePayee()
{
    auto v = tsPayee->values();
    if (!v)
        return false; // checked before the record was stored
    if (!payeeChanged())
        return true;
    if (!m_session.writeLock) {
        m_session.ask().error(
            "住所・年末調整の内容を保存できません（設定フォルダーを他のカナリエが使用中です）。");
        return false;
    }
    const std::string key = keyOf(m_session.img->Syain[m_slot]);
    auto db = companydb::Database::openForWriting(m_session.dataDir, *m_session.writeLock);
    if (!db) {
        m_session.ask().error(db.message());
        return false;
    }
    companydb::Database &d = **db;
    Status s = d.begin();
    if (s) {
        auto stored = d.profile(key);
        if (!stored)
            s = stored.status();
        if (s) {
            // The profile's other fields (insurance numbers, flags) stay as stored.
            companydb::EmployeeProfile p = stored->value_or(companydb::EmployeeProfile{});
            p.UniqueKey = key;
            p.Kana = v->profile.Kana;
            p.Hired = v->profile.Hired;
            p.Post = v->profile.Post;
            p.EDelivery = v->profile.EDelivery;
            const bool any = p.Kana || p.Hired || p.Post || p.EDelivery;
            if (*stored ? !sameProfile(p, **stored) : any)
                s = d.putProfile(p);
        }
    }
    for (companydb::EmployeeYear y : v->years) {
        if (!s)
            break;
        y.UniqueKey = key;
        auto row = d.employeeYear(key, y.Year);
        if (!row)
            s = row.status();
        else if (*row ? !sameYear(y, **row) : !emptyYear(y))
            s = d.putEmployeeYear(y);
    }
    if (s)
        s = d.commit();
    if (!s) {
        d.rollback();
        m_session.ask().error(s.message());
        return false;
    }
    return true;
}

} // namespace orv
