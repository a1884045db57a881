// The folder chooser: the starting folder selected, the root going back, OK only on an existing
// folder, and making a folder inside the selected one.

#include "screens/common/tfmfolder.h"
#include "screenshot.h"
#include "scriptedprompter.h"
#include "screentest.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>

using namespace orv;

// Each test works on a fresh folder tree under m_tmp, rebuilt by init.
class FolderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_base;

    // Returns the column 0 texts of the item's direct children, in tree order.
    static QStringList childNames(QTreeWidgetItem *item)
    {
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i)
            names << item->child(i)->text(0);
        return names;
    }

private slots:
    // Runs before each test. The canonical path makes the strings match what the dialog reports.
    // The removal drops folders made or deleted by an earlier test. .company is a hidden folder on
    // the start path, and .other is a hidden folder that is not.
    void init()
    {
        m_base = QFileInfo(m_tmp.path()).canonicalFilePath() + QStringLiteral("/case");
        QDir(m_base).removeRecursively();
        QVERIFY(QDir().mkpath(m_base + QStringLiteral("/.company/Data2")));
        QVERIFY(QDir().mkpath(m_base + QStringLiteral("/.other")));
        QVERIFY(QDir().mkpath(m_base + QStringLiteral("/給与明細")));
    }

    void startsAtTheGivenFolder()
    {
        const QString start = m_base + QStringLiteral("/.company/Data2");
        TfmFolder dlg(nullptr, QStringLiteral("帳票内容の保存場所を指定"), start);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("帳票内容の保存場所を指定"));
        QCOMPARE(dlg.selectedFolder(), start);
        QCOMPARE(dlg.statusText(), QStringLiteral("ﾌｫﾙﾀﾞ：") + start);
        QCOMPARE(dlg.tree()->topLevelItem(0)->text(0), QStringLiteral("ﾏｲ ｺﾝﾋﾟｭｰﾀ"));
        // The hidden folder on the way is shown, the other hidden one is not.
        QTreeWidgetItem *base = dlg.tree()->currentItem()->parent()->parent();
        // .other is absent: a hidden folder is listed here only because it lies on the start path.
        QCOMPARE(childNames(base),
                 (QStringList{QStringLiteral(".company"), QStringLiteral("給与明細")}));

        // A start folder that is gone: its nearest existing parent.
        TfmFolder gone(nullptr, QStringLiteral("x"),
                       m_base + QStringLiteral("/給与明細/old/older"));
        // The start folder does not exist, so the selection falls back two levels to the nearest
        // existing parent.
        QCOMPARE(gone.selectedFolder(), m_base + QStringLiteral("/給与明細"));

        dlg.show();
        orvScreenshot(&dlg, QStringLiteral("tfmfolder"));
    }

    void rootGoesBackAndOkNeedsAFolder()
    {
        ScriptedPrompter ask;
        TfmFolder dlg(nullptr, QStringLiteral("x"), m_base + QStringLiteral("/給与明細"));
        dlg.setPrompter(&ask);
        // Selecting the root item leaves selectedFolder unchanged.
        dlg.tree()->setCurrentItem(dlg.tree()->topLevelItem(0));
        QCOMPARE(dlg.selectedFolder(), m_base + QStringLiteral("/給与明細"));

        // Removed behind the window's back: refused, the window stays.
        QVERIFY(QDir(m_base + QStringLiteral("/給与明細")).removeRecursively());
        dlg.btOkClick();
        QCOMPARE(ask.asked, (std::vector<std::string>{"指定フォルダはありません。"}));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(dlg.folder().isEmpty());

        QVERIFY(dlg.selectFolder(m_base));
        dlg.btOkClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.folder(), m_base);
    }

    void makesAFolderInsideTheSelectedOne()
    {
        ScriptedPrompter ask;
        TfmFolder dlg(nullptr, QStringLiteral("x"), m_base);
        dlg.setPrompter(&ask);
        // The padding spaces must be trimmed from the name of the folder that is created.
        QString answer = QStringLiteral(" 12月分 ");
        dlg.setNameAsker([&answer](QWidget *) { return answer; });
        dlg.btMakeFolderClick();
        const QString made = m_base + QStringLiteral("/12月分");
        QCOMPARE(dlg.selectedFolder(), made);
        struct stat st {
        };
        QCOMPARE(::stat(made.toLocal8Bit().constData(), &st), 0);
        // The new folder is created with owner-only permissions.
        QCOMPARE(st.st_mode & 0777, 0700u);
        QVERIFY(ask.asked.empty());

        // A name that exists, or one that is a path: refused, nothing made elsewhere.
        for (const QString &bad :
             {QStringLiteral("12月分"), QStringLiteral("../escape"), QStringLiteral("..")}) {
            answer = bad;
            QVERIFY(dlg.selectFolder(m_base));
            dlg.btMakeFolderClick();
            QCOMPARE(ask.asked.back(), std::string("フォルダー作成に失敗しました"));
        }
        // "../escape" would have landed beside the case folder.
        QVERIFY(!QFileInfo::exists(QFileInfo(m_base).absolutePath() + QStringLiteral("/escape")));
        QCOMPARE(ask.asked.size(), std::size_t(3));

        // Cancelled input box: nothing happens.
        answer.clear();
        dlg.btMakeFolderClick();
        QCOMPARE(ask.asked.size(), std::size_t(3));

        // The fourth argument false disables the make-folder button.
        TfmFolder locked(nullptr, QStringLiteral("x"), m_base, false);
        QVERIFY(!locked.findChild<QPushButton *>(QStringLiteral("btMakeFolder"))->isEnabled());
    }
};

ORV_SCREEN_TEST(FolderTest)
#include "screen_folder_test.moc"
