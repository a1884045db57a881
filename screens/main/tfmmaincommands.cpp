// The main window's employee list and the commands that open the other windows.

#include "screens/main/tfmmain.h"

#include "core/util/sjis.h"
#include "platform/mailaddress.h"
#include "screens/common/qtprompter.h"
#include "screens/masters/tfmcorpinfo.h"
#include "screens/entry/tfmdataedit.h"
#include "screens/reports/tfminji.h"
#include "screens/reports/tfmsendmail.h"
#include "screens/entry/tfmlistinp.h"

#include <QLabel>
#include <QStatusBar>
#include "screens/yearend/tfmdeclaration.h"
#include "screens/yearend/tfmeltaxcheck.h"
#include "screens/yearend/tfmretirement.h"
#include "screens/yearend/tfmtaxslipmail.h"
#include "screens/yearend/tfmyearendlist.h"
#include "session/yearend/workspace.h"
#include "screens/masters/tfmmembedit.h"
#include "screens/masters/tfmmembeditl.h"
#include "screens/masters/tfmoption.h"
#include "screens/masters/tfmprnformk.h"
#include "screens/masters/tfmprnforms.h"
#include "screens/masters/tfmprnitem.h"
#include "screens/masters/tfmseqno.h"
#include "screens/main/tfmshowlog.h"
#include "screens/reports/tfmlabourinsurance.h"
#include "screens/reports/tfmresidenttax.h"
#include "session/leavecheck.h"
#include "reports/model/yearend.h"
#include "screens/reports/tfmsyahotodoke.h"
#include "screens/reports/tfmtransfer.h"

#include <QAction>
#include <functional>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <set>

namespace orv {

namespace {

// Shown by the commands that need a selected line (edit, delete) when no line is selected.
constexpr const char *kNoTarget = "処理の対象者が選択されていません。";
// Asked by bonusEditConfirmed with OK/Cancel before a master edit in a bonus period.
constexpr const char *kBonusEditWarning = "賞与時に行った社員情報の修正は引き継がれません。";

// The address field can receive mail (it also holds memos): the one strict check the mail run
// makes again when it sends.
bool mailUsable(std::string_view sjisAdrs)
{
    // Leading and trailing blanks are trimmed first, so an address padded in its fixed-width field
    // is judged by its text alone.
    return mailAddressUsable(trimView(sjisAdrs));
}

// The report commands open the report window with the report's tag and caption; pay slips
// and wage ledgers over the checked employees. Connected once.
void wireReportCommands(TfmMain &main, Session &s)
{
    // The pay-slip action serves as the marker for the whole group: its "available" property is
    // set true below, so every later call returns here and each action keeps its single
    // connection.
    QAction *slips = main.action(QStringLiteral("mnPrnMeisai"));
    if (!slips || slips->property("available").toBool())
        return;
    // The slots in the list's current row order, so the report window sees the employees in the
    // order shown on screen, not only the checked ones.
    auto listOrder = [&main] {
        std::vector<int> order;
        for (int r = 0; r < main.model().rowCount(); ++r)
            order.push_back(main.model().slotAt(r));
        return order;
    };
    // Each report gets the checked slots at the moment it is triggered, not when the connection is
    // made.
    auto open = [&main, &s, listOrder](int tag, const QString &caption) {
        TfmInji dlg(s, tag, caption, main.model().checkedSlots(), listOrder(), &main);
        dlg.exec();
    };
    // Each entry pairs an action's object name with its handler; the checks run inside the
    // handler, so a refused check simply opens nothing.
    const struct {
        const char *action;
        std::function<void()> run;
    } commands[] = {
        {"mnPrnMeisai",
         [&main, &s, open] {
             if (main.printTargetsChecked())
                 open(200 + kAllChecked, s.img->isBonus() ? QStringLiteral("賞与明細書")
                                                          : QStringLiteral("給与明細書"));
         }},
        {"mnPrnDaicho",
         [&main, open] {
             // The checked-line check comes first; the unsaved-change question is asked only when
             // at least one line is checked.
             if (main.printTargetsChecked() && main.ledgerUnsavedCheck(false))
                 open(400 + kAllChecked, QStringLiteral("社員別給与台帳"));
         }},
        {"mnPrnIchiran",
         [&s, open] { open(500 + s.img->KikanNo, QStringLiteral("月別給与/賞与一覧")); }},
        {"mnPrnTotal",
         [&main, open] {
             // The grand-total ledger covers everyone, so it asks only about unsaved changes and
             // needs no checked lines.
             if (main.ledgerUnsavedCheck(true))
                 open(600, QStringLiteral("給与/賞与総合計台帳"));
         }},
        {"mnPrnSyain", [open] { open(100, QStringLiteral("社員情報一覧表")); }},
        {"mnPrnKinsyu", [open] { open(700, QStringLiteral("支払金種一覧表")); }},
        {"mnPrnJumin", [open] { open(800, QStringLiteral("納税市町村別住民税")); }},
        {"mnMail",
         [&main, &s] {
             // mailTargetsChecked may uncheck lines before the send window reads checkedSlots, so
             // the window never receives the employees it dropped.
             if (!main.mailTargetsChecked())
                 return;
             TfmSendMail dlg(s, main.model().checkedSlots(),
                             s.img->isBonus() ? QStringLiteral("賞与明細書")
                                              : QStringLiteral("給与明細書"),
                             &main);
             dlg.exec();
         }},
    };
    // Marking each action available is what lets updateButtons enable it; an action left unmarked
    // stays disabled whatever its condition.
    for (const auto &c : commands) {
        QAction *a = main.action(QString::fromLatin1(c.action));
        a->setProperty("available", true);
        QObject::connect(a, &QAction::triggered, &main, c.run);
    }
    // The resident-tax list gets a tooltip saying why it is only offered in salary months, and
    // each menu holding that action is told to show tooltips, which menus do not do by default.
    QAction *jumin = main.action(QStringLiteral("mnPrnJumin"));
    jumin->setToolTip(QStringLiteral("賞与の処理月には住民税を控除しないため、給与の処理月でのみ作成できます。"));
    for (QObject *o : jumin->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o))
            menu->setToolTipsVisible(true);
}

} // namespace

