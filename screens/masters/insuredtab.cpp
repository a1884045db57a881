#include "screens/masters/insuredtab.h"

#include "core/insurance/insurancefields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orv
{
namespace
{

QString qs(const std::optional<std::string> &s) { return QString::fromStdString(s.value_or("")); }
std::optional<std::string> opt(const QString &s)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<std::string>(t.toStdString());
}

} // namespace

InsuredTab::InsuredTab(QWidget *parent) : QWidget(parent)
{
    setObjectName("tsInsured");
    edInsuredNo = new QLineEdit(this);
    edInsuredNo->setObjectName("edInsuredNo");
    edInsuredNo->setPlaceholderText("1～6桁の数字");
    edInsuredNo->setMaxLength(6);
    edInsuredNo->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), edInsuredNo));
    edPensionNo = new QLineEdit(this);
    edPensionNo->setObjectName("edPensionNo");
    edPensionNo->setPlaceholderText("例 1234-567890");
    edPensionNo->setMaxLength(11);
    cbShortTime = new QCheckBox("短時間労働者", this);
    cbShortTime->setObjectName("cbShortTime");
    cbShortTime->setToolTip("特定適用事業所などで社会保険に加入している、週の所定労働時間が通常の労働者の4分の3未満の人");
    cbOver70 = new QCheckBox("70歳以上被用者", this);
    cbOver70->setObjectName("cbOver70");
    const int width = edPensionNo->fontMetrics().horizontalAdvance("1234-567890__") + 24;
    edInsuredNo->setFixedWidth(width);
    edPensionNo->setFixedWidth(width);

    auto *box = new QGroupBox("健康保険・厚生年金保険", this);
    auto *g = new QGridLayout(box);
    g->addWidget(new QLabel("被保険者整理番号", box), 0, 0);
    g->addWidget(edInsuredNo, 0, 1);
    g->addWidget(new QLabel("基礎年金番号", box), 1, 0);
    g->addWidget(edPensionNo, 1, 1);
    g->addWidget(cbShortTime, 2, 0, 1, 3);
    g->addWidget(cbOver70, 3, 0, 1, 3);
    g->setColumnStretch(2, 1);

    auto *note = new QLabel("届書の氏名カナと資格取得年月日には、「住所・年末調整」タブの"
                            "「フリガナ」と「入社日」を使います。",
                            this);
    note->setObjectName("lbInsuredNote");
    note->setWordWrap(true);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(box);
    lay->addWidget(note);
    lay->addStretch();

    // A number typed without its hyphen is shown as it is stored.
    connect(edPensionNo, &QLineEdit::editingFinished, this, [this] {
        const QString t = edPensionNo->text().trimmed();
        static const QRegularExpression ten("^[0-9]{10}$");
        if (ten.match(t).hasMatch())
            edPensionNo->setText(t.left(4) + "-" + t.mid(4));
    });
}

void InsuredTab::setData(const companydb::EmployeeProfile &stored)
{
    edInsuredNo->setText(qs(stored.InsuredNo));
    edPensionNo->setText(qs(stored.PensionNo));
    cbShortTime->setChecked(stored.ShortTime);
    cbOver70->setChecked(stored.Over70);
}

Result<companydb::EmployeeProfile> InsuredTab::applyTo(companydb::EmployeeProfile p) const
{
    m_bad = nullptr;
    p.InsuredNo = opt(edInsuredNo->text());
    if (p.InsuredNo && !isInsuredNo(*p.InsuredNo)) {
        m_bad = edInsuredNo;
        return Status::error("社会保険: 被保険者整理番号は1～6桁の数字で入力して下さい。");
    }
    p.PensionNo = opt(edPensionNo->text());
    if (p.PensionNo) {
        // Ten digits without the hyphen are taken as written with it.
        const std::string &n = *p.PensionNo;
        if (n.size() == 10 && n.find_first_not_of("0123456789") == std::string::npos)
            p.PensionNo = n.substr(0, 4) + "-" + n.substr(4);
        if (!isPensionNo(*p.PensionNo)) {
            m_bad = edPensionNo;
            return Status::error("社会保険: 基礎年金番号は 1234-567890 のように4桁-6桁で入力して下さい。");
        }
    }
    p.ShortTime = cbShortTime->isChecked();
    p.Over70 = cbOver70->isChecked();
    return p;
}

void InsuredTab::focusBadField()
{
    if (m_bad)
        m_bad->setFocus();
}

void InsuredTab::setReadOnly(bool on)
{
    edInsuredNo->setReadOnly(on);
    edPensionNo->setReadOnly(on);
    cbShortTime->setEnabled(!on);
    cbOver70->setEnabled(!on);
}

} // namespace orv
