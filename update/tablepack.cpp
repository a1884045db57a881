#include "update/tablepack.h"

#include "core/tables/tablefile.h"
#include "core/tables/tableset.h"
#include "core/transfer/banktable.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "update/version.h"

#include <sodium.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace orv
{
namespace
{

const char kStagingPrefix[] = ".staging-";

bool initSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool isDate(const std::string &s)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9')
            return false;
    const int month = std::stoi(s.substr(5, 2)), day = std::stoi(s.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool isPackName(const std::string &name)
{
    if (name == kProvisionalManifest)
        return true;
    for (int k = 0; k < kTableKinds; ++k)
        if (name == tableKindFile(static_cast<TableKind>(k)))
            return true;
    return false;
}

std::string pathText(const fs::path &p)
{
    auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

// Noon local time of a YYYY-MM-DD date, so that the date shown stays the same in any zone nearby.
std::time_t dateTime(const std::string &date)
{
    std::tm tm{};
    tm.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(date.substr(8, 2));
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Written, dated (the modification time is the pack's publication date, which the about box
// shows) and flushed to the disk.
Status writeDurably(const fs::path &path, const std::string &bytes, const std::string &date)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::fchmod(fd, 0600);
    if (fd < 0)
        return Status::error(writeErrorMessage(pathText(path), errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = errno;
            ::close(fd);
            return Status::error(writeErrorMessage(pathText(path), err));
        }
        done += static_cast<std::size_t>(n);
    }
    const timespec times[2] = {{dateTime(date), 0}, {dateTime(date), 0}};
    ::futimens(fd, times);
    const bool synced = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    return synced ? Status::ok() : Status::error(writeErrorMessage(pathText(path), err));
}

void syncFolder(const fs::path &dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::vector<int> PackManifest::years() const
{
    std::set<int> ys;
    for (const PackFile &f : files)
        ys.insert(f.year);
    return {ys.begin(), ys.end()};
}

std::string toHex(const unsigned char *data, std::size_t n)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += hex[data[i] >> 4];
        out += hex[data[i] & 15];
    }
    return out;
}

bool fromHex(const std::string &hex, unsigned char *out, std::size_t n)
{
    if (hex.size() != 2 * n)
        return false;
    auto val = [](char c) {
        return c >= '0' && c <= '9' ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = val(hex[2 * i]), lo = val(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

std::string sha256Hex(const std::string &bytes)
{
    initSodium();
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    return toHex(h, sizeof h);
}

Result<PublicKey> packPublicKey()
{
    std::string hex = ORV_UPDATE_PUBLIC_KEY;
    if (const char *file = std::getenv("ORVANE2_UPDATE_KEY"); file && *file) {
        auto text = readFileUpTo(file, 4096);
        if (!text)
            return text.status();
        hex = trim(*text);
    }
    PublicKey key{};
    if (!fromHex(hex, key.data(), key.size()))
        return Status::error("the table-pack public key is not 64 hex digits");
    return key;
}

Result<PackManifest> parseManifest(const std::string &manifest)
{
    std::istringstream in(manifest);
    std::string line;
    auto bad = [](const std::string &what) {
        return Status::error("the table pack's manifest is damaged: " + what);
    };
    if (!std::getline(in, line) || (line != kPackHeader && line != kPackHeader2))
        return bad("no \"" + std::string(kPackHeader) + "\" line");
    const bool version2 = line == kPackHeader2;
    PackManifest m;
    std::set<std::pair<int, std::string>> seen;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::istringstream f(line);
        std::string word;
        f >> word;
        if (word == "published") {
            f >> m.published;
            if (!isDate(m.published))
                return bad("publication date \"" + m.published + "\"");
        } else if (word == "min-version") {
            f >> m.minVersion;
            if (!parseVersion(m.minVersion))
                return bad("minimum version \"" + m.minVersion + "\"");
        } else if (word == "file") {
            PackFile pf;
            std::string year, size;
            f >> year >> pf.name >> size >> pf.sha256;
            if (year.size() != 4 || !std::all_of(year.begin(), year.end(), ::isdigit) ||
                !isPackName(pf.name) || size.empty() || size.size() > 8 ||
                !std::all_of(size.begin(), size.end(), ::isdigit) || pf.sha256.size() != 64 ||
                !std::all_of(pf.sha256.begin(), pf.sha256.end(), ::isxdigit))
                return bad("line \"" + line + "\"");
            pf.year = std::stoi(year);
            pf.size = std::stoull(size);
            if (pf.year < 1989 || pf.size > kPackFileLimit || !seen.insert({pf.year, pf.name}).second)
                return bad("line \"" + line + "\"");
            m.files.push_back(pf);
        } else if (word == "banks" && version2 && !m.banks) {
            PackFile pf;
            std::string size, rest;
            f >> pf.date >> pf.name >> size >> pf.sha256 >> rest;
            if (!isIsoDate(pf.date) || pf.name != kBankTableFile || size.empty() || size.size() > 8 ||
                !std::all_of(size.begin(), size.end(), ::isdigit) || pf.sha256.size() != 64 ||
                !std::all_of(pf.sha256.begin(), pf.sha256.end(), ::isxdigit) || !rest.empty())
                return bad("line \"" + line + "\"");
            pf.size = std::stoull(size);
            if (pf.size > kBankTableLimit)
                return bad("line \"" + line + "\"");
            m.banks = pf;
        } else {
            return bad("line \"" + line + "\"");
        }
    }
    if (m.published.empty() || m.minVersion.empty() || (m.files.empty() && !m.banks))
        return bad("publication date, minimum version or files missing");
    return m;
}

Result<PackManifest> verifyManifest(const std::string &manifest, const std::string &signature,
                                    const PublicKey &key)
{
    if (!initSodium())
        return Status::error("the signature library could not start");
    if (signature.size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.data()),
                                    reinterpret_cast<const unsigned char *>(manifest.data()),
                                    manifest.size(), key.data()) != 0)
        return Status::error("the table pack's signature is not valid");
    return parseManifest(manifest);
}

std::string packFilePath(const PackFile &f)
{
    return (f.year == 0 ? std::string(kBankTableFolder) : std::to_string(f.year)) + "/" + f.name;
}

Status checkPackFile(const PackFile &f, const std::string &bytes)
{
    const std::string where = packFilePath(f);
    if (bytes.size() != f.size)
        return Status::error(where + ": " + std::to_string(bytes.size()) + " bytes, the manifest says " +
                             std::to_string(f.size));
    if (sha256Hex(bytes) != f.sha256)
        return Status::error(where + ": the SHA-256 does not match the manifest");
    return Status::ok();
}

std::pair<PublicKey, SecretKey> newKeyPair()
{
    initSodium();
    PublicKey pk{};
    SecretKey sk{};
    crypto_sign_keypair(pk.data(), sk.data());
    return {pk, sk};
}

std::string makeManifest(const std::string &published, const std::string &minVersion,
                         const std::vector<std::pair<PackFile, std::string>> &files,
                         const std::pair<PackFile, std::string> *banks)
{
    std::string out = std::string(banks ? kPackHeader2 : kPackHeader) + "\npublished " + published + "\nmin-version " +
                      minVersion + "\n";
    for (const auto &[f, bytes] : files)
        out += "file " + std::to_string(f.year) + " " + f.name + " " +
               std::to_string(bytes.size()) + " " + sha256Hex(bytes) + "\n";
    if (banks)
        out += "banks " + banks->first.date + " " + banks->first.name + " " +
               std::to_string(banks->second.size()) + " " + sha256Hex(banks->second) + "\n";
    return out;
}

std::string signManifest(const std::string &manifest, const SecretKey &key)
{
    initSodium();
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(manifest.data()),
                         manifest.size(), key.data());
    return std::string(reinterpret_cast<const char *>(sig), sizeof sig);
}

int cleanupStaging(const fs::path &root)
{
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kStagingPrefix, 0) == 0 && it->is_directory(ec) && !it->is_symlink(ec)) {
            std::error_code rc;
            fs::remove_all(it->path(), rc);
            ++removed;
        }
    }
    return removed;
}

