#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace orv {

// Where the program, its settings and its data live. Paths are UTF-8 and every folder ends in
// "/".
struct Locations {
    std::string ProgDir; // folder of the running program
    std::string BaseDir; // folder of the settings files and the data folders
    std::string SysIni;  // BaseDir + "Orvane.ini"
    // True when this start seeded a fresh per-user BaseDir from the program folder.
    bool MigratedToShared = false;
    // Data moved out of an installed package's program folder at this start: what the user is
    // told (both folders named); empty otherwise.
    std::string Notice;
    // The data is kept in the program folder (portable, or found there).
    bool DataInProgramFolder = false;

    // Settings file of a company data set: SysIni for the default set (suffix ""), else
    // BaseDir + "Orvane" + suffix + ".ini".
    std::string CorpIni(std::string_view suffix) const;
    // Data folder of a company data set: BaseDir + "Data2/" or BaseDir + "Data2" + suffix + "/".
    std::string DataDir(std::string_view suffix) const;
    // Folder of the old 30-employee files: BaseDir + "Data/".
    std::string OldDataDir() const;
};

// A company suffix is safe to put into a path: no folder separators, no "..", no NUL.
bool isSafeCompanySuffix(std::string_view suffix);

// Folder of the running program with trailing "/".
std::string programDir();

// The user's data folder for this program: $XDG_DATA_HOME (or ~/.local/share) + "/orvane2/";
// empty when neither variable gives an absolute path.
std::string userDataDir();

// Whether the program may write into a folder (access(W_OK)).
bool isWritableDir(const std::filesystem::path &dir);

struct LocationOptions {
    std::string progDir;      // empty: programDir()
    std::string baseOverride; // the --base option: used as BaseDir as it is, nothing seeded
    std::string userDataDir;  // empty: userDataDir()
    std::function<bool(const std::filesystem::path &)> isWritable; // empty: isWritableDir
};

// A file of this name in the program folder asks for the data beside the program.
inline constexpr const char kPortableMarker[] = "portable";
// The package installs a file of this name in its program folder: such a folder is never a
// data folder, whoever runs the program (root too).
inline constexpr const char kPackageMarker[] = "orvane2.installed";

// Resolves ProgDir and BaseDir, the same for the desktop program and orvane2-cli, in this
// order: the --base option; the program folder when it holds kPortableMarker; the program
// folder when it already holds data ("Orvane.ini" or "Data2"), is writable and is not an
// installed package's (Notice says so); else the user's data folder.
// - Data found in an installed package's program folder is moved to the user's data folder
//   once (when that has no settings file yet), with a Notice naming both folders.
// - A read-only program folder that is no package's (an old installed copy) seeds a fresh
//   user's data folder: the "DATA" tree and "Orvane.ini" are copied and MigratedToShared set.
// A BaseDir it creates is 0700. Failures to seed or move are told in Notice; the write check
// that follows reports a BaseDir that cannot be used.
Locations resolveLocations(const LocationOptions &options = {});

// True when `progDir` is an installed package's program folder (it holds kPackageMarker).
bool isInstalledPackageDir(const std::string &progDir);

// Copies a folder tree, overwriting: sub-folders recursively, every file except ".exe" and
// ".chm" (extension compared in lower case). Symbolic links are not followed. Failures of
// single entries are ignored. The copies are the owner's alone: folders it creates 0700,
// files 0600.
void copyTree(const std::filesystem::path &from, const std::filesystem::path &to);

} // namespace orv
