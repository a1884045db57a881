/*
 * Shared helpers for the declaration window's forms: they turn dates into text and back, normalise
 * a typed 個人番号, build the disability and nonresident-reason choice boxes, and make the housing
 * field keys and the age label. They keep no state. A typed date goes through parseDate, and
 * dateText turns the result back into the "YYYY-MM-DD" text that showDateBack writes into the
 * field.
 */
#include "screens/yearend/declarationform.h"

#include "core/yearend/declaration.h"
#include "screens/masters/eradate.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdio>

namespace orv::declarationform {

QString dateText(const Date &d)
{
    if (!d.year)
        return {};
    return QString::asprintf("%04d-%02d-%02d", d.year, d.month, d.day);
}

std::optional<Date> parseDate(const QString &text)
{
    Date d;
    char tail = 0;
    const QByteArray b = text.trimmed().toLatin1();
    // sscanf returns 3 only when nothing follows the day, because a trailing character fills tail
    // and makes the count 4. Kanji become '?' in Latin-1, so era forms fall through to
    // parseEraDate with the original text.
    if (std::sscanf(b.constData(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) == 3 &&
        isValidDate(d))
        return d;
    return parseEraDate(text);
}

void showDateBack(QLineEdit *e)
{
    if (const auto d = parseDate(e->text()); d && e->text() != dateText(*d))
        e->setText(dateText(*d));
}

QComboBox *disabilityBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems({QStringLiteral("なし"), QStringLiteral("一般の障害者"), QStringLiteral("特別障害者")});
    return c;
}

std::optional<std::string> readMyNo(const QString &typed)
{
    QString t = typed.trimmed();
    t.remove(QLatin1Char(' ')).remove(QChar(0x3000)).remove(QLatin1Char('-'));
    if (t.isEmpty())
        return std::nullopt;
    return t.toStdString();
}

QComboBox *reasonBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems({QString(), QStringLiteral("留学"), QStringLiteral("障害者"), QStringLiteral("送金")});
    c->setToolTip(QStringLiteral("国外に住む30歳以上70歳未満の親族が扶養控除の対象になる理由（留学・障害者・"
                                 "生活費又は教育費の年38万円以上の送金）"));
    return c;
}

QString housingKey(int row, const char *what)
{
    return QStringLiteral("Housing%1.%2").arg(row + 1).arg(QLatin1String(what));
}

QString ageText(const std::optional<Date> &birth, int year)
{
    if (!birth)
        return {};
    return QStringLiteral("%1歳（%2年12月31日）").arg(yearend::ageAtYearEnd(*birth, year)).arg(year);
}

} // namespace orv::declarationform
