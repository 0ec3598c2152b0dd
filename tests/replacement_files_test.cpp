// How a written file replaces its target: always in the directory opened at the create, however
// its path is changed before the close; through names nobody can take first; and, when a process
// is killed outright, with at most one file left behind, which the next write in that directory
// removes; and never giving anyone more than the replaced file gave. Each case runs with files
// that have no name until complete and with temporary names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "dos/output_directory.h"
#include "dos/stale_temporaries.h"
#include "child_process.h"
#include "dos/temporary_files.h"
#include "image_test_support.h"
#include "unprivileged.h"
#include "write_modes.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;
using namespace imagetest;
using testing::kWriteModes;
using testing::NamedTemporariesOnly;
using testing::WriteMode;
using testing::DosWrite;
using testing::DotNames;
using testing::EndedProcess;

// Every name in `dir`, sorted.
std::vector<std::string> Names(const fs::path& dir = ".") {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// --- The directory opened at the create. ---

TEST(ReplacementFiles, AFileLandsInTheDirectoryOfItsCreateWhenThatIsSwappedForALinkBeforeTheClose) {
  ScratchDir scratch;
  const fs::path root = fs::current_path();
  enum class Naming { kAbsolutePath, kRelativePath, kCurrentDirectory };
  const struct {
    const char* what;
    Naming naming;
  } namings[] = {{"absolute host path", Naming::kAbsolutePath},
                 {"host path relative to the current directory", Naming::kRelativePath},
                 {"name in the current directory", Naming::kCurrentDirectory}};
  int n = 0;
  for (const WriteMode& mode : kWriteModes) {
    NamedTemporariesOnly only(mode.named);
    for (const auto& naming : namings) {
      for (bool targetExists : {false, true}) {
        SCOPED_TRACE(std::string(mode.what) + ", " + naming.what + (targetExists ? ", over a file" : ", a new file"));
        const fs::path base = root / ("case" + std::to_string(++n));
        const fs::path out = base / "att" / "out", moved = base / "att" / "out.moved", elsewhere = base / "elsewhere";
        fs::create_directories(out);
        fs::create_directories(elsewhere);
        if (targetExists) WriteHostFile(out / "F1.BIN", {'o', 'l', 'd'});
        Dos dos;
        DiskFile f;
        if (naming.naming == Naming::kAbsolutePath) {
          dos.FileAssignHostPath(f, (out / "F1.BIN").string());
        } else {
          fs::current_path(out);
          if (naming.naming == Naming::kRelativePath) dos.FileAssignHostPath(f, "F1.BIN");
          else dos.FileAssign(f, "F1.BIN");
        }
        dos.FileCreate(f, 1);
        ASSERT_EQ(dos.FileIoError(), 0);
        dos.FileWriteBlock(f, "new", 3);
        // Between the open and the close, the directory moves and a link to another takes its place.
        fs::rename(out, moved);
        fs::create_directory_symlink(elsewhere, out);
        dos.FileClose(f);
        EXPECT_EQ(dos.FileIoError(), 0);
        fs::current_path(root);
        EXPECT_EQ(Names(elsewhere), std::vector<std::string>{});
        EXPECT_EQ(Names(moved), std::vector<std::string>{"F1.BIN"});
        EXPECT_EQ(ReadHostText(moved / "F1.BIN"), "new");
      }
    }
  }
}

// orbisdisk-image's extraction opens DIR once and reaches every file and sub-directory from it:
// DIR moved and a link to another directory put in its place between the open and the writes
// changes nothing of where they land, over a file or as a new one.
TEST(ReplacementFiles, ExtractedFilesLandInTheDirectoriesOpenedWhenThoseAreSwappedForLinks) {
  ScratchDir scratch;
  int n = 0;
  for (const WriteMode& mode : kWriteModes) {
    NamedTemporariesOnly only(mode.named);
    SCOPED_TRACE(mode.what);
    const fs::path base = fs::current_path() / ("case" + std::to_string(++n));
    const fs::path out = base / "out", moved = base / "out.moved", elsewhere = base / "elsewhere";
    fs::create_directories(out / "GAMES");
    fs::create_directories(elsewhere / "GAMES");
    WriteHostFile(out / "OLD.BIN", {'o', 'l', 'd'});
    OutputDirectories dirs;
    int err = 0;
    const int top = dirs.Open(out.string(), err);
    ASSERT_GE(top, 0) << err;
    OutputDirectories::Made how;
    const int games = dirs.Subdirectory(top, "GAMES", how, err);
    ASSERT_GE(games, 0) << err;
    EXPECT_EQ(how, OutputDirectories::Made::kThere);
    fs::rename(out, moved);
    fs::create_directory_symlink(elsewhere, out);
    const int docs = dirs.Subdirectory(top, "DOCS", how, err);  // made after the swap: in the moved one
    ASSERT_GE(docs, 0) << err;
    EXPECT_EQ(how, OutputDirectories::Made::kMade);
    for (const auto& [dir, name] : {std::pair{top, "OLD.BIN"}, {top, "NEW.BIN"}, {games, "PAC.COM"}, {docs, "A.TXT"}}) {
      const TargetLook look = dirs.Look(dir, name);
      ASSERT_EQ(look.err, 0);
      EXPECT_EQ(dirs.Write(dir, name, look, "new", 3).err, 0) << name;
    }
    EXPECT_EQ(Names(elsewhere), std::vector<std::string>{"GAMES"});
    EXPECT_EQ(Names(elsewhere / "GAMES"), std::vector<std::string>{});
    EXPECT_EQ(Names(moved), (std::vector<std::string>{"DOCS", "GAMES", "NEW.BIN", "OLD.BIN"}));
    for (const fs::path& f : {moved / "OLD.BIN", moved / "NEW.BIN", moved / "GAMES" / "PAC.COM", moved / "DOCS" / "A.TXT"})
      EXPECT_EQ(ReadHostText(f.string()), "new") << f;
  }
}

// --- Owner and mode: nothing more than the replaced file gave. ---

constexpr uid_t kNobody = 65534;  // the user (and group) tests/unprivileged.h becomes

// The umask for the life of the object.
class UmaskFor {
 public:
  explicit UmaskFor(mode_t mask) : saved_(::umask(mask)) {}
  ~UmaskFor() { ::umask(saved_); }
  UmaskFor(const UmaskFor&) = delete;
  UmaskFor& operator=(const UmaskFor&) = delete;

 private:
  mode_t saved_;
};

// Writes `data` over `name` by its name in the current directory (as the screen does) or by its
// host path (as orbisdisk-image does); the DOS code.
int WriteOver(Dos& dos, bool byHostPath, const std::string& name, std::string_view data) {
  DiskFile f;
  if (byHostPath) dos.FileAssignHostPath(f, (fs::current_path() / name).string());
  else dos.FileAssign(f, name);
  dos.FileCreate(f, 1);
  dos.FileWriteBlock(f, data.data(), static_cast<uint32_t>(data.size()));
  dos.FileClose(f);
  return dos.FileIoError();
}

struct Status {
  uid_t owner;
  gid_t group;
  mode_t mode;
  bool operator==(const Status&) const = default;
};

Status StatusOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {0, 0, 0};
  return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

std::string Describe(const Status& s) {
  char text[48];
  std::snprintf(text, sizeof text, "%u:%u %04o", unsigned{s.owner}, unsigned{s.group}, unsigned{s.mode});
  return text;
}

// Another user's set-user-ID program in that user's directory, waiting for root to write over it:
// the replacement is theirs, with their mode, never root's.
TEST(ReplacementFiles, AsRootAReplacementKeepsTheOwnerGroupAndModeOfTheFileItReplaces) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, who may give a file to another user";
  ScratchDir scratch;
  UmaskFor umask(022);
  ASSERT_EQ(::chown(".", kNobody, kNobody), 0);
  const mode_t modes[] = {04755, 02750, 06711, 01644, 0600};
  for (const WriteMode& mode : kWriteModes) {
    NamedTemporariesOnly only(mode.named);
    for (bool byHostPath : {false, true}) {
      for (mode_t m : modes) {
        SCOPED_TRACE(std::string(mode.what) + (byHostPath ? ", by host path, " : ", by name, ") + Describe({0, 0, m}));
        WriteHostFile("PROG.BIN", {'o', 'l', 'd'});
        ASSERT_EQ(::chown("PROG.BIN", kNobody, kNobody), 0);
        ASSERT_EQ(::chmod("PROG.BIN", m), 0);
        Dos dos;
        ASSERT_EQ(WriteOver(dos, byHostPath, "PROG.BIN", "new"), 0);
        EXPECT_EQ(ReadHostText("PROG.BIN"), "new");
        EXPECT_EQ(Describe(StatusOf("PROG.BIN")), Describe({kNobody, kNobody, m}));
      }
      // A new file is root's, with the mode of a plain create.
      Dos dos;
      ASSERT_EQ(WriteOver(dos, byHostPath, "NEW.BIN", "new"), 0);
      EXPECT_EQ(Describe(StatusOf("NEW.BIN")), Describe({0, 0, 0644}));
      fs::remove("NEW.BIN");
    }
  }
  EXPECT_EQ(DotNames(), std::vector<std::string>{});
}

