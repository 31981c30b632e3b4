/*
 * Exercises the file store's reads, replaces, keep-as-bad copies and remembered outcomes against
 * real files in fresh folders under the working directory. Reads are checked for status and error
 * text across plain files, links, folders, fifos and a size limit. Replaces are checked for kept
 * mode, followed links, left-over temporary files and skipped rewrites of identical bytes. A local
 * flock override lets a test run a second save in the gap between a save creating its temporary
 * file and locking it. RunInChild isolates work that exits mid-save, runs as another user or
 * mounts a small tmpfs, and later tests rely on last_outcome making replace_file refuse a path
 * that failed to read or to be kept.
 */
#include "corlane/file_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/support/file_faults.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;
namespace store = qz::vok::file_store;
using tavrix::test::ChildReport;
using tavrix::test::ReadText;
using tavrix::test::RunInChild;
using tavrix::test::WriteText;

namespace {

// Collects the entry names of one folder, without recursing, so a test can check that no temporary
// file is left beside its target.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Uses lstat, so a symlink reports its own bits rather than its target's; the mask keeps the
// permission bits together with setuid, setgid and sticky.
unsigned Mode(const fs::path& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// What another program does between a save's creation of its temporary
// file and its lock on it: run once at the next blocking lock.
std::function<void()> g_beforeNextLock;

// Deletes whatever an earlier run left under this name and recreates it empty, relative to the
// working directory, so each test starts from known contents.
fs::path Fresh(const std::string& name)
{
    fs::remove_all(name);
    fs::create_directories(name);
    return name;
}

} // namespace

// The library's locks come here before the C library's.
extern "C" int flock(int fd, int operation) noexcept
{
    // Only an exclusive lock fires the hook. std::exchange clears it before the call, so it runs
    // once, and a replace_file inside the hook locks again straight through to the system call
    // instead of re-entering it.
    if (operation == LOCK_EX && g_beforeNextLock)
        std::exchange(g_beforeNextLock, nullptr)();
    // Goes to the kernel through syscall, since this definition takes the place of the C library's
    // flock symbol.
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

TEST(FileStore, ReadTellsAFileFromWhatCannotBeRead)
{
    const fs::path dir = Fresh("read");
    WriteText(dir / "plain", "abc");
    WriteText(dir / "empty", "");
    fs::create_symlink("plain", dir / "link");
    fs::create_directory(dir / "folder");
    fs::create_symlink("nowhere", dir / "broken");
    // An ordinary open of a fifo for reading blocks until a writer appears, so this row checks
    // that read_file turns it away without waiting.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    WriteText(dir / "big", "1234");

    // Each row gives the expected status and either the exact bytes or a fragment the error must
    // contain. The last two rows read the same 4-byte file: under limit 3 it is unreadable, under
    // limit 4 it is read, so a file exactly at the limit is accepted.
    const struct {
        const char* name;
        store::read_status status;
        const char* bytesOrError;
        size_t limit = store::default_read_limit;
    } cases[] = {
        {"plain", store::read_status::ok, "abc"},
        {"empty", store::read_status::ok, ""},
        {"link", store::read_status::ok, "abc"},
        {"missing", store::read_status::missing, ""},
        {"folder", store::read_status::unreadable, "folder"},
        {"broken", store::read_status::unreadable, "link to nothing"},
        {"fifo", store::read_status::unreadable, "not a regular file"}, // and no hang
        {"big", store::read_status::unreadable, "larger than 3 bytes", 3},
        {"big", store::read_status::ok, "1234", 4},
    };
    const tavrix::test::HangGuard guard;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const store::read_result r = store::read_file((dir / c.name).string(), c.limit);
        EXPECT_EQ(r.status, c.status);
        if (c.status == store::read_status::unreadable) {
            EXPECT_NE(r.error.find(c.bytesOrError), std::string::npos) << r.error;
            // A failed read leaves last_outcome at unreadable, while successful and missing reads
            // leave none; later tests show replace_file acting on this remembered outcome.
            EXPECT_EQ(store::last_outcome((dir / c.name).string()), store::outcome::unreadable);
        } else {
            EXPECT_EQ(r.bytes, c.bytesOrError);
            EXPECT_EQ(store::last_outcome((dir / c.name).string()), store::outcome::none);
        }
    }
}

TEST(FileStore, ReplaceKeepsModeAndLinksAndLeavesNothingBehind)
{
    const fs::path dir = Fresh("replace");
    std::string error;

    WriteText(dir / "private.ini", "old");
    // The existing 0600 must survive the replacement rather than be reset from the umask.
    fs::permissions(dir / "private.ini", fs::perms(0600));
    ASSERT_TRUE(store::replace_file((dir / "private.ini").string(), "new", error)) << error;
    EXPECT_EQ(ReadText(dir / "private.ini"), "new");
    EXPECT_EQ(Mode(dir / "private.ini"), 0600u);

    // A new file takes its mode from the umask: 0666 masked by 027 gives 0640. The mask is
    // restored before asserting, so a failed save cannot leave the process with the changed mask.
    const mode_t old = ::umask(027);
    const bool made = store::replace_file((dir / "fresh.ini").string(), "x", error);
    ::umask(old);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(Mode(dir / "fresh.ini"), 0640u);

    // A link stays a link; the file it names is replaced.
    fs::create_directory(dir / "real");
    WriteText(dir / "real" / "target.ini", "old");
    fs::create_symlink("real/target.ini", dir / "linked.ini");
    ASSERT_TRUE(store::replace_file((dir / "linked.ini").string(), "through", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "linked.ini"));
    EXPECT_EQ(ReadText(dir / "real" / "target.ini"), "through");
    // Only target.ini inside real: the temporary file written for the link's target was renamed
    // into place, not left in that folder.
    EXPECT_EQ(Names(dir / "real"), std::set<std::string>{"target.ini"});

    // Nothing can be renamed over a folder, nor written in a missing one.
    fs::create_directory(dir / "folder.ini");
    EXPECT_FALSE(store::replace_file((dir / "folder.ini").string(), "x", error));
    EXPECT_NE(error.find("not a file"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "folder.ini"));
    // A missing parent folder also fails; its error text is not checked.
    EXPECT_FALSE(store::replace_file((dir / "none" / "a.ini").string(), "x", error));

    // The failed attempts must leave no stray entries, only the five names made above.
    EXPECT_EQ(Names(dir), (std::set<std::string>{"private.ini", "fresh.ini", "real", "linked.ini", "folder.ini"}));

    // A file that holds the bytes already is left as it is (the same inode);
    // one byte more or other bytes of its length replace it.
    const auto inode = [&] {
        struct stat st {};
        ::stat((dir / "private.ini").c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    // The stored bytes are already "new", so no rewrite happens and the inode stays.
    ASSERT_TRUE(store::replace_file((dir / "private.ini").string(), "new", error)) << error;
    EXPECT_EQ(inode(), before);
    // "newer" differs in length and "old" matches the stored length with other bytes, so both must
    // be written anew; each must change the inode and the content.
    for (const char* bytes : {"newer", "old"}) {
        const auto was = inode();
        ASSERT_TRUE(store::replace_file((dir / "private.ini").string(), bytes, error)) << error;
        EXPECT_NE(inode(), was) << bytes;
        EXPECT_EQ(ReadText(dir / "private.ini"), bytes);
    }
}

TEST(FileStore, NextSaveRemovesAKilledSavesTemporaryFileButNotALiveOne)
{
    const fs::path dir = Fresh("killed");
    const std::string path = (dir / "Main.ini").string();
    WriteText(path, "old");
    // ::_exit skips destructors, so pending_replace never cleans up and its temporary file stays
    // just as a killed save's would; the child reports prepare's error text, empty on success.
    EXPECT_EQ(RunInChild([&] {
                  store::pending_replace save;
                  std::string error;
                  if (!save.prepare(path, "half", error))
                      return error;
                  ::_exit(0); // killed between writing and renaming
              }),
              "");
    // Two entries: Main.ini, still holding "old", and the dead child's temporary file.
    EXPECT_EQ(Names(dir).size(), 2u);
    EXPECT_EQ(ReadText(path), "old");

    std::string error;
    // The next save clears the dead save's temporary file, leaving Main.ini alone.
    ASSERT_TRUE(store::replace_file(path, "next", error)) << error;
    EXPECT_EQ(Names(dir), std::set<std::string>{"Main.ini"});

    // A save still under way keeps its temporary file; the later rename wins.
    store::pending_replace live;
    // The live save's temporary file survives another full save in the same process; its later
    // commit renames over that save, so the last rename decides the content, and none is left
    // afterwards.
    ASSERT_TRUE(live.prepare(path, "live", error)) << error;
    ASSERT_TRUE(store::replace_file(path, "other", error)) << error;
    EXPECT_EQ(ReadText(path), "other");
    ASSERT_TRUE(live.commit(error)) << error;
    EXPECT_EQ(ReadText(path), "live");
    EXPECT_EQ(Names(dir), std::set<std::string>{"Main.ini"});
}

TEST(FileStore, AnotherProgramsCleanUpNeverTakesALiveSavesTemporaryFile)
{
    const fs::path dir = Fresh("race");
    const std::string path = (dir / "Main.ini").string();
    std::string error;
    std::string otherError;
    bool otherSaved = false;
    // Runs inside our save's first exclusive lock, after our temporary file exists. The nested
    // save must succeed without taking our file, which is why our later rename still leaves
    // "ours".
    g_beforeNextLock = [&] { otherSaved = store::replace_file(path, "other", otherError); };
    EXPECT_TRUE(store::replace_file(path, "ours", error)) << error;
    EXPECT_TRUE(otherSaved) << otherError;
    EXPECT_EQ(ReadText(path), "ours");
    EXPECT_EQ(Names(dir), std::set<std::string>{"Main.ini"});

    // Two programs closing at once, however their steps interleave.
    std::atomic<int> failed{0};
    // Run on a second thread and on this one at once, so the steps of two savers interleave; all
    // 200 saves must succeed, and failed is atomic because both threads add to it.
    auto saves = [&] {
        std::string why;
        for (int i = 0; i < 100; ++i)
            failed += store::replace_file(path, "either", why) ? 0 : 1;
    };
    std::thread other(saves);
    saves();
    other.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Names(dir), std::set<std::string>{"Main.ini"});
}

TEST(FileStore, NeverReplacesWhatItCouldNotReadOrSetAside)
{
    const fs::path dir = Fresh("guard");
    std::string error;

    // Unreadable: left as it is until it is gone.
    const std::string link = (dir / "link.ini").string();
    fs::create_symlink("nowhere", link);
    EXPECT_EQ(store::read_file(link).status, store::read_status::unreadable);
    // The broken link reads as unreadable, so replace_file refuses and leaves the link. Once it is
    // removed the path is merely missing, which is not unreadable, and the save goes ahead.
    EXPECT_FALSE(store::replace_file(link, "x", error));
    EXPECT_NE(error.find("could not be read"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    fs::remove(link);
    EXPECT_TRUE(store::replace_file(link, "x", error)) << error;

    // Damaged and kept: the copy has the bytes read and the file's mode.
    const std::string kept = (dir / "kept.ini").string();
    WriteText(kept, "damaged");
    fs::permissions(kept, fs::perms(0640));
    // The copy holds the bytes handed in, at path plus ".bad" with the original's 0640 mode. Its
    // outcome, kept_as_bad, lets the next replace through.
    const store::keep_result k = store::keep_as_bad(kept, "damaged");
    EXPECT_TRUE(k.kept);
    EXPECT_EQ(k.text, "kept as " + kept + ".bad");
    EXPECT_EQ(ReadText(kept + ".bad"), "damaged");
    EXPECT_EQ(Mode(kept + ".bad"), 0640u);
    EXPECT_EQ(store::last_outcome(kept), store::outcome::kept_as_bad);
    EXPECT_TRUE(store::replace_file(kept, "fixed", error)) << error;

    // Damaged and not kept: never said to be kept, never replaced, even
    // once it reads again.
    const std::string lost = (dir / "lost.ini").string();
    WriteText(lost, "damaged");
    // A folder already named lost.ini.bad blocks the copy, so keep_as_bad reports not kept and
    // names the reason.
    fs::create_directory(lost + ".bad");
    const store::keep_result n = store::keep_as_bad(lost, "damaged");
    EXPECT_FALSE(n.kept);
    EXPECT_EQ(n.text.find("kept as"), std::string::npos) << n.text;
    EXPECT_NE(n.text.find("not kept (" + lost + ".bad is not a file)"), std::string::npos) << n.text;
    // The file reads fine again, yet the not_kept outcome still makes replace_file refuse, so
    // damaged bytes are never overwritten without a copy.
    EXPECT_EQ(store::read_file(lost).status, store::read_status::ok);
    EXPECT_EQ(store::last_outcome(lost), store::outcome::not_kept);
    EXPECT_FALSE(store::replace_file(lost, "defaults", error));
    EXPECT_EQ(ReadText(lost), "damaged");
}

TEST(FileStore, FileWithoutReadPermissionIsUnreadableAndKept)
{
    // Skips, giving the reason, where the test cannot run as the nobody user.
    if (const auto why = tavrix::test::WhyNotAsNobody())
        GTEST_SKIP() << *why;
    const fs::path dir = fs::absolute(Fresh("nobody"));
    const std::string path = (dir / "secret.ini").string();
    WriteText(path, "settings");
    tavrix::test::HandToNobody(dir);
    fs::permissions(path, fs::perms::none);

    // The checks run in a child; each failed Expect adds text to the report, so an empty report
    // means every check held.
    EXPECT_EQ(RunInChild(
                  [&] {
                      ChildReport report;
                      const store::read_result r = store::read_file(path);
                      report.Expect(r.status == store::read_status::unreadable, "read as nobody");
                      report.Expect(r.error.find("Permission denied") != std::string::npos, r.error);
                      std::string error;
                      report.Expect(!store::replace_file(path, "defaults", error), "replaced");
                      return report.Text();
                  },
                  true),
              "");
    // Back in this process, the file keeps its bytes and its zero mode: the refused replace
    // touched nothing.
    EXPECT_EQ(ReadText(path), "settings");
    EXPECT_EQ(Mode(path), 0u);
}

TEST(FileStore, FullDiskLeavesTheOldFileAndNoTemporary)
{
    const fs::path dir = fs::absolute("full");
    // The whole test runs in a child because it mounts a tmpfs. A child that cannot mount returns
    // text starting "skip: ", which the parent turns into a skipped test.
    const std::string text = RunInChild([&] {
        std::string why;
        if (!tavrix::test::MountSmallTmpfs(dir, 64, why))
            return "skip: " + why;
        ChildReport report;
        const std::string path = (dir / "a.ini").string();
        WriteText(path, "old");
        {
            // Fill what is left.
            const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
            const std::string block(4096, 'f');
            // Writes 4096-byte blocks until write fails or writes nothing, so no free space
            // remains.
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            ::close(fd);
        }
        // 16384 bytes cannot fit on the filled mount, so writing the temporary file fails with a
        // no-space error.
        const std::string large(16384, 'n');
        std::string error;
        report.Expect(!store::replace_file(path, large, error), "replaced on a full disk");
        report.Expect(error.find("No space") != std::string::npos, "error: " + error);
        report.Expect(ReadText(path) == "old", "old file changed");
        // Only a.ini and filler remain: the failed save removed its temporary file.
        report.Expect(Names(dir) == std::set<std::string>{"a.ini", "filler"}, "temporary file left");

        // Keeping the large bytes fails for lack of space too, leaves no partial .bad file, and
        // records not_kept for the path.
        const store::keep_result kept = store::keep_as_bad(path, large);
        report.Expect(!kept.kept && !fs::exists(path + ".bad"), "kept on a full disk");
        // Freeing the space is not enough: not_kept still blocks replace_file, and a.ini keeps
        // "old".
        fs::remove(dir / "filler");
        report.Expect(!store::replace_file(path, "defaults", error), "replaced what was not kept");
        report.Expect(ReadText(path) == "old", "old file changed after all");
        return report.Text();
    });
    // rfind from position 0 only tests whether the text starts with "skip: ".
    if (text.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << text;
    EXPECT_EQ(text, "");
}
