#pragma once

#include "reports/draw/document.h"

#include <QDialog>

#include <functional>
#include <map>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;

namespace orv {

class ReportSource;
class PreviewPaper;

// The print preview: the report's pages as they will be printed, a whole sheet fitted to the
// window or enlarged twice, paged with buttons, keys and the right-click menu. It needs no
// printer: the scale comes from the paper size in millimetres. Opens maximised.
class TfmPreView : public QDialog {
    Q_OBJECT
public:
    // `print` runs the report window's print command and says whether the job went out; without
    // one (opened for e-mail) "印刷実行" is disabled. `buttonBar` is the button-bar setting,
    // changed when the user toggles it.
    TfmPreView(const ReportSource &source, std::function<bool()> print, bool &buttonBar,
               QWidget *parent = nullptr);
    ~TfmPreView() override;

    // PDF保存 (button and menu command) runs `save`; without one it is not offered.
    void setPdfSaver(std::function<void()> save);
    // Why 印刷実行 is off, shown beside the buttons and on the command (no printer installed).
    void setPrintNote(const QString &note);
    QString printNote() const;

    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    bool enlarged() const;
    QAction *action(const QString &objectName) const;
    QPushButton *button(const QString &objectName) const;
    QMenu *menu() const { return m_menu; }
    QWidget *paper() const;
    QScrollArea *scrollBox() const { return m_scroll; }

public slots:
    void mnPrintClick();
    void mnPdfClick();
    void mnWDispClick();
    void mnBackPageClick();
    void mnNextPageClick();
    void mnDispButtonClick();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addCommand(const char *name, const QString &text, void (TfmPreView::*slot)());
    void refreshPageCommands();
    void showPage();
    void layoutPaper();
    void scrollBy(int dx, int dy);

    const ReportSource &m_source;
    std::function<bool()> m_print;
    std::function<void()> m_savePdf;
    QLabel *m_printNote;
    bool &m_buttonBar;
    int m_page = 1;
    int m_pageCount = 1;
    reports::Document m_doc; // the current page

    QWidget *pnToolBar;
    QLabel *m_pageLabel;
    QScrollArea *m_scroll;
    PreviewPaper *m_paper;
    QMenu *m_menu;
    std::map<QString, QAction *> m_actions;
    std::map<QString, QPushButton *> m_buttons;
};

} // namespace orv