// ---- the list ----

int TfmMain::selectedSlot() const
{
    // A current index alone is not enough: the row must also be selected, so a cleared selection
    // yields 0 even though the cursor row remains.
    const QModelIndex cur = m_list->currentIndex();
    if (!cur.isValid() || !m_list->selectionModel()->isRowSelected(cur.row(), QModelIndex()))
        return 0;
    return m_model->slotAt(cur.row());
}

// Moves the selection and cursor to a row and refreshes the command states; with an empty list
// only the states are refreshed.
void TfmMain::selectRow(int row)
{
    if (m_model->rowCount() == 0) {
        updateButtons();
        return;
    }
    // An out-of-range row snaps to the nearest end: after deleting the last of 5 lines, row 4
    // becomes row 3, and -1 becomes 0.
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    const QModelIndex idx = m_model->index(row, 0);
    m_list->selectionModel()->setCurrentIndex(
        idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(idx);
    updateButtons();
}

// Called while the detail entry windows step through employees, so the list follows them; slots
// hidden from the list (for example retired ones) leave the selection as it is.
void TfmMain::showSlot(int slot)
{
    const int row = m_model->rowOfSlot(slot);
    if (row >= 0)
        selectRow(row);
}

// Keeps the cursor at the same line position rather than on the same employee, which suits a
// rebuild after an edit.
void TfmMain::rebuildList(bool byPosition)
{
    const int row = m_list->currentIndex().row();
    m_model->rebuild(m_order, action(QStringLiteral("mnShowRetired"))->isChecked(), byPosition);
    selectRow(row < 0 ? 0 : row);
}

// Header sections 0 to 4 map to the five orders in column order; clicks on later columns are
// ignored. The selected employee stays selected after the resort, or row 0 when it is no longer
// shown.
void TfmMain::sortBy(int section)
{
    static const ListOrder orders[] = {ListOrder::Slot, ListOrder::Name, ListOrder::Busyo,
                                       ListOrder::Kubun, ListOrder::Keitai};
    if (section < 0 || section > EmployeeListModel::Keitai)
        return;
    const int slot = selectedSlot();
    m_order = orders[section];
    m_model->rebuild(m_order, action(QStringLiteral("mnShowRetired"))->isChecked(), false);
    const int row = m_model->rowOfSlot(slot);
    selectRow(row < 0 ? 0 : row);
}

// Reads the menu action's checked state, so the toggle must already be flipped when this runs; the
// selected employee is kept when still shown.
void TfmMain::mnShowRetiredClick()
{
    const int slot = selectedSlot();
    m_model->rebuild(m_order, action(QStringLiteral("mnShowRetired"))->isChecked(), false);
    const int row = m_model->rowOfSlot(slot);
    selectRow(row < 0 ? 0 : row);
}

// Both toggles share one state: after either is used, both labels switch to "uncheck all", and the
// next click of either clears every mark.
void TfmMain::setToggleLabels(bool allChecked)
{
    QAction *all = action(QStringLiteral("mnSelectAll"));
    QAction *mail = action(QStringLiteral("mnMailSelect"));
    if (allChecked) {
        all->setText(QStringLiteral("全てのチェックを解除"));
        mail->setText(QStringLiteral("全てのチェックを解除"));
    } else {
        all->setText(QStringLiteral("全ての社員をチェック"));
        mail->setText(QStringLiteral("対象社員をチェック"));
    }
    // The arm flags record what the next click does: true means check, false means clear.
    m_armAll = !allChecked;
    m_armMail = !allChecked;
}

// With m_armAll true every line is checked and the labels flip; a second click clears them all.
void TfmMain::mnSelectAllClick()
{
    m_model->setAllChecked(m_armAll);
    setToggleLabels(m_armAll);
}

// Checks only lines whose address can receive mail and whose employee is not retired, and unchecks
// the others; afterwards the labels read "uncheck all" even when some lines stayed unchecked.
void TfmMain::mnMailSelectClick()
{
    if (m_armMail) {
        for (int r = 0; r < m_model->rowCount(); ++r) {
            const int slot = m_model->slotAt(r);
            m_model->setChecked(r, mailUsable(m_session.img->Syain[slot].MailAdrs.view()) &&
                                       !IsRetired(*m_session.img, slot));
        }
    } else {
        m_model->setAllChecked(false);
    }
    setToggleLabels(m_armMail);
}

// Recomputes every command's enabled state from the session; it also wires the report commands on
// its first run, since those connections need the actions to exist.
void TfmMain::updateButtons()
{
    const PayImage &img = *m_session.img;
    const bool open = m_session.periodOpen;
    const int named = m_session.namedSlots();
    const bool bonus = img.isBonus();
    const int slot = selectedSlot();
    wireReportCommands(*this, m_session);
    auto set = [&](const char *name, bool on) {
        QAction *a = action(QString::fromLatin1(name));
        // An action is enabled only when its condition holds and it has been marked available.
        a->setEnabled(on && a->property("available").toBool());
    };
    // A closed period cannot be saved, so nothing that only changes it for saving is offered.
    const bool closed = m_session.closed();
    set("mnSaveFile", open && !closed);
    set("mnSime", open && !m_session.readOnly() && img.Head.Sakusei[img.KikanNo - 1]);
    // The close command's check mark mirrors the period's closed state; it is enabled only when
    // this period's Sakusei flag (index KikanNo - 1) is set.
    action(QStringLiteral("mnSime"))->setChecked(closed);
    set("mnReadKinmu", open && !bonus && !closed);
    set("mnCsvRead", open && !closed);
    set("mnCsvWrite", open && named >= 1);
    set("mnSelData", open);
    set("mnNewMemb", open && named < kSlots && !bonus && !closed);
    set("mnEditMemb", open && named >= 1);
    set("mnDelMemb", open && named >= 1 && !bonus && !closed);
    set("mnListMemb", open && named >= 1);
    set("mnSeqNo", open && named >= 1);
    set("mnDataEdit", open && slot > 0 && SlotInUse(img, slot) && !IsRetired(img, slot));
    set("mnListInp", open);
    set("mnCorpInfo", open);
    set("mnOption", open);
    set("mnPrnForm", open);
    set("mnPrnItem", open);
    set("mnShowLog", !m_session.dataDir.empty());
    set("mnSyahoTodoke", !m_session.dataDir.empty() && !m_session.curFile.empty());
    set("mnTransfer", open);
    set("mnResidentTax", !m_session.dataDir.empty());
    set("mnPrnMeisai", open && named >= 1);
    set("mnPrnDaicho", open && named >= 1);
    set("mnPrnIchiran", open);
    set("mnPrnTotal", open);
    set("mnPrnSyain", open && named >= 1);
    set("mnPrnKinsyu", open);
    // A bonus run deducts no resident tax: the list is a salary run's.
    set("mnPrnJumin", open && !bonus);
    set("mnMail", open && named >= 1);
    // Each button carries its command's object name in the "command" property and copies that
    // action's enabled state.
    for (auto &[name, b] : m_buttons)
        b->setEnabled(action(b->property("command").toString())->isEnabled());
}

// ---- commands ----

void TfmMain::mnSaveFileClick()
{
    // Save takes the prompter so it can ask questions itself; a failure is shown as an error, and
    // the leave note is refreshed either way.
    Result<bool> r = m_session.save(m_session.ask());
    if (!r)
        m_session.ask().error(r.message());
    refreshLeaveNote(false);
}

// Toggles the closed state; the caption shows that state, so it is reset even when the toggle
// fails.
void TfmMain::mnSimeClick()
{
    Result<bool> r = m_session.toggleClosed();
    if (!r)
        m_session.ask().error(r.message());
    setWindowTitle(QtPrompter::toQt(m_session.periodCaption()));
    updateButtons();
}

// Outside a bonus period nothing is asked; inside one, only OK lets the edit go on.
bool TfmMain::bonusEditConfirmed()
{
    // Changes of the masters made in a bonus period are not carried into the next month.
    return !m_session.img->isBonus() ||
           m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::OkCancel,
                               kBonusEditWarning) == Prompter::Answer::Ok;
}

