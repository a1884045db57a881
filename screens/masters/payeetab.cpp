#include "screens/masters/payeetab.h"
#include "reports/model/yearend.h"

#include "core/yearend/payeefields.h"
#include "core/yearend/slip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace orv
{
namespace
{

// The combo box's items after 特別徴収: the reason codes and what each means.
const char *const kOrdinaryItems[] = {
    "普A 総従業員数が2人以下（普B～普Fの人を除く）",
    "普B 他の事業所で特別徴収（乙欄の人など）",
    "普C 給与が少なく税額が引けない",
    "普D 給与の支払が不定期",
    "普E 事業専従者（個人事業主のみ）",
    "普F 退職者・退職予定者（5月31日まで）",
};

QString qs(const std::optional<std::string> &s) { return QString::fromStdString(s.value_or("")); }
std::optional<std::string> opt(const QString &s)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<std::string>(t.toStdString());
}

// "2026-04-01", "2026/4/1" or "2026.04.01" as "YYYY-MM-DD"; nullopt when it is no date.
std::optional<std::string> isoDate(const QString &text)
{
    static const QRegularExpression re("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$");
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString iso = QString("%1-%2-%3")
                            .arg(m.captured(1))
                            .arg(m.captured(2).toInt(), 2, 10, QChar('0'))
                            .arg(m.captured(3).toInt(), 2, 10, QChar('0'));
    if (!yearend::parseIsoDate(iso.toStdString()))
        return std::nullopt;
    return iso.toStdString();
}

} // namespace

PayeeTab::PayeeTab(QWidget *parent) : QWidget(parent)
{
    setObjectName("tsPayee");
    auto line = [this](const char *name, const QString &placeholder) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setPlaceholderText(placeholder);
        return e;
    };
    edKana = line("edKana", "全角カタカナ　例 ヤマダ　タロウ");
    edKana->setMaxLength(60);
    edHired = line("edHired", "例 2026-04-01");
    edPost = line("edPost", "例 課長（無ければ空欄）");
    edPost->setMaxLength(60);
    cbEDelivery = new QCheckBox("源泉徴収票の電子交付に同意している", this);
    cbEDelivery->setObjectName("cbEDelivery");
    edEDeliveryDate = line("edEDeliveryDate", "同意した日");
    edAddress = line("edAddress", "例 東京都千代田区千代田1-1");
    edAddress->setMaxLength(200);
    edCode = line("edMunicipality", "6桁");
    edCode->setMaxLength(6);
    edCode->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), edCode));
    lbMunicipality = new QLabel(this);
    lbMunicipality->setObjectName("lbMunicipality");
    cbOrdinary = new QComboBox(this);
    cbOrdinary->setObjectName("cbOrdinary");
    cbOrdinary->addItem("特別徴収（給与から天引き）");
    for (const char *item : kOrdinaryItems)
        cbOrdinary->addItem(item);
    spYear = new QSpinBox(this);
    spYear->setObjectName("spYear");
    spYear->setRange(2004, 2039);
    spYear->setSuffix("年");

    const int dateWidth = edHired->fontMetrics().horizontalAdvance("2026-04-01__") + 24;
    edHired->setFixedWidth(dateWidth);
    edEDeliveryDate->setFixedWidth(dateWidth);
    edCode->setFixedWidth(edCode->fontMetrics().horizontalAdvance("0000000") + 24);

    auto *person = new QGroupBox("本人", this);
    auto *pg = new QGridLayout(person);
    pg->addWidget(new QLabel("フリガナ", person), 0, 0);
    pg->addWidget(edKana, 0, 1, 1, 2);
    pg->addWidget(new QLabel("入社日", person), 1, 0);
    pg->addWidget(edHired, 1, 1);
    pg->addWidget(new QLabel("役職", person), 2, 0);
    pg->addWidget(edPost, 2, 1, 1, 2);
    pg->addWidget(cbEDelivery, 3, 0, 1, 2);
    pg->addWidget(edEDeliveryDate, 3, 2, Qt::AlignLeft);
    pg->setColumnStretch(2, 1);

    auto *home = new QGroupBox("1月1日現在の住所（給与支払報告書の提出先）", this);
    auto *hg = new QGridLayout(home);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(spYear);
    lbAddressCaption = new QLabel(home);
    lbAddressCaption->setObjectName("lbAddressCaption");
    yearRow->addWidget(lbAddressCaption);
    yearRow->addStretch();
    hg->addWidget(new QLabel("基準日", home), 0, 0);
    hg->addLayout(yearRow, 0, 1, 1, 3);
    hg->addWidget(new QLabel("住所", home), 1, 0);
    hg->addWidget(edAddress, 1, 1, 1, 3);
    hg->addWidget(new QLabel("市区町村コード", home), 2, 0);
    hg->addWidget(edCode, 2, 1);
    hg->addWidget(lbMunicipality, 2, 2, 1, 2);
    hg->addWidget(new QLabel("住民税の徴収", home), 3, 0);
    hg->addWidget(cbOrdinary, 3, 1, 1, 3);
    hg->setColumnStretch(3, 1);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(person);
    lay->addWidget(home);
    lay->addStretch();

    connect(cbEDelivery, &QCheckBox::toggled, this, [this](bool on) {
        edEDeliveryDate->setEnabled(on);
        if (on && edEDeliveryDate->text().trimmed().isEmpty())
            edEDeliveryDate->setText(QDate::currentDate().toString("yyyy-MM-dd"));
    });
    connect(edCode, &QLineEdit::textChanged, this, [this] { showMunicipalityName(); });
    // A date typed as 2026/4/1 is shown as it is stored.
    for (QLineEdit *e : {edHired, edEDeliveryDate})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            if (auto iso = isoDate(e->text()))
                e->setText(QString::fromStdString(*iso));
        });
    connect(spYear, &QSpinBox::valueChanged, this, [this](int y) { showYear(y); });
    edEDeliveryDate->setEnabled(false);
}

