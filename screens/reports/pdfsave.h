#pragma once

// Saving a document as a PDF file from a preview: the file asked for in a save dialog (which
// asks before replacing a file), written whole, and said so.

#include "core/util/status.h"
#include "reports/draw/document.h"

#include <QString>

#include <functional>

class QWidget;

namespace orv {

class Prompter;

struct PdfOutput {
    // The save dialog: the chosen path, empty when cancelled.
    std::function<QString(QWidget *parent, const QString &suggested)> askPath;
    std::function<Status(const QString &path, const reports::Document &doc)> write;
    // The save dialog and the PDF writer.
    static PdfOutput system();
};

// `name` (a '/' in it becomes '／') with ".pdf" in the user's documents folder (the home folder
// when there is none).
QString suggestedPdfPath(const QString &name);

// Asks where to save `doc` and writes it; ".pdf" is added when the name lacks it. An error or
// "PDFファイルに保存しました。" is said through `ask`. True when the file was written.
bool savePdf(QWidget *parent, const PdfOutput &out, const reports::Document &doc,
             const QString &suggested, Prompter &ask);

// What 印刷実行 says while no printer is installed.
inline constexpr const char kNoPrinterNote[] =
    "プリンタがインストールされていないため印刷できません。「PDF保存」でPDFファイルに保存できます。";

} // namespace orv
