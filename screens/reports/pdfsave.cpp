#include "screens/reports/pdfsave.h"

#include "core/util/prompter.h"
#include "reports/qt/output.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace orv {

PdfOutput PdfOutput::system()
{
    PdfOutput o;
    o.askPath = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("PDF保存"), suggested,
                                            QStringLiteral("PDF ファイル (*.pdf)"));
    };
    o.write = [](const QString &path, const reports::Document &doc) {
        return reports::writePdf(doc, path.toStdString());
    };
    return o;
}

QString suggestedPdfPath(const QString &name)
{
    QString file = name + QStringLiteral(".pdf");
    file.replace(QLatin1Char('/'), QChar(0xFF0F));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(file);
}

bool savePdf(QWidget *parent, const PdfOutput &out, const reports::Document &doc,
             const QString &suggested, Prompter &ask)
{
    QString path = out.askPath ? out.askPath(parent, suggested) : QString();
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const Status st = out.write ? out.write(path, doc) : Status::error("PDFファイルを作成できません。");
    if (!st) {
        ask.error(st.message());
        return false;
    }
    ask.notice("PDFファイルに保存しました。");
    return true;
}

} // namespace orv