// A writer who cannot give the replacement the old owner or group (an ordinary user over another's
// file they may write) drops the set-user-ID, set-group-ID and sticky bits and keeps the rest; over
// their own files everything is kept. Files of another user are made only as root.
TEST(ReplacementFiles, AWriterWhoCannotKeepTheOwnerDropsTheSetIdBits) {
  ScratchDir scratch;
  const bool root = ::geteuid() == 0;
  const uid_t me = root ? kNobody : ::geteuid();
  const gid_t myGroup = root ? kNobody : ::getegid();
  struct Case {
    const char* name;
    Status before;
    mode_t after;  // its mode afterwards, the owner and group being the writer's
  };
  std::vector<Case> cases = {{"OWN.BIN", {me, myGroup, 04755}, 04755}, {"OWNSGID.BIN", {me, myGroup, 02770}, 02770}};
  if (root) {
    cases.push_back({"ROOTS.BIN", {0, 0, 06777}, 0777});       // root's program, writable by all
    cases.push_back({"STICKY.BIN", {0, 0, 01666}, 0666});
    cases.push_back({"THEIRGRP.BIN", {kNobody, 0, 02775}, 0775});  // the owner's, a group not the writer's
  }
  for (const WriteMode& mode : kWriteModes) {
    for (bool byHostPath : {false, true}) {
      SCOPED_TRACE(std::string(mode.what) + (byHostPath ? ", by host path" : ", by name"));
      for (const Case& c : cases) {
        WriteHostFile(c.name, {'o', 'l', 'd'});
        if (root) {
          ASSERT_EQ(::chown(c.name, c.before.owner, c.before.group), 0);
        }
        ASSERT_EQ(::chmod(c.name, c.before.mode), 0);
      }
      testing::ExpectAsUnprivilegedUser([&] {
        AllowUnnamedReplacementFiles(!mode.named);
        bool ok = true;
        for (const Case& c : cases) {
          Dos dos;
          const Status expected{me, myGroup, c.after};
          if (WriteOver(dos, byHostPath, c.name, "new") != 0 || ReadHostText(c.name) != "new" || !(StatusOf(c.name) == expected)) {
            std::fprintf(stderr, "%s: %s, not %s\n", c.name, Describe(StatusOf(c.name)).c_str(), Describe(expected).c_str());
            ok = false;
          }
        }
        AllowUnnamedReplacementFiles(true);
        return ok;
      });
    }
  }
}

