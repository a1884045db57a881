#pragma once

// What a list window does with its document: print it through the system's print dialog, show
// it in the preview, save it (or its CSV or workbook) to a file the user chooses. Failures are
// said through the session's prompter.

#include "core/util/status.h"
#include "reports/draw/document.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace orv {

class Prompter;
class Session;

// The print dialog for `doc` (the sheet turned as the document's paper is), then the job to the
// printer and copies chosen there; nullopt when the dialog was cancelled.
std::optional<Status> printThroughDialog(QWidget *parent, const reports::Document &doc);

// The preview of `doc`: its print button prints through `print` (a failure said), its PDF button
// calls `savePdf` when one is given.
void previewDocument(QWidget *parent, Session &session, const reports::Document &doc,
                     const std::function<Status(const reports::Document &)> &print,
                     const std::function<void()> &savePdf = {});

// Asks for a file through `choose` (an empty answer: cancelled), adds `suffix` when the name
// lacks it, and writes the file with `write`; its failure is said through `ask`. True when
// written.
bool saveToChosenFile(Prompter &ask, const std::function<QString(const QString &filter)> &choose,
                      const QString &filter, const QString &suffix,
                      const std::function<Status(const std::string &path)> &write);

} // namespace orv
