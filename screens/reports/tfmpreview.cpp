/*
 * Shows a report one page at a time on a white sheet scaled from the paper's size in millimetres,
 * with an optional faint slip form drawn behind it. TfmPreView asks the ReportSource for the
 * current page and hands it, with the form flag, to PreviewPaper. layoutPaper then sizes the sheet
 * to the scroll box's height or width, doubled when enlarged. Menu commands are QActions kept by
 * object name; each toolbar button triggers its matching action, and refreshPageCommands copies
 * each action's enabled state onto its button. Keys, the mouse wheel and the right-click menu
 * reach the same slots through keyPressEvent and eventFilter.
 */
#include "screens/reports/tfmpreview.h"

#include "reports/draw/devicescale.h"
#include "reports/qt/renderer.h"
#include "screens/reports/reportsource.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// The pre-printed slip form's boxes in millimetres within one slip (the blocks of the ruled
// plain-paper slip, where the form's printed boxes lie), drawn lightly behind the values.
struct FormBox {
    // Corners in millimetres, (x1, y1) and (x2, y2); for dividers these are the two ends of a
    // line.
    double x1, y1, x2, y2;
};
constexpr FormBox kFormBoxes[] = {
    {17.5, 10, 108, 40},     {114, 13, 178, 35},       {182, 17, 200, 35},
    {17.5, 46.5, 55, 123.5}, {17.5, 128.5, 55, 138},   {57, 46.5, 103.5, 138},
    {105.5, 46.5, 152, 138}, {154, 46.5, 200.5, 74},   {154, 78, 200.5, 83},
    {154, 84, 200.5, 107.5}, {154, 123.8, 200.5, 138},
};
// Label columns and heading rows of the item blocks: x of the divider, block top and bottom.
constexpr FormBox kFormDividers[] = {
    {40.5, 46.5, 40.5, 123.5},  {80, 46.5, 80, 138},    {128.5, 46.5, 128.5, 138},
    {177, 46.5, 177, 74},       {177, 78, 177, 83},     {177, 84, 177, 107.5},
    {177, 123.8, 177, 138},     {17.5, 52, 55, 52},     {57, 52, 103.5, 52},
    {105.5, 52, 152, 52},       {154, 52, 200.5, 52},   {57, 133.5, 103.5, 133.5},
    {105.5, 133.5, 152, 133.5}, {127, 40.3, 178, 40.3},
};
// Each shift is added to every y value, so the whole form is drawn twice on one sheet, the second
// copy 148.5 mm below the first.
constexpr double kSlipShifts[] = {-0.5, 148.0};
// Row lines lie at 52 + 4.27 × r mm for r from 1 to 18: r = 1 gives 56.27 and r = 18 gives 128.86.
constexpr double kRowPitch = 4.27; // item rows from y 54

} // namespace

