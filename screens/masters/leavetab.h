#pragma once

// The employee editor's 休業 tab: the employee's 産前産後休業 and 育児休業等 (several; each part of a
// split leave on its own line), each with its kind, first and last day and the day the 申出 was
// filed, and the premium months they exempt, shown as the lines are typed.

#include "core/util/status.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace orv
{
namespace leave
{
struct Leave;
}

class LeaveTab : public QWidget
{
    Q_OBJECT
public:
    explicit LeaveTab(QWidget *parent = nullptr);
    ~LeaveTab() override;

    // Shows the leaves as stored; changed() compares the lines with them.
    void setLeaves(const std::vector<leave::Leave> &leaves);
    const std::vector<leave::Leave> &stored() const { return m_stored; }
    bool changed() const;
    // The lines are what is stored now.
    void markStored(const std::vector<leave::Leave> &leaves);
    // What the lines hold; refused (the message names the line and the field) when a date is
    // not a day or a leave ends before it starts. An empty line is no leave.
    Result<std::vector<leave::Leave>> leaves() const;
    void setReadOnly(bool on);

private:
    void addLine(const leave::Leave *l);
    void showExemptMonths();
    QTableWidget *m_table = nullptr;
    QPushButton *m_add = nullptr, *m_remove = nullptr;
    QLabel *m_months = nullptr;
    std::vector<leave::Leave> m_stored;
};

} // namespace orv
