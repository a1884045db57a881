/*
 * Reads and writes the fixed-size yearly file, which is a header record followed by one block per
 * period at blockOffset(k). Reads go through readParts and preadSome, which refuse any file whose
 * size is not kYearFileSize. fillImage then moves a block's zero-based slot arrays into the
 * image's one-based ones. Writes go through writeHeadAndBlocks, which reads the whole existing
 * file, overlays the header and the chosen blocks, and replaces the file in one writeFileAtomic
 * call. Saving keeps the Sime flags as the file has them, and saving and deleting refuse closed
 * periods. New periods are seeded from the month before, from the previous year's December, or
 * from a chosen reference.
 */
#include "core/yearfile/yearfile.h"
#include "core/yearfile/periodsave.h"

#include "core/util/fileio.h"
#include "core/util/sjis.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <type_traits>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

// These checks pin the on-disk layout: block size, field offsets and total file size. A change in
// any record's size then fails the build instead of silently shifting the file format.
static_assert(sizeof(TPeriodBlock) == kBlockSize);
static_assert(offsetof(TPeriodBlock, Syain) == 1384);
static_assert(offsetof(TPeriodBlock, Kintai) == 46384);
static_assert(offsetof(TPeriodBlock, Sikyu) == 64384);
static_assert(offsetof(TPeriodBlock, Koujo) == 77704);
static_assert(kYearFileSize == 1349288);

// Slot i of the image is element i − 1 of the block, because the image counts slots from 1.
// imageToBlock below does the exact reverse mapping.
void blockToImage(const TPeriodBlock &b, PayImage &img)
{
    img.Kihon = b.Kihon;
    for (int i = 1; i <= kSlots; ++i) {
        img.Syain[i] = b.Syain[i - 1];
        img.Kintai[i] = b.Kintai[i - 1];
        img.Sikyu[i] = b.Sikyu[i - 1];
        img.Koujo[i] = b.Koujo[i - 1];
    }
}

void imageToBlock(const PayImage &img, TPeriodBlock &b)
{
    b.Kihon = img.Kihon;
    for (int i = 1; i <= kSlots; ++i) {
        b.Syain[i - 1] = img.Syain[i];
        b.Kintai[i - 1] = img.Kintai[i];
        b.Sikyu[i - 1] = img.Sikyu[i];
        b.Koujo[i - 1] = img.Koujo[i];
    }
}

