#include "screens/reports/listoutput.h"
#include "reports/qt/output.h"
#include "reports/qt/printjob.h"
#include "core/util/prompter.h"
#include "screens/reports/reportsource.h"
#include "screens/reports/tfmpreview.h"
#include "session/session.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <memory>

namespace orv {

std::optional<Status> printThroughDialog(QWidget *parent, const reports::Document &doc)
{
    QPrinter printer(QPrinter::HighResolution);
    const bool landscape = doc.paperWidthMm > doc.paperHeightMm;
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("印刷"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    reports::PrintJob job;
    job.printer = printer.printerName().toStdString();
    job.orientation = landscape ? 2 : 1;
    job.copies = std::max(1, printer.copyCount());
    job.title = doc.title;
    return reports::printDocument(doc, job);
}

void previewDocument(QWidget *parent, Session &session, const reports::Document &doc,
                     const std::function<Status(const reports::Document &)> &print,
                     const std::function<void()> &savePdf)
{
    std::unique_ptr<ReportSource> src = documentSource(doc);
    TfmPreView dlg(*src, [&session, &print, doc] {
        const Status st = print(doc);
        if (!st)
            session.ask().error(st.message());
        return st.isOk();
    }, session.previewBar, parent);
    dlg.setWindowTitle(QString::fromStdString(doc.title));
    if (savePdf)
        dlg.setPdfSaver(savePdf);
    dlg.exec();
}

bool saveToChosenFile(Prompter &ask, const std::function<QString(const QString &filter)> &choose,
                      const QString &filter, const QString &suffix,
                      const std::function<Status(const std::string &path)> &write)
{
    QString path = choose(filter);
    if (path.isEmpty())
        return false;
    if (!suffix.isEmpty() && !path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    if (const Status st = write(path.toStdString()); !st) {
        ask.error(st.message());
        return false;
    }
    return true;
}

} // namespace orv
