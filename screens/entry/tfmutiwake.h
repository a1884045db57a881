#pragma once

// The working of one employee's calculation ("計算の内訳"): every figure of the slot in the order
// the calculation sets it, grouped as pay, attendance reductions, premiums, tax, resident tax,
// other deductions and net pay, each with its rule and inputs; a figure from a tax table shows
// the table's row below the list. Opened beside the detail entry screen, which asks it to show
// the employee again after every recalculation.

#include "core/calc/trace.h"
#include "core/calc/traceshown.h"

#include <QDialog>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

class Session;

class TfmUtiwake : public QDialog {
    Q_OBJECT
public:
    explicit TfmUtiwake(Session &session, QWidget *parent = nullptr);

    // Computes the employee of a slot again on a copy of the period (the records are left as
    // they are) and lists its working; an empty list for a slot without an employee.
    void showSlot(int slot);
    int slot() const { return m_slot; }
    const CalcTrace &trace() const { return m_trace; }

    // The list: one top-level line per group, a child line per step (columns: item, amount,
    // rule, inputs), in the screens' words; each step line keeps its record field name
    // ("Kihonkyu") as data under FieldRole in column 0.
    static constexpr int FieldRole = Qt::UserRole + 2;
    QTreeWidget *list() const { return m_list; }
    // The text below the list: the selected step's table row, rounding and entry by hand.
    QString detailText() const;

private:
    void showDetail();
    QString tableRowText(const TraceTable &table) const;

    Session &m_session;
    int m_slot = 0;
    CalcTrace m_trace;
    QLabel *m_title;
    QTreeWidget *m_list;
    QLabel *m_detail;
};

} // namespace orv
