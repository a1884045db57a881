/*
 * Talks to the update site: works out the site's address, fetches and parses its version file,
 * compares the published version with the running one, and downloads a signed table pack into the
 * program's table folder. updateTables drives the pack path in a fixed order: version file, then
 * the manifest and its signature, verified with the key packPublicKey gives, then each listed file
 * checked against the manifest. Only when every file has arrived and passed its check does
 * installPack get them all at once. A cancel through `progress` at any point returns a "cancelled"
 * status.
 */
#include "update/onlineupdate.h"

#include "core/transfer/banktable.h"

#include "update/version.h"

#include <cstdlib>

namespace orv
{

// Slashes are stripped only after the fallbacks are chosen, so an override or environment value
// made only of slashes is not replaced by the build's site but ends up empty. Without a trailing
// slash, paths such as kVersionFilePath can be appended directly.
std::string updateSite(const std::string &override)
{
    std::string site = override;
    if (site.empty())
        if (const char *env = std::getenv("ORVANE2_UPDATE_SITE"); env && *env)
            site = env;
    if (site.empty())
        site = ORV_UPDATE_SITE;
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return site;
}

std::string faqUrl() { return ORV_FAQ_URL; }
std::string supportMailbox() { return ORV_SUPPORT_MAIL; }

// A plain prefix test: a folder under /usr/local/ counts as a package install too, while one under
// /opt/ or a home folder does not.
bool installedFromPackage(const std::string &progDir) { return progDir.rfind("/usr/", 0) == 0; }

// The caller's options are copied, so the 64 KiB cap applies to the version file without changing
// theirs. An HTTP failure returns its status as it is; otherwise the body goes to
// parseVersionFile.
Result<VersionInfo> fetchVersionInfo(const std::string &site, const HttpOptions &options)
{
    HttpOptions o = options;
    o.maxBytes = 64 * 1024;
    HttpResult r = httpsGet(site + kVersionFilePath, o);
    if (!r.status)
        return r.status;
    return parseVersionFile(r.body);
}

Result<VersionCheck> checkVersion(const VersionInfo &info, const std::string &running)
{
    VersionCheck c;
    c.running = running.empty() ? progVerStr() : running;
    c.published = info.publishedVersion();
    c.page = info.releasePage();
    const auto mine = parseVersion(c.running);
    const auto theirs = parseVersion(c.published);
    // Both strings must parse. The message names the one that failed, and the running version when
    // both did.
    if (!mine || !theirs)
        return Status::error("the version \"" + (mine ? c.published : c.running) +
                             "\" is not a version number");
    // True only when the running version compares lower; an equal or higher running version gives
    // false.
    c.newer = compareVersions(*mine, *theirs) < 0;
    return c;
}

std::string newerVersionMessage(const VersionCheck &check, bool fromPackage)
{
    std::string m = "使用中のバージョンより新しい物が公開されています。\n（現在のバージョン=" +
                    check.running + "、最新バージョン=" + check.published + "）\n\n";
    // fromPackage changes only the closing instruction; both versions appear either way.
    if (fromPackage)
        m += "変更内容を確認してから、パッケージマネージャー（ソフトウェアの更新）で更新して下さい。";
    else
        m += "変更内容を確認してから更新して下さい。";
    return m;
}

Result<TableUpdate> updateTables(const std::string &site, const std::filesystem::path &root,
                                 const std::function<bool(int year)> &mayReplace,
                                 const std::function<bool(int done, int total)> &progress)
{
    // Every request reports to `progress` while it waits, so a caller can keep its window alive
    // and cancel even before the first file.
    HttpOptions small;
    // The version file, the manifest and its signature share this cap, and their progress calls
    // report 0 of 0, since the file count is not known until the manifest is read.
    small.maxBytes = 64 * 1024;
    if (progress)
        small.progress = [&](std::uint64_t, std::uint64_t) { return progress(0, 0); };
    auto info = fetchVersionInfo(site, small);
    if (!info)
        return Status::error(std::string(kNoConnectionMessage) + "\n(" + info.message() + ")");
    if (info->TablePack.empty())
        return Status::error(std::string(kTablesNotFoundMessage) +
                             "\n(the version file names no table pack)");
    // The key is obtained before any pack download, so a missing key fails after fetching only the
    // version file.
    auto key = packPublicKey();
    if (!key)
        return key.status();

    bool cancelled = false;
    // Records a cancel seen by httpsGet, so the file loop can tell the user's cancel from a
    // download error; both arrive as a failed status.
    auto fetch = [&](const std::string &url, const HttpOptions &o) -> Result<std::string> {
        HttpResult r = httpsGet(url, o);
        if (r.cancelled)
            cancelled = true;
        if (!r.status)
            return r.status;
        return std::move(r.body);
    };
    auto notFound = [](const std::string &why) {
        return Status::error(std::string(kTablesNotFoundMessage) + "\n(" + why + ")");
    };
    auto manifest = fetch(info->TablePack, small);
    if (!manifest)
        return notFound(manifest.message());
    auto signature = fetch(info->TablePack + ".sig", small);
    if (!signature)
        return notFound(signature.message());
    // After the signature passes, the pack's minimum version is compared with this program's; an
    // unparsable version on either side also refuses the update.
    auto pack = verifyManifest(*manifest, *signature, *key);
    if (!pack)
        return Status::error("データファイルを更新できませんでした。\n(" + pack.message() + ")");
    const auto mine = parseVersion(progVerStr());
    const auto needed = parseVersion(pack->minVersion);
    if (!mine || !needed || compareVersions(*mine, *needed) < 0)
        return Status::error(kTooOldForTablesMessage);

    // The base is the manifest address up to and including its last slash: a manifest at
    // <site>/packs/manifest.txt gives <site>/packs/, under which each file's folder and name are
    // appended.
    const std::string base = info->TablePack.substr(0, info->TablePack.rfind('/') + 1);
    std::map<std::pair<int, std::string>, std::string> files;
    std::vector<PackFile> wanted = pack->files;
    // The bank table, when present, is fetched last as one more file and counted in `total`.
    if (pack->banks)
        wanted.push_back(*pack->banks);
    const int total = static_cast<int>(wanted.size());
    int done = 0;
    if (progress && !progress(0, total))
        return Status::error("cancelled");
    for (const PackFile &f : wanted) {
        HttpOptions o;
        // A file without a year is the bank table and gets kBankTableLimit; every year file gets
        // kPackFileLimit.
        o.maxBytes = f.year == 0 ? kBankTableLimit : kPackFileLimit;
        if (progress)
            o.progress = [&](std::uint64_t, std::uint64_t) { return progress(done, total); };
        // Only the folder part of packFilePath is used. The name is appended percent-encoded,
        // because the table file names are not ASCII.
        auto bytes = fetch(base + packFilePath(f).substr(0, packFilePath(f).rfind('/') + 1) +
                               percentEncode(f.name),
                           o);
        if (!bytes)
            return cancelled ? Status::error("cancelled") : notFound(bytes.message());
        // Each body is checked against its manifest entry before the next download, so a bad file
        // stops the update before anything is installed.
        if (Status s = checkPackFile(f, *bytes); !s)
            return Status::error("データファイルを更新できませんでした。\n(" + s.message() + ")");
        files[{f.year, f.name}] = std::move(*bytes);
        ++done;
        if (progress && !progress(done, total))
            return Status::error("cancelled");
    }
    // Only now, with every file in memory, is `root` touched. mayReplace is passed on for its
    // question about each year.
    auto installed = installPack(root, *pack, files, mayReplace);
    if (!installed)
        return Status::error("データファイルを更新できませんでした。\n(" + installed.message() + ")");
    return TableUpdate{pack->published, std::move(installed->years), installed->banks};
}

} // namespace orv
