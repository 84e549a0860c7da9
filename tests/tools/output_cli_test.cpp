// SPDX-License-Identifier: MIT
// Where the inspector's commands write and how they end: the disc being
// read is never written, map and graph replace files as copy does, a
// signal leaves no temporary file, and output that cannot be written to
// standard output is a failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "run_cli.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// The image and the folder form of the same sample. Tests that aim a command's output at the disc
// itself work on a Discs copy, not on these.
const std::string kIso = zuru_test::sample_path("sample.iso");
const std::string kTree = zuru_test::sample_path("sample");

// The sample disc copied into `dir`, as an image and as a folder, so that
// a command that wrongly writes over it damages only the copy.
struct Discs {
  // Only paths are kept, so `dir` must outlive this object. `tree` is a bare path until the loop
  // below has written the files under its VIDEO_TS folder.
  explicit Discs(const zuru_test::TempDir &dir)
      : iso(dir.write("disc.iso", zuru_test::read_file(kIso))), tree(dir.at("tree")) {
    for (const auto &e : fs::directory_iterator(kTree + "/VIDEO_TS"))
      dir.write("tree/VIDEO_TS/" + e.path().filename().string(), zuru_test::read_file(e.path()));
  }
  std::string iso, tree;
};

// Every file under `root` with its bytes: what must not change.
std::vector<std::pair<std::string, std::vector<uint8_t>>> snapshot(const std::string &root) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  // Symbolic links to files are followed and appear with their target's bytes, but a link to a
  // folder is not descended into, so the disc's files are not listed again through it.
  for (const auto &e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      files.emplace_back(e.path().string(), zuru_test::read_file(e.path()));
  // Directory iteration has no set order; sorting by path lets two snapshots be compared as whole
  // vectors.
  std::sort(files.begin(), files.end());
  return files;
}

// Names in `dir` that look like a temporary file of ours.
std::vector<std::string> temporaries(const std::string &dir) {
  std::vector<std::string> found;
  // extension() is the last suffix alone, so out.map.part counts and out.map does not. Subfolders
  // are searched too, the disc's own folder among them.
  for (const auto &e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ".part")
      found.push_back(e.path().string());
  return found;
}

// The commands that take -o, each with what it needs besides the disc.
struct Command {
  const char *name;
  std::vector<std::string> extra;
};
// copy and chapters work on one title and must be told which. copy's -q keeps progress out of
// standard error, which the tests compare as a whole.
const Command kWriters[] = {
    {"copy", {"--title", "1", "-q"}}, {"map", {}}, {"graph", {}}, {"chapters", {"--title", "1"}}};

// For copy this gives: copy DISC --title 1 -q -o OUT --force. --force has to stay last, as
// AnExistingPartFileIsNeverTouched drops it with pop_back().
std::vector<std::string> args_of(const Command &c, const std::string &disc,
                                 const std::string &out) {
  std::vector<std::string> a = {c.name, disc};
  a.insert(a.end(), c.extra.begin(), c.extra.end());
  a.insert(a.end(), {"-o", out, "--force"});
  return a;
}