// Runs after any window that may have changed the masters: rebuilds the list, resets the caption
// and refreshes the leave note without the notice.
void TfmMain::afterMasterChange(bool byPosition)
{
    rebuildList(byPosition);
    setWindowTitle(QtPrompter::toQt(m_session.periodCaption()));
    refreshLeaveNote(false);
}

// withNotice chooses tellLeaveMismatches over savedLeaveMismatches; the status bar is shown only
// while at least one of its three notes has text.
void TfmMain::refreshLeaveNote(bool withNotice)
{
    Session &s = m_session;
    const std::vector<LeaveMismatch> list = withNotice ? tellLeaveMismatches(s) : savedLeaveMismatches(s);
    m_leaveNote->setText(QString::fromStdString(leaveMismatchNote(list, s.closed())));
    statusBar()->setVisible(!m_tablesNote->text().isEmpty() || !m_yearEndNote->text().isEmpty() ||
                            !m_leaveNote->text().isEmpty());
}

// Checks the employees the entry window added, so they are ready to print or mail at once.
void TfmMain::mnNewMembClick()
{
    const PayImage &img = *m_session.img;
    const int k = img.KikanNo;
    // Sakusei[k] is the entry after the open period's own Sakusei[k - 1] (the index updateButtons
    // reads); when it is set, a warning says the new employee will not reach that month, though
    // adding still goes ahead.
    if (k >= 1 && k <= 11 && img.Head.Sakusei[k])
        m_session.ask().warning("現在入力中の月の翌月データが存在します。\r"
                                "この状態で追加した社員は翌月に引き継がれません。");
    // The slots in use before the window opens; any slot in use afterwards but not in this set is
    // new.
    std::set<int> before;
    for (int i = 1; i <= kSlots; ++i)
        if (SlotInUse(img, i))
            before.insert(i);
    TfmMembEdit dlg(m_session, this);
    dlg.setNew();
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int row = m_list->currentIndex().row();
    // A rebuild by position keeps existing marks on their lines before the new ones are checked.
    m_model->rebuild(m_order, action(QStringLiteral("mnShowRetired"))->isChecked(), true);
    for (int i = 1; i <= kSlots; ++i) {
        // A new employee already entered as retired is left unchecked.
        if (SlotInUse(img, i) && !before.count(i) && !IsRetired(img, i)) {
            const int r = m_model->rowOfSlot(i);
            if (r >= 0)
                m_model->setChecked(r, true);
        }
    }
    selectRow(row < 0 ? 0 : row);
}