// Until it is complete the file is its writer's alone (0600, the writer's own), on both ways, so
// that nobody can open it meanwhile and read what it is given; its owner and mode come at the close.
TEST(ReplacementFiles, TheFileBeingWrittenIsItsWritersAloneUntilItIsComplete) {
  ScratchDir scratch;
  UmaskFor umask(022);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(".", kNobody, kNobody), 0);
  }
  const struct {
    const char* name;
    mode_t mode;  // 0: no file there yet
  } targets[] = {{"SHARED.ATR", 0644}, {"SETID.BIN", 04755}, {"NEW.ATR", 0}};
  for (const WriteMode& mode : kWriteModes) {
    NamedTemporariesOnly only(mode.named);
    for (const auto& t : targets) {
      SCOPED_TRACE(std::string(mode.what) + ", " + t.name);
      if (t.mode != 0) {
        WriteHostFile(t.name, {'o', 'l', 'd'});
        if (root) {
          ASSERT_EQ(::chown(t.name, kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chmod(t.name, t.mode), 0);
      }
      const Status final = t.mode == 0 ? Status{::geteuid(), ::getegid(), 0644}
                                       : root ? Status{kNobody, kNobody, t.mode} : Status{::geteuid(), ::getegid(), t.mode};
      Dos dos;
      DiskFile f;
      dos.FileAssign(f, t.name);
      dos.FileCreate(f, 1);
      ASSERT_EQ(dos.FileIoError(), 0);
      const Status whileWritten{::geteuid(), ::getegid(), 0600};
      for (int round = 0; round < 2; ++round) {
        dos.FileWriteBlock(f, std::string(70000, 'n').data(), 70000);  // past the write-behind buffer
        struct stat st {};
        ASSERT_EQ(::fstat(f.fd, &st), 0);
        EXPECT_EQ(Describe({st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)}), Describe(whileWritten));
        if (!f.tempPath.empty()) {
          EXPECT_EQ(Describe(StatusOf(f.tempPath)), Describe(whileWritten));
        }
      }
      dos.FileClose(f);
      ASSERT_EQ(dos.FileIoError(), 0);
      EXPECT_EQ(Describe(StatusOf(t.name)), Describe(final));
      EXPECT_EQ(fs::file_size(t.name), 140000u);
    }
  }
}