// The sheet: white paper with the page drawn by the report renderer at the paper's scale.
class PreviewPaper : public QWidget {
public:
    explicit PreviewPaper(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pbImage"));
        // paintEvent fills the whole rect white itself, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Keeps only the pointer, so the Document must outlive the widget or be set again; TfmPreView
    // passes its own m_doc member.
    void setPage(const reports::Document *doc, bool form)
    {
        m_doc = doc;
        m_form = form;
        update();
    }
    double dotsPerMm() const
    {
        // Pixels per millimetre from the sheet's fixed width: a 424-pixel sheet for 210 mm paper
        // gives about 2.02. The result is zero with no page or no paper width, which paintEvent
        // treats as nothing to draw.
        return m_doc && m_doc->paperWidthMm > 0 ? width() / m_doc->paperWidthMm : 0;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const double dpm = dotsPerMm();
        if (!m_doc || dpm <= 0)
            return;
        // Both pen widths are forced to 1 on screen, whatever forSurface chose.
        reports::DeviceScale scale = reports::DeviceScale::forSurface(dpm);
        scale.thinPen = scale.thickPen = 1;
        // The form goes first so the page's values paint over it.
        if (m_form)
            drawForm(p, scale);
        // Only the first page of the Document is drawn; TfmPreView fetches a separate Document for
        // each page number.
        if (!m_doc->pages.empty())
            m_renderer.drawPage(p, m_doc->pages.front(), scale);
    }

private:
    void drawForm(QPainter &p, const reports::DeviceScale &s)
    {
        // save/restore keep the pens and brush set here from reaching the renderer's drawing that
        // follows.
        p.save();
        p.setPen(QPen(QColor(232, 190, 160), 1));
        p.setBrush(Qt::NoBrush);
        // For each slip shift, the boxes and dividers are drawn in the darker colour and the item
        // row lines in a lighter one.
        for (double dy : kSlipShifts) {
            for (const FormBox &b : kFormBoxes)
                p.drawRect(
                    QRect(QPoint(s.x(b.x1), s.y(b.y1 + dy)), QPoint(s.x(b.x2), s.y(b.y2 + dy))));
            for (const FormBox &l : kFormDividers)
                p.drawLine(s.x(l.x1), s.y(l.y1 + dy), s.x(l.x2), s.y(l.y2 + dy));
            p.setPen(QPen(QColor(244, 222, 204), 1));
            // Rows 17 and 18 are skipped in the first column block, whose box ends at 123.5 mm; r
            // = 16 already lies at 120.32 mm.
            for (int r = 1; r < 19; ++r) {
                const int y = s.y(52 + kRowPitch * r + dy);
                if (r < 17)
                    p.drawLine(s.x(17.5), y, s.x(55), y);
                p.drawLine(s.x(57), y, s.x(103.5), y);
                p.drawLine(s.x(105.5), y, s.x(152), y);
            }
            // Puts the darker pen back for the next slip's boxes.
            p.setPen(QPen(QColor(232, 190, 160), 1));
        }
        // A dashed grey line at 148.5 mm across the full sheet width, between the two slip copies.
        p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DashLine));
        p.drawLine(0, s.y(148.5), width(), s.y(148.5));
        p.restore();
    }

    // Not owned; it points at TfmPreView::m_doc.
    const reports::Document *m_doc = nullptr;
    bool m_form = false;
    reports::Renderer m_renderer;
};