TEST(OutputTargets, NothingOfTheDiscBeingReadIsWritten) {
  zuru_test::TempDir dir;
  const Discs d(dir);
  const std::string vts = d.tree + "/VIDEO_TS";
  // The links are made before the snapshot, so they belong to the state that must not change. A
  // hard link has no target path to resolve: it can only be recognised as the same file by its
  // identity.
  fs::create_symlink(d.iso, dir.at("link.iso"));
  ASSERT_EQ(::link(d.iso.c_str(), dir.at("hard.iso").c_str()), 0);
  ASSERT_EQ(::link((vts + "/VTS_01_0.IFO").c_str(), dir.at("hard.ifo").c_str()), 0);
  fs::create_symlink(vts + "/VTS_01_1.VOB", dir.at("link.vob"));
  fs::create_symlink(vts, dir.at("link-to-folder"));
  struct Case {
    const char *what;
    std::string disc, target, says;
  } cases[] = {
      {"the image", d.iso, d.iso, "is the disc being read"},
      {"a link to the image", d.iso, dir.at("link.iso"), "is the disc being read"},
      {"a hard link of the image", d.iso, dir.at("hard.iso"), "is the disc being read"},
      {"the image through a link to it", dir.at("link.iso"), d.iso, "is the disc being read"},
      {"a title's objects", d.tree, vts + "/VTS_01_1.VOB", "is a file of the disc being read"},
      {"the manager's backup", d.tree, vts + "/VIDEO_TS.BUP", "is a file of the disc being read"},
      {"a link to a title's objects", d.tree, dir.at("link.vob"),
       "is a file of the disc being read"},
      {"a hard link of an information file", d.tree, dir.at("hard.ifo"),
       "is a file of the disc being read"},
      {"a new file in the disc's folder", d.tree, vts + "/new.out",
       "is in a folder of the disc being read"},
      {"a new file through a link to the folder", d.tree, dir.at("link-to-folder/new.out"),
       "is in a folder of the disc being read"},
      {"the folder given as the disc", vts, vts + "/VTS_01_0.IFO",
       "is a file of the disc being read"},
      {"an information file given as the disc", vts + "/VTS_01_0.IFO", vts + "/VIDEO_TS.IFO",
       "is a file of the disc being read"},
  };
  // Paths are recorded as well as bytes, so a new.out left in the disc's folder would fail the
  // comparison just as a changed file would.
  const auto before = snapshot(dir.path());
  for (const Case &c : cases) {
    for (const Command &cmd : kWriters) {
      SCOPED_TRACE(std::string(c.what) + ", " + cmd.name);
      const Result r = run(args_of(cmd, c.disc, c.target));
      EXPECT_EQ(r.status, 1) << r.err;
      // The whole of standard error is compared: the refusal names the target as it was given, not
      // the file a link leads to, and nothing else is printed.
      EXPECT_EQ(r.err, "zurudovoru: " + c.target + ": " + c.says +
                           " (never written, even with --force)\n");
    }
  }
  // Comparing the result of == with true keeps a failure from printing every byte of the disc.
  EXPECT_EQ(snapshot(dir.path()) == before, true) << "a file of the disc changed";
  EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});

  // Beside the folder, in the directory holding it, is not the disc.
  for (const Command &cmd : kWriters) {
    // These runs add files to the tree, so they come after the snapshot has been compared.
    SCOPED_TRACE(cmd.name);
    const Result r = run(args_of(cmd, d.tree, d.tree + "/out." + cmd.name));
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

// A loop device attached to a copy of the image, read-only; skipped where
// loop devices cannot be made (no root, a container without them).
class LoopDevice {
public:
  // name_ stays empty when losetup cannot be run or prints nothing, so a caller must check name()
  // before using it.
  explicit LoopDevice(const std::string &image) {
    const std::string cmd = "losetup --find --show --read-only '" + image + "' 2>/dev/null";
    std::FILE *p = ::popen(cmd.c_str(), "r");
    if (p == nullptr)
      return;
    char buf[256] = {};
    if (std::fgets(buf, sizeof buf, p) != nullptr)
      name_ = buf;
    ::pclose(p);
    // losetup ends the device path with a newline, which would make the name useless to stat() and
    // to the detaching command.
    while (!name_.empty() && name_.back() == '\n')
      name_.pop_back();
  }
  ~LoopDevice() {
    if (!name_.empty())
      (void)!std::system(("losetup -d '" + name_ + "'").c_str());
  }
  // A copy would detach the same device a second time when destroyed.
  LoopDevice(const LoopDevice &) = delete;
  LoopDevice &operator=(const LoopDevice &) = delete;
  const std::string &name() const { return name_; }

private:
  std::string name_;
};

TEST(OutputTargets, NeitherTheDriveNorALoopDeviceOfTheImage) {
  zuru_test::TempDir dir;
  const Discs d(dir);
  // Declared after `dir`, so it is destroyed first: the device is detached before the image behind
  // it is removed.
  const LoopDevice loop(d.iso);
  if (loop.name().empty())
    GTEST_SKIP() << "no loop device could be attached";
  struct stat st;
  ASSERT_EQ(::stat(loop.name().c_str(), &st), 0);
  // Another name of the same drive.
  const std::string node = dir.at("drive");
  // st_rdev is the device the node stands for, so this makes a second path to the same loop
  // device. A comparison of path names alone would miss it.
  ASSERT_EQ(::mknod(node.c_str(), S_IFBLK | 0600, st.st_rdev), 0);
  // Both directions are tried: the image as the disc with the device as target, and the device as
  // the disc with the image as target.
  struct Case {
    std::string disc, target, says;
  } cases[] = {
      {d.iso, loop.name(), "is a loop device of the disc being read"},
      {d.iso, node, "is a loop device of the disc being read"},
      {loop.name(), loop.name(), "is the disc being read"},
      {loop.name(), node, "is the drive the disc is read from"},
      {loop.name(), d.iso, "is the disc being read"},
  };
  const auto before = zuru_test::read_file(d.iso);
  for (const Case &c : cases) {
    for (const Command &cmd : kWriters) {
      SCOPED_TRACE(c.disc + " -o " + c.target + ", " + cmd.name);
      const Result r = run(args_of(cmd, c.disc, c.target));
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(r.err, "zurudovoru: " + c.target + ": " + c.says +
                           " (never written, even with --force)\n");
    }
  }
  EXPECT_EQ(zuru_test::read_file(d.iso), before);
}

TEST(OutputFiles, MapAndGraphReplaceOnlyWithForceAndThroughATemporaryFile) {
  zuru_test::TempDir dir;
  for (const char *cmd : {"map", "graph"}) {
    SCOPED_TRACE(cmd);
    // Mode 0640 is set on the old file so that the check after the replacement can tell a kept
    // mode from a default one.
    const std::string out = dir.write(std::string(cmd) + ".out", std::string("old"));
    ::chmod(out.c_str(), 0640);
    Result r = run({cmd, kIso, "-o", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zurudovoru: " + out + ": exists (use --force to replace it)\n");
    EXPECT_EQ(zuru_test::read_file(out), std::vector<uint8_t>({'o', 'l', 'd'}));

    // What the command prints to standard output is the reference for what the forced replacement
    // must hold.
    const Result to_stdout = run({cmd, kIso, "-o", "-"});
    ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
    r = run({cmd, kIso, "-o", out, "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto got = zuru_test::read_file(out);
    EXPECT_EQ(std::string(got.begin(), got.end()), to_stdout.out);
    // 0640 again: the new file takes over the permissions of the one it replaced. The mask leaves
    // out the set-id and sticky bits.
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
}

TEST(OutputFiles, AnExistingPartFileIsNeverTouched) {
  zuru_test::TempDir dir;
  for (const Command &cmd : kWriters) {
    SCOPED_TRACE(cmd.name);
    const std::string out = dir.at(std::string("out.") + cmd.name);
    // The name a temporary file for this output would most plainly take is already in use, so the
    // command has to find another and leave this one alone.
    const std::string part = dir.write(std::string("out.") + cmd.name + ".part", "mine");
    std::vector<std::string> args = args_of(cmd, kIso, out);
    args.pop_back(); // a new file: no --force
    const Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The part file is 4 bytes long, so a larger output cannot be that file moved into place.
    EXPECT_GT(fs::file_size(out), 4U);
    EXPECT_EQ(zuru_test::read_file(part), std::vector<uint8_t>({'m', 'i', 'n', 'e'}));
    // Nor a link in its place, nor what it leads to.
    fs::remove(out);
    fs::remove(part);
    const std::string victim = dir.write("victim", "keep");
    // Opening the part name without insisting on a new file would follow this link and overwrite
    // the victim.
    fs::create_symlink(victim, part);
    // The output was removed above, so the same arguments succeed again without --force.
    ASSERT_EQ(run(args).status, 0);
    EXPECT_TRUE(fs::is_symlink(part));
    EXPECT_EQ(zuru_test::read_file(victim), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
    fs::remove(part);
  }
  std::set<std::string> names;
  for (const auto &e : fs::directory_iterator(dir.path()))
    names.insert(e.path().filename().string());
  // The full list of names also catches a temporary file left under a name that does not end in
  // .part.
  EXPECT_EQ(names,
            (std::set<std::string>{"out.copy", "out.map", "out.graph", "out.chapters", "victim"}));
}

// A child inspector whose standard error is a pipe the test holds.
struct Child {
  pid_t pid = -1;
  int err = -1; // read end of its standard error
};

// Takes over both pipe ends: the parent's write end is closed here, so that reading ends when the
// child does, and the read end passes to Child, to be closed by drain(). `out_fd` stays the
// caller's; a negative one leaves standard output as inherited.
Child start(const std::vector<std::string> &args, int err_write, int err_read, int out_fd) {
  Child c;
  c.err = err_read;
  c.pid = ::fork();
  if (c.pid == 0) {
    ::dup2(err_write, 2);
    if (out_fd >= 0)
      ::dup2(out_fd, 1);
    ::close(err_read);
    std::vector<std::string> all = args;
    all.insert(all.begin(), ZURU_CLI_PATH);
    std::vector<char *> argv;
    for (auto &a : all)
      argv.push_back(a.data());
    // execv finds the end of the arguments by this null. The pointers before it lead into `all`,
    // which must stay unchanged until the call.
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(err_write);
  return c;
}

// What is left to read from `fd` until its end.
std::string drain(int fd) {
  // Blocks until every write end is closed, then closes `fd` itself. Call it before wait_status():
  // a child stuck on a full pipe would not end while the parent waits for it.
  std::string s;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    s.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return s;
}

int wait_status(pid_t pid) {
  // The raw status is returned, so that callers can tell an exit from a death by signal.
  int st = 0;
  ::waitpid(pid, &st, 0);
  return st;
}

TEST(OutputSignals, ASignalRemovesTheTemporaryFileAndEndsWith128PlusIt) {
  // The expected statuses are 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    zuru_test::TempDir dir;
    const std::string out = dir.at("title.vob");
    // Standard error is a pipe filled to the brim: the copy's first
    // progress line, drawn once the output is open, waits there.
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    ASSERT_GT(::fcntl(err[1], F_SETPIPE_SZ, 4096), 0);
    // The kernel may round the requested size up, so the real capacity is read back; filling less
    // than that would leave room for the progress line.
    const int cap = ::fcntl(err[1], F_GETPIPE_SZ);
    ASSERT_EQ(::write(err[1], std::string(static_cast<size_t>(cap), '.').data(),
                      static_cast<size_t>(cap)),
              cap);
    const Child c =
        start({"copy", kIso, "--title", "1", "-o", out, "--progress", "lines"}, err[1], err[0], -1);
    // Wait for the temporary file.
    for (int i = 0; i < 500 && temporaries(dir.path()).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above gives up after 500 rounds of 10 ms, about 5 seconds; this check then fails
    // the test.
    ASSERT_EQ(temporaries(dir.path()).size(), 1U);
    // The file exists a little before the progress line is written; the pause lets the copy reach
    // that blocked write.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::kill(c.pid, sig), 0);
    // Draining frees the blocked child. The first `cap` bytes are the test's own dots and are cut
    // off; a progress line may still precede the message, hence the searches below.
    const std::string said = drain(c.err).substr(static_cast<size_t>(cap));
    const int st = wait_status(c.pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 128 + sig);
    EXPECT_NE(said.find("zurudovoru: interrupted by SIG"), std::string::npos) << said;
    EXPECT_NE(said.find("; nothing written to " + out + "\n"), std::string::npos) << said;
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(OutputSignals, AFifoWrittenInPlaceKeepsWhatItGotAndTheMessageSaysHowMuch) {
  zuru_test::TempDir dir;
  const std::string fifo = dir.at("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer that has not been started. Keeping the
  // descriptor open gives the copy a reader, so its writes block instead of failing.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const Child c = start({"copy", kIso, "--title", "1", "-o", fifo, "-q"}, err[1], err[0], -1);
  // Nobody reads: the copy fills the FIFO and waits.
  int held = 0, last = -1;
  // Waits for two equal readings above zero. Readings of 0, 65536, 65536 end the loop at the
  // third; it gives up after about 10 seconds.
  for (int i = 0; i < 500 && (held == 0 || held != last); ++i) {
    last = held;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::ioctl(reader, FIONREAD, &held), 0);
  }
  ASSERT_GT(held, 0);
  ASSERT_EQ(::kill(c.pid, SIGINT), 0);
  const std::string said = drain(c.err);
  const int st = wait_status(c.pid);
  ::close(reader);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 130);
  // Nothing was taken out of the FIFO, so the unread bytes counted by FIONREAD are exactly what
  // the copy had written.
  EXPECT_EQ(said, "zurudovoru: interrupted by SIGINT; " + std::to_string(held) +
                      " bytes already written to " + fifo + "\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(OutputStatus, AWriteErrorInPlaceSaysHowManyBytesHadBeenWritten) {
  // A device that takes nothing.
  Result r = run({"copy", kIso, "--title", "1", "-o", "/dev/full", "-q"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zurudovoru: /dev/full: No space left on device (0 bytes had been written)\n");

  // A FIFO whose reader goes away after 100000 bytes: what the FIFO took
  // by then is counted, in whole pieces of PIPE_BUF bytes.
  zuru_test::TempDir dir;
  const std::string fifo = dir.at("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Written by the reader thread and read here only after join(), so it needs no lock.
  size_t got = 0;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buf[4096];
    // Reads of a full 4096 bytes end this at 25 x 4096 = 102400. Closing the descriptor then
    // breaks the pipe under the copy.
    while (got < 100000) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0)
        break;
      got += static_cast<size_t>(n);
    }
    ::close(fd);
  });
  r = run({"copy", kIso, "--title", "1", "-o", fifo, "-q"});
  reader.join();
  EXPECT_EQ(r.status, 1);
  const std::string head = "zurudovoru: " + fifo + ": Broken pipe (";
  // rfind at position 0 tests that the message starts with `head`; the number follows directly,
  // and stoull stops at the space after it.
  ASSERT_EQ(r.err.rfind(head, 0), 0U) << r.err;
  const unsigned long long written = std::stoull(r.err.substr(head.size()));
  // Bytes the FIFO had accepted but the reader had not fetched are counted too, so the figure may
  // exceed `got`.
  EXPECT_GE(written, got);
  EXPECT_EQ(written % 4096, 0U);
  EXPECT_EQ(r.err, head + std::to_string(written) + " bytes had been written)\n");
}

TEST(OutputStatus, AStandardOutputThatCannotBeWrittenIsAFailure) {
  // Each write to this device fails with ENOSPC. The one descriptor serves as standard output for
  // all the runs below.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const std::vector<std::vector<std::string>> commands = {
      {"info", kIso},
      {"info", kIso, "--json"},
      {"info", kIso, "--title", "1"},
      {"dump", kIso},
      {"id", kIso},
      {"nav", kIso, "--title", "1"},
      {"commands", kIso},
      {"commands", kIso, "--json"},
      {"play", kIso},
      {"play", kIso, "--json"},
      {"map", kIso},
      {"graph", kIso},
      {"copy", kIso, "--title", "1", "-o", "-", "-q"},
      {"chapters", kIso, "--title", "1"},
  };
  for (const auto &args : commands) {
    SCOPED_TRACE(args[0] + " " + args.back());
    const Result r = run(args, full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("zurudovoru: standard output: No space left on device", 0), 0U) << r.err;
    // The first newline is also the last character: the failure is reported once, on a single
    // line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  ::close(full);
}

TEST(OutputStatus, AClosedPipeEndsQuietlyBySigpipe) {
  for (const char *cmd : {"info", "dump", "map"}) {
    SCOPED_TRACE(cmd);
    int out[2], err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    ::close(out[0]); // the reader went away before the first byte
    // The read end had to be closed before the fork, or the child would inherit it and count as a
    // reader of its own pipe, and no SIGPIPE would come.
    const Child c = start({cmd, kIso}, err[1], err[0], out[1]);
    ::close(out[1]);
    EXPECT_EQ(drain(c.err), "");
    const int st = wait_status(c.pid);
    // The process must die of the signal itself, not exit with a status of its own.
    ASSERT_TRUE(WIFSIGNALED(st));
    EXPECT_EQ(WTERMSIG(st), SIGPIPE);
  }
}

} // namespace