// Groups digits in threes from the right for the size message. A comma goes before index i when
// the count of digits from i onward is a multiple of three. For example, 1349288 puts commas
// before the "3" (6 left) and the "2" (3 left), giving "1,349,288".
std::string withSeparators(std::uint64_t n)
{
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Reads up to `size` bytes at `offset`; returns how many the file held.
Result<std::size_t> preadSome(int fd, const std::string &path, std::size_t offset, void *dest,
                              std::size_t size)
{
    auto *out = static_cast<char *>(dest);
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so the loop continues from where it stopped. EINTR
    // retries the call. A 0 return (end of file) ends the loop early, so the caller can compare
    // the count with what it wanted.
    while (done < size) {
        ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::error(ioErrorMessage(path, "ファイルを読み込めません。", errno));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Reads the header and (optionally) block k of a yearly file of the right size; a file of any
// other size is refused with the size message before anything is read.
Status readParts(const std::string &path, int k, THeadRec *head, TPeriodBlock *block)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Status::error(ioErrorMessage(path, "ファイルを開けません。", errno));
    struct stat st;
    Status s;
    if (::fstat(fd, &st) != 0)
        s = Status::error(ioErrorMessage(path, "ファイルを読み込めません。", errno));
    else if (static_cast<std::uint64_t>(st.st_size) != kYearFileSize)
        s = Status::error(yearFileSizeMessage(path, static_cast<std::uint64_t>(st.st_size)));
    // A failed fstat or a wrong size is kept in s, and every part is then skipped, so the
    // descriptor is still closed before returning. A part whose destination is null is never read.
    // With k of 0 the block part gets offset 0 but is read only if a block pointer was passed.
    struct Part {
        std::size_t offset;
        void *dest;
        std::size_t size;
    } parts[] = {{0, head, sizeof(THeadRec)}, {k > 0 ? blockOffset(k) : 0, block, kBlockSize}};
    for (const Part &p : parts) {
        if (!s || !p.dest)
            continue;
        auto got = preadSome(fd, path, p.offset, p.dest, p.size);
        if (!got)
            s = got.status();
        else if (*got != p.size) // cut short while we read
            s = Status::error(yearFileSizeMessage(path, p.offset + *got));
    }
    ::close(fd);
    return s;
}

Status readBlock(const std::string &path, int k, TPeriodBlock &b)
{
    return readParts(path, k, nullptr, &b);
}

bool validPeriod(int k) { return k >= 1 && k <= kPeriods; }

Status badPeriod(int k)
{
    return Status::error("期間番号が正しくありません（" + std::to_string(k) + "）。1〜15を指定してください。");
}

// Compares the raw object bytes, padding included, so two records are equal only when every stored
// byte matches. periodChanged normalizes names before relying on this.
template <typename T>
bool sameBytes(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Writes header and (optionally) block k into the file, keeping every other byte. A file of
// the wrong size is refused: completing it would hide the damage. Nothing beyond the format's
// size is read.
Status writeHeadAndBlocks(const std::string &path, const THeadRec &head,
                          const std::vector<std::pair<int, const TPeriodBlock *>> &blocks)
{
    std::string bytes;
    if (fileExists(path)) {
        // Asks for one byte more than the format size. A file that is too long then shows up as a
        // size mismatch instead of being cut to size.
        auto old = readFileUpTo(path, kYearFileSize + 1);
        if (!old)
            return old.status();
        if (old->size() != kYearFileSize) {
            // The read stops at kYearFileSize + 1 bytes, so the message prefers the real size from
            // stat. It falls back to the count read only if stat fails.
            struct stat st;
            std::uint64_t size = ::stat(path.c_str(), &st) == 0
                                     ? static_cast<std::uint64_t>(st.st_size)
                                     : old->size();
            return Status::error(yearFileSizeMessage(path, size));
        }
        bytes = std::move(*old);
    } else {
        // A file that does not exist yet starts as all zero bytes, so every block not passed in
        // stays zeroed.
        bytes.assign(kYearFileSize, '\0');
    }
    std::memcpy(bytes.data(), &head, sizeof head);
    // Blocks are copied in the order given. If the same period appears twice, the later block
    // overwrites the earlier one.
    for (const auto &[k, block] : blocks)
        std::memcpy(bytes.data() + blockOffset(k), block, sizeof *block);
    return writeFileAtomic(path, bytes);
}

// With a null block only the header is written and k is ignored. Every block byte of the file is
// kept.
Status writeHeadAndBlock(const std::string &path, const THeadRec &head, int k,
                         const TPeriodBlock *block)
{
    if (!block)
        return writeHeadAndBlocks(path, head, {});
    return writeHeadAndBlocks(path, head, {{k, block}});
}

} // namespace

// An existing file is left untouched and reported as ok without clearing img. Otherwise the image
// is cleared and a zero-filled file of full size is written. run records the path with
// CreatedSaved false, and SavePeriod sets it true once a period of that file is saved.
Status CreateYearFile(const std::string &path, PayImage &img, YearFileRun &run)
{
    if (fileExists(path))
        return Status::ok();
    clearRecord(img.Head);
    img.clearPeriod();
    Status s = writeFileAtomic(path, std::string(kYearFileSize, '\0'));
    if (!s)
        return s;
    run.CreatedFile = path;
    run.CreatedSaved = false;
    return Status::ok();
}

std::string yearFileSizeMessage(const std::string &path, std::uint64_t size)
{
    return ioErrorMessage(path,
                          "データファイルの大きさが正しくありません（" + withSeparators(size) +
                              " バイト。正しい大きさは " + withSeparators(kYearFileSize) +
                              " バイトです）。",
                          0);
}

// Reads into a local record, so head is unchanged when the read fails.
Status readYearHead(const std::string &path, THeadRec &head)
{
    THeadRec h;
    Status s = readParts(path, 0, &h, nullptr);
    if (s)
        head = h;
    return s;
}

// An invalid k is rejected before the file is looked at. A file that does not exist counts as not
// closed rather than as an error.
Result<bool> isPeriodClosed(const std::string &path, int k)
{
    if (!validPeriod(k))
        return badPeriod(k);
    if (!fileExists(path))
        return false;
    THeadRec head;
    if (Status s = readYearHead(path, head); !s)
        return s;
    return static_cast<bool>(head.Sime[k - 1]);
}

// Closing a period needs its Sakusei flag, so an unsaved period cannot be closed. Returns false
// without writing when the flag is already as asked. Returns true after rewriting only the header.
Result<bool> setPeriodClosed(const std::string &path, int k, bool closed)
{
    if (!validPeriod(k))
        return badPeriod(k);
    THeadRec head;
    if (Status s = readYearHead(path, head); !s)
        return s;
    if (closed && !head.Sakusei[k - 1])
        return Status::error(kCloseUnsavedRefused);
    if (static_cast<bool>(head.Sime[k - 1]) == closed)
        return false;
    head.Sime[k - 1] = closed;
    if (Status s = writeHeadAndBlock(path, head, 0, nullptr); !s)
        return s;
    return true;
}

namespace {

// After the copy, a non-blank mail address longer than 48 bytes is cut to 48 with CutBytes.
// KikanNo is set to the period that was read.
void fillImage(const THeadRec &head, const TPeriodBlock &block, int k, PayImage &img)
{
    img.Head = head;
    blockToImage(block, img);
    img.KikanNo = k;
    for (int i = 1; i <= kSlots; ++i) {
        auto &adrs = img.Syain[i].MailAdrs;
        if (!trimView(adrs.view()).empty() && adrs.view().size() > 48)
            adrs.set(CutBytes(adrs.view(), 48));
    }
}

} // namespace

// Keeps the raw header and block, so storedToImage can build an image later without reading the
// file again.
Status readStoredPeriod(const std::string &path, int k, StoredPeriod &out)
{
    if (!validPeriod(k))
        return badPeriod(k);
    return readParts(path, k, &out.Head, &out.Block);
}

void storedToImage(const StoredPeriod &p, int k, PayImage &img) { fillImage(p.Head, p.Block, k, img); }

Status OpenPeriod(const std::string &path, int k, PayImage &img)
{
    if (!validPeriod(k))
        return badPeriod(k);
    // Both are read whole or the opening fails: no need to clear them first.
    static_assert(std::is_trivially_default_constructible_v<THeadRec> &&
                  std::is_trivially_default_constructible_v<TPeriodBlock>);
    auto head = std::make_unique_for_overwrite<THeadRec>();
    auto block = std::make_unique_for_overwrite<TPeriodBlock>();
    if (Status s = readParts(path, k, head.get(), block.get()); !s)
        return s;
    // img is touched only after both reads succeed, so a failed open leaves the caller's image as
    // it was.
    fillImage(*head, *block, k, img);
    return Status::ok();
}

// Reads the header and then every block through one descriptor, reusing a single block buffer.
// images must hold kPeriods entries, and images[k − 1] receives period k. The loop stops at the
// first error, so images before it are filled and later ones are left untouched.
Status OpenAllPeriods(const std::string &path, PayImage *images)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Status::error(ioErrorMessage(path, "ファイルを開けません。", errno));
    auto head = std::make_unique<THeadRec>();
    auto block = std::make_unique<TPeriodBlock>();
    struct stat st;
    Status s;
    if (::fstat(fd, &st) != 0)
        s = Status::error(ioErrorMessage(path, "ファイルを読み込めません。", errno));
    else if (static_cast<std::uint64_t>(st.st_size) != kYearFileSize)
        s = Status::error(yearFileSizeMessage(path, static_cast<std::uint64_t>(st.st_size)));
    for (int k = 0; s && k <= kPeriods; ++k) {
        const std::size_t offset = k ? blockOffset(k) : 0;
        void *dest = k ? static_cast<void *>(block.get()) : static_cast<void *>(head.get());
        const std::size_t size = k ? kBlockSize : sizeof(THeadRec);
        auto got = preadSome(fd, path, offset, dest, size);
        if (!got)
            s = got.status();
        else if (*got != size) // cut short while we read
            s = Status::error(yearFileSizeMessage(path, offset + *got));
        else if (k)
            fillImage(*head, *block, k, images[k - 1]);
    }
    ::close(fd);
    return s;
}

// Unlike OpenPeriod, the file size is not checked. Both buffers are zeroed first, so whatever a
// short file lacks reads as zero bytes. The caller judges what was recovered from fileSize,
// headComplete and periodBytes.
Result<RescuedPeriod> OpenPeriodReadOnly(const std::string &path, int k, PayImage &img)
{
    if (!validPeriod(k))
        return badPeriod(k);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Status::error(ioErrorMessage(path, "ファイルを開けません。", errno));
    RescuedPeriod r;
    struct stat st;
    if (::fstat(fd, &st) == 0)
        r.fileSize = static_cast<std::uint64_t>(st.st_size);
    auto head = std::make_unique<THeadRec>();
    auto block = std::make_unique<TPeriodBlock>();
    std::memset(static_cast<void *>(head.get()), 0, sizeof *head);
    std::memset(static_cast<void *>(block.get()), 0, sizeof *block);
    auto gotHead = preadSome(fd, path, 0, head.get(), sizeof *head);
    // The block is read only when the header read did not fail. A header that came back short
    // still lets the block be read.
    auto gotBlock = gotHead ? preadSome(fd, path, blockOffset(k), block.get(), sizeof *block)
                            : Result<std::size_t>(gotHead.status());
    ::close(fd);
    if (!gotBlock)
        return gotBlock.status();
    r.headComplete = *gotHead == sizeof *head;
    r.periodBytes = *gotBlock;
    fillImage(*head, *block, k, img);
    return r;
}

// An invalid period or a failed read counts as Changed. Callers therefore treat an unreadable file
// as a reason to save or ask.
Change periodChanged(const std::string &path, const PayImage &img)
{
    int k = img.KikanNo;
    if (!validPeriod(k))
        return Change::Changed;
    THeadRec head;
    auto fileBlock = std::make_unique<TPeriodBlock>();
    if (!readParts(path, k, &head, fileBlock.get()))
        return Change::Changed;
    // The closed flags are taken from the file, so closing or reopening a period elsewhere never
    // makes the image look edited.
    THeadRec mineHead = img.Head;
    std::memcpy(mineHead.Sime, head.Sime, sizeof head.Sime);
    if (!sameBytes(head, mineHead))
        return Change::Changed;

    // Bytes after a name's length are not part of it; clear them on both sides.
    auto mine = std::make_unique<TPeriodBlock>();
    imageToBlock(img, *mine);
    for (TPeriodBlock *b : {mine.get(), fileBlock.get()}) {
        b->Kihon.Syamei.normalize();
        for (auto &s : b->Syain) {
            s.Simei.normalize();
            s.Busyo.normalize();
        }
    }
    // Bonus periods take their days and hours from the dialog each time; never a change.
    if (k > 12) {
        mine->Kihon.Nissu = fileBlock->Kihon.Nissu;
        mine->Kihon.Jikan = fileBlock->Kihon.Jikan;
    }
    return sameBytes(*mine, *fileBlock) ? Change::None : Change::Changed;
}

// Returns No when nothing changed. With ask set, it returns No without asking when saving is
// disabled, and otherwise the user's answer. With ask clear, a change gives Yes, meaning save
// without asking.
Prompter::Answer UnsavedChanges(const std::string &path, const PayImage &img, bool ask,
                                bool saveEnabled, Prompter &prompter)
{
    bool changed = periodChanged(path, img) == Change::Changed;
    if (!changed)
        return Prompter::Answer::No;
    if (ask) {
        if (!saveEnabled)
            return Prompter::Answer::No;
        return prompter.ask(Prompter::Kind::Warning, Prompter::Buttons::YesNoCancel,
                            "データが変更されています。保存しますか？");
    }
    return Prompter::Answer::Yes;
}

Result<bool> SavePeriod(const std::string &path, PayImage &img, Prompter &prompter,
                        YearFileRun &run)
{
    int k = img.KikanNo;
    if (!validPeriod(k))
        return badPeriod(k);
    // Zero-initialized so that a file not yet created has no closed flags to carry over.
    THeadRec onDisk{};
    if (fileExists(path)) {
        if (Status s = readYearHead(path, onDisk); !s)
            return s;
        if (onDisk.Sime[k - 1])
            return Status::error(kClosedPeriodRefused);
    }
    bool changed = periodChanged(path, img) == Change::Changed;
    // Sakusei[k] is the flag of period k + 1, so this asks only when a salary month 1..11 changed
    // and the next month is already saved. Anything but Yes returns false before writing.
    if (k <= 11 && changed && img.Head.Sakusei[k]) {
        auto a = prompter.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                              "現在入力中の月の翌月データが存在します。\r"
                              "この状態で修正した内容は翌月に引き継がれない事が有ります。\r"
                              "データの保存を行いますか？");
        if (a != Prompter::Answer::Yes)
            return false;
    }
    THeadRec head = img.Head;
    head.Sakusei[k - 1] = true;
    // The closed flags come from the file and not from the image, so saving never opens or closes
    // a period.
    std::memcpy(head.Sime, onDisk.Sime, sizeof head.Sime);
    auto block = std::make_unique<TPeriodBlock>();
    imageToBlock(img, *block);
    if (Status s = writeHeadAndBlock(path, head, k, block.get()); !s)
        return s;
    // The image's header changes only after the write succeeded, so its Sakusei flags match the
    // file.
    img.Head = head;
    prompter.notice("データファイルに保存しました。");
    if (path == run.CreatedFile)
        run.CreatedSaved = true;
    return true;
}