// Builds the menu first, because the toolbar buttons look up their actions by name in m_actions.
// The layout, the initial enabled states and the first page follow.
TfmPreView::TfmPreView(const ReportSource &source, std::function<bool()> print, bool &buttonBar,
                       QWidget *parent)
    : QDialog(parent), m_source(source), m_print(std::move(print)), m_buttonBar(buttonBar)
{
    setObjectName(QStringLiteral("fmPreView"));
    setWindowTitle(QStringLiteral("印刷プレビュー (右クリックでメニュー表示)"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setFocusPolicy(Qt::StrongFocus);
    // At least one page, so the counter and page commands stay consistent even when the source
    // reports none.
    m_pageCount = std::max(1, m_source.pageCount());

    m_menu = new QMenu(this);
    m_menu->setToolTipsVisible(true);
    // Text after a tab is only shown as the key in the menu; the keys themselves are handled in
    // keyPressEvent.
    addCommand("mnPrint", QStringLiteral("印刷実行(&P)"), &TfmPreView::mnPrintClick);
    addCommand("mnPdf", QStringLiteral("PDF保存(&F)"), &TfmPreView::mnPdfClick);
    m_menu->addSeparator();
    // Checkable; its checked state is what enlarged() reads.
    addCommand("mnWDisp", QStringLiteral("拡大して表示する(&W)\tEnter"), &TfmPreView::mnWDispClick)
        ->setCheckable(true);
    addCommand("mnBackPage", QStringLiteral("前ページを表示(&B)\tPageDown"),
               &TfmPreView::mnBackPageClick);
    addCommand("mnNextPage", QStringLiteral("次ページを表示(&N)\tPageUp"),
               &TfmPreView::mnNextPageClick);
    m_menu->addSeparator();
    addCommand("mnDispButton", QStringLiteral("ボタンを表示する(&D)"),
               &TfmPreView::mnDispButtonClick)
        ->setCheckable(true);
    m_menu->addSeparator();
    // Closing calls QDialog::reject directly, so the dialog ends with a rejected result.
    addCommand("mnClose", QStringLiteral("閉じる(&C)\tEsc"), &TfmPreView::reject);

    pnToolBar = new QWidget(this);
    pnToolBar->setObjectName(QStringLiteral("pnToolBar"));
    auto *bar = new QHBoxLayout(pnToolBar);
    bar->setContentsMargins(6, 4, 6, 4);
    struct Def {
        const char *name, *text, *command;
    };
    const Def defs[] = {{"sbPrint", "印刷実行", "mnPrint"},
                        {"sbPdf", "PDF保存", "mnPdf"},
                        {"sbWDisp", "拡大表示", "mnWDisp"},
                        {"sbBackPage", "前ページ", "mnBackPage"},
                        {"sbNextPage", "次ページ", "mnNextPage"},
                        {"sbClose", "閉じる", "mnClose"}};
    for (const Def &d : defs) {
        // With no focus, the arrow, page and Enter keys reach the dialog; with no auto-default,
        // Enter does not press a button.
        auto *b = new QPushButton(QString::fromUtf8(d.text), pnToolBar);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        // at() throws for a missing name; every command in defs is registered above.
        QAction *a = m_actions.at(QString::fromLatin1(d.command));
        // The button only triggers the action, so button and menu run one slot and share mnWDisp's
        // checked state.
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        m_buttons[b->objectName()] = b;
        bar->addWidget(b);
        // The page counter sits right after the next-page button.
        if (std::string_view(d.name) == "sbNextPage") {
            m_pageLabel = new QLabel(pnToolBar);
            m_pageLabel->setObjectName(QStringLiteral("lbPage"));
            bar->addSpacing(12);
            bar->addWidget(m_pageLabel);
            bar->addSpacing(12);
        }
    }
    m_printNote = new QLabel(pnToolBar);
    m_printNote->setObjectName(QStringLiteral("lbPrintNote"));
    // Stays hidden until setPrintNote gives it text.
    m_printNote->hide();
    bar->addWidget(m_printNote);
    bar->addStretch();

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Not resizable: layoutPaper sets the sheet's fixed size and the area scrolls it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_paper = new PreviewPaper(m_scroll);
    m_scroll->setWidget(m_paper);
    // Both the viewport and the sheet are filtered, so a wheel turn scrolls by the fixed step
    // wherever the pointer is.
    m_scroll->viewport()->installEventFilter(this);
    m_paper->installEventFilter(this);
    // A right-click on the area outside the sheet opens the menu here; on the sheet it is handled
    // in eventFilter.
    m_scroll->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_scroll, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_scroll->mapToGlobal(pos)); });

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(pnToolBar);
    top->addWidget(m_scroll, 1);

    // Without a print callback, the print command and its button stay disabled.
    action(QStringLiteral("mnPrint"))->setEnabled(static_cast<bool>(m_print));
    // PDF stays hidden until setPdfSaver supplies a saver.
    action(QStringLiteral("mnPdf"))->setVisible(false);
    button(QStringLiteral("sbPdf"))->hide();
    action(QStringLiteral("mnDispButton"))->setChecked(m_buttonBar);
    pnToolBar->setVisible(m_buttonBar);
    // showPage uses m_pageLabel and m_scroll, so it runs only after both exist.
    showPage();
    refreshPageCommands();
}

TfmPreView::~TfmPreView() = default;

QAction *TfmPreView::addCommand(const char *name, const QString &text, void (TfmPreView::*slot)())
{
    QAction *a = m_menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    m_actions[a->objectName()] = a;
    return a;
}

QAction *TfmPreView::action(const QString &objectName) const
{
    auto it = m_actions.find(objectName);
    return it == m_actions.end() ? nullptr : it->second;
}

QPushButton *TfmPreView::button(const QString &objectName) const
{
    auto it = m_buttons.find(objectName);
    return it == m_buttons.end() ? nullptr : it->second;
}

QWidget *TfmPreView::paper() const
{
    return m_paper;
}

bool TfmPreView::enlarged() const
{
    // The mnWDisp check mark is the only record of the enlarged mode.
    return action(QStringLiteral("mnWDisp"))->isChecked();
}

// ---- pages ----

void TfmPreView::showPage()
{
    // m_doc is replaced in place, so the pointer PreviewPaper holds stays valid.
    m_doc = m_source.page(m_page);
    m_paper->setPage(&m_doc, m_source.formPaper());
    // m_page counts from 1, giving for example "2 / 5".
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(m_page).arg(m_pageCount));
    // A new page may have another paper size, so the sheet is fitted again.
    layoutPaper();
}

