#pragma once

// 電子申告用ファイル（eLTAX）: the year's 給与支払報告書 as the file the municipalities' filing
// portal imports. Every check of the file is run as the window opens and again when the choice
// of municipality or 作成区分 changes; each problem is listed with the employee, the item and
// what is wrong. The file is saved only when nothing is left; 「置き換えて保存」 saves with the
// offered character replacements when those are the only problems. The same window writes the
// tax office's 退職所得の源泉徴収票 file (record 316) under the same checks, without the
// municipality choices.

#include "core/util/status.h"
#include "session/yearend/eltaxfile.h"

#include <QDialog>

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace orv {

class Session;
class YearEndWorkspace;
namespace yearend {
struct YearEndBook;
}

// Makes the file for a request (the checks included): the window's only way to the data.
using EltaxMaker = std::function<Result<EltaxOutput>(const EltaxRequest &)>;

// The maker of the year's file from the company's data: slips, payer and municipalities.
EltaxMaker eltaxMakerFor(YearEndWorkspace &ws);

// Which file the window makes: its words, the names of its items, how its bytes are made.
struct EfileForm {
    QString title, intro, fileFilter;
    std::string fileName;   // offered in the save dialog
    QString who = QStringLiteral("社員"); // the heading of the people's column
    QString emptyText;      // no line to write
    QString fixText;        // where the problems are mended
    QString savedHint;      // after 保存しました
    const std::vector<exchange::EltaxItem> *layout = nullptr;
    std::function<Result<std::string>(const exchange::EltaxFile &)> bytes;
    bool municipalities = false; // the 提出先 and 作成区分 choices
    int helpContext = 0;         // the manual's section (0: the window's own page)
};
// The 給与支払報告書 file for the municipalities' portal.
EfileForm eltaxForm(int year);
// The 退職所得の源泉徴収票 file (record 316) for the tax office, and its maker from the year's
// saved 退職金 payments (the function `retirement efile` writes with).
EfileForm retirementEfileForm(int year);
EltaxMaker retirementEfileMakerFor(Session &session, int year);

class TfmEltaxCheck : public QDialog {
    Q_OBJECT
public:
    // `cities`: the municipality codes and names offered besides 「すべての市区町村」.
    TfmEltaxCheck(int year, EltaxMaker make,
                  std::vector<std::pair<std::string, std::string>> cities,
                  QWidget *parent = nullptr);
    TfmEltaxCheck(int year, EltaxMaker make, EfileForm form,
                  std::vector<std::pair<std::string, std::string>> cities = {},
                  QWidget *parent = nullptr);

    enum Column { ColWho, ColItem, ColProblem, ColCount };
    QTableWidget *grid() const { return grProblems; }
    QLabel *messageLabel() const { return lbMessage; }
    QPushButton *saveButton() const { return btSave; }
    QPushButton *replaceButton() const { return btReplace; }
    QComboBox *cityBox() const { return cbCity; }
    QCheckBox *bothBox() const { return ckBoth; }
    // The file name the save asks for; replaceable in tests.
    std::function<QString(const QString &suggested)> chooseFile;
    // The path of the last file saved (empty when none).
    QString saved() const { return m_saved; }

public slots:
    void recheck();
    void btSaveClick();
    void btReplaceClick();

private:
    EltaxRequest request(bool replace) const;
    void save(bool replace);

    int m_year;
    EltaxMaker m_make;
    EfileForm m_form;
    QString m_saved;
    QComboBox *cbCity;
    QCheckBox *ckBoth;
    QTableWidget *grProblems;
    QLabel *lbMessage;
    QPushButton *btSave, *btReplace, *btClose;
};

} // namespace orv