// --- Names nobody can take first. ---

TEST(ReplacementFiles, TheOldPredictableNamesTakenBeforehandDoNotStopAWrite) {
  ScratchDir scratch;
  const std::string predictable = ".orbisdisk-" + std::to_string(::getpid()) + "-";
  for (int i = 0; i < 100; ++i) WriteHostFile(predictable + std::to_string(i) + ".tmp", {});
  const std::vector<std::string> squatted = DotNames();
  ASSERT_EQ(squatted.size(), 100u);
  fs::create_directory("sub");
  for (const WriteMode& mode : kWriteModes) {
    SCOPED_TRACE(mode.what);
    NamedTemporariesOnly only(mode.named);
    Dos dos;
    EXPECT_EQ(DosWrite(dos, "X.ATR", "data"), 0);
    EXPECT_EQ(ReadHostText("X.ATR"), "data");
    DiskFile f;
    dos.FileAssignHostPath(f, "sub/../Y.ATR");
    dos.FileCreate(f, 1);
    dos.FileWriteBlock(f, "more", 4);
    dos.FileClose(f);
    EXPECT_EQ(dos.FileIoError(), 0);
    EXPECT_EQ(ReadHostText("Y.ATR"), "more");
    EXPECT_EQ(DotNames(), squatted);  // another's files, not the program's to remove
  }
}

// A child in which every create of a new file (O_EXCL) and every hard link fails with EEXIST, as
// if someone had made every name first; `body` gives 0, or the number of the check that failed.
// The child exits 77 where the filter cannot be put in place.
int WithEveryNameTaken(const std::function<int()>& body) {
#if defined(__x86_64__)
  constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  return 77;
#endif
  pid_t pid = ::fork();
  if (pid == 0) {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),  // the flags' low half
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_EXCL, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EEXIST),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      ::_exit(77);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

TEST(ReplacementFiles, WhenEveryFreshNameIsTakenTheErrorSaysSoAndNothingChanges) {
  ScratchDir scratch;
  WriteHostFile("OLD.ATR", {'o', 'l', 'd'});
  for (const WriteMode& mode : kWriteModes) {
    SCOPED_TRACE(mode.what);
    int failed = WithEveryNameTaken([&mode] {
      AllowUnnamedReplacementFiles(!mode.named);
      Dos dos;
      for (const char* name : {"OLD.ATR", "NEW.ATR"}) {
        DiskFile f;
        dos.FileAssign(f, name);
        dos.FileCreate(f, 1);
        // Under a temporary name, the create finds none; without one, the close finds none to
        // link the complete file to.
        if (!mode.named && testing::UnnamedFilesWorkHere()) {
          if (dos.FileIoError() != 0) return 1;
          dos.FileWriteBlock(f, "new", 3);
          dos.FileClose(f);
        }
        if (dos.FileIoError() != kDosNoTemporaryName) return 2;
        if (f.open) return 3;
        if (dos.LastErrorSystemText() != "no free temporary file name") return 4;
      }
      if (ReadHostText("OLD.ATR") != "old" || fs::exists("NEW.ATR") || !DotNames().empty()) return 5;
      return 0;
    });
    if (failed == 77) GTEST_SKIP() << "no system-call filter here";
    EXPECT_EQ(failed, 0) << "check " << failed << " failed";
  }
}

// --- Leftovers of processes killed outright. ---

