// The main window's exchange commands: the employee CSV file out and in, and the work-report
// files of the sibling program.
#include "screens/main/tfmmain.h"

#include "core/exchange/employeecsv.h"
#include "core/exchange/workreport.h"
#include "core/syslog/syslog.h"
#include "core/util/fileio.h"
#include "settings/inifile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace orv
{

namespace
{

const QString kCsvFilter = QStringLiteral("CSVファイル (*.csv *.CSV);;全てのファイル (*)");
const QString kKinmuFilter = QStringLiteral("勤務報告データ (*.[kK][nN][mM])");

QString startIn(const QString &last)
{
    return !last.isEmpty() && QDir(last).exists() ? last : QDir::homePath();
}

// The folder a dialog of `key` last used, kept in the company's settings ([Option] CsvDir,
// KinmuDir) so that the next run starts there too.
QString lastDir(const Session &s, QString &cached, const char *key)
{
    if (cached.isEmpty())
        cached = QString::fromStdString(IniFile::load(s.corpIni).readString("Option", key));
    return startIn(cached);
}

void rememberDir(const Session &s, QString &cached, const char *key, const QString &file)
{
    const QString dir = QFileInfo(file).absolutePath();
    if (dir == cached)
        return;
    cached = dir;
    // A folder the settings file cannot hold is simply not remembered.
    (void)IniFile::writeString(s.corpIni, "Option", key, dir.toStdString());
}

} // namespace

void TfmMain::mnCsvWriteClick()
{
    if (m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                            kCsvExportConfirm) != Prompter::Answer::Yes)
        return;
    const QString caption = QStringLiteral("社員情報のCSVファイル出力");
    const QString file =
        chooseSaveFile ? chooseSaveFile(caption, lastDir(m_session, m_csvDir, "CsvDir"), kCsvFilter)
                       : QFileDialog::getSaveFileName(
                             this, caption, lastDir(m_session, m_csvDir, "CsvDir"), kCsvFilter);
    if (file.isEmpty())
        return;
    rememberDir(m_session, m_csvDir, "CsvDir", file);
    if (Status s =
            writeOutputFile(file.toStdString(), employeeCsv(*m_session.img, m_session.fileYear()));
        !s) {
        m_session.ask().error(s.message());
        return;
    }
    m_session.ask().information("指定ファイルに出力しました。");
}

void TfmMain::mnCsvReadClick()
{
    if (m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                            kCsvImportConfirm) != Prompter::Answer::Yes)
        return;
    const QString caption = QStringLiteral("社員情報のCSVファイル読込");
    const QString file =
        chooseOpenFile ? chooseOpenFile(caption, lastDir(m_session, m_csvDir, "CsvDir"), kCsvFilter)
                       : QFileDialog::getOpenFileName(
                             this, caption, lastDir(m_session, m_csvDir, "CsvDir"), kCsvFilter);
    if (file.isEmpty())
        return;
    rememberDir(m_session, m_csvDir, "CsvDir", file);
    auto bytes = readInputFile(file.toStdString(), kEmployeeCsvLimit);
    if (!bytes) {
        m_session.ask().error(std::string(kCsvCannotOpen) + "\r" + bytes.message());
        return;
    }
    auto r = importEmployeeCsv(*m_session.img, *bytes, m_session.ask(), m_session.fileYear());
    if (!r) {
        m_session.ask().error(r.message());
        return;
    }
    if (r->nextMonthWarning)
        m_session.ask().warning(kNextMonthExists);
    if (r->withoutLevyAndBirth)
        m_session.ask().warning(kCsvWithoutLevyAndBirth);
    for (std::size_t i = 0; i < r->added.size() + r->changed.size(); ++i)
        if (Status s =
                m_session.sysLog(i < r->added.size() ? kLogEmployeeAdded : kLogEmployeeChanged);
            !s) {
            m_session.ask().error(s.message());
            break;
        }
    m_session.ask().information(std::to_string(r->count) + "件のデータで社員情報を更新しました。");
    if (r->count > 0) {
        m_session.recalcAllAsk();
        rebuildList(true);
        m_model->setAllChecked(true);
    }
    updateButtons();
}

void TfmMain::mnReadKinmuClick()
{
    if (m_session.img->isBonus())
        return;
    if (!m_kinmuNoticeShown) {
        m_kinmuNoticeShown = true;
        m_session.ask().information(kWorkReportNotice);
    }
    const QString caption = QStringLiteral("読み込む勤務報告データを指定して下さい。");
    const QStringList files =
        chooseOpenFiles
            ? chooseOpenFiles(caption, lastDir(m_session, m_kinmuDir, "KinmuDir"), kKinmuFilter)
            : QFileDialog::getOpenFileNames(
                  this, caption, lastDir(m_session, m_kinmuDir, "KinmuDir"), kKinmuFilter);
    if (files.isEmpty())
        return;
    rememberDir(m_session, m_kinmuDir, "KinmuDir", files.front());
    const CalcContext ctx = m_session.calcContext();
    for (const QString &f : files) {
        // A file that cannot be applied whole is reported and skipped; the others go on.
        auto slot = importWorkReport(*m_session.img, f.toStdString(), ctx);
        if (!slot)
            m_session.ask().error(slot.message());
    }
    rebuildList(true);
    updateButtons();
}

} // namespace orv
