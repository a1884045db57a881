#include "screens/masters/accountstab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace orv
{
namespace
{

constexpr int kTypes[] = {1, 2, 4}; // the combo box's items

QString qs(const std::string &s) { return QString::fromStdString(s); }
std::string us(const QString &s) { return s.trimmed().toStdString(); }

} // namespace

AccountsTab::AccountsTab(QWidget *parent) : QWidget(parent)
{
    setObjectName("tsAccounts");
    auto *grid = new QGridLayout(this);
    const char *heads[] = {"", "銀行コード", "", "支店コード", "", "預金種目", "口座番号", "名義（カナ）"};
    for (int c = 0; c < 8; ++c)
        grid->addWidget(new QLabel(heads[c], this), 0, c);
    auto digits = [this](const QString &name, int n) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(n);
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QString("[0-9]{0,%1}").arg(n)), e));
        // Fixed widths: a bank or branch name appearing beside a field moves nothing.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (n + 2) + 12);
        return e;
    };
    // Room for the longest name the table holds or the warning, whichever is wider; a longer
    // text is shortened with "…" and shown whole as a tip.
    const int nameWidth = fontMetrics().horizontalAdvance(QStringLiteral("（銀行支店表にありません）")) + 8;
    for (int k = 0; k < 2; ++k) {
        Row &r = m_rows[static_cast<std::size_t>(k)];
        const QString n = QString::number(k + 1);
        r.bank = digits("edBank" + n, 4);
        r.branch = digits("edBranch" + n, 3);
        r.number = digits("edNumber" + n, 7);
        r.holder = new QLineEdit(this);
        r.holder->setObjectName("edHolder" + n);
        r.holder->setPlaceholderText("例 ヤマダ タロウ");
        r.holder->setMinimumWidth(r.holder->fontMetrics().horizontalAdvance(QStringLiteral("フリコミ　ジロウタロウ")) + 16);
        r.type = new QComboBox(this);
        r.type->setObjectName("cbType" + n);
        for (int t : kTypes)
            r.type->addItem(qs(accountTypeName(t)));
        r.bankName = new QLabel(this);
        r.bankName->setObjectName("lbBank" + n);
        r.branchName = new QLabel(this);
        r.branchName->setObjectName("lbBranch" + n);
        for (QLabel *l : {r.bankName, r.branchName}) {
            l->setFixedWidth(nameWidth);
            l->setFocusPolicy(Qt::NoFocus);
        }
        const int row = 1 + k;
        grid->addWidget(new QLabel("口座" + n, this), row, 0);
        grid->addWidget(r.bank, row, 1);
        grid->addWidget(r.bankName, row, 2);
        grid->addWidget(r.branch, row, 3);
        grid->addWidget(r.branchName, row, 4);
        grid->addWidget(r.type, row, 5);
        grid->addWidget(r.number, row, 6);
        grid->addWidget(r.holder, row, 7);
        connect(r.bank, &QLineEdit::textChanged, this, [this, k] { showNames(m_rows[static_cast<std::size_t>(k)]); });
        connect(r.branch, &QLineEdit::textChanged, this, [this, k] { showNames(m_rows[static_cast<std::size_t>(k)]); });
    }
    m_fixed = digits("edFixed", 10);
    grid->addWidget(new QLabel("口座1の固定額", this), 3, 0);
    grid->addWidget(m_fixed, 3, 1, 1, 2);
    grid->addWidget(new QLabel("円（空欄: 全額を口座1へ。固定額のときは残りを口座2へ）", this), 3, 3, 1, 5);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(7, 1);
}

void AccountsTab::setBankTable(const BankTable *banks)
{
    m_banks = banks;
    for (const Row &r : m_rows)
        showNames(r);
}

namespace
{

// A name in its fixed-width label: shortened with "…" when it does not fit, whole as the tip.
void showName(QLabel *l, const QString &text)
{
    l->setToolTip(text);
    l->setText(l->fontMetrics().elidedText(text, Qt::ElideRight, l->width()));
}

} // namespace

void AccountsTab::showNames(const Row &r)
{
    showName(r.bankName, QString());
    showName(r.branchName, QString());
    if (!m_banks)
        return;
    const std::string bank = us(r.bank->text()), branch = us(r.branch->text());
    if (bank.size() == 4) {
        const Bank *b = m_banks->bank(bank);
        showName(r.bankName, b ? qs(b->name) : QString("（銀行支店表にありません）"));
    }
    if (bank.size() == 4 && branch.size() == 3 && m_banks->bank(bank)) {
        const BankBranch *br = m_banks->branch(bank, branch);
        showName(r.branchName, br ? qs(br->name) : QString("（銀行支店表にありません）"));
    }
}

void AccountsTab::setAccounts(const EmployeeAccounts &accounts)
{
    for (std::size_t k = 0; k < 2; ++k) {
        const Row &r = m_rows[k];
        const BankAccount a = k < accounts.size() ? accounts[k] : BankAccount{"", "", 1, "", "", {}};
        r.bank->setText(qs(a.bank));
        r.branch->setText(qs(a.branch));
        r.number->setText(qs(a.number));
        r.holder->setText(qs(a.holder));
        int index = 0;
        for (int i = 0; i < 3; ++i)
            if (kTypes[i] == a.type)
                index = i;
        r.type->setCurrentIndex(index);
    }
    m_fixed->setText(!accounts.empty() && accounts[0].fixed ? QString::number(*accounts[0].fixed)
                                                             : QString());
}

Result<EmployeeAccounts> AccountsTab::accounts() const
{
    EmployeeAccounts out;
    for (std::size_t k = 0; k < 2; ++k) {
        const Row &r = m_rows[k];
        BankAccount a;
        a.bank = us(r.bank->text());
        a.branch = us(r.branch->text());
        a.number = us(r.number->text());
        a.holder = us(r.holder->text());
        a.type = kTypes[r.type->currentIndex() < 0 ? 0 : r.type->currentIndex()];
        if (a.bank.empty() && a.branch.empty() && a.number.empty() && a.holder.empty())
            continue;
        if (k == 0 && !us(m_fixed->text()).empty())
            a.fixed = std::stoll(us(m_fixed->text()));
        if (out.size() != k)
            return Status::error("口座2: 口座1がありません。");
        out.push_back(a);
    }
    if (out.empty()) {
        if (!us(m_fixed->text()).empty())
            return Status::error("口座1: 固定額の口座がありません。");
        return out;
    }
    if (Status s = checkAccounts(out); !s)
        return s;
    return out;
}

void AccountsTab::setReadOnly(bool on)
{
    for (const Row &r : m_rows) {
        for (QLineEdit *e : {r.bank, r.branch, r.number, r.holder})
            e->setReadOnly(on);
        r.type->setEnabled(!on);
    }
    m_fixed->setReadOnly(on);
}

} // namespace orv
