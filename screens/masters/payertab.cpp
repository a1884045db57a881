/*
 * Backs the company's 住所・市区町村 tab. MunicipalityModel holds the municipality rows in a plain vector
 * shown as a three-column grid, and PayerTab pairs that grid with the address and telephone
 * fields. setData fills the fields and replaces the model's rows in one reset, and the add and
 * remove buttons grow or shrink the vector through the model's insert and remove notifications.
 * values() reads everything back, skips blank grid lines and checks each remaining row, including
 * against the rows before it. It moves the focus to the first bad field or cell, or returns the
 * rows sorted by code.
 */
#include "screens/masters/payertab.h"

#include "core/yearend/payeefields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <set>

namespace orv
{
namespace
{

QString qs(const std::string &s) { return QString::fromStdString(s); }
// Trims the text and turns an empty result into no value, so a field holding only spaces is stored
// as absent.
std::optional<std::string> opt(const QString &s)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<std::string>(t.toStdString());
}

// Column captions, indexed by the same column numbers that data() and setData() switch on.
const char *const kHeads[] = {"市区町村コード", "市区町村名", "指定番号"};

} // namespace

void MunicipalityModel::setRows(const std::vector<companydb::Municipality> &rows)
{
    // A full reset rather than row notifications, since every row may change at once.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int MunicipalityModel::addRow()
{
    // The new row is appended, so its index is the old row count; e.g. with 3 rows the blank one
    // lands at index 3, and 3 is returned for the caller to select.
    const int n = static_cast<int>(m_rows.size());
    beginInsertRows({}, n, n);
    m_rows.push_back({});
    endInsertRows();
    return n;
}

void MunicipalityModel::removeRow(int row)
{
    // Out-of-range rows, including -1 from an invalid index, are ignored without any notification.
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

int MunicipalityModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows, so no cell has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int MunicipalityModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant MunicipalityModel::data(const QModelIndex &index, int role) const
{
    // Display and edit roles read the same text, so an editor opens on the value shown.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const companydb::Municipality &m = m_rows[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case 0:
        return qs(m.Code);
    case 1:
        return qs(m.Name);
    default:
        // Column 2, and any higher column, shows the 指定番号, blank when it is absent.
        return qs(m.Designation.value_or(""));
    }
}

bool MunicipalityModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    companydb::Municipality &m = m_rows[static_cast<std::size_t>(index.row())];
    // Every edit is trimmed first. Code and name keep an empty string, while an empty 指定番号 becomes
    // absent, which the blank-line test in values() relies on.
    const std::string v = value.toString().trimmed().toStdString();
    switch (index.column()) {
    case 0:
        m.Code = v;
        break;
    case 1:
        m.Name = v;
        break;
    default:
        m.Designation = v.empty() ? std::nullopt : std::optional<std::string>(v);
    }
    emit dataChanged(index, index);
    return true;
}

QVariant MunicipalityModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal)
        return section >= 0 && section < 3 ? QString(kHeads[section]) : QVariant();
    // The vertical header numbers rows from 1, matching the line numbers that values() quotes in
    // its messages.
    return section + 1;
}

