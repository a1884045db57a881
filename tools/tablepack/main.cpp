// tablepack: makes and signs a table pack from generated year folders.
//   tablepack keygen SECRET_FILE PUBLIC_FILE
//   tablepack make --key SECRET_FILE --published YYYY-MM-DD --min-version V --out DIR
//                  [--banks BANKFILE] YEARDIR...
// A YEARDIR is a tables/<year> folder the table generator wrote; its four table files (and its
// provisional list) go into DIR/<year>/, with DIR/manifest.txt and its signature
// DIR/manifest.txt.sig beside them, ready to publish under the address the version file names.
// BANKFILE is a generated 銀行支店.csv: it goes into DIR/banks/ with its own date, and the
// manifest is then of version 2. A pack may hold the bank table alone.
#include "core/tables/tableset.h"
#include "core/transfer/banktable.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "update/tablepack.h"

#include <filesystem>
#include <iostream>
#include <optional>

namespace fs = std::filesystem;
using namespace orv;

namespace
{

// Prints both forms of the command and returns 2, the exit status for a malformed command line.
// make also returns it when an option lacks its value or a required option is absent.
int usage()
{
    std::cerr << "usage: tablepack keygen SECRET_FILE PUBLIC_FILE\n"
                 "       tablepack make --key SECRET_FILE --published YYYY-MM-DD --min-version V "
                 "--out DIR [--banks BANKFILE] YEARDIR...\n";
    return 2;
}

// Reports a read, parse or write failure with the tool's prefix and returns 1, so callers can
// return its result as the exit status directly.
int failWith(const std::string &message)
{
    std::cerr << "tablepack: " << message << "\n";
    return 1;
}

// Writes a fresh key pair as hex text, one line each: the secret file with mode 0600, the public
// file with 0644. The secret file is written first, so if the public write fails the secret file
// stays behind.
int keygen(const std::string &secretFile, const std::string &publicFile)
{
    const auto [pk, sk] = newKeyPair();
    if (Status s = writeFileAtomic(secretFile, toHex(sk.data(), sk.size()) + "\n", 0600); !s)
        return failWith(s.message());
    if (Status s = writeFileAtomic(publicFile, toHex(pk.data(), pk.size()) + "\n", 0644); !s)
        return failWith(s.message());
    return 0;
}

// Reads every listed year folder and the optional bank file fully into memory, builds the manifest
// and parses it back, and only then creates or writes anything under DIR. A missing or unreadable
// input therefore leaves DIR as it was. The manifest and its signature are written last.
int make(const std::vector<std::string> &args)
{
    std::string keyFile, published, minVersion, out, bankFile;
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Consumes the word after an option as its value. An option at the end of the list has
        // none, and make then prints usage. A repeated option keeps its last value.
        auto take = [&](std::string &to) {
            if (i + 1 >= args.size())
                return false;
            to = args[++i];
            return true;
        };
        bool ok = true;
        // Any word that is not one of the five options counts as a year folder, so a misspelt
        // option fails later as "not a tables/<year> folder".
        if (args[i] == "--key")
            ok = take(keyFile);
        else if (args[i] == "--published")
            ok = take(published);
        else if (args[i] == "--min-version")
            ok = take(minVersion);
        else if (args[i] == "--out")
            ok = take(out);
        else if (args[i] == "--banks")
            ok = take(bankFile);
        else
            folders.push_back(args[i]);
        if (!ok)
            return usage();
    }
    // Year folders and the bank file are each optional, but a pack needs at least one of them;
    // with --banks alone it holds only the bank table.
    if (keyFile.empty() || published.empty() || minVersion.empty() || out.empty() ||
        (folders.empty() && bankFile.empty()))
        return usage();
    // The key file is read up to 4096 bytes. Its trimmed text must decode into exactly the secret
    // key's size.
    auto keyText = readFileUpTo(keyFile, 4096);
    if (!keyText)
        return failWith(keyText.message());
    SecretKey sk{};
    if (!fromHex(trim(*keyText), sk.data(), sk.size()))
        return failWith(keyFile + ": not a secret key of 128 hex digits");

