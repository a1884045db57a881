#pragma once

#include "core/util/status.h"
#include "platform/http.h"
#include "update/tablepack.h"
#include "update/versionfile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orv
{

// Messages the user sees.
inline constexpr const char kNoInfoMessage[] = "インターネットから情報が取得できません。";
inline constexpr const char kNoConnectionMessage[] = "インターネットに接続できません。";
inline constexpr const char kNewestMessage[] = "最新バージョンを使用中です。";
inline constexpr const char kTooOldForTablesMessage[] =
    "このバージョンではデータファイルの更新が出来ません。\n最新バージョンに更新してから行って下さい。";
inline constexpr const char kTablesNotFoundMessage[] = "データファイルが見つかりませんでした．";
inline constexpr const char kTablesUpdatedMessage[] =
    "データファイルを更新しました。\n変更を有効にする為、カナリエを終了します。";
inline constexpr const char kInstallDirMessage[] =
    "カナリエのインストール先フォルダー名は下記の通りです。\n\n";
inline constexpr const char kPackageUpdateMessage[] =
    "このバージョンはパッケージで更新します。\nお使いのパッケージマネージャー（ソフトウェアの更新）で更新して下さい。";

// The site: `override` (--site) when given, else ORVANE2_UPDATE_SITE, else the build's; without a
// trailing "/".
std::string updateSite(const std::string &override = {});
std::string faqUrl();
std::string supportMailbox();

// Whether the running program was installed from the package (its folder is under /usr).
bool installedFromPackage(const std::string &progDir);

// The version file of the site; on any failure (no answer, an empty or malformed one) the status
// says why in the words of the developer, the caller shows its own message.
Result<VersionInfo> fetchVersionInfo(const std::string &site, const HttpOptions &options = {});

struct VersionCheck {
    bool newer = false;        // a newer version than the running one is published
    std::string running;       // ProgVerStr, or "0.00" when forced
    std::string published;
    std::string page;          // the release page a newer version opens
};
// Compares the published version with the running one (`running` empty: ProgVerStr).
Result<VersionCheck> checkVersion(const VersionInfo &info, const std::string &running = {});

// "使用中のバージョンより新しい物が公開されています。…" with both versions.
std::string newerVersionMessage(const VersionCheck &check, bool fromPackage);

// The table update: the pack the version file names is fetched, verified (signature, sizes,
// hashes, minimum version), loaded in a staging folder and installed year by year into `root`,
// with the bank table when the pack has one. `progress` gets the files done and their count (0
// and 0 while the version file and the manifest are fetched) and may cancel at any call;
// `mayReplace` is asked for each
// year. The status's message is what the user sees.
struct TableUpdate {
    std::string published;
    std::vector<YearOutcome> years;
    std::optional<BankOutcome> banks; // when the pack holds a bank table
};
Result<TableUpdate> updateTables(const std::string &site, const std::filesystem::path &root,
                                 const std::function<bool(int year)> &mayReplace,
                                 const std::function<bool(int done, int total)> &progress = {});

} // namespace orv
