#pragma once

// The company information's 住所・市区町村 tab: the company's address and telephone (the ones
// the slips, the 総括表 and the e-Gov files share) and the municipalities the 給与支払報告書 go
// to, each with its 全国地方公共団体コード, name and 指定番号, in a grid to add to, edit and
// remove from. All kept in the company database.

#include "core/util/status.h"
#include "settings/companydb/companydb.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QTableView;

namespace orv
{

// The municipalities as a grid: code, name, 指定番号; every cell editable as text.
class MunicipalityModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(const std::vector<companydb::Municipality> &rows);
    const std::vector<companydb::Municipality> &rows() const { return m_rows; }
    int addRow();
    void removeRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<companydb::Municipality> m_rows;
};

class PayerTab : public QWidget
{
    Q_OBJECT
public:
    explicit PayerTab(QWidget *parent = nullptr);

    void setData(const std::optional<std::string> &address, const std::optional<std::string> &tel,
                 const std::vector<companydb::Municipality> &municipalities);

    struct Values {
        std::optional<std::string> Address, Tel;
        std::vector<companydb::Municipality> municipalities; // by code
    };
    // Refused, naming the field (and the grid's line), when a value is bad; the field or cell
    // takes the focus.
    Result<Values> values();

private:
    QLineEdit *edAddress, *edTel;
    QTableView *grMunicipalities;
    MunicipalityModel *m_model;
};

} // namespace orv