void TfmMain::mnEditMembClick()
{
    const int slot = selectedSlot();
    if (slot == 0) {
        m_session.ask().error(kNoTarget);
        return;
    }
    if (!bonusEditConfirmed())
        return;
    TfmMembEdit dlg(m_session, this);
    dlg.setSlot(slot);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The checked employees keep their marks.
    const int row = m_list->currentIndex().row();
    // Rebuilds by employee so the marks follow their employees if the edit moved the line in the
    // current order.
    m_model->rebuild(m_order, action(QStringLiteral("mnShowRetired"))->isChecked(), false);
    selectRow(row);
}

void TfmMain::mnDelMembClick()
{
    Session &s = m_session;
    const int slot = selectedSlot();
    if (slot == 0 || !SlotInUse(*s.img, slot)) {
        s.ask().error(kNoTarget);
        return;
    }
    // Only Yes continues past the warning about this year's withholding data; No or closing the
    // box stops the deletion.
    if (s.withholdingFileOfYearExists() &&
        s.ask().ask(Prompter::Kind::Warning, Prompter::Buttons::YesNo,
                    "今年の源泉徴収データが作成されているため、\r"
                    "社員削除を行うと源泉徴収データにずれが生じます。\r"
                    "（社員削除ではなく、退職に設定する事を推奨）\r\r"
                    "このまま社員削除を続行しますか？") != Prompter::Answer::Yes)
        return;
    const TSyainRec &rec = s.img->Syain[slot];
    // The department name, when present, gets spaces on both sides inside the brackets; an empty
    // one adds nothing extra.
    std::string busyo = sjisToUtf8(trimView(rec.Busyo.view()));
    if (!busyo.empty())
        busyo = " " + busyo + " ";
    const std::string text = "下記社員の登録情報を削除しますか？\r\r【" + busyo + " " +
                             sjisToUtf8(trimView(rec.Simei.view())) + " 】";
    if (s.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo, text) !=
        Prompter::Answer::Yes)
        return;
    const int row = m_list->currentIndex().row();
    // The slot is deleted before the rebuild, which keeps the marks with their line positions, and
    // selectRow clamps the row when the last line was removed.
    deleteEmployee(*s.img, slot);
    m_model->rebuild(m_order, action(QStringLiteral("mnShowRetired"))->isChecked(), true);
    selectRow(row);
    // A failed log write is reported but does not undo the deletion.
    if (Status st = s.sysLog(kLogEmployeeDeleted); !st)
        s.ask().error(st.message());
}

