#pragma once

#include "core/util/status.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv
{

// A table pack: a signed manifest naming the table files of one or more years, and the files.
// The manifest (UTF-8, LF) and its detached Ed25519 signature (manifest address + ".sig", 64
// bytes) are published together; each file is at <manifest folder>/<year>/<name>.
// docs/formats/tablepack.md describes the format.
// Version 1 holds year folders only; version 2 may also hold the bank table (a "banks" line),
// which programs that know only version 1 refuse, as they refuse any line they do not know.
inline constexpr const char kPackHeader[] = "orvane2-tables 1";
inline constexpr const char kPackHeader2[] = "orvane2-tables 2";
// The stamp an installed year folder carries: "published YYYY-MM-DD".
inline constexpr const char kPackStamp[] = "pack.txt";
inline constexpr std::uint64_t kPackFileLimit = 1u << 20;

struct PackFile {
    int year = 0;     // 0 for the bank table
    std::string name; // one of the four table files or the provisional list; the bank table
    std::string date; // the bank table's own date (YYYY-MM-DD); empty for year files
    std::uint64_t size = 0;
    std::string sha256; // 64 lower-case hex digits
};

struct PackManifest {
    std::string published;  // YYYY-MM-DD
    std::string minVersion; // lowest program version that may install the pack
    std::vector<PackFile> files;              // year files
    std::optional<PackFile> banks;            // the bank table, at <manifest folder>/banks/<name>
    std::vector<int> years() const;
};

using PublicKey = std::array<unsigned char, 32>;
using SecretKey = std::array<unsigned char, 64>;

// The key that signs the published packs: the one built in, or for tests the hex key in the
// file the environment variable ORVANE2_UPDATE_KEY names.
Result<PublicKey> packPublicKey();

// Checks the signature first, then parses; any fault refuses the whole pack.
Result<PackManifest> verifyManifest(const std::string &manifest, const std::string &signature,
                                    const PublicKey &key);
Result<PackManifest> parseManifest(const std::string &manifest);

// The address of a pack file relative to the manifest's folder: "<year>/<name>", "banks/<name>".
std::string packFilePath(const PackFile &f);
// Checks one downloaded file against its manifest line (size, SHA-256).
Status checkPackFile(const PackFile &f, const std::string &bytes);

std::string sha256Hex(const std::string &bytes);
std::string toHex(const unsigned char *data, std::size_t n);
bool fromHex(const std::string &hex, unsigned char *out, std::size_t n);

// For the pack tool: a new key pair, the manifest text of a set of files, its signature.
std::pair<PublicKey, SecretKey> newKeyPair();
// With a bank table (its date in `banks->first.date`) the manifest is of version 2, else 1.
std::string makeManifest(const std::string &published, const std::string &minVersion,
                         const std::vector<std::pair<PackFile, std::string>> &files,
                         const std::pair<PackFile, std::string> *banks = nullptr);
std::string signManifest(const std::string &manifest, const SecretKey &key);

// What an install did with each year of a pack.
struct YearOutcome {
    int year = 0;
    bool installed = false;
    std::string why; // when not installed: declined, not newer than the installed set, or the fault
    // Not installed because the same publication is installed already: nothing to do.
    bool alreadyInstalled = false;
};

// What an install did with the bank table of a pack.
struct BankOutcome {
    std::string date;        // the pack's bank table date
    bool installed = false;
    bool already = false;    // the installed table has this date already: nothing to do
    std::string why;         // when neither: a newer one is installed, or the fault
};

struct PackOutcome {
    std::vector<YearOutcome> years;
    std::optional<BankOutcome> banks;
};

// Installs a verified pack into `root` (the tables folder under the user's data folder): every
// file is written into a staging folder beside the year folders and each year loaded there with
// the program's own table loaders; a year whose set does not load refuses the whole pack, and
// nothing is changed. Then each year in turn replaces tables/<year> by one rename (an exchange
// when it exists), so a year is always wholly old or wholly new. `mayReplace` is asked for each
// year first (false keeps it). The staging folder is removed in every case. The bank table
// (files key {0, name}) is loaded with the program's loader, its date checked against the
// manifest's, and written as <root>/banks/<name> unless a table of that date or a newer one is
// there already. A bank table that does not load refuses the whole pack.
Result<PackOutcome>
installPack(const std::filesystem::path &root, const PackManifest &manifest,
            const std::map<std::pair<int, std::string>, std::string> &files,
            const std::function<bool(int year)> &mayReplace);

// Removes what an interrupted install left in `root` (staging folders). Returns how many.
int cleanupStaging(const std::filesystem::path &root);

// The published date of an installed year folder, empty when it carries no stamp.
std::string packStampDate(const std::filesystem::path &yearFolder);

} // namespace orv
