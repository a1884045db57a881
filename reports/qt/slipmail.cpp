#include "reports/qt/slipmail.h"

#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "platform/jpegfile.h"
#include "platform/mailaddress.h"
#include "reports/files/emlfile.h"
#include "reports/files/safename.h"
#include "reports/layout/payslips.h"
#include "reports/qt/renderer.h"

#include <QPainter>

#include <cmath>
#include <cstdio>

namespace orv::reports
{

namespace
{

Result<std::string> jpegOf(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    RgbPixels px{rgb.constBits(), rgb.width(), rgb.height(), static_cast<int>(rgb.bytesPerLine())};
    return encodeJpeg(px, kSlipJpegQuality, kSlipImageDotsPerMm);
}

} // namespace

QImage slipImage(const SlipSource &src, int slot)
{
    // The mailed slip is always the ruled one-per-sheet form.
    TOption opt = src.opt;
    opt.FormType = 0;
    const SlipSource one{src.img, src.items, opt, src.year, src.label, src.payDate, src.memo};
    const Document doc = paySlipDocument(one, {{slot, 0}});
    QImage image(kSlipImageWidth, kSlipImageHeight, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(kSlipImageDotsPerMm * 1000));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    if (!doc.pages.empty()) {
        QPainter painter(&image);
        Renderer renderer;
        renderer.drawPage(painter, doc.pages.front(), DeviceScale::forSurface(kSlipImageDotsPerMm));
    }
    return image;
}

std::string slipFileRunPart(int kikanNo, int eraYear, const RunNames &names)
{
    const std::string ki = names.SyoyoName ? "季" : "期";
    if (kikanNo == 13)
        return "夏" + ki + "賞与";
    if (kikanNo == 14)
        return "冬" + ki + "賞与";
    if (kikanNo == 15)
        return names.TokuSyoyo;
    char buf[32];
    std::snprintf(buf, sizeof buf, "給与%.2d-%.2d", eraYear, kikanNo);
    return buf;
}

std::string slipMailSubject(int kikanNo, const SlipPayDate &payDate, const RunNames &names)
{
    std::string s = eraName(payDate.eraCode) + std::to_string(payDate.eraYear) + "年";
    const std::string ki = names.SyoyoName ? "季" : "期";
    if (kikanNo == 13)
        s += " 夏" + ki + "賞与";
    else if (kikanNo == 14)
        s += " 冬" + ki + "賞与";
    else if (kikanNo == 15)
        s += " " + names.TokuSyoyo;
    else
        s += std::to_string(kikanNo) + "月分 給与";
    return s + "明細書";
}

std::vector<SlipMailOutcome> runSlipMail(const SlipSource &src, const SlipMailRun &run,
                                         const std::vector<int> &targets)
{
    std::vector<SlipMailOutcome> out;
    UniqueNames used;
    const bool mail = run.way != SlipMailWay::SaveImages;
    const int total = static_cast<int>(targets.size());
    bool stopped = false;
    for (int slot : targets) {
        SlipMailOutcome o;
        o.slot = slot;
        const TSyainRec &rec = src.img.Syain[slot];
        o.name = validText(trim(rec.Simei.view()));
        o.address = std::string(trimmedMailAddress(trimView(rec.MailAdrs.view())));
        if (stopped ||
            (run.progress && !run.progress(static_cast<int>(out.size()), total, o.name))) {
            stopped = true;
            out.push_back(std::move(o));
            continue;
        }
        if (mail && !mailAddressUsable(o.address)) {
            o.state = SlipMailOutcome::State::Skipped;
            o.reason = o.address.empty() ? kNoAddress : kUnusableAddress;
            out.push_back(std::move(o));
            continue;
        }
        const std::string stem = safeFileComponent(run.runPart + "[" + o.name + "]");
        const std::string ext = run.way == SlipMailWay::WriteEml ? ".eml" : ".jpg";
        o.file = run.folder + "/" + used.file(stem, ext);
        auto jpeg = jpegOf(slipImage(src, slot));
        Status st = jpeg ? Status::ok() : jpeg.status();
        if (st && run.way == SlipMailWay::WriteEml) {
            const std::string eml = o.file.substr(run.folder.size() + 1);
            EmlMessage m{o.address,
                         run.subject,
                         run.body,
                         run.date,
                         eml.substr(0, eml.size() - 4) + ".jpg",
                         "image/jpeg",
                         *jpeg};
            st = writeOutputFile(o.file, emlText(m));
        } else if (st) {
            st = writeOutputFile(o.file, *jpeg);
        }
        if (st && run.way == SlipMailWay::HandOver)
            st = run.handOver ? run.handOver(MailHandoff{o.address, run.subject, run.body, o.file})
                              : Status::error("メールソフトがありません");
        o.state = st ? SlipMailOutcome::State::Done : SlipMailOutcome::State::Failed;
        if (!st)
            o.reason = st.message();
        out.push_back(std::move(o));
    }
    if (run.progress && !stopped)
        run.progress(total, total, std::string());
    return out;
}

} // namespace orv::reports
