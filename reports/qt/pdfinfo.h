#pragma once

// The document information of a PDF as Qt writes it (a classic cross-reference table): the
// properties Qt offers no setter for are added as an incremental update.

#include <QByteArray>
#include <QString>

namespace orv::reports {

struct PdfInfo {
    QString title;
    QString author;
    QString creator;
    QString producer;
};

// Appends to `pdf` a new information dictionary with the four entries (the empty ones left out),
// a cross-reference section for it and a trailer that names it and points back to the previous
// one; the earlier bytes stay as they are. False, with `pdf` unchanged, when the file does not
// end in a trailer and startxref that can be read.
bool appendPdfInfo(QByteArray &pdf, const PdfInfo &info);

} // namespace orv::reports