// Every period is checked before any block is built. An invalid or closed period returns before
// anything is written. The header is the last image's, with the Sakusei flag of each saved period
// set.
Status SavePeriodsTogether(const std::string &path, const std::vector<const PayImage *> &imgs)
{
    if (imgs.empty())
        return Status::ok();
    THeadRec onDisk{};
    if (fileExists(path))
        if (Status s = readYearHead(path, onDisk); !s)
            return s;
    for (const PayImage *img : imgs) {
        if (!validPeriod(img->KikanNo))
            return badPeriod(img->KikanNo);
        if (onDisk.Sime[img->KikanNo - 1])
            return Status::error(kClosedPeriodRefused);
    }
    THeadRec head = imgs.back()->Head;
    std::memcpy(head.Sime, onDisk.Sime, sizeof head.Sime);
    std::vector<std::unique_ptr<TPeriodBlock>> owned;
    std::vector<std::pair<int, const TPeriodBlock *>> blocks;
    for (const PayImage *img : imgs) {
        head.Sakusei[img->KikanNo - 1] = true;
        owned.push_back(std::make_unique<TPeriodBlock>());
        imageToBlock(*img, *owned.back());
        blocks.emplace_back(img->KikanNo, owned.back().get());
    }
    return writeHeadAndBlocks(path, head, blocks);
}

