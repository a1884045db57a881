#include "screens/main/tfmselcorp.h"

#include "core/util/sjis.h"
#include "session/session.h"
#include "settings/datasets/corpsets.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv
{

using namespace orv::datasets;

TfmSelCorp::TfmSelCorp(Session &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("fmSelCorp"));
    setWindowTitle(QStringLiteral("使用する会社データを選択"));
    m_list->setObjectName(QStringLiteral("lbCorp"));
    m_entries = listCorpSets(m_session.loc.SysIni);

    auto *select = new QPushButton(QStringLiteral("選　択"), this);
    select->setObjectName(QStringLiteral("btSelect"));
    select->setDefault(true);
    auto *rename = new QPushButton(QStringLiteral("名称変更"), this);
    rename->setObjectName(QStringLiteral("btRename"));
    m_delete = new QPushButton(QStringLiteral("データ削除"), this);
    m_delete->setObjectName(QStringLiteral("btDelete"));
    auto *quit = new QPushButton(QStringLiteral("終　了"), this);
    quit->setObjectName(QStringLiteral("btCancel"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {select, rename, m_delete, quit})
        buttons->addWidget(b);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_list);
    lay->addLayout(buttons);
    connect(select, &QPushButton::clicked, this, &TfmSelCorp::btSelectClick);
    connect(rename, &QPushButton::clicked, this, &TfmSelCorp::btRenameClick);
    connect(m_delete, &QPushButton::clicked, this, &TfmSelCorp::btDeleteClick);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TfmSelCorp::btSelectClick);
    connect(m_list, &QListWidget::currentRowChanged, this, &TfmSelCorp::updateButtons);
    inputName = [this](const QString &prompt, const QString &text) -> std::optional<QString> {
        bool ok = false;
        QString s =
            QInputDialog::getText(this, windowTitle(), prompt, QLineEdit::Normal, text, &ok);
        if (!ok)
            return std::nullopt;
        return s;
    };
    fillList(0);
    resize(460, 300);
}

void TfmSelCorp::fillList(int row)
{
    m_list->clear();
    for (const CorpDataEntry &e : m_entries) {
        auto *item = new QListWidgetItem(QString::fromStdString(e.name), m_list);
        if (!e.valid) {
            // An entry that names no data set is shown, but cannot be opened or deleted.
            item->setText(item->text() + QStringLiteral("　（設定が正しくありません）"));
            item->setForeground(Qt::gray);
        }
    }
    if (!m_entries.empty())
        m_list->setCurrentRow(std::min(row, static_cast<int>(m_entries.size()) - 1));
    updateButtons();
}

void TfmSelCorp::updateButtons()
{
    const int row = m_list->currentRow();
    const bool deletable = row >= 0 && row < static_cast<int>(m_entries.size()) &&
                           m_entries[row].valid && !m_entries[row].suffix.empty();
    m_delete->setEnabled(deletable);
}

std::string TfmSelCorp::suffix() const
{
    int row = m_list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return {};
    return m_entries[row].suffix;
}

void TfmSelCorp::btSelectClick()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    if (!m_entries[row].valid) {
        m_session.ask().error(kInvalidEntryMessage);
        return;
    }
    accept();
}

void TfmSelCorp::btRenameClick()
{
    const int row = m_list->currentRow();
    if (row < 0) {
        m_session.ask().error(kNoSelectionMessage);
        return;
    }
    CorpDataEntry &e = m_entries[row];
    if (!e.valid) {
        m_session.ask().error(kInvalidEntryMessage);
        return;
    }
    const std::string start =
        trim(sjisToUtf8(CutBytes(utf8ToSjis(e.name).value_or(std::string()), kCorpNameBytes)));
    auto text =
        inputName(QStringLiteral("変更後の名称(全角26文字以内)"), QString::fromStdString(start));
    if (!text)
        return;
    if (Status s = renameCorpEntry(e, text->toStdString()); !s) {
        m_session.ask().error(s.message());
        return;
    }
    fillList(row);
}

void TfmSelCorp::btDeleteClick()
{
    const int row = m_list->currentRow();
    if (row < 0) {
        m_session.ask().error(kNoSelectionMessage);
        return;
    }
    if (!m_entries[row].valid || m_entries[row].suffix.empty())
        return;
    if (m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                            "選択した会社の給与/賞与や源泉徴収データを削除しますか？") !=
        Prompter::Answer::Yes)
        return;
    std::vector<std::string> notRemoved;
    if (Status s = deleteCorpFiles(m_session.loc.BaseDir, m_entries[row], notRemoved); !s) {
        m_session.ask().error(s.message());
        return;
    }
    m_entries.erase(m_entries.begin() + row);
    // The list is written now as well, so that the entry of deleted files never outlives them.
    if (Status s = writeCorpData(m_session.loc.SysIni, m_entries); !s)
        m_session.ask().error(s.message());
    if (!notRemoved.empty()) {
        std::string text = "次のファイルまたはフォルダーは削除できませんでした。";
        for (const std::string &p : notRemoved)
            text += "\r【" + p + "】";
        m_session.ask().warning(text);
    }
    fillList(row);
}

void TfmSelCorp::done(int r)
{
    if (!m_written) {
        m_written = true;
        if (Status s = writeCorpData(m_session.loc.SysIni, m_entries); !s)
            m_session.ask().error(s.message());
    }
    QDialog::done(r);
}

} // namespace orv