    std::vector<std::pair<PackFile, std::string>> files;
    std::vector<std::string> names;
    // The names sought in each folder: the file of every table kind, then the provisional list,
    // which alone may be absent.
    for (int k = 0; k < kTableKinds; ++k)
        names.push_back(tableKindFile(static_cast<TableKind>(k)));
    names.push_back(kProvisionalManifest);
    for (const std::string &folder : folders) {
        const fs::path dir = fs::path(folder);
        // A folder given with a trailing slash, such as tables/2025/, has an empty filename, so
        // the year comes from its parent's name instead.
        const std::string yearText = dir.filename().string().empty()
                                         ? dir.parent_path().filename().string()
                                         : dir.filename().string();
        if (yearText.size() != 4 || yearText.find_first_not_of("0123456789") != std::string::npos)
            return failWith(folder + ": not a tables/<year> folder");
        for (const std::string &name : names) {
            const std::string path = (dir / fs::u8path(name)).string();
            if (!fileExists(path)) {
                if (name == kProvisionalManifest)
                    continue;
                return failWith(path + ": missing");
            }
            // Each file is read up to kPackFileLimit. Its year and name later decide its place,
            // DIR/<year>/<name>.
            auto bytes = readFileUpTo(path, kPackFileLimit);
            if (!bytes)
                return failWith(bytes.message());
            PackFile f;
            f.year = std::stoi(yearText);
            f.name = name;
            files.emplace_back(f, *bytes);
        }
    }
    std::optional<std::pair<PackFile, std::string>> banks;
    // The bank file is parsed as a bank table before packing, both to reject a malformed one and
    // to take the date the manifest records for it; no year is set for it.
    if (!bankFile.empty()) {
        auto bytes = readFileUpTo(bankFile, kBankTableLimit);
        if (!bytes)
            return failWith(bytes.message());
        auto table = BankTable::parse(*bytes, bankFile);
        if (!table)
            return failWith(table.message());
        PackFile f;
        f.name = kBankTableFile;
        f.date = table->date();
        banks.emplace(f, *bytes);
    }
    // The manifest is parsed back before any folder is created, so a manifest that parseManifest
    // rejects never reaches DIR.
    const std::string manifest =
        makeManifest(published, minVersion, files, banks ? &*banks : nullptr);
    if (auto parsed = parseManifest(manifest); !parsed)
        return failWith(parsed.message());
    std::error_code ec;
    fs::create_directories(out, ec);
    for (const auto &[f, bytes] : files) {
        const fs::path dir = fs::path(out) / std::to_string(f.year);
        fs::create_directories(dir, ec);
        if (Status s = writeFileAtomic((dir / fs::u8path(f.name)).string(), bytes, 0644); !s)
            return failWith(s.message());
    }
    if (banks) {
        fs::create_directories(fs::path(out) / kBankTableFolder, ec);
        // The bank table's place under DIR comes from packFilePath, which the updater also uses to
        // find it.
        if (Status s = writeFileAtomic(out + "/" + packFilePath(banks->first), banks->second, 0644);
            !s)
            return failWith(s.message());
    }
    if (Status s = writeFileAtomic(out + "/manifest.txt", manifest, 0644); !s)
        return failWith(s.message());
    // signManifest signs the manifest text held in memory, the same bytes just written to
    // manifest.txt.
    if (Status s = writeFileAtomic(out + "/manifest.txt.sig", signManifest(manifest, sk), 0644); !s)
        return failWith(s.message());
    // The count includes the bank table: folders yielding 8 files plus a bank file report 9 files.
    std::cout << files.size() + (banks ? 1 : 0) << " files in " << out << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Only `keygen` with exactly two paths, or `make` followed by anything, is accepted; every
    // other command line prints usage and exits 2.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "keygen")
        return keygen(args[1], args[2]);
    if (!args.empty() && args[0] == "make")
        return make({args.begin() + 1, args.end()});
    return usage();
}
