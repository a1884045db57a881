#include "screens/help/helpdesk.h"

#include "core/util/fileio.h"
#include "screens/help/tfmhelp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <sstream>

namespace orv
{

HelpDesk::HelpDesk(std::string progDir, QObject *parent)
    : QObject(parent), m_dir(std::move(progDir) + "help/")
{
    loadMap();
}

void HelpDesk::loadMap()
{
    auto text = readFileUpTo(m_dir + "map.txt", 1 << 16);
    if (!text)
        return;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        try {
            m_map[std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
        } catch (const std::exception &) {
        }
    }
}

int HelpDesk::contextOf(const QObject *window)
{
    // One page of the manual per window (map.txt); the self-closing notice has none. The
    // 源泉徴収票 mail window is described on the year-end list's page it is opened from, the
    // confirmation of new grades on the page of 社会保険の届出.
    static const std::map<std::string, int> contexts = {
        {"TfmSelData", 220},   {"TfmInpDlg", 221},   {"TfmRefData", 222},  {"TfmSelCorp", 223},
        {"TfmMain", 230},      {"TfmShowLog", 235},  {"TfmDataEdit", 240}, {"TfmUtiwake", 245},
        {"TfmListInp", 250},   {"TfmCalc", 255},     {"TfmInji", 260},     {"TfmPreView", 265},
        {"TfmSendMail", 270},  {"TfmFolder", 275},   {"TfmCorpInfo", 310}, {"TfmKenRitu", 315},
        {"TfmMembEdit", 320},  {"TfmKenhoHyo", 325}, {"TfmMembEditL", 330}, {"TfmSeqNo", 340},
        {"TfmOption", 410},    {"TfmSelFont", 18},   {"TfmPrnItem", 420},  {"TfmPrnFormK", 430},
        {"TfmPrnFormS", 435},  {"TfmSetPass", 440},  {"TfmInpPass", 445},  {"TfmAbout", 500},
        {"TfmHelp", 510},
        {"TfmDeclaration", 280}, {"TfmYearEndList", 285}, {"TfmTaxSlipMail", 285},
        {"TfmEltaxCheck", 287}, {"TfmYearEndSettle", 286}, {"TfmRetirement", 288},
        {"TfmSyahoTodoke", 290}, {"TfmGradeApply", 290}, {"TfmTransfer", 295},
        {"TfmLabourInsurance", 300},
    };
    if (!window)
        return 0;
    // A window that serves more than one purpose names the section of the one it shows.
    if (const QVariant own = window->property("helpContext"); own.isValid() && own.toInt() > 0)
        return own.toInt();
    std::string name = window->metaObject()->className();
    if (const std::size_t colon = name.rfind(':'); colon != std::string::npos)
        name = name.substr(colon + 1);
    const auto it = contexts.find(name);
    return it == contexts.end() ? 0 : it->second;
}

std::string HelpDesk::pageOf(int context) const
{
    const auto it = m_map.find(context);
    return it == m_map.end() ? std::string() : it->second;
}

bool HelpDesk::showPage(const std::string &file)
{
    const std::string path = m_dir + file.substr(0, file.find('#'));
    if (file.empty() || !fileExists(path)) {
        QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("カナリエ"),
                              QStringLiteral("ヘルプのページが見つかりません。\n%1")
                                  .arg(QString::fromStdString(file.empty() ? m_dir + "map.txt" : path)));
        return false;
    }
    if (!m_window) {
        m_window = new TfmHelp(QString::fromStdString(m_dir));
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        // The program ends when its main window closes, whether the manual is open or not.
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
    }
    attachToModal();
    m_window->showPage(QString::fromStdString(file));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

bool HelpDesk::showContext(int context)
{
    const std::string page = pageOf(context);
    if (page.empty()) {
        QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("カナリエ"),
                              QStringLiteral("ヘルプのページが見つかりません。\n%1 (%2)")
                                  .arg(QString::fromStdString(m_dir + "map.txt"))
                                  .arg(context));
        return false;
    }
    return showPage(page);
}

void HelpDesk::closeWindow()
{
    if (m_window)
        m_window->close();
}

void HelpDesk::attachToModal()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == m_window || (modal == m_modal && m_window->parentWidget() == modal))
        return;
    placeUnder(modal);
}

void HelpDesk::placeUnder(QWidget *modal)
{
    if (m_modal)
        m_modal->removeEventFilter(this);
    m_modal = modal;
    if (modal)
        modal->installEventFilter(this);
    if (m_window->parentWidget() == modal)
        return;
    const bool shown = m_window->isVisible();
    const QRect geometry = m_window->geometry();
    m_window->setParent(modal, Qt::Window); // hides it
    if (shown) {
        m_window->setGeometry(geometry);
        m_window->show();
    }
}

void HelpDesk::detachFromModal()
{
    if (!m_window)
        return;
    // The modal window below the one that closed, if any, keeps the help window usable.
    QWidget *below = QApplication::activeModalWidget();
    if (below == m_modal || (below && !below->isVisible()))
        below = nullptr;
    placeUnder(below);
}

bool HelpDesk::showContents() { return showPage("index.html"); }
bool HelpDesk::showKeywords() { return showPage("keywords.html"); }

bool HelpDesk::eventFilter(QObject *watched, QEvent *event)
{
    // Leave a modal window as it closes, before it is destroyed and takes its children along.
    if (m_modal && watched == m_modal && event->type() == QEvent::Hide) {
        detachFromModal();
        return false;
    }
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1)
        return QObject::eventFilter(watched, event);
    // The key reaches the platform window first and then the widget that has the focus: the
    // window of that widget is the one in use.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return QObject::eventFilter(watched, event);
    QWidget *w = widget->window();
    if (w == m_window)
        return true;
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (int context = contextOf(p)) {
            showContext(context);
            return true;
        }
    }
    return showContents(), true;
}

} // namespace orv
