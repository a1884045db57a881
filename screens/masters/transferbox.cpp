#include "screens/masters/transferbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace orv
{
namespace
{

QString qs(const std::string &s) { return QString::fromStdString(s); }
std::string us(const QString &s) { return s.trimmed().toStdString(); }

} // namespace

TransferBox::TransferBox(QWidget *parent) : QGroupBox("振込設定", parent)
{
    setObjectName("gbTransfer");
    auto digits = [this](const char *name, int n) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(n);
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QString("[0-9]{0,%1}").arg(n)), e));
        return e;
    };
    edCode = digits("edTrCode", 10);
    edName = new QLineEdit(this);
    edName->setObjectName("edTrName");
    edName->setPlaceholderText("例 カ)オルバネシヨウジ");
    edBank = digits("edTrBank", 4);
    edBranch = digits("edTrBranch", 3);
    edNumber = digits("edTrNumber", 7);
    lbBank = new QLabel(this);
    lbBank->setObjectName("lbTrBank");
    lbBranch = new QLabel(this);
    lbBranch->setObjectName("lbTrBranch");
    cbType = new QComboBox(this);
    cbType->setObjectName("cbTrType");
    cbType->addItems({"普通", "当座"});
    cbCRLF = new QCheckBox("各レコードの後に改行（CR LF）を入れる", this);
    cbCRLF->setObjectName("cbTrCRLF");
    cbSogo = new QCheckBox("総合振込の契約で送る（種別コード21）", this);
    cbSogo->setObjectName("cbTrSogo");
    cbSogo->setToolTip("銀行との契約が給与振込ではなく総合振込のときに選びます。");
    auto *g = new QGridLayout(this);
    g->addWidget(new QLabel("委託者コード", this), 0, 0);
    g->addWidget(edCode, 0, 1);
    g->addWidget(new QLabel("委託者名(ｶﾅ)", this), 0, 2);
    g->addWidget(edName, 0, 3, 1, 3);
    g->addWidget(new QLabel("銀行コード", this), 1, 0);
    g->addWidget(edBank, 1, 1);
    g->addWidget(lbBank, 1, 2);
    g->addWidget(new QLabel("支店コード", this), 1, 3);
    g->addWidget(edBranch, 1, 4);
    g->addWidget(lbBranch, 1, 5);
    g->addWidget(new QLabel("預金種目", this), 2, 0);
    g->addWidget(cbType, 2, 1);
    g->addWidget(new QLabel("口座番号", this), 2, 2);
    g->addWidget(edNumber, 2, 3);
    g->addWidget(cbCRLF, 3, 0, 1, 3);
    g->addWidget(cbSogo, 3, 3, 1, 3);
    connect(edBank, &QLineEdit::textChanged, this, [this] { showNames(); });
    connect(edBranch, &QLineEdit::textChanged, this, [this] { showNames(); });
}

void TransferBox::setBankTable(const BankTable *banks)
{
    m_banks = banks;
    showNames();
}

void TransferBox::showNames()
{
    lbBank->clear();
    lbBranch->clear();
    if (!m_banks)
        return;
    const std::string bank = us(edBank->text()), branch = us(edBranch->text());
    const Bank *b = bank.size() == 4 ? m_banks->bank(bank) : nullptr;
    if (bank.size() == 4)
        lbBank->setText(b ? qs(b->name) : QString("（銀行支店表にありません）"));
    if (b && branch.size() == 3) {
        const BankBranch *br = m_banks->branch(bank, branch);
        lbBranch->setText(br ? qs(br->name) : QString("（銀行支店表にありません）"));
    }
}

void TransferBox::setSettings(const std::optional<TransferSettings> &s)
{
    const TransferSettings t = s.value_or(TransferSettings{"", "", "", "", 1, "", false, false});
    edCode->setText(qs(t.code));
    edName->setText(qs(t.name));
    edBank->setText(qs(t.bank));
    edBranch->setText(qs(t.branch));
    edNumber->setText(qs(t.number));
    cbType->setCurrentIndex(t.type == 2 ? 1 : 0);
    cbCRLF->setChecked(t.crlf);
    cbSogo->setChecked(t.sogo);
}

Result<std::optional<TransferSettings>> TransferBox::settings() const
{
    TransferSettings t;
    t.code = us(edCode->text());
    t.name = us(edName->text());
    t.bank = us(edBank->text());
    t.branch = us(edBranch->text());
    t.number = us(edNumber->text());
    t.type = cbType->currentIndex() == 1 ? 2 : 1;
    t.crlf = cbCRLF->isChecked();
    t.sogo = cbSogo->isChecked();
    if (t.code.empty() && t.name.empty() && t.bank.empty() && t.branch.empty() && t.number.empty())
        return std::optional<TransferSettings>();
    if (Status s = checkTransferSettings(t); !s)
        return Status::error("振込設定: " + s.message());
    return std::optional<TransferSettings>(t);
}

} // namespace orv
