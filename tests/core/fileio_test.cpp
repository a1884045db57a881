// The file writer: who may read what it writes, links, read-only files, failed writes and the
// temporary files interrupted writes leave behind.
#include "core/util/fileio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace orv {
namespace {

// Each test runs in its own new temporary folder, and the whole folder is removed afterwards.
class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "orv-fileio-XXXXXX").string();
        // `mkdtemp` replaces the XXXXXX in place, so `tmpl` holds the created folder's name
        // afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string &name) const { return (dir / name).string(); }
    static void put(const std::string &p, const std::string &bytes)
    {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Dereferences the read result without checking it, so the file must exist.
    static std::string get(const std::string &p) { return *readWholeFile(p); }
    // Returns 0 when `stat` fails; the mask keeps the setuid, setgid and sticky bits together with
    // the permissions.
    static unsigned modeOf(const std::string &p)
    {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir;
};

// Sets the umask for one test.
struct Umask {
    // Keeps the previous umask and restores it in the destructor, so one test's setting never
    // leaks into the next.
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

// A pid that belonged to a process that has ended.
long deadPid()
{
    // The child exits at once and is reaped, so the returned pid names a process that has ended.
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST_F(FileIoTest, NewFilesAreTheOwnersAndReplacedFilesKeepModeAndOwner)
{
    // With umask 0 a plain create would make the file readable by everyone; the writer still gives
    // 0600.
    Umask open(0); // even a umask that lets everyone read
    const std::string data = path("data.dat");
    ASSERT_TRUE(writeFileAtomic(data, "one"));
    EXPECT_EQ(modeOf(data), 0600u);

    {
        Umask usual(022);
        const std::string ini = path("settings.ini");
        ASSERT_TRUE(writeFileAtomic(ini, "x"));
        EXPECT_EQ(modeOf(ini), 0600u);
    }

    // A replaced file keeps the mode it already had: 0640 stays 0640 rather than returning to
    // 0600.
    ASSERT_EQ(::chmod(data.c_str(), 0640), 0);
    ASSERT_TRUE(writeFileAtomic(data, "two"));
    EXPECT_EQ(get(data), "two");
    EXPECT_EQ(modeOf(data), 0640u);

    // Changing the owner needs root, so this part runs only as root.
    if (::geteuid() == 0) { // only root can give a file away
        ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
        ASSERT_TRUE(writeFileAtomic(data, "three"));
        struct stat st;
        ASSERT_EQ(::stat(data.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
}

TEST_F(FileIoTest, FoldersForDataAreTheOwners)
{
    Umask open(0);
    const std::string nested = path("base/Data2_a");
    // The trailing slash is accepted, and the missing parent folder is also created with mode
    // 0700.
    ASSERT_EQ(createPrivateFolder(nested + "/"), 0);
    EXPECT_EQ(modeOf(nested), 0700u);
    EXPECT_EQ(modeOf(path("base")), 0700u);
    ASSERT_EQ(::chmod(nested.c_str(), 0750), 0);
    EXPECT_EQ(createPrivateFolder(nested), 0); // an existing folder is left as it is
    EXPECT_EQ(modeOf(nested), 0750u);
    put(path("file"), "x");
    // Failure comes back as an errno value rather than through a Status.
    EXPECT_EQ(createPrivateFolder(path("file")), ENOTDIR);
}

TEST_F(FileIoTest, LinksAreWrittenThrough)
{
    fs::create_directory(dir / "real");
    const std::string target = path("real/data.dat");
    put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // A relative target is resolved against the link's own folder, not against the working
    // directory.
    fs::create_symlink("real/data.dat", dir / "link.dat");      // relative to the link's folder
    fs::create_symlink(dir / "link.dat", dir / "link2.dat");    // a chain
    fs::create_symlink(dir / "real" / "new.dat", dir / "dangling.dat");

    // Writing through the chain replaces the target's content and keeps its 0640 mode; both links
    // stay links.
    ASSERT_TRUE(writeFileAtomic(path("link2.dat"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
    EXPECT_TRUE(fs::is_symlink(dir / "link2.dat"));
    EXPECT_EQ(get(target), "new");
    EXPECT_EQ(modeOf(target), 0640u);

    // A dangling link is followed, and its target file is created.
    ASSERT_TRUE(writeFileAtomic(path("dangling.dat"), "made"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.dat"));
    EXPECT_EQ(get(path("real/new.dat")), "made");

    fs::create_symlink("loop.dat", dir / "loop.dat");
    Status s = writeFileAtomic(path("loop.dat"), "x");
    EXPECT_FALSE(s);
    // Nothing was left beside any of them.
    EXPECT_EQ(names(), (std::vector<std::string>{"dangling.dat", "link.dat", "link2.dat",
                                                 "loop.dat", "real"}));
}

// Root could open the file despite mode 0444, so the test expects refusal whatever the effective
// user is.
TEST_F(FileIoTest, AFileNobodyMayWriteIsRefusedEvenForRoot)
{
    const std::string data = path("data.dat");
    put(data, "old");
    ASSERT_EQ(::chmod(data.c_str(), 0444), 0);
    Status s = writeFileAtomic(data, "new");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.message(), writeErrorMessage(data, EACCES));
    EXPECT_NE(s.message().find("ファイルに書き込めません。"), std::string::npos);
    EXPECT_EQ(get(data), "old");
    EXPECT_EQ(modeOf(data), 0444u);
    EXPECT_EQ(names(), std::vector<std::string>{"data.dat"});
}

// A full disk: the child's files may not grow past `limit` bytes (SIGXFSZ ignored, so the write
// fails with EFBIG). Returns the message the write gave.
std::string writeWithFileSizeLimit(const std::string &p, const std::string &bytes, rlim_t limit)
{
    // The child's message travels back through a pipe, because its own process memory is lost when
    // it exits.
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        Status s = writeFileAtomic(p, bytes);
        std::string m = s ? "ok" : s.message();
        (void)!::write(fds[1], m.data(), m.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return out;
}

TEST_F(FileIoTest, AFailedWriteLeavesTheOldFileAndSaysSo)
{
    const std::string data = path("data.dat");
    const std::string old(1000, 'o');
    put(data, old);
    // 100000 bytes cannot fit under a 4096-byte limit, so the write fails; the old 1000-byte file
    // stays, and no temporary file is left.
    std::string message = writeWithFileSizeLimit(data, std::string(100000, 'n'), 4096);
    EXPECT_EQ(message, writeErrorMessage(data, EFBIG));
    EXPECT_EQ(get(data), old);
    EXPECT_EQ(names(), std::vector<std::string>{"data.dat"}); // the temporary file is gone
    // 100 bytes fit under the limit, which shows the limit itself does not block every write.
    EXPECT_EQ(writeWithFileSizeLimit(data, std::string(100, 'n'), 4096), "ok");
}

TEST_F(FileIoTest, ReadsStopAtTheLimit)
{
    put(path("f"), std::string(70000, 'x'));
    // A 70000-byte file read with a limit of 65537 gives exactly 65537 bytes.
    EXPECT_EQ(readFileUpTo(path("f"), 65537)->size(), 65537u);
    EXPECT_EQ(readFileUpTo(path("f"), 100000)->size(), 70000u);
    EXPECT_FALSE(readFileUpTo(path("missing"), 10));
}

TEST_F(FileIoTest, LeftoversOfEndedWritersGoOthersStay)
{
    const long dead = deadPid();
    // The parent of the test process is still running, so temporary files tagged with its pid must
    // survive.
    const long live = static_cast<long>(::getppid());
    const std::string deadTmp = temporaryPrefix(path("a.dat"), dead) + "Ab12cd.tmp";
    const std::string liveTmp = temporaryPrefix(path("a.dat"), live) + "Ab12cd.tmp";
    const std::string otherDead = temporaryPrefix(path("b.dat"), dead) + "zz99zz.tmp";
    for (const std::string &p : {deadTmp, liveTmp, otherDead, path("a.dat.tmp"),
                                 path("Orvane.ini.x1Y2z3"), path("notes.tmp"),
                                 path("c.dat.12-short.tmp"), path("Orvane.ini"),
                                 path("Orvane.ini.backup"), path("Orvane.ini.old123")})
        put(p, "x");

    // A save removes its own file's dead temporaries only.
    ASSERT_TRUE(writeFileAtomic(path("a.dat"), "data"));
    EXPECT_FALSE(fs::exists(deadTmp));
    EXPECT_TRUE(fs::exists(liveTmp));
    EXPECT_TRUE(fs::exists(otherDead));

    // Without the lock the old fixed names may belong to a writer still at work.
    EXPECT_EQ(removeLeftoverTemporaries(dir.string(), false), 1);
    EXPECT_FALSE(fs::exists(otherDead));
    EXPECT_TRUE(fs::exists(path("a.dat.tmp")));

    // With the lock, a.dat.tmp and Orvane.ini.x1Y2z3 also go, which makes two; the names that fit
    // no writer's pattern remain.
    EXPECT_EQ(removeLeftoverTemporaries(dir.string(), true), 2);
    // Copies a person named are no writer's: they stay.
    EXPECT_EQ(names(), (std::vector<std::string>{"Orvane.ini", "Orvane.ini.backup",
                                                 "Orvane.ini.old123", "a.dat",
                                                 fs::path(liveTmp).filename().string(),
                                                 "c.dat.12-short.tmp", "notes.tmp"}));
}

TEST_F(FileIoTest, OutputFilesNeverFollowALinkAndAreTheOwnersAlone)
{
    Umask open(0);
    const std::string victim = path("victim.txt"), out = path("out.csv");
    ASSERT_TRUE(writeFileAtomic(victim, "precious"));
    ASSERT_EQ(::symlink(victim.c_str(), out.c_str()), 0);
    // The output path is a link to the victim file; the write is refused, the victim keeps its
    // content and the link stays.
    Status s = writeOutputFile(out, "output");
    EXPECT_NE(s.message().find(kOutputIsLinkMessage), std::string::npos) << s.message();
    EXPECT_EQ(get(victim), "precious");
    struct stat st;
    ASSERT_EQ(::lstat(out.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A new file and a replaced one (whatever its mode was) are 0600; nothing is left beside.
    const std::string fresh = path("fresh.csv");
    ASSERT_TRUE(writeOutputFile(fresh, "one"));
    EXPECT_EQ(modeOf(fresh), 0600u);
    ASSERT_EQ(::chmod(fresh.c_str(), 0644), 0);
    // A replaced output file is set back to 0600 even though it was 0644.
    ASSERT_TRUE(writeOutputFile(fresh, "two"));
    EXPECT_EQ(get(fresh), "two");
    EXPECT_EQ(modeOf(fresh), 0600u);
    // A folder in the way is no file to replace.
    ASSERT_EQ(::mkdir(path("dir.csv").c_str(), 0700), 0);
    // A folder with the output name is refused, and no temporary file is left beside it.
    EXPECT_FALSE(writeOutputFile(path("dir.csv"), "x"));
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dir.csv", "fresh.csv", "out.csv", "victim.txt"}));
}

TEST_F(FileIoTest, InputsArePlainFilesWithinTheirLimitOrRefused)
{
    const std::string file = path("in.csv");
    ASSERT_TRUE(writeFileAtomic(file, std::string(100, 'x')));
    // A limit equal to the size is accepted; one byte less is refused with a message naming both
    // the limit and the path.
    EXPECT_EQ(readInputFile(file, 100).value(), std::string(100, 'x'));
    auto big = readInputFile(file, 99);
    ASSERT_FALSE(big);
    EXPECT_NE(big.message().find("99"), std::string::npos) << big.message();
    EXPECT_NE(big.message().find(file), std::string::npos) << big.message();
    // A pipe with no writer would block a plain open for ever.
    const std::string fifo = path("[山田].knm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto piped = readInputFile(fifo, 100);
    ASSERT_FALSE(piped);
    EXPECT_NE(piped.message().find(kNotPlainFileMessage), std::string::npos) << piped.message();
    EXPECT_FALSE(checkInputFile(fifo));
    // A folder also fails the input check, while the plain file passes.
    EXPECT_FALSE(checkInputFile(dir.string()));
    EXPECT_TRUE(checkInputFile(file));
}

} // namespace
} // namespace orv