void PayeeTab::setYearLoader(std::function<std::optional<companydb::EmployeeYear>(int)> loader)
{
    m_loader = std::move(loader);
}

void PayeeTab::setData(const Data &stored, int year)
{
    m_profile = stored.profile;
    m_municipalities = stored.municipalities;
    m_typed.clear();
    for (const auto &[y, row] : stored.years) {
        YearFields f;
        f.address = qs(row.Address);
        f.code = qs(row.Municipality);
        for (std::size_t i = 0; i < yearend::kOrdinaryCodes.size(); ++i)
            if (row.Ordinary && *row.Ordinary == yearend::kOrdinaryCodes[i])
                f.ordinary = static_cast<int>(i) + 1;
        m_typed[y] = f;
    }
    edKana->setText(qs(m_profile.Kana));
    edHired->setText(qs(m_profile.Hired));
    edPost->setText(qs(m_profile.Post));
    {
        const QSignalBlocker block(cbEDelivery);
        cbEDelivery->setChecked(m_profile.EDelivery.has_value());
    }
    edEDeliveryDate->setText(qs(m_profile.EDelivery));
    edEDeliveryDate->setEnabled(cbEDelivery->isChecked() && !edKana->isReadOnly());
    m_year = 0;
    const QSignalBlocker block(spYear);
    spYear->setValue(year);
    showYear(year);
}

PayeeTab::YearFields PayeeTab::shownYear() const
{
    return {edAddress->text(), edCode->text(), cbOrdinary->currentIndex()};
}

void PayeeTab::showYear(int year)
{
    if (m_year)
        m_typed[m_year] = shownYear();
    m_year = year;
    if (!m_typed.count(year)) {
        YearFields f;
        if (m_loader)
            if (auto row = m_loader(year)) {
                f.address = qs(row->Address);
                f.code = qs(row->Municipality);
                for (std::size_t i = 0; i < yearend::kOrdinaryCodes.size(); ++i)
                    if (row->Ordinary && *row->Ordinary == yearend::kOrdinaryCodes[i])
                        f.ordinary = static_cast<int>(i) + 1;
            }
        m_typed[year] = f;
    }
    const YearFields &f = m_typed[year];
    edAddress->setText(f.address);
    edCode->setText(f.code);
    cbOrdinary->setCurrentIndex(f.ordinary);
    lbAddressCaption->setText(QString("1月1日現在（%1・%2年の源泉徴収票・給与支払報告書）").arg(QString::fromStdString(reports::yearTitle(year - 1))).arg(year - 1));
}