// The bytes of the image's period exactly as a block would be stored in the file.
std::string periodBlockBytes(const PayImage &img)
{
    auto block = std::make_unique<TPeriodBlock>();
    imageToBlock(img, *block);
    return std::string(reinterpret_cast<const char *>(block.get()), sizeof *block);
}

// An unsaved period returns false without asking, and a closed one is refused. After a Yes, the
// period's Sakusei flag is cleared. For periods 13..15 the header's pay month and day at index k −
// 13 are also cleared. A zero block is then written over the period, and the image takes the new
// header and a cleared period.
Result<bool> DeletePeriod(const std::string &path, int k, PayImage &img, Prompter &prompter)
{
    if (!validPeriod(k))
        return badPeriod(k);
    THeadRec head;
    if (Status s = readYearHead(path, head); !s)
        return s;
    if (!head.Sakusei[k - 1])
        return false;
    if (head.Sime[k - 1])
        return Status::error(kClosedPeriodRefused);
    auto a = prompter.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                          "選択されている給与/賞与のデータを削除しますか？");
    if (a != Prompter::Answer::Yes)
        return false;
    head.Sakusei[k - 1] = false;
    if (k > 12) {
        head.SikyuM[k - 13] = 0;
        head.SikyuD[k - 13] = 0;
    }
    auto block = std::make_unique<TPeriodBlock>();
    std::memset(static_cast<void *>(block.get()), 0, sizeof *block);
    if (Status s = writeHeadAndBlock(path, head, k, block.get()); !s)
        return s;
    img.Head = head;
    img.clearPeriod();
    return true;
}