Qt::ItemFlags MunicipalityModel::flags(const QModelIndex &index) const
{
    // Every cell is made editable on top of the base flags.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

PayerTab::PayerTab(QWidget *parent) : QWidget(parent)
{
    setObjectName("tsPayer");
    edAddress = new QLineEdit(this);
    edAddress->setObjectName("edCorpAddress");
    edAddress->setMaxLength(200);
    edAddress->setPlaceholderText("例 東京都千代田区千代田1-1");
    edTel = new QLineEdit(this);
    edTel->setObjectName("edCorpTel");
    edTel->setMaxLength(20);
    edTel->setPlaceholderText("例 03-1234-5678");
    // A fixed width taken from the current font for a long sample number, plus padding, so the
    // field neither stretches nor cuts a typical number.
    edTel->setFixedWidth(edTel->fontMetrics().horizontalAdvance("(0000)0000-00000") + 24);

    auto *company = new QGroupBox("会社の所在地（源泉徴収票の支払者・社会保険の届出に使います）", this);
    auto *cg = new QGridLayout(company);
    cg->addWidget(new QLabel("住所", company), 0, 0);
    cg->addWidget(edAddress, 0, 1);
    cg->addWidget(new QLabel("電話番号", company), 1, 0);
    cg->addWidget(edTel, 1, 1, Qt::AlignLeft);
    cg->setColumnStretch(1, 1);

    auto *munis = new QGroupBox("給与支払報告書の提出先の市区町村", this);
    auto *mg = new QGridLayout(munis);
    m_model = new MunicipalityModel(this);
    grMunicipalities = new QTableView(munis);
    grMunicipalities->setObjectName("grMunicipalities");
    grMunicipalities->setModel(m_model);
    grMunicipalities->setSelectionBehavior(QAbstractItemView::SelectRows);
    grMunicipalities->setSelectionMode(QAbstractItemView::SingleSelection);
    // With every trigger on, making a cell current starts its editor, which the add button relies
    // on.
    grMunicipalities->setEditTriggers(QAbstractItemView::AllEditTriggers);
    QHeaderView *h = grMunicipalities->horizontalHeader();
    h->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(1, QHeaderView::Stretch);
    h->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    grMunicipalities->setMinimumHeight(grMunicipalities->verticalHeader()->defaultSectionSize() * 5);
    auto *add = new QPushButton("追加", munis);
    add->setObjectName("btMuniAdd");
    // Not auto-default, so that focusing the button does not make Enter press it.
    add->setAutoDefault(false);
    auto *remove = new QPushButton("削除", munis);
    remove->setObjectName("btMuniDelete");
    remove->setAutoDefault(false);
    mg->addWidget(grMunicipalities, 0, 0, 3, 1);
    mg->addWidget(add, 0, 1);
    mg->addWidget(remove, 1, 1);
    auto *note = new QLabel("市区町村コードは全国地方公共団体コードの6桁（6桁目は検査数字）です。"
                            "指定番号は市区町村から届く番号で、分からなければ空欄にします。",
                            munis);
    note->setWordWrap(true);
    mg->addWidget(note, 3, 0, 1, 2);
    mg->setRowStretch(2, 1);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(company);
    lay->addWidget(munis, 1);

    // Appends a blank line, focuses the grid and makes that line's code cell current, so typing
    // can begin at once.
    connect(add, &QPushButton::clicked, this, [this] {
        const int row = m_model->addRow();
        grMunicipalities->setFocus();
        grMunicipalities->setCurrentIndex(m_model->index(row, 0)); // opens the cell's editor
    });
    // Removes the current line; with no current cell nothing happens.
    connect(remove, &QPushButton::clicked, this, [this] {
        const QModelIndex i = grMunicipalities->currentIndex();
        if (i.isValid())
            m_model->removeRow(i.row());
    });
}

void PayerTab::setData(const std::optional<std::string> &address, const std::optional<std::string> &tel,
                       const std::vector<companydb::Municipality> &municipalities)
{
    // Absent values show as empty fields.
    edAddress->setText(qs(address.value_or("")));
    edTel->setText(qs(tel.value_or("")));
    m_model->setRows(municipalities);
}

Result<PayerTab::Values> PayerTab::values()
{
    // A cell still being edited counts as typed: leaving the cell commits it.
    const QModelIndex current = grMunicipalities->currentIndex();
    grMunicipalities->setCurrentIndex(QModelIndex());
    // The former cell is made current again, so the user stays where they were.
    grMunicipalities->setCurrentIndex(current);
    Values v;
    v.Address = opt(edAddress->text());
    v.Tel = opt(edTel->text());
    // Only a non-empty telephone is checked; an empty one is stored as absent.
    if (v.Tel && !yearend::isTelNumber(*v.Tel)) {
        edTel->setFocus();
        return Status::error("住所・市区町村: 電話番号は 03-1234-5678 のように数字とハイフンで入力して下さい。");
    }
    // Codes already accepted, so a later row with the same code is refused.
    std::set<std::string> codes;
    const auto &rows = m_model->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const companydb::Municipality &m = rows[i];
        const QString where = QString("住所・市区町村: 市区町村の%1行目の").arg(i + 1);
        // Selects the offending cell, focuses the grid and prefixes the text with the 1-based
        // line; e.g. a missing name in the third row reads 市区町村の3行目の followed by the message.
        auto bad = [&](int column, const QString &what) {
            const QModelIndex at = m_model->index(static_cast<int>(i), column);
            grMunicipalities->setCurrentIndex(at);
            grMunicipalities->setFocus();
            return Status::error((where + what).toStdString());
        };
        if (m.Code.empty() && m.Name.empty() && !m.Designation)
            continue; // an empty line added and never filled
        // Length and digits are checked before the check digit, so municipalityCheckDigit below is
        // only called on five digits.
        if (m.Code.size() != 6 || m.Code.find_first_not_of("0123456789") != std::string::npos)
            return bad(0, "市区町村コードは6桁の数字で入力して下さい。");
        if (!yearend::isMunicipalityCode(m.Code))
            return bad(0, QString("市区町村コード %1 の6桁目（検査数字）が合いません。%2 に続く6桁目は %3 です。")
                              .arg(qs(m.Code), qs(m.Code.substr(0, 5)))
                              .arg(*yearend::municipalityCheckDigit(m.Code.substr(0, 5))));
        // insert reports false for a code already seen in an earlier row.
        if (!codes.insert(m.Code).second)
            return bad(0, QString("市区町村コード %1 が重複しています。").arg(qs(m.Code)));
        if (m.Name.empty())
            return bad(1, "市区町村名を入力して下さい。");
        if (m.Designation && !yearend::isDesignation(*m.Designation))
            return bad(2, "指定番号は英数字とハイフン（20文字まで）で入力して下さい。");
        v.municipalities.push_back(m);
    }
    // The model keeps the rows in the user's order; only the returned copy is ordered by code.
    std::sort(v.municipalities.begin(), v.municipalities.end(),
              [](const auto &a, const auto &b) { return a.Code < b.Code; });
    return v;
}

} // namespace orv
