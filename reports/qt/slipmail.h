#pragma once

// Pay slips as JPEG images, saved to a folder, written into .eml messages, or handed to the mail
// program one employee at a time. The image is the upper slip of the one-per-sheet A4 form
// (ruled form and data) whatever form the settings choose, 1050 x 740 pixels at 5 pixels per
// millimetre, baseline JPEG of quality 90: nothing depends on a printer. Needs a
// QGuiApplication (offscreen is enough).

#include "core/util/status.h"
#include "platform/mailhandoff.h"
#include "reports/model/payslip.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace orv::reports
{

inline constexpr double kSlipImageDotsPerMm = 5.0;
inline constexpr int kSlipImageWidth = 1050; // 210 mm
inline constexpr int kSlipImageHeight = 740; // 148 mm
inline constexpr int kSlipJpegQuality = 90;

// The slip of `slot` as the image mailed (white behind it).
QImage slipImage(const SlipSource &src, int slot);

// The run's part of the image file names: "給与08-04" (era year and period) for salary runs,
// "夏季賞与"/"冬期賞与" or the special bonus's name for bonus runs.
std::string slipFileRunPart(int kikanNo, int eraYear, const RunNames &names);
// The message subject: the pay date's era and year, then "4月分 給与明細書",
// " 夏季賞与明細書", " 冬期賞与明細書" or " " + the special bonus's name + "明細書"
// ("令和8年4月分 給与明細書").
std::string slipMailSubject(int kikanNo, const SlipPayDate &payDate, const RunNames &names);

enum class SlipMailWay {
    SaveImages, // one JPEG file per employee in the folder, kept
    WriteEml,   // one .eml message per employee in the folder, the image inside it
    HandOver,   // the image in the folder (a private one), handed to the mail program
};

struct SlipMailRun {
    SlipMailWay way = SlipMailWay::SaveImages;
    std::string folder;  // existing folder the files go to
    std::string runPart; // slipFileRunPart
    std::string subject; // UTF-8
    std::string body;    // UTF-8
    std::string date;    // the .eml Date header (RFC 5322)
    // HandOver: hands one message over; an error fails that employee only.
    std::function<Status(const MailHandoff &)> handOver;
    // Called before each employee (done so far, all, the name); false stops the run there.
    std::function<bool(int done, int total, const std::string &name)> progress;
};

struct SlipMailOutcome {
    enum class State { Done, Skipped, Failed, NotRun };
    int slot = 0;
    std::string name;    // UTF-8
    std::string address; // as stored (trimmed)
    State state = State::NotRun;
    std::string file;   // the image or message written
    std::string reason; // Skipped and Failed: why
};

// Runs over the slots `targets` in order. The file of an employee is "<run part>[<name>].jpg"
// (".eml"), made safe as one file name and unique within the run. Mail ways skip an employee whose
// address is unusable (mailAddressUsable) before anything is written for them. Every write
// and hand-over is checked; a failure is that employee's outcome and the run goes on.
std::vector<SlipMailOutcome> runSlipMail(const SlipSource &src, const SlipMailRun &run,
                                         const std::vector<int> &targets);

// The reasons given for an employee the mail skips: no address stored, or one that is malformed.
inline constexpr const char *kNoAddress = "メールアドレスが登録されていません";
inline constexpr const char *kUnusableAddress = "メールアドレスが正しくありません";

} // namespace orv::reports