void TfmPreView::refreshPageCommands()
{
    // Back is enabled only above page 1 and next only below the last; with one page both are off.
    action(QStringLiteral("mnBackPage"))->setEnabled(m_page > 1);
    action(QStringLiteral("mnNextPage"))->setEnabled(m_page < m_pageCount);
    // The buttons follow the menu commands.
    for (const auto &[name, b] : m_buttons) {
        // Buttons map to commands by their suffix: "sbBackPage" becomes "mnBackPage".
        const QString command = QStringLiteral("mn") + name.mid(2);
        if (QAction *a = action(command))
            b->setEnabled(a->isEnabled());
    }
    // Enlarge stays usable whatever the loop set.
    button(QStringLiteral("sbWDisp"))->setEnabled(true);
}

void TfmPreView::mnBackPageClick()
{
    // Guards the key path, which calls this directly even when the command is disabled.
    if (m_page <= 1)
        return;
    --m_page;
    refreshPageCommands();
    showPage();
}

void TfmPreView::mnNextPageClick()
{
    if (m_page >= m_pageCount)
        return;
    ++m_page;
    refreshPageCommands();
    showPage();
}

void TfmPreView::mnWDispClick()
{
    // Also reached from Enter and the button, which do not check the menu item themselves.
    QAction *a = action(QStringLiteral("mnWDisp"));
    // A menu click, or a button triggering the action, arrives with the action as sender, already
    // toggled by Qt. A direct call from the Enter key has no such sender, so the state is flipped
    // here.
    if (sender() != a)
        a->setChecked(!a->isChecked());
    // The caption names the mode a click would switch to.
    button(QStringLiteral("sbWDisp"))
        ->setText(a->isChecked() ? QStringLiteral("全体表示") : QStringLiteral("拡大表示"));
    layoutPaper();
}

void TfmPreView::mnDispButtonClick()
{
    // Writes through the reference, so the caller's setting keeps the choice after the dialog
    // closes.
    m_buttonBar = action(QStringLiteral("mnDispButton"))->isChecked();
    pnToolBar->setVisible(m_buttonBar);
    // Showing or hiding the bar changes the scroll box height that the fit uses.
    layoutPaper();
}

void TfmPreView::setPdfSaver(std::function<void()> save)
{
    m_savePdf = std::move(save);
    // An empty function hides and disables PDF; any callable shows and enables it.
    const bool on = static_cast<bool>(m_savePdf);
    action(QStringLiteral("mnPdf"))->setVisible(on);
    action(QStringLiteral("mnPdf"))->setEnabled(on);
    button(QStringLiteral("sbPdf"))->setVisible(on);
    // Copies the new enabled state onto sbPdf.
    refreshPageCommands();
}

void TfmPreView::setPrintNote(const QString &note)
{
    m_printNote->setText(note);
    // An empty note hides the label.
    m_printNote->setVisible(!note.isEmpty());
    for (QWidget *w : {static_cast<QWidget *>(button(QStringLiteral("sbPrint"))),
                       static_cast<QWidget *>(m_printNote)})
        w->setToolTip(note);
    action(QStringLiteral("mnPrint"))->setToolTip(note);
    action(QStringLiteral("mnPrint"))->setStatusTip(note);
}

QString TfmPreView::printNote() const { return m_printNote->text(); }

void TfmPreView::mnPdfClick()
{
    if (m_savePdf)
        m_savePdf();
}

void TfmPreView::mnPrintClick()
{
    if (!m_print)
        return;
    // The preview is hidden and pending events processed before the print callback runs, so it is
    // off screen while printing proceeds.
    hide();
    QApplication::processEvents();
    // The dialog closes either way: accepted when the job went out, rejected otherwise.
    if (m_print())
        accept();
    else
        reject();
}

// ---- layout ----

