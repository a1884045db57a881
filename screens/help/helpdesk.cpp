#include "screens/help/helpdesk.h"

#include "core/util/fileio.h"
#include "screens/help/tfmhelp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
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
    static const std::map<std::string, int> contexts = {
        {"TfmSelData", 220},   {"TfmMain", 230},    {"TfmDataEdit", 240}, {"TfmUtiwake", 245},
        {"TfmListInp", 250},
        {"TfmInji", 260},      {"TfmSendMail", 270}, {"TfmCorpInfo", 310}, {"TfmMembEdit", 320},
        {"TfmMembEditL", 330}, {"TfmOption", 410},  {"TfmCalc", 410},     {"TfmPrnItem", 420},
        {"TfmAbout", 500},     {"TfmSelFont", 18},
        {"TfmDeclaration", 280}, {"TfmYearEndList", 285},
    };
    if (!window)
        return 0;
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
    const std::string path = m_dir + file;
    if (file.empty() || !fileExists(path)) {
        QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("カナリエ"),
                              QStringLiteral("ヘルプのページが見つかりません。\n%1")
                                  .arg(QString::fromStdString(file.empty() ? m_dir + "map.txt" : path)));
        return false;
    }
    if (!m_window) {
        m_window = new TfmHelp(QString::fromStdString(m_dir));
        m_window->setAttribute(Qt::WA_DeleteOnClose);
    }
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

bool HelpDesk::showContents() { return showPage("index.html"); }
bool HelpDesk::showKeywords() { return showPage("keywords.html"); }

bool HelpDesk::eventFilter(QObject *watched, QEvent *event)
{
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
