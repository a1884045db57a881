#include "screens/reports/tfmsyahotodoke.h"

#include "core/util/fileio.h"
#include "reports/files/xlsxfile.h"
#include "session/session.h"

#include <algorithm>

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv {

TfmSyahoTodoke::TfmSyahoTodoke(Session &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_tabs(new QTabWidget(this)),
      m_santei(new QTableWidget(this)), m_getsuhen(new QTableWidget(this)),
      m_syoyo(new QTableWidget(this)), m_bonusPeriod(new QComboBox(this)), m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("fmSyahoTodoke"));
    setWindowTitle(QStringLiteral("社会保険の届出"));
    m_tabs->setObjectName(QStringLiteral("pcLists"));
    m_santei->setObjectName(QStringLiteral("sgSantei"));
    m_getsuhen->setObjectName(QStringLiteral("sgGetsuhen"));
    m_syoyo->setObjectName(QStringLiteral("sgSyoyo"));
    m_bonusPeriod->setObjectName(QStringLiteral("cbSyoyo"));
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setWordWrap(true);
    for (QTableWidget *g : {m_santei, m_getsuhen, m_syoyo}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->setVisible(false);
    }
    m_tabs->addTab(m_santei, QStringLiteral("算定基礎（定時決定）"));
    m_tabs->addTab(m_getsuhen, QStringLiteral("月額変更の候補"));
    auto *bonusPage = new QWidget(this);
    auto *bonusLay = new QVBoxLayout(bonusPage);
    for (int k = 13; k <= 15; ++k)
        m_bonusPeriod->addItem(QStringLiteral("賞与 期間%1").arg(k), k);
    bonusLay->addWidget(m_bonusPeriod);
    bonusLay->addWidget(m_syoyo);
    m_tabs->addTab(bonusPage, QStringLiteral("賞与支払届"));

    auto *csv = new QPushButton(QStringLiteral("CSVファイルに保存(&C)..."), this);
    csv->setObjectName(QStringLiteral("btCsv"));
    auto *xlsx = new QPushButton(QStringLiteral("Excelファイルに保存(&E)..."), this);
    xlsx->setObjectName(QStringLiteral("btXlsx"));
    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("btClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(csv);
    buttons->addWidget(xlsx);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_message);
    lay->addWidget(m_tabs);
    lay->addLayout(buttons);
    connect(csv, &QPushButton::clicked, this, &TfmSyahoTodoke::btCsvClick);
    connect(xlsx, &QPushButton::clicked, this, &TfmSyahoTodoke::btXlsxClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_bonusPeriod, &QComboBox::currentIndexChanged, this, &TfmSyahoTodoke::cbSyoyoChange);

    chooseFile = [this](const QString &filter) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("保存"),
                                            QString::fromStdString(m_session.dataDir), filter);
    };
    resize(900, 520);
    loadLists();
}

void TfmSyahoTodoke::fill(QTableWidget *grid, const reports::InsuranceList &list)
{
    grid->clear();
    grid->setColumnCount(static_cast<int>(list.headings.size()));
    QStringList heads;
    for (const std::string &h : list.headings)
        heads << QString::fromStdString(h);
    grid->setHorizontalHeaderLabels(heads);
    grid->setRowCount(static_cast<int>(list.rows.size()));
    for (std::size_t r = 0; r < list.rows.size(); ++r)
        for (std::size_t c = 0; c < list.rows[r].size(); ++c) {
            const reports::LedgerCell &cell = list.rows[r][c];
            auto *item = new QTableWidgetItem(cell.kind == reports::CellKind::Amount
                                                  ? QString::number(cell.amount)
                                                  : QString::fromStdString(cell.text));
            if (cell.kind == reports::CellKind::Amount)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    grid->resizeColumnsToContents();
}

void TfmSyahoTodoke::loadLists()
{
    const int year = m_session.fileYear();
    const GradeTable *grades = m_session.tables.grades();
    m_run.reset();
    m_santeiList = m_getsuhenList = m_syoyoList = {};
    if (year <= 0 || !grades) {
        m_message->setText(QStringLiteral("給与データの年または健康保険料額表がないため表示できません。"));
    } else if (auto run = loadDeterminationRun(m_session.dataDir, year, *grades); !run) {
        m_message->setText(QString::fromStdString(run.message()));
    } else {
        m_run = std::move(*run);
        const std::string rule =
            m_run->data.office.closing >= 31
                ? "支払基礎日数: 支払の対象となる月の暦日数（末日締め）"
                : "支払基礎日数: " + std::to_string(m_run->data.office.closing) + "日締めの期間の暦日数";
        m_santeiList = reports::santeiList(santeiDetermination(*m_run->input, year), year, rule);
        m_getsuhenList = reports::getsuhenList(getsuhenCandidates(*m_run->input, year), year, rule);
        m_message->setText(QString::fromStdString(std::to_string(year) + "年　" + rule));
    }
    fill(m_santei, m_santeiList);
    fill(m_getsuhen, m_getsuhenList);
    cbSyoyoChange();
}

void TfmSyahoTodoke::cbSyoyoChange()
{
    m_syoyoList = {};
    if (m_run) {
        const int k = m_bonusPeriod->currentData().toInt();
        auto list = bonusReport(m_run->path, m_session.fileYear(), k);
        if (list)
            m_syoyoList = reports::bonusList(*list, m_session.fileYear(), k, "");
    }
    fill(m_syoyo, m_syoyoList);
}

const reports::InsuranceList *TfmSyahoTodoke::currentList() const
{
    switch (m_tabs->currentIndex()) {
    case 0:
        return &m_santeiList;
    case 1:
        return &m_getsuhenList;
    default:
        return &m_syoyoList;
    }
}

void TfmSyahoTodoke::btCsvClick()
{
    const QString path = chooseFile(QStringLiteral("CSVファイル (*.csv)"));
    if (path.isEmpty())
        return;
    auto bytes = reports::insuranceListCsv(*currentList());
    Status st = bytes ? writeFileAtomic(path.toStdString(), *bytes) : bytes.status();
    if (!st)
        m_session.ask().error(st.message());
}

void TfmSyahoTodoke::btXlsxClick()
{
    const QString path = chooseFile(QStringLiteral("Excelファイル (*.xlsx)"));
    if (path.isEmpty())
        return;
    static const char *const sheets[] = {"算定基礎", "月額変更", "賞与支払届"};
    Status st = reports::writeWorkbook(
        path.toStdString(),
        {reports::insuranceListSheet(*currentList(), sheets[std::clamp(m_tabs->currentIndex(), 0, 2)])},
        m_session.opt.TimeStyle);
    if (!st)
        m_session.ask().error(st.message());
}

} // namespace orv