void TfmPreView::layoutPaper()
{
    // A page without sizes is treated as 210 × 297 mm.
    const double wMm = m_doc.paperWidthMm > 0 ? m_doc.paperWidthMm : 210;
    const double hMm = m_doc.paperHeightMm > 0 ? m_doc.paperHeightMm : 297;
    const int f = enlarged() ? 2 : 1;
    // The scroll box without its scroll bars, so that bars appearing do not change the fit.
    const QSize box = m_scroll->maximumViewportSize();
    // Portrait paper always fits to height; landscape paper does so only on the screen shapes
    // listed below.
    bool fitHeight = wMm < hMm;
    if (QScreen *screen = this->screen()) {
        const QSize sz = screen->size();
        if (sz.height() > 0) {
            // Screen width over height to two decimals: 1920 × 1080 gives "1.78", which fits to
            // height even for landscape paper, while 1280 × 1024 gives "1.25", which fits to
            // width.
            const QString ratio =
                QString::asprintf("%4.2f", static_cast<double>(sz.width()) / sz.height());
            fitHeight = fitHeight || ratio == QLatin1String("1.33") ||
                        ratio == QLatin1String("1.60") || ratio == QLatin1String("1.71") ||
                        ratio == QLatin1String("1.78");
        }
    }
    int w = 0, h = 0;
    // Example: a box of 800 × 600 and A4 portrait give h = 600 and w = lround(210 × 600 / 297) =
    // 424; enlarged, h = 1200 and w = 848.
    if (fitHeight) {
        // max(1, ...) keeps the size positive while the box still has none.
        h = std::max(1, box.height() * f);
        w = std::max(1, static_cast<int>(std::lround(wMm * h / hMm)));
    } else {
        w = std::max(1, box.width() * f);
        h = std::max(1, static_cast<int>(std::lround(hMm * w / wMm)));
    }
    m_paper->setFixedSize(w, h);
    m_paper->update();
}

void TfmPreView::scrollBy(int dx, int dy)
{
    QScrollBar *hs = m_scroll->horizontalScrollBar();
    QScrollBar *vs = m_scroll->verticalScrollBar();
    // QScrollBar clamps to its range, so overshooting at an edge stops there.
    hs->setValue(hs->value() + dx);
    vs->setValue(vs->value() + dy);
}

void TfmPreView::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Every showing starts again at page 1, scrolled to the top-left.
    m_page = 1;
    showPage();
    refreshPageCommands();
    m_scroll->horizontalScrollBar()->setValue(0);
    m_scroll->verticalScrollBar()->setValue(0);
    // Opens maximised.
    if (!(windowState() & Qt::WindowMaximized))
        setWindowState(windowState() | Qt::WindowMaximized);
    // Focus goes to the dialog so its keyPressEvent gets the keys.
    setFocus();
}

void TfmPreView::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    layoutPaper();
}

void TfmPreView::changeEvent(QEvent *e)
{
    // After the base handler, a state change to neither maximised nor minimised while the dialog
    // is shown is undone on a zero-delay timer, which runs after the current event; minimising is
    // left alone.
    QDialog::changeEvent(e);
    // Restoring the window to a smaller size is refused.
    if (e->type() == QEvent::WindowStateChange && isVisible() &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        QTimer::singleShot(0, this, [this] { setWindowState(Qt::WindowMaximized); });
}

void TfmPreView::keyPressEvent(QKeyEvent *e)
{
    // PageUp and F12 go forward, PageDown and F11 go back, the arrows scroll 20 pixels, and other
    // keys go to QDialog.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        mnWDispClick();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_F12:
        mnNextPageClick();
        return;
    case Qt::Key_PageDown:
    case Qt::Key_F11:
        mnBackPageClick();
        return;
    case Qt::Key_Left:
        scrollBy(-20, 0);
        return;
    case Qt::Key_Right:
        scrollBy(20, 0);
        return;
    case Qt::Key_Up:
        scrollBy(0, -20);
        return;
    case Qt::Key_Down:
        scrollBy(0, 20);
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool TfmPreView::eventFilter(QObject *watched, QEvent *event)
{
    // Every wheel turn over the viewport or sheet moves 10 pixels: up for a positive y delta, down
    // otherwise. Returning true keeps QScrollArea from scrolling as well.
    if (event->type() == QEvent::Wheel) {
        const auto *w = static_cast<QWheelEvent *>(event);
        scrollBy(0, w->angleDelta().y() > 0 ? -10 : 10);
        return true;
    }
    // A right-click on the sheet opens the same menu at the pointer.
    if (watched == m_paper && event->type() == QEvent::ContextMenu) {
        m_menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orv