std::string packStampDate(const fs::path &yearFolder) { return tableStampDate(yearFolder); }

Result<PackOutcome>
installPack(const fs::path &root, const PackManifest &manifest,
            const std::map<std::pair<int, std::string>, std::string> &files,
            const std::function<bool(int year)> &mayReplace)
{
    std::error_code ec;
    if (int err = createPrivateFolder(pathText(root)); err != 0)
        return Status::error(writeErrorMessage(pathText(root), err));
    cleanupStaging(root);
    std::string tmpl = pathText(root / (std::string(kStagingPrefix) + "XXXXXX"));
    if (!::mkdtemp(tmpl.data()))
        return Status::error(writeErrorMessage(pathText(root), errno));
    const fs::path staging = tmpl;
    struct Cleanup {
        fs::path dir;
        ~Cleanup()
        {
            std::error_code e;
            fs::remove_all(dir, e);
        }
    } cleanup{staging};

    // Stage and load every year before anything installed changes.
    const std::vector<int> years = manifest.years();
    for (int year : years) {
        const fs::path dir = staging / std::to_string(year);
        if (::mkdir(dir.c_str(), 0700) != 0)
            return Status::error(writeErrorMessage(pathText(dir), errno));
    }
    for (const PackFile &f : manifest.files) {
        auto it = files.find({f.year, f.name});
        if (it == files.end())
            return Status::error(std::to_string(f.year) + "/" + f.name + ": not downloaded");
        if (Status s = checkPackFile(f, it->second); !s)
            return s;
        if (Status s = writeDurably(staging / std::to_string(f.year) / utf8Path(f.name), it->second,
                                     manifest.published);
            !s)
            return s;
    }
    for (int year : years) {
        const fs::path dir = staging / std::to_string(year);
        const TableSet set = TableSet::loadFolder(dir);
        for (int k = 0; k < kTableKinds; ++k) {
            const TableFileInfo &info = set.info(static_cast<TableKind>(k));
            if (info.path.empty())
                return Status::error(std::to_string(year) + "/" + info.name + ": not in the pack");
            if (!info.loaded)
                return Status::error(std::to_string(year) + ": " + info.status.message());
        }
        if (Status s = writeDurably(dir / kPackStamp, "published " + manifest.published + "\n",
                                     manifest.published);
            !s)
            return s;
        syncFolder(dir);
    }

    // The bank table is checked before anything installed changes, too.
    std::optional<BankOutcome> bankOutcome;
    const std::string *bankBytes = nullptr;
    if (manifest.banks) {
        const PackFile &f = *manifest.banks;
        auto it = files.find({0, f.name});
        if (it == files.end())
            return Status::error(packFilePath(f) + ": not downloaded");
        if (Status s = checkPackFile(f, it->second); !s)
            return s;
        auto table = BankTable::parse(it->second, f.name);
        if (!table)
            return table.status();
        if (table->date() != f.date)
            return Status::error(packFilePath(f) + ": dated " + table->date() +
                                 ", the manifest says " + f.date);
        bankOutcome = BankOutcome{f.date, false, false, {}};
        const fs::path installed = root / kBankTableFolder / utf8Path(f.name);
        auto current = fileExists(pathText(installed)) ? BankTable::load(installed)
                                                       : Result<BankTable>(Status::error(""));
        if (current && current->date() == f.date)
            bankOutcome->already = true;
        else if (current && current->date() > f.date)
            bankOutcome->why = "the installed bank table of " + current->date() + " is newer";
        else
            bankBytes = &it->second;
    }

    PackOutcome result;
    std::vector<YearOutcome> &outcome = result.years;
    for (int year : years) {
        YearOutcome o;
        o.year = year;
        // A validly signed older pack served again must not replace a newer one.
        const std::string installed = tableStampDate(root / std::to_string(year));
        if (!installed.empty() && installed >= manifest.published) {
            o.alreadyInstalled = installed == manifest.published;
            o.why = o.alreadyInstalled
                        ? "already installed (published " + installed + ")"
                        : "the installed tables were published " + installed +
                              ", this pack (" + manifest.published + ") is not newer";
            outcome.push_back(o);
            continue;
        }
        if (mayReplace && !mayReplace(year)) {
            o.why = "declined";
            outcome.push_back(o);
            continue;
        }
        const fs::path from = staging / std::to_string(year);
        const fs::path to = root / std::to_string(year);
        // One rename: the year folder is the old set or the new one, never a mixture.
        int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
        if (rc != 0 && errno == ENOENT)
            rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (rc != 0) {
            o.why = writeErrorMessage(pathText(to), errno);
        } else {
            o.installed = true;
            syncFolder(root);
        }
        outcome.push_back(o);
    }
    if (bankBytes) {
        // One file: written beside and renamed over the old one, so it is whole either way.
        const fs::path dir = root / kBankTableFolder;
        if (int err = createPrivateFolder(pathText(dir)); err != 0) {
            bankOutcome->why = writeErrorMessage(pathText(dir), err);
        } else {
            const fs::path to = dir / utf8Path(manifest.banks->name);
            if (Status s = writeFileAtomic(pathText(to), *bankBytes); !s) {
                bankOutcome->why = s.message();
            } else {
                const timespec times[2] = {{dateTime(manifest.banks->date), 0},
                                           {dateTime(manifest.banks->date), 0}};
                ::utimensat(AT_FDCWD, to.c_str(), times, 0);
                bankOutcome->installed = true;
            }
        }
    }
    result.banks = bankOutcome;
    return result;
}

} // namespace orv
