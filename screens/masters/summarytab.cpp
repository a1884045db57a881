/*
 * Backs the company's 総括表 tab. setData fills seven single-line fields from a CompanyInfo, and
 * applyTo writes them back into a copy of the record the caller passes. applyTo checks each field
 * as it copies it and stops at the first bad one, remembering its widget so that focusBadField can
 * focus it afterwards; focusBadField therefore acts on the most recent applyTo call. 提出年月日 is
 * accepted in any form parseEraDate understands and is stored as YYYY-MM-DD. sameSummary compares
 * only the fields that applyTo writes.
 */
#include "screens/masters/summarytab.h"

#include "core/yearend/payeefields.h"
#include "screens/masters/eradate.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdio>

namespace orv
{
namespace
{

// An absent value is shown as an empty field.
QString qs(const std::optional<std::string> &s) { return QString::fromStdString(s.value_or("")); }
std::optional<std::string> opt(const QString &s)
{
    // Text of spaces only counts as absent.
    const QString t = s.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<std::string>(t.toStdString());
}

constexpr int kNameLength = 30; // characters of a name, a section, a business or an office

// Counted in QString characters, the same units as the fields' maximum length.
bool shortText(const std::string &s) { return QString::fromStdString(s).size() <= kNameLength; }

} // namespace

SummaryTab::SummaryTab(QWidget *parent) : QWidget(parent)
{
    setObjectName("tsSummary");
    // Builds a named line edit, parented to the tab, with its placeholder and length limit.
    auto line = [this](const char *name, const QString &placeholder, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setPlaceholderText(placeholder);
        e->setMaxLength(maxLength);
        return e;
    };
    edContactName = line("edContactName", "例 鈴木　花子", kNameLength);
    edContactSection = line("edContactSection", "例 総務課", kNameLength);
    edContactTel = line("edContactTel", "例 03-1234-5678", 20);
    edBusiness = line("edBusiness", "例 卸売業", kNameLength);
    edAccountant = line("edAccountant", "例 山田会計事務所", kNameLength);
    edAccountantTel = line("edAccountantTel", "例 03-1234-5678", 20);
    edSubmitted = line("edSubmitted", "例 2027-01-29、R9.1.29", 20);
    // One width for both telephone fields and the date field, taken from the font with padding.
    const int telWidth = edContactTel->fontMetrics().horizontalAdvance("(0000)0000-00000") + 24;
    for (QLineEdit *e : {edContactTel, edAccountantTel, edSubmitted})
        e->setFixedWidth(telWidth);

    auto *contact = new QGroupBox("連絡者", this);
    auto *cg = new QGridLayout(contact);
    cg->addWidget(new QLabel("氏名", contact), 0, 0);
    cg->addWidget(edContactName, 0, 1);
    cg->addWidget(new QLabel("所属課", contact), 1, 0);
    cg->addWidget(edContactSection, 1, 1);
    cg->addWidget(new QLabel("電話番号", contact), 2, 0);
    cg->addWidget(edContactTel, 2, 1, Qt::AlignLeft);
    cg->setColumnStretch(1, 1);

    auto *office = new QGroupBox("会計事務所等（関与しているときだけ）", this);
    auto *og = new QGridLayout(office);
    og->addWidget(new QLabel("名称", office), 0, 0);
    og->addWidget(edAccountant, 0, 1);
    og->addWidget(new QLabel("電話番号", office), 1, 0);
    og->addWidget(edAccountantTel, 1, 1, Qt::AlignLeft);
    og->setColumnStretch(1, 1);

    auto *other = new QGridLayout;
    other->addWidget(new QLabel("事業種目", this), 0, 0);
    other->addWidget(edBusiness, 0, 1);
    other->addWidget(new QLabel("提出年月日", this), 1, 0);
    other->addWidget(edSubmitted, 1, 1, Qt::AlignLeft);
    other->setColumnStretch(1, 1);

    auto *note = new QLabel("給与支払報告書の総括表に印刷します。代表者の職氏名は「社会保険」タブの事業主氏名を、"
                            "法人番号は「基本情報」タブの法人番号を印刷します。提出年月日は、その日より前の年分の"
                            "総括表にだけ印刷します（空欄なら手書きします）。",
                            this);
    note->setWordWrap(true);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(contact);
    lay->addLayout(other);
    lay->addWidget(office);
    lay->addWidget(note);
    lay->addStretch(1);
    // When the typed date parses, the field is rewritten at once in YYYY-MM-DD form; e.g. year
    // 2027, month 1, day 29 becomes 2027-01-29. Text that does not parse is left as typed, for
    // applyTo to refuse.
    connect(edSubmitted, &QLineEdit::editingFinished, this, [this] {
        if (const auto d = parseEraDate(edSubmitted->text()))
            edSubmitted->setText(QString::asprintf("%04d-%02d-%02d", d->year, d->month, d->day));
    });
}

void SummaryTab::setData(const companydb::CompanyInfo &c)
{
    edContactName->setText(qs(c.ContactName));
    edContactSection->setText(qs(c.ContactSection));
    edContactTel->setText(qs(c.ContactTel));
    edBusiness->setText(qs(c.Business));
    edAccountant->setText(qs(c.Accountant));
    edAccountantTel->setText(qs(c.AccountantTel));
    edSubmitted->setText(qs(c.Submitted));
}

Result<companydb::CompanyInfo> SummaryTab::applyTo(companydb::CompanyInfo c) const
{
    // Cleared first, so that after a successful call focusBadField has nothing to focus.
    m_bad = nullptr;
    // Each entry binds a field widget to the member of the local copy it fills, with its check and
    // its message, so that one loop handles all six.
    const struct {
        QLineEdit *edit;
        std::optional<std::string> &field;
        bool (*ok)(const std::string &);
        const char *message;
    } texts[] = {
        {edContactName, c.ContactName, shortText, "連絡者の氏名が長すぎます（30文字まで）。"},
        {edContactSection, c.ContactSection, shortText, "連絡者の所属課が長すぎます（30文字まで）。"},
        {edContactTel, c.ContactTel, yearend::isTelNumber,
         "連絡者の電話番号は 03-1234-5678 のように数字とハイフンで入力して下さい。"},
        {edBusiness, c.Business, shortText, "事業種目が長すぎます（30文字まで）。"},
        {edAccountant, c.Accountant, shortText, "会計事務所等の名称が長すぎます（30文字まで）。"},
        {edAccountantTel, c.AccountantTel, yearend::isTelNumber,
         "会計事務所等の電話番号は 03-1234-5678 のように数字とハイフンで入力して下さい。"},
    };
    for (const auto &t : texts) {
        // The member is written before it is checked. An empty field becomes absent and skips its
        // check. On a refusal only the local copy has changed.
        t.field = opt(t.edit->text());
        if (t.field && !t.ok(*t.field)) {
            m_bad = t.edit;
            return Status::error(std::string("総括表: ") + t.message);
        }
    }
    // Cleared first, so an empty 提出年月日 removes any stored date.
    c.Submitted.reset();
    if (const auto typed = opt(edSubmitted->text())) {
        const auto d = parseEraDate(QString::fromStdString(*typed));
        if (!d) {
            m_bad = edSubmitted;
            return Status::error("総括表: 提出年月日を正しく入力して下さい。（例：2027-01-29、R9.1.29）");
        }
        // Ten characters plus the terminator for a four-digit year.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d->year, d->month, d->day);
        c.Submitted = buf;
    }
    return c;
}

void SummaryTab::focusBadField()
{
    if (m_bad)
        m_bad->setFocus();
}

// Compares exactly the seven fields that applyTo writes; the other CompanyInfo fields are ignored
// here.
bool sameSummary(const companydb::CompanyInfo &a, const companydb::CompanyInfo &b)
{
    return a.ContactName == b.ContactName && a.ContactSection == b.ContactSection &&
           a.ContactTel == b.ContactTel && a.Business == b.Business &&
           a.Accountant == b.Accountant && a.AccountantTel == b.AccountantTel &&
           a.Submitted == b.Submitted;
}

} // namespace orv
