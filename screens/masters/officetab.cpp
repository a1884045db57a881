#include "screens/masters/officetab.h"

#include "core/insurance/insurancefields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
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

OfficeTab::OfficeTab(QWidget *parent) : QWidget(parent)
{
    setObjectName("tsOffice");
    auto line = [this](const char *name, const QString &placeholder, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setPlaceholderText(placeholder);
        e->setMaxLength(maxLength);
        return e;
    };
    auto digitsOnly = [](QLineEdit *e, int n) {
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QString("[0-9]{0,%1}").arg(n)), e));
    };
    edPref = line("edOfficePref", "例 13", 2);
    digitsOnly(edPref, 2);
    edDistrict = line("edOfficeDistrict", "例 01", 2);
    digitsOnly(edDistrict, 2);
    edSymbol = line("edOfficeSymbol", "例 アイウ", 4);
    edNumber = line("edOfficeNumber", "例 12345", 5);
    digitsOnly(edNumber, 5);
    edZip = line("edZip", "例 100-0001", 8);
    edOfficeName = line("edOfficeName", "", 50);
    edOwner = line("edOwner", "例 代表取締役　山田　一郎", 25);
    cbSpecified = new QCheckBox("特定適用事業所", this);
    cbSpecified->setObjectName("cbSpecified");
    spClosing = new QSpinBox(this);
    spClosing->setObjectName("spClosing");
    spClosing->setRange(0, 31);
    spClosing->setSpecialValueText("月末");
    spClosing->setSuffix("日");

    const int narrow = edPref->fontMetrics().horizontalAdvance("0000") + 24;
    edPref->setFixedWidth(narrow);
    edDistrict->setFixedWidth(narrow);
    edSymbol->setFixedWidth(edSymbol->fontMetrics().horizontalAdvance("アイウエ") + 24);
    edNumber->setFixedWidth(edNumber->fontMetrics().horizontalAdvance("0000000") + 24);
    edZip->setFixedWidth(edZip->fontMetrics().horizontalAdvance("000-00000") + 24);

    auto *office = new QGroupBox("事業所", this);
    auto *og = new QGridLayout(office);
    auto *symbolRow = new QHBoxLayout;
    for (auto [caption, edit] : {std::pair{"都道府県コード", edPref}, std::pair{"郡市区符号", edDistrict},
                                 std::pair{"事業所記号", edSymbol}}) {
        symbolRow->addWidget(new QLabel(caption, office));
        symbolRow->addWidget(edit);
    }
    symbolRow->addStretch();
    og->addWidget(new QLabel("事業所整理記号", office), 0, 0);
    og->addLayout(symbolRow, 0, 1, 1, 2);
    og->addWidget(new QLabel("事業所番号", office), 1, 0);
    og->addWidget(edNumber, 1, 1);
    og->addWidget(cbSpecified, 2, 0, 1, 3);
    og->addWidget(new QLabel("郵便番号", office), 3, 0);
    og->addWidget(edZip, 3, 1);
    og->addWidget(new QLabel("事業所名称", office), 4, 0);
    og->addWidget(edOfficeName, 4, 1, 1, 2);
    og->addWidget(new QLabel("事業主氏名", office), 5, 0);
    og->addWidget(edOwner, 5, 1, 1, 2);
    og->setColumnStretch(2, 1);
    auto *note = new QLabel("所在地と電話番号は「住所・市区町村」タブの「住所」と「電話番号」を使います。", office);
    note->setObjectName("lbOfficeNote");
    note->setWordWrap(true);
    og->addWidget(note, 6, 0, 1, 3);

    auto *days = new QGroupBox("支払基礎日数", this);
    auto *dg = new QHBoxLayout(days);
    dg->addWidget(new QLabel("給与の締め日", days));
    dg->addWidget(spClosing);
    dg->addStretch();

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(office);
    lay->addWidget(days);
    lay->addStretch();
}

void OfficeTab::setData(const companydb::CompanyInfo &stored, const QString &companyName)
{
    edPref->setText(qs(stored.OfficePref));
    edDistrict->setText(qs(stored.OfficeDistrict));
    edSymbol->setText(qs(stored.OfficeSymbol));
    edNumber->setText(qs(stored.OfficeNumber));
    edZip->setText(qs(stored.Zip));
    edOfficeName->setText(qs(stored.OfficeName));
    edOfficeName->setPlaceholderText(companyName.isEmpty() ? QString("例 株式会社カナリエ")
                                                           : "例 " + companyName);
    edOwner->setText(qs(stored.Owner));
    cbSpecified->setChecked(stored.Specified);
    spClosing->setValue(stored.Closing.value_or(0));
}

Result<companydb::CompanyInfo> OfficeTab::applyTo(companydb::CompanyInfo c) const
{
    m_bad = nullptr;
    const struct {
        QLineEdit *edit;
        std::optional<std::string> &field;
        bool (*ok)(const std::string &);
        const char *message;
    } texts[] = {
        {edPref, c.OfficePref, isPrefectureCode, "都道府県コードは01～47の2桁で入力して下さい。"},
        {edDistrict, c.OfficeDistrict, isDistrictCode, "郡市区符号は2桁の数字で入力して下さい。"},
        {edSymbol, c.OfficeSymbol, isOfficeSymbol,
         "事業所記号は数字・英字・カタカナで入力して下さい（半角にして4文字まで）。"},
        {edNumber, c.OfficeNumber, isOfficeNumber, "事業所番号は1～5桁の数字で入力して下さい。"},
        {edZip, c.Zip, isZipCode, "郵便番号は 100-0001 のように3桁-4桁で入力して下さい。"},
        {edOfficeName, c.OfficeName, isOfficeName, "事業所名称が長すぎます（全角25文字まで）。"},
        {edOwner, c.Owner, isOwnerName, "事業主氏名が長すぎます（全角12文字まで）。"},
    };
    for (const auto &t : texts) {
        t.field = opt(t.edit->text());
        if (t.field && !t.ok(*t.field)) {
            m_bad = t.edit;
            return Status::error(std::string("社会保険: ") + t.message);
        }
    }
    c.Specified = cbSpecified->isChecked();
    c.Closing = spClosing->value() == 0 ? std::nullopt : std::optional<int>(spClosing->value());
    return c;
}

void OfficeTab::focusBadField()
{
    if (m_bad)
        m_bad->setFocus();
}

bool sameOffice(const companydb::CompanyInfo &a, const companydb::CompanyInfo &b)
{
    return a.OfficePref == b.OfficePref && a.OfficeDistrict == b.OfficeDistrict &&
           a.OfficeSymbol == b.OfficeSymbol && a.OfficeNumber == b.OfficeNumber && a.Zip == b.Zip &&
           a.OfficeName == b.OfficeName && a.Owner == b.Owner && a.Specified == b.Specified &&
           a.Closing == b.Closing;
}

} // namespace orv