void TfmMain::mnListMembClick()
{
    if (!bonusEditConfirmed())
        return;
    openThenRefresh<TfmMembEditL>(true);
}

void TfmMain::mnSeqNoClick() { openThenRefresh<TfmSeqNo>(false); }

// Opens the detail entry window on the selected employee; its slotShown signal moves the list
// along as it steps, and the connection ends when the window is destroyed.
void TfmMain::mnDataEditClick()
{
    const int slot = selectedSlot();
    if (slot == 0)
        return;
    TfmDataEdit dlg(m_session, this);
    connect(&dlg, &TfmDataEdit::slotShown, this, &TfmMain::showSlot);
    dlg.setSlot(slot);
    dlg.exec();
    afterMasterChange(true);
}

void TfmMain::mnListInpClick()
{
    TfmListInp dlg(m_session, this);
    connect(&dlg, &TfmListInp::slotShown, this, &TfmMain::showSlot);
    dlg.exec();
    afterMasterChange(true);
}

void TfmMain::mnCorpInfoClick() { openThenRefresh<TfmCorpInfo>(true); }

void TfmMain::mnOptionClick() { openThenRefresh<TfmOption>(true); }

// Bonus periods and salary periods each have their own form window.
void TfmMain::mnPrnFormClick()
{
    if (m_session.img->isBonus()) {
        TfmPrnFormS dlg(m_session, this);
        dlg.exec();
    } else {
        TfmPrnFormK dlg(m_session, this);
        dlg.exec();
    }
    afterMasterChange(true);
}

void TfmMain::mnPrnItemClick()
{
    TfmPrnItem dlg(m_session, this);
    dlg.exec();
}

void TfmMain::mnShowLogClick()
{
    TfmShowLog dlg(m_session, this);
    dlg.exec();
}

void TfmMain::mnYearEndDeclarationClick()
{
    // The year of the open file, or today's year when fileYear returns 0; the year-end commands
    // below use the same rule.
    const int year = m_session.fileYear() ? m_session.fileYear() : m_session.today().year;
    TfmDeclaration dlg(m_session.dataDir, m_session.loc.BaseDir, year, this);
    dlg.setProgramDir(m_session.loc.ProgDir);
    dlg.exec();
    refreshYearEndNote();
}

void TfmMain::mnYearEndListClick()
{
    const int year = m_session.fileYear() ? m_session.fileYear() : m_session.today().year;
    TfmYearEndList dlg(m_session, year, this);
    dlg.exec();
    // A settlement into the open period changed what the list shows.
    if (dlg.settled())
        afterMasterChange(true);
    refreshYearEndNote();
}

void TfmMain::mnRetirementClick()
{
    // The employee chosen in the list, if any, is shown first.
    const int year = m_session.fileYear() ? m_session.fileYear() : m_session.today().year;
    const int slot = selectedSlot();
    // The employee's unique key, trimmed; an empty key when no line is selected.
    const std::string key =
        slot > 0 ? std::string(trimView(m_session.img->Syain[slot].UniqueKey.view())) : std::string();
    TfmRetirement dlg(m_session, year, key, this);
    dlg.exec();
}

