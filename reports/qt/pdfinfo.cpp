#include "reports/qt/pdfinfo.h"

#include <QRegularExpression>

namespace orv::reports {
namespace {

// A PDF text string: UTF-16BE with its byte order mark, in hex.
QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + ">";
}

} // namespace

bool appendPdfInfo(QByteArray &pdf, const PdfInfo &info)
{
    const qsizetype start = pdf.lastIndexOf("startxref");
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    if (start < 0 || trailerAt < 0 || trailerAt > start)
        return false;
    bool ok = false;
    const qint64 previous =
        pdf.mid(start + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, start - trailerAt));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const QRegularExpressionMatch root =
        QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    if (!size.hasMatch() || !root.hasMatch())
        return false;
    const int object = size.captured(1).toInt();

    QByteArray update;
    if (!pdf.endsWith('\n'))
        update += '\n';
    const qsizetype objectAt = pdf.size() + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<";
    const std::pair<const char *, const QString *> entries[] = {{"/Title", &info.title},
                                                                {"/Author", &info.author},
                                                                {"/Creator", &info.creator},
                                                                {"/Producer", &info.producer}};
    for (const auto &[key, value] : entries)
        if (!value->isEmpty())
            update += QByteArray("\n") + key + " " + textString(*value);
    update += "\n>>\nendobj\n";
    const qsizetype xrefAt = pdf.size() + update.size();
    update += "xref\n" + QByteArray::number(object) + " 1\n" +
              QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<< /Size " + QByteArray::number(object + 1) + " /Root " +
              root.captured(1).toLatin1() + " /Info " + QByteArray::number(object) +
              " 0 R /Prev " + QByteArray::number(previous) + " >>\nstartxref\n" +
              QByteArray::number(xrefAt) + "\n%%EOF\n";
    pdf += update;
    return true;
}

} // namespace orv::reports