// Period 1 reads December of PrevYearFile, and any other period reads period k − 1 of the same
// file. -999 is returned when there is no file, the block cannot be read, or no slot holds
// uniqueKey.
double PrevYukyuZan(const std::string &curFile, int k, std::string_view uniqueKey)
{
    std::string file = k == 1 ? PrevYearFile(curFile) : curFile;
    int source = k == 1 ? 12 : k - 1;
    if (file.empty() || !fileExists(file) || !validPeriod(source))
        return -999;
    auto block = std::make_unique<TPeriodBlock>();
    if (!readBlock(file, source, *block))
        return -999;
    for (int i = 0; i < kSlots; ++i)
        if (block->Syain[i].UniqueKey.view() == uniqueKey)
            return block->Kintai[i].YukyuZan;
    return -999;
}

// Month 0 means no reference, and the period is only cleared. Otherwise only Kihon and the
// employee masters are copied, and the other records stay cleared. The warning appears when the
// reference has a non-blank Syamei.
Status loadReference(const ReferenceChoice &ref, PayImage &img, Prompter &prompter)
{
    if (ref.month == 0) {
        img.clearPeriod();
        return Status::ok();
    }
    auto block = std::make_unique<TPeriodBlock>();
    if (Status s = readBlock(ref.file, ref.month, *block); !s)
        return s;
    img.clearPeriod();
    img.Kihon = block->Kihon;
    for (int i = 1; i <= kSlots; ++i)
        img.Syain[i] = block->Syain[i - 1];
    if (!trimView(img.Kihon.Syamei.view()).empty())
        prompter.warning("参照したデータと保険料率等が違う可能性があるので、\r"
                         "基本情報と社員情報の設定を確認して下さい。");
    return Status::ok();
}