void TfmMain::mnRetirementEfileClick()
{
    const int year = m_session.fileYear() ? m_session.fileYear() : m_session.today().year;
    TfmEltaxCheck dlg(year, retirementEfileMakerFor(m_session, year), retirementEfileForm(year), {}, this);
    dlg.exec();
}

void TfmMain::mnRetirementMailClick()
{
    const int year = m_session.fileYear() ? m_session.fileYear() : m_session.today().year;
    TfmTaxSlipMail dlg(m_session, RetirementSlipsOf{year}, this);
    dlg.exec();
}

// Rebuilds the status bar's stale year-end settlement line from scratch on each call.
void TfmMain::refreshYearEndNote()
{
    // The year of the open file, and in its first months the year before (its settlement may
    // be in a run paid in January).
    std::string note;
    const int year = m_session.fileYear();
    // With no file year the note becomes empty and the line is cleared.
    if (year)
        for (int y : {year - 1, year}) {
            // The year before comes first and is prefixed with its year title; the open year's
            // line is shown bare, so with file year Y both Y - 1 and Y are checked.
            const std::string line = staleNotice(CompanyPlace::of(m_session), y);
            if (!line.empty())
                note += (note.empty() ? "" : " ") +
                        (y == year ? line : reports::yearTitle(y) + ": " + line);
        }
    m_yearEndNote->setText(QString::fromStdString(note));
    statusBar()->setVisible(!m_tablesNote->text().isEmpty() || !note.empty() ||
                            !m_leaveNote->text().isEmpty());
}

void TfmMain::mnTransferClick()
{
    TfmTransfer dlg(m_session, this);
    dlg.exec();
}

void TfmMain::mnSyahoTodokeClick()
{
    TfmSyahoTodoke dlg(m_session, this);
    dlg.exec();
    // New grades went into the period on screen.
    if (dlg.openPeriodChanged())
        afterMasterChange(false);
}

void TfmMain::mnResidentTaxClick()
{
    TfmResidentTax dlg(m_session, this);
    dlg.exec();
    // A salary run in memory deducts the amounts now recorded for its pay date.
    Session &s = m_session;
    // The recomputation runs only after a save, and only in an open salary run that is neither
    // closed nor read-only, where the deducted amounts would change.
    if (dlg.saved() && s.periodOpen && !s.img->isBonus() && !s.closed() && !s.readOnly()) {
        s.recalcAllAsk();
        afterMasterChange(true);
    }
}

void TfmMain::mnLabourInsuranceClick()
{
    TfmLabourInsurance dlg(m_session, this);
    dlg.exec();
}

// Shared by the pay-slip and ledger commands: at least one checked line, or an error telling where
// the check boxes are.
bool TfmMain::printTargetsChecked()
{
    if (m_model->checkedCount() > 0)
        return true;
    m_session.ask().error("印刷対象者が選択されていません。\r"
                          "(No欄のチェックボックスをチェックして選択します)");
    return false;
}

bool TfmMain::ledgerUnsavedCheck(bool grandTotal)
{
    // Any answer other than Yes from unsavedChanges lets the report go ahead without a further
    // question.
    if (m_session.unsavedChanges(false, true, m_session.ask()) != Prompter::Answer::Yes)
        return true;
    const char *text = grandTotal ? "変更内容を保存しないと給与/賞与総合計台帳に反映されません。"
                                  : "変更内容を保存しないと社員別給与台帳に反映されません。";
    // Only OK proceeds; Cancel stops the report.
    return m_session.ask().ask(Prompter::Kind::Information, Prompter::Buttons::OkCancel, text) ==
           Prompter::Answer::Ok;
}

// Unchecks checked lines whose address cannot receive mail or whose employee is retired, tells the
// user once if any were removed, then requires at least one checked line to remain.
bool TfmMain::mailTargetsChecked()
{
    bool removed = false;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const int slot = m_model->slotAt(r);
        if (m_model->isChecked(r) && (!mailUsable(m_session.img->Syain[slot].MailAdrs.view()) ||
                                      IsRetired(*m_session.img, slot))) {
            m_model->setChecked(r, false);
            removed = true;
        }
    }
    if (removed)
        m_session.ask().information("不正なメールアドレス(メモ書き)と退職者の選択は外しました。");
    if (m_model->checkedCount() > 0)
        return true;
    m_session.ask().error("メール送信対象者が選択されていません。\r"
                          "(No欄のチェックボックスをチェックして選択します)");
    return false;
}

} // namespace orv
