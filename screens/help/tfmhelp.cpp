#include "screens/help/tfmhelp.h"

#include <QAction>
#include <QDesktopServices>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

namespace orv
{

TfmHelp::TfmHelp(const QString &helpDir, QWidget *parent)
    : QMainWindow(parent), m_dir(helpDir), m_browser(new QTextBrowser(this)), m_search(new QLineEdit(this))
{
    setObjectName(QStringLiteral("fmHelp"));
    setWindowTitle(QStringLiteral("カナリエ ヘルプ"));
    resize(760, 620);
    m_browser->setObjectName(QStringLiteral("tbPage"));
    m_browser->setSearchPaths({m_dir});
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
            url.scheme() == QLatin1String("mailto"))
            QDesktopServices::openUrl(url);
        else
            m_browser->setSource(url);
    });
    setCentralWidget(m_browser);

    QToolBar *bar = addToolBar(QStringLiteral("ヘルプ"));
    bar->setMovable(false);
    QAction *back = bar->addAction(QStringLiteral("戻る"), m_browser, &QTextBrowser::backward);
    back->setObjectName(QStringLiteral("acBack"));
    back->setShortcut(QKeySequence::Back);
    back->setEnabled(false);
    QAction *forward = bar->addAction(QStringLiteral("進む"), m_browser, &QTextBrowser::forward);
    forward->setObjectName(QStringLiteral("acForward"));
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    bar->addAction(QStringLiteral("目次"), this, [this] { showPage(QStringLiteral("index.html")); })
        ->setObjectName(QStringLiteral("acContents"));
    bar->addAction(QStringLiteral("キーワード"), this,
                   [this] { showPage(QStringLiteral("keywords.html")); })
        ->setObjectName(QStringLiteral("acKeywords"));
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" ページ内を検索: "), this));
    m_search->setObjectName(QStringLiteral("edSearch"));
    m_search->setMaximumWidth(220);
    bar->addWidget(m_search);
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (!find(m_search->text()))
            statusBar()->showMessage(QStringLiteral("「%1」は見つかりません。").arg(m_search->text()), 4000);
    });
    QAction *findAgain = new QAction(this);
    findAgain->setShortcut(QKeySequence::Find);
    connect(findAgain, &QAction::triggered, this, [this] {
        m_search->setFocus();
        m_search->selectAll();
    });
    addAction(findAgain);
}

void TfmHelp::showPage(const QString &file)
{
    // "page.html#section" opens the page at that section.
    const qsizetype hash = file.indexOf(QLatin1Char('#'));
    QUrl url = QUrl::fromLocalFile(m_dir + (hash < 0 ? file : file.left(hash)));
    if (hash >= 0)
        url.setFragment(file.mid(hash + 1));
    m_browser->setSource(url);
}

QString TfmHelp::currentPage() const { return m_browser->source().fileName(); }

bool TfmHelp::find(const QString &text)
{
    if (text.isEmpty())
        return false;
    if (m_browser->find(text))
        return true;
    QTextCursor c = m_browser->textCursor();
    c.movePosition(QTextCursor::Start);
    m_browser->setTextCursor(c);
    return m_browser->find(text);
}

} // namespace orv