TEST(ReplacementFiles, LeftoversOfProcessesThatNoLongerExistGoAtTheNextWriteInTheirDirectory) {
  ScratchDir scratch;
  pid_t living = ::fork();
  if (living == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(living, 0);
  for (const WriteMode& mode : kWriteModes) {
    SCOPED_TRACE(mode.what);
    NamedTemporariesOnly only(mode.named);
    fs::create_directory(mode.named ? "named" : "unnamed");
    fs::current_path(mode.named ? "named" : "unnamed");
    fs::create_directory("sub");
    const pid_t ended = EndedProcess();
    const std::string gone1 = TemporaryFileNameOf(ended), gone2 = TemporaryFileNameOf(ended);
    const std::string inSub = "sub/" + TemporaryFileNameOf(ended);
    std::string elsewhere = TemporaryFileNameOf(ended);
    const size_t tagAt = elsewhere.find('-', 11) + 1;
    for (size_t i = tagAt; i < tagAt + 8; ++i) elsewhere[i] = elsewhere[i] == 'f' ? '0' : 'f';
    const std::vector<std::string> kept = {
        TemporaryFileNameOf(living),                           // a process that runs
        TemporaryFileName(),                                   // this one
        elsewhere,                                             // a process of another machine
        ".orbisdisk-" + std::to_string(ended) + "-1.tmp",      // earlier versions' form: no tag
    };
    for (const std::string& name : {gone1, gone2, inSub}) WriteHostFile(name, PatternBytes(5000));
    for (const std::string& name : kept) WriteHostFile(name, PatternBytes(10));
    // Names of the form that are not a leftover file: a directory, a link, a second name of a
    // file, and (where the test may give it away) a file of another user.
    const std::string aDirectory = TemporaryFileNameOf(ended), aLink = TemporaryFileNameOf(ended);
    const std::string aHardLink = TemporaryFileNameOf(ended), anotherUsers = TemporaryFileNameOf(ended);
    fs::create_directory(aDirectory);
    fs::create_symlink("sub", aLink);
    WriteHostFile("keep.bin", {'k'});
    fs::create_hard_link("keep.bin", aHardLink);
    std::vector<std::string> after = kept;
    for (const std::string& name : {aDirectory, aLink, aHardLink}) after.push_back(name);
    if (::geteuid() == 0) {
      WriteHostFile(anotherUsers, {'u'});
      ASSERT_EQ(::chown(anotherUsers.c_str(), 65534, 65534), 0);
      after.push_back(anotherUsers);
    }
    std::sort(after.begin(), after.end());

    Dos dos;
    ASSERT_EQ(DosWrite(dos, "NEW.BIN", "new"), 0);
    EXPECT_EQ(DotNames(), after);
    EXPECT_EQ(DotNames("sub"), std::vector<std::string>{inSub.substr(4)});  // another directory
    // Settled once for each directory and each Dos: a later leftover waits for the next program.
    const std::string later = TemporaryFileNameOf(ended);
    WriteHostFile(later, PatternBytes(100));
    ASSERT_EQ(DosWrite(dos, "NEW.BIN", "newer"), 0);
    EXPECT_TRUE(fs::exists(later));
    // A write by its host path clears the directory it writes in.
    DiskFile f;
    dos.FileAssignHostPath(f, "sub/IMAGE.ATR");
    dos.FileCreate(f, 1);
    dos.FileClose(f);
    ASSERT_EQ(dos.FileIoError(), 0);
    EXPECT_EQ(DotNames("sub"), std::vector<std::string>{});
    Dos next;
    ASSERT_EQ(DosWrite(next, "NEW.BIN", "newest"), 0);
    EXPECT_FALSE(fs::exists(later));
    EXPECT_EQ(DotNames(), after);
    EXPECT_EQ(ReadHostText("NEW.BIN"), "newest");
    EXPECT_EQ(ReadHostText("keep.bin"), "k");
    fs::current_path("..");
  }
  ::kill(living, SIGKILL);
  ::waitpid(living, nullptr, 0);
}

TEST(ReplacementFiles, ALargeDirectoryIsReadForLeftoversAtItsFirstWriteOnlyNowAndThen) {
  // Always where files are written under temporary names, and in a small directory.
  for (off_t bytes : {off_t{0}, off_t{4096}, off_t{1} << 20}) EXPECT_TRUE(TimeToSweep(bytes, true)) << bytes;
  EXPECT_TRUE(TimeToSweep(kQuickDirectoryBytes, false));
  // Elsewhere with the chance of one block in its size: a tenth here, within wide bounds.
  int read = 0;
  for (int i = 0; i < 10000; ++i) read += TimeToSweep(10 * kQuickDirectoryBytes, false) ? 1 : 0;
  EXPECT_GT(read, 500);
  EXPECT_LT(read, 1500);
}

// Runs `body` in a child that a timer of its own kills outright (SIGKILL) `micros` after it
// starts; whether the kill ended it (false when `body` returned first).
bool KilledAfter(long micros, const std::function<void()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    struct sigevent event {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGKILL;
    timer_t timer;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) ::_exit(90);
    struct itimerspec at {};
    at.it_value.tv_sec = micros / 1000000;
    at.it_value.tv_nsec = (micros % 1000000) * 1000;
    ::timer_settime(timer, 0, &at, nullptr);
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(ReplacementFiles, AProcessKilledWhileItWritesLeavesNothingWithoutANameAndOneFileWithOne) {
  ScratchDir scratch;
  for (const WriteMode& mode : kWriteModes) {
    SCOPED_TRACE(mode.what);
    NamedTemporariesOnly only(mode.named);
    WriteHostFile("OLD.ATR", {'o', 'l', 'd'});
    EXPECT_TRUE(KilledAfter(0, [] {
      Dos dos;
      DiskFile f;
      dos.FileAssign(f, "OLD.ATR");
      dos.FileCreate(f, 1);
      dos.FileWriteBlock(f, std::string(100000, 'n').data(), 100000);
      dos.FileSeek(f, 0);  // the data reaches the file being written
      ::raise(SIGKILL);
    }));
    EXPECT_EQ(ReadHostText("OLD.ATR"), "old");
    std::vector<std::string> left = DotNames();
    ASSERT_EQ(left.size(), testing::ShowsATemporaryFile(mode) ? 1u : 0u);
    if (!left.empty()) {
      EXPECT_EQ(fs::file_size(left[0]), 100000u);
      EXPECT_TRUE(IsStaleTemporaryFileName(left[0])) << left[0];
    }
    Dos next;
    ASSERT_EQ(DosWrite(next, "OTHER.BIN", "x"), 0);
    EXPECT_EQ(DotNames(), std::vector<std::string>{});
    EXPECT_EQ(ReadHostText("OLD.ATR"), "old");
  }
}

constexpr int kKillFiles = 8;
std::string KillFileName(int i) { return "F" + std::to_string(i) + ".BIN"; }
std::string KillFileData(int i) { return std::string(6000 + 500 * static_cast<size_t>(i), static_cast<char>('a' + i)); }

// Writes the eight files over older ones, as an extraction does; exits 101 on a failure.
void WriteAllFiles() {
  Dos dos;
  for (int i = 0; i < kKillFiles; ++i)
    if (DosWrite(dos, KillFileName(i), KillFileData(i)) != 0) ::_exit(101);
}

TEST(ReplacementFiles, ProcessesKilledAtMomentsSpreadOverTheirWritesLeaveAtMostOneFileUntilTheNextWrite) {
  ScratchDir scratch;
  constexpr int kMoments = 150;
  for (const WriteMode& mode : kWriteModes) {
    SCOPED_TRACE(mode.what);
    NamedTemporariesOnly only(mode.named);
    for (int i = 0; i < kKillFiles; ++i) WriteHostFile(KillFileName(i), {'o', 'l', 'd'});
    // The shortest of a few whole runs, as the parent sees them (the child's start included).
    long duration = 1000000;
    for (int run = 0; run < 3; ++run) {
      auto start = std::chrono::steady_clock::now();
      EXPECT_FALSE(KilledAfter(10000000, WriteAllFiles));
      duration = std::min<long>(duration, static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - start).count()));
    }
    int killed = 0, leftBehind = 0;
    for (int k = 0; k < kMoments; ++k) {
      for (int i = 0; i < kKillFiles; ++i) WriteHostFile(KillFileName(i), {'o', 'l', 'd'});
      const long micros = 1 + duration * k / kMoments;
      killed += KilledAfter(micros, WriteAllFiles) ? 1 : 0;
      // At most the file of this kill: an earlier one went at this run's first write, or this
      // run was killed before it wrote anything.
      const size_t left = DotNames().size();
      EXPECT_LE(left, 1u) << "at " << micros << " us";
      leftBehind += left > 0 ? 1 : 0;
      for (int i = 0; i < kKillFiles; ++i) {
        const std::string now = ReadHostText(KillFileName(i));
        EXPECT_TRUE(now == "old" || now == KillFileData(i)) << KillFileName(i) << " is neither at " << micros << " us";
      }
    }
    std::printf("%s: %d of %d moments over %ld us killed the writer, %d left a file behind\n", mode.what, killed,
                kMoments, duration, leftBehind);
    EXPECT_GT(killed, 0);
    Dos next;
    ASSERT_EQ(DosWrite(next, "LAST.BIN", "x"), 0);
    EXPECT_EQ(DotNames(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace orbis