void PayeeTab::showMunicipalityName()
{
    const std::string code = edCode->text().trimmed().toStdString();
    QString name;
    if (code.size() == 6) {
        if (!yearend::isMunicipalityCode(code)) {
            name = "（検査数字が合いません）";
        } else {
            name = "（会社情報の市区町村一覧にありません）";
            for (const companydb::Municipality &m : m_municipalities)
                if (m.Code == code)
                    name = QString::fromStdString(m.Name);
        }
    }
    lbMunicipality->setText(name);
}

Result<companydb::EmployeeYear> PayeeTab::yearRow(int year, const YearFields &f) const
{
    companydb::EmployeeYear row;
    row.UniqueKey = m_profile.UniqueKey;
    row.Year = year;
    row.Address = opt(f.address);
    row.Municipality = opt(f.code);
    const QString where = QString("住所・年末調整: %1年1月1日の").arg(year);
    if (row.Municipality) {
        const std::string &c = *row.Municipality;
        if (c.size() != 6) {
            m_bad = edCode;
            return Status::error((where + "市区町村コードは6桁で入力して下さい。").toStdString());
        }
        if (!yearend::isMunicipalityCode(c)) {
            const int check = *yearend::municipalityCheckDigit(c.substr(0, 5));
            m_bad = edCode;
            return Status::error(
                (where + QString("市区町村コード %1 の6桁目（検査数字）が合いません。"
                                 "%2 に続く6桁目は %3 です。コードを確かめて下さい。")
                             .arg(QString::fromStdString(c), QString::fromStdString(c.substr(0, 5)))
                             .arg(check))
                    .toStdString());
        }
    }
    if (f.ordinary > 0)
        row.Ordinary = yearend::kOrdinaryCodes[static_cast<std::size_t>(f.ordinary - 1)];
    return row;
}

Result<PayeeTab::Values> PayeeTab::values() const
{
    m_bad = nullptr;
    m_badYear = 0;
    Values v;
    v.profile = m_profile;
    v.profile.Kana = opt(edKana->text());
    if (v.profile.Kana && !yearend::isFullWidthKatakana(*v.profile.Kana)) {
        m_bad = edKana;
        return Status::error("住所・年末調整: フリガナは全角カタカナで入力して下さい（区切りは全角の空白）。");
    }
    v.profile.Hired.reset();
    if (!edHired->text().trimmed().isEmpty()) {
        v.profile.Hired = isoDate(edHired->text());
        if (!v.profile.Hired) {
            m_bad = edHired;
            return Status::error("住所・年末調整: 入社日は 2026-04-01 のように年-月-日で入力して下さい。");
        }
    }
    v.profile.Post = opt(edPost->text());
    v.profile.EDelivery.reset();
    if (cbEDelivery->isChecked()) {
        v.profile.EDelivery = isoDate(edEDeliveryDate->text());
        if (!v.profile.EDelivery) {
            m_bad = edEDeliveryDate;
            return Status::error("住所・年末調整: 電子交付に同意した日を 2026-11-01 のように年-月-日で入力して下さい。");
        }
    }
    std::map<int, YearFields> all = m_typed;
    if (m_year)
        all[m_year] = shownYear();
    for (const auto &[year, f] : all) {
        auto row = yearRow(year, f);
        if (!row) {
            m_badYear = year;
            return row.status();
        }
        v.years.push_back(*row);
    }
    return v;
}

void PayeeTab::focusBadField()
{
    if (m_badYear && m_badYear != m_year)
        spYear->setValue(m_badYear);
    if (m_bad)
        m_bad->setFocus();
}

void PayeeTab::setReadOnly(bool on)
{
    for (QLineEdit *e : {edKana, edHired, edPost, edEDeliveryDate, edAddress, edCode})
        e->setReadOnly(on);
    cbEDelivery->setEnabled(!on);
    cbOrdinary->setEnabled(!on);
}

} // namespace orv
