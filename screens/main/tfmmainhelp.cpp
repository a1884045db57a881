// The main window's help menu: the manual, the about box, and the commands that reach the
// maker's site (version check, table update, FAQ), the support mail and the installation folder.
#include "screens/main/tfmmain.h"

#include "core/util/dates.h"
#include "core/util/fileio.h"
#include "platform/http.h"
#include "platform/machineinfo.h"
#include "reports/qt/printjob.h"
#include "screens/common/backgroundtask.h"
#include "screens/help/helpdesk.h"
#include "screens/help/tfmabout.h"
#include "update/onlineupdate.h"
#include "update/version.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>

namespace orv
{

void TfmMain::mnHelpContentsClick() { m_help->showContents(); }
void TfmMain::mnHelpKeywordClick() { m_help->showKeywords(); }

void TfmMain::mnAboutClick()
{
    TfmAbout about(m_session.tables, this);
    about.exec();
}

void TfmMain::mnInstallDirClick()
{
    m_session.ask().information(std::string(kInstallDirMessage) + m_session.loc.ProgDir +
                                "\n\nデータの保存先: " + m_session.loc.BaseDir);
}

namespace
{

// The site's version file, fetched in the background; nullopt when the user cancelled.
std::optional<Result<VersionInfo>> fetchInBackground(QWidget *parent)
{
    std::optional<Result<VersionInfo>> info;
    const std::string site = updateSite();
    const bool finished = runInBackground(
        parent, QStringLiteral("サイトに接続しています。"),
        [&](const std::atomic<bool> &cancelled) {
            HttpOptions o;
            o.progress = [&](std::uint64_t, std::uint64_t) { return !cancelled; };
            info = fetchVersionInfo(site, o);
        });
    if (!finished)
        return std::nullopt;
    return info;
}

} // namespace

void TfmMain::mnVersionCheckClick()
{
    Prompter &ask = m_session.ask();
    // With Ctrl held the running version counts as 0.00, so that any published one is newer.
    const bool forced = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    auto fetched = fetchInBackground(this);
    if (!fetched)
        return;
    auto &info = *fetched;
    auto check = info ? checkVersion(*info, forced ? "0.00" : "") : Result<VersionCheck>(info.status());
    if (!check) {
        ask.error(kNoInfoMessage);
        return;
    }
    if (!check->newer) {
        ask.information(kNewestMessage);
        return;
    }
    // Nothing is downloaded or run: the release page tells what changed and how to update.
    std::string text = newerVersionMessage(*check, installedFromPackage(m_session.loc.ProgDir));
    if (check->page.empty()) {
        ask.information(text);
        return;
    }
    if (ask.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                text + "\n\n変更内容のページを開きますか？") == Prompter::Answer::Yes)
        openUrl(check->page);
}

void TfmMain::mnTableUpdateClick()
{
    Prompter &ask = m_session.ask();
    auto fetched = fetchInBackground(this);
    if (!fetched)
        return;
    auto &info = *fetched;
    if (!info) {
        ask.error(kNoConnectionMessage);
        return;
    }
    if (m_session.periodOpen &&
        m_session.unsavedChanges(false, true, ask) == Prompter::Answer::Yes) {
        ask.warning("変更がある場合はデータファイルを更新できません。\n先にデータ保存を行って下さい。");
        return;
    }
    const std::string date = info->TableDate.empty() ? "(不明)" : info->TableDate;
    if (ask.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                "公開中のデータファイルの作成日付は" + date + "です。\nデータファイルを更新しますか？") !=
        Prompter::Answer::Yes)
        return;

    // Modal: nothing else can be done in the program while the tables are fetched.
    QProgressDialog progress(QStringLiteral("データファイルをダウンロード中です。"),
                             QStringLiteral("キャンセル"), 0, 1, this);
    progress.setObjectName(QStringLiteral("fmTableProgress"));
    progress.setWindowTitle(QStringLiteral("データファイル更新"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.show();
    auto onProgress = [&](int done, int total) {
        if (total > 0) {
            progress.setMaximum(total);
            progress.setValue(done);
        }
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    // A year whose pay has been saved is replaced only when the user agrees.
    auto mayReplace = [&](int year) {
        if (m_session.dataDir.empty() || !fileExists(m_session.dataDir + yearFileNameForYear(year)))
            return true;
        return ask.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                       std::to_string(year) + "年のデータが保存されています。\n" +
                           std::to_string(year) + "年の表データを新しいものに置き換えますか？") ==
               Prompter::Answer::Yes;
    };
    auto result = updateTables(updateSite(), m_session.loc.BaseDir + "tables", mayReplace, onProgress);
    const bool cancelled = progress.wasCanceled();
    progress.close();
    if (!result) {
        if (!cancelled)
            ask.error(result.message());
        return;
    }
    bool any = false;
    std::string kept;
    for (const YearOutcome &y : result->years) {
        any = any || y.installed;
        if (!y.installed && y.why != "declined")
            kept += "\n" + std::to_string(y.year) + ": " + y.why;
    }
    any = any || (result->banks && result->banks->installed);
    if (!any) {
        // Nothing changed: say why (an older or the same pack than the one installed).
        if (!kept.empty())
            ask.information("表データは変更していません。" + kept);
        return;
    }
    // The new tables are read at the next start.
    ask.information(kTablesUpdatedMessage);
    m_ending = true;
    close();
}

void TfmMain::mnFaqClick()
{
    auto fetched = fetchInBackground(this);
    if (!fetched)
        return;
    if (!*fetched) {
        m_session.ask().error(kNoConnectionMessage);
        return;
    }
    openUrl(faqUrl());
}

std::string TfmMain::supportMailUrl() const
{
    std::string body = "【動作情報】OS=" + osName() + "、HDD=" + m_session.loc.BaseDir + "[" +
                       fileSystemOf(m_session.loc.BaseDir) + "]、PRN=" + reports::defaultPrinter();
    bool seq = false;
    for (int i = 1; i <= kSlots; ++i)
        seq = seq || (SlotInUse(*m_session.img, i) && m_session.img->Syain[i].SeqNo != 0);
    if (seq)
        body += "、連番変更";
    return "mailto:" + percentEncode(supportMailbox()) + "?subject=" +
           percentEncode("カナリエ Ver" + progVerStr() + "について") + "&body=" + percentEncode(body);
}

void TfmMain::mnSupportMailClick()
{
    if (!openUrl(supportMailUrl()))
        m_session.ask().error("メールソフトを起動できませんでした。\r"
                              "既定のメールソフト（Thunderbird など）を設定するか、下記のアドレスに"
                              "直接お問い合わせ下さい。\r\r" +
                              supportMailbox());
}

} // namespace orv
