#pragma once

#include "core/util/status.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orv
{

// A table pack: a signed manifest naming the table files of one or more years, and the files.
// The manifest (UTF-8, LF) and its detached Ed25519 signature (manifest address + ".sig", 64
// bytes) are published together; each file is at <manifest folder>/<year>/<name>.
// docs/formats/tablepack.md describes the format.
inline constexpr const char kPackHeader[] = "orvane2-tables 1";
// The stamp an installed year folder carries: "published YYYY-MM-DD".
inline constexpr const char kPackStamp[] = "pack.txt";
inline constexpr std::uint64_t kPackFileLimit = 1u << 20;

struct PackFile {
    int year = 0;
    std::string name; // one of the four table files or the provisional list
    std::uint64_t size = 0;
    std::string sha256; // 64 lower-case hex digits
};

struct PackManifest {
    std::string published;  // YYYY-MM-DD
    std::string minVersion; // lowest program version that may install the pack
    std::vector<PackFile> files;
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

// Checks one downloaded file against its manifest line (size, SHA-256).
Status checkPackFile(const PackFile &f, const std::string &bytes);

std::string sha256Hex(const std::string &bytes);
std::string toHex(const unsigned char *data, std::size_t n);
bool fromHex(const std::string &hex, unsigned char *out, std::size_t n);

// For the pack tool: a new key pair, the manifest text of a set of files, its signature.
std::pair<PublicKey, SecretKey> newKeyPair();
std::string makeManifest(const std::string &published, const std::string &minVersion,
                         const std::vector<std::pair<PackFile, std::string>> &files);
std::string signManifest(const std::string &manifest, const SecretKey &key);

// What an install did with each year of a pack.
struct YearOutcome {
    int year = 0;
    bool installed = false;
    std::string why; // when not installed: declined, not newer than the installed set, or the fault
    // Not installed because the same publication is installed already: nothing to do.
    bool alreadyInstalled = false;
};

// Installs a verified pack into `root` (the tables folder under the user's data folder): every
// file is written into a staging folder beside the year folders and each year loaded there with
// the program's own table loaders; a year whose set does not load refuses the whole pack, and
// nothing is changed. Then each year in turn replaces tables/<year> by one rename (an exchange
// when it exists), so a year is always wholly old or wholly new. `mayReplace` is asked for each
// year first (false keeps it). The staging folder is removed in every case.
Result<std::vector<YearOutcome>>
installPack(const std::filesystem::path &root, const PackManifest &manifest,
            const std::map<std::pair<int, std::string>, std::string> &files,
            const std::function<bool(int year)> &mayReplace);

// Removes what an interrupted install left in `root` (staging folders). Returns how many.
int cleanupStaging(const std::filesystem::path &root);

// The published date of an installed year folder, empty when it carries no stamp.
std::string packStampDate(const std::filesystem::path &yearFolder);

} // namespace orv