Status NewPeriod(const NewPeriodInput &in, PayImage &img, Prompter &prompter)
{
    const int k = in.k;
    if (!validPeriod(k))
        return badPeriod(k);
    std::string sourceFile;
    int source = 0;
    if (k == 1) {
        std::string prev = PrevYearFile(in.curFile);
        if (!prev.empty() && fileExists(prev)) {
            sourceFile = prev;
            source = 12;
        }
    } else if (k <= 12) {
        sourceFile = in.curFile;
        source = k - 1;
    } else {
        // A bonus takes the latest saved salary month of the current file, searching from 12 down.
        // Only when none is saved and the bonus's SikyuM is 1 does it fall back to the previous
        // year's December, and only if that month was saved (Sakusei[11]).
        for (int m = 12; m >= 1 && source == 0; --m)
            if (img.Head.Sakusei[m - 1]) {
                sourceFile = in.curFile;
                source = m;
            }
        if (source == 0 && img.Head.SikyuM[k - 13] == 1) {
            std::string prev = PrevYearFile(in.curFile);
            THeadRec prevHead;
            if (!prev.empty() && fileExists(prev) && readYearHead(prev, prevHead) &&
                prevHead.Sakusei[11]) {
                sourceFile = prev;
                source = 12;
            }
        }
    }

    img.clearPeriod();
    if (source > 0) {
        auto block = std::make_unique<TPeriodBlock>();
        // A missing or short source gives cleared data, as when there is no source.
        if (readBlock(sourceFile, source, *block)) {
            img.Kihon = block->Kihon;
            for (int i = 1; i <= kSlots; ++i)
                img.Syain[i] = block->Syain[i - 1];
        }
    }
    img.KikanNo = k;

    // A later month already exists: its data is newer than the source's, so start empty.
    if (!img.Kihon.Syamei.empty() && k <= 12) {
        bool later = false;
        for (int m = k; m <= 12; ++m)
            later = later || img.Head.Sakusei[m - 1];
        if (later) {
            clearRecord(img.Kihon);
            for (auto &s : img.Syain)
                clearRecord(s);
        }
    }
    img.clearVariable();

    // A reference is offered only when defJikanD is positive, no company name came from a source,
    // and a chooser was given. A failed reference read ends NewPeriod with that status.
    if (in.defJikanD > 0 && img.Kihon.Syamei.empty() && in.chooseReference) {
        if (auto ref = in.chooseReference()) {
            if (Status s = loadReference(*ref, img, prompter); !s)
                return s;
        }
    }

    img.Kihon.Nissu = in.nissu;
    img.Kihon.Jikan = in.jikan;

    // Bonus periods skip the per-employee defaults. Only employees with Keitai 1 get the period's
    // days and hours.
    if (k <= 12) {
        for (int i = 1; i <= kSlots; ++i) {
            if (!SlotInUse(img, i))
                continue;
            TKintaiRec &t = img.Kintai[i];
            if (img.Syain[i].Keitai == 1) {
                t.SyukkinNissu = in.nissu;
                t.JitudoJikan = in.jikan;
            }
            // The remaining paid leave carries over minus this period's leave. For example, 10.5
            // left last period with YukyuNissu 1 gives 9.5. On -999 the field keeps the value left
            // by clearVariable.
            double prev = PrevYukyuZan(in.curFile, k, img.Syain[i].UniqueKey.view());
            if (prev != -999)
                t.YukyuZan = prev - t.YukyuNissu;
        }
    }
    return Status::ok();
}

} // namespace orv
