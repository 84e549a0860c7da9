// SPDX-License-Identifier: MIT
// The inspector's copy: where it writes (new and existing files, links,
// FIFOs, devices, standard output, a terminal), what it writes (angles,
// chapters, DVD-Audio tracks) and how it ends (skipped blocks, failures).
#include <gtest/gtest.h>

#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_cli.hpp"
#include "support/audio_disc.hpp"
#include "support/disc_tree.hpp"
#include "support/temp_dir.hpp"
#include "support/title_disc.hpp"

namespace {

namespace fs = std::filesystem;

// The image and the folder below must hold the same disc: copies are made from the image and
// compared byte for byte with the VOB in the folder, so changing one sample without the other
// breaks the comparisons.
const std::string kIso = zuru_test::sample_path("sample.iso");
const std::string kTree = zuru_test::sample_path("sample");

// The expected bytes of a whole copy of title 1. Each call reads the file anew, so a caller may
// cut or change its own vector freely.
std::vector<uint8_t> sample_vob() { return zuru_test::read_file(kTree + "/VIDEO_TS/VTS_01_1.VOB"); }

std::string text(const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); }

// Reads a FIFO to its end on a thread while the copy writes into it.
class FifoReader {
public:
  // Opening a FIFO for reading normally blocks until a writer opens it, so the read has to run on
  // its own thread, started before the copy.
  explicit FifoReader(const std::string &path)
      : t_([this, path] { got_ = zuru_test::read_file(path); }) {}
  // Call this before the reader goes out of scope, since destroying a std::thread that is still
  // joinable ends the program. The join also makes it valid to read got_ without a lock.
  std::vector<uint8_t> join() {
    t_.join();
    return got_;
  }

private:
  // Declared before t_ on purpose: members are built in this order, and the thread assigns to got_
  // as soon as it starts, so the vector must exist by then.
  std::vector<uint8_t> got_;
  std::thread t_;
};

TEST(CopyOutput, NewFileAndExistingFilesOnlyWithForce) {
  zuru_test::TempDir dir;
  const std::string out = dir.at("title.vob");
  Result r = run({"copy", kIso, "--title", "1", "-o", out, "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zuru_test::read_file(out), sample_vob());
  ::chmod(out.c_str(), 0600);

  dir.write("title.vob", std::string("old"));
  r = run({"copy", kIso, "--title", "1", "-o", out, "--quiet"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(out + ": exists (use --force to replace it)"), std::string::npos) << r.err;
  // The refused run must leave the old content whole, not truncated.
  EXPECT_EQ(text(zuru_test::read_file(out)), "old");

  // Never over the disc itself.
  const std::string iso = dir.write("disc.iso", zuru_test::read_file(kIso));
  // With --force given, the refusal can't come from the "exists" rule tested above; it has to come
  // from the output being the input.
  r = run({"copy", iso, "--title", "1", "-o", iso, "--quiet", "--force"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(iso + ": is the disc being read (never written, even with --force)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(zuru_test::read_file(iso), zuru_test::read_file(kIso));

  r = run({"copy", kIso, "--title", "1", "-o", out, "--quiet", "--force"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(zuru_test::read_file(out), sample_vob());
  // The owner-only mode set after the first copy must outlast the forced replacement; a file newly
  // created with default permissions would usually be readable by others too.
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(out + ".part"));
}

TEST(CopyOutput, ProgressBarShowsBytesSpeedAndTimeLeft) {
  zuru_test::TempDir dir;
  Result r = run({"copy", kIso, "--title", "1", "-o", dir.at("t"), "--progress", "bar"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The sample title is 696 blocks of 2048 bytes, 1,425,408 bytes, hence the 1.4 MB. The "\r[" is
  // a bar redrawn from the start of its line.
  for (const char *part : {"\r[", "100.0%", "1.4 MB of 1.4 MB", "MB/s", "left"})
    EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
  // --quiet wins even over a bar asked for by name.
  r = run({"copy", kIso, "--title", "1", "-o", dir.at("q"), "--progress", "bar", "--quiet"});
  EXPECT_EQ(r.err, "");
}

// The longest piece of a progress display between line starts and ends.
size_t widest_line(const std::string &err) {
  size_t widest = 0, start = 0;
  // The loop goes one step past the last character so that a final piece without a line end is
  // measured too. For "ab\rabcd" it finds 2 at index 2, then 7 - 3 = 4 at the end. Lengths are in
  // bytes.
  for (size_t i = 0; i <= err.size(); ++i) {
    if (i == err.size() || err[i] == '\r' || err[i] == '\n') {
      widest = std::max(widest, i - start);
      start = i + 1;
    }
  }
  return widest;
}

size_t count(const std::string &s, const std::string &part) {
  size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count: "aa" is found
  // twice in "aaa".
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1))
    ++n;
  return n;
}

TEST(CopyProgress, TheBarFitsTheTerminalDrawsTheEndOnceAndSaysTheTimeTaken) {
  zuru_test::TempDir dir;
  // Standard error is no terminal here: COLUMNS says how wide it is.
  for (const int columns : {200, 80, 60, 40, 20, 8}) {
    SCOPED_TRACE(columns);
    ::setenv("COLUMNS", std::to_string(columns).c_str(), 1);
    std::string name = "t"; // appended: g++ 12 -O3 misreads "t" + std::to_string(...)
    name += std::to_string(columns);
    const std::string out = dir.at(name);
    const Result r = run({"copy", kIso, "--title", "1", "-o", out, "--progress", "bar"});
    ::unsetenv("COLUMNS");
    // COLUMNS is already unset here, because a failing ASSERT leaves the test at once and would
    // let the setting reach later tests.
    ASSERT_EQ(r.status, 0) << r.err;
    // One column stays free, so at 80 columns a line has at most 79 characters. Text that fills
    // the last column can wrap, and "\r" would then no longer return to the start of the bar.
    EXPECT_LE(widest_line(r.err), static_cast<size_t>(columns - 1)) << r.err;
    EXPECT_EQ(count(r.err, "100.0%"), 1U) << r.err;
    if (columns >= 60) {
      EXPECT_EQ(count(r.err, "1.4 MB of 1.4 MB"), 1U) << r.err;
    }
    // The last line: the whole copy and the time it took, as far as it fits.
    const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
    // The wording shrinks with the width, so 200 and 80 expect the same full sentence and 8 only
    // the time. The last digit of the seconds is left out, which lets any copy of under ten
    // seconds pass.
    const std::string says = columns >= 60   ? "copied 696 blocks (1.4 MB) in 00:00:0"
                             : columns >= 40 ? "copied 1.4 MB in 00:00:0"
                             : columns >= 20 ? "took 00:00:0"
                                             : "00:00:0";
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(last.rfind(says, 0), 0U) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
  }

  // A terminal's own width comes first.
  int master = -1, slave = -1;
  // 50 columns here against 200 in COLUMNS: the limit of 49 checked below holds only if the
  // terminal's width is the one used.
  winsize ws{};
  ws.ws_col = 50;
  ws.ws_row = 20;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  ::setenv("COLUMNS", "200", 1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(slave, 2);
    ::close(master);
    std::vector<std::string> args = {ZURU_CLI_PATH, "copy",        kIso,         "--title", "1",
                                     "-o",          dir.at("tty"), "--progress", "auto"};
    std::vector<char *> argv;
    // argv points into the strings of args, so args must stay alive and unchanged until execv.
    for (auto &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::unsetenv("COLUMNS");
  ::close(slave);
  std::string err;
  char buf[4096];
  // The parent has closed its slave end, so once the child exits read fails or returns 0 and the
  // loop ends. Reading comes before waitpid because a child blocked on a full terminal buffer
  // would never exit.
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
    err.append(buf, static_cast<size_t>(n));
  ::close(master);
  int st = 0;
  ::waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0) << err;
  EXPECT_NE(err.find("\r["), std::string::npos) << err;
  EXPECT_LE(widest_line(err), 49U) << err;
  EXPECT_EQ(count(err, "100.0%"), 1U) << err;
}

TEST(CopyOutput, SymlinksStayAndTheirTargetsAreWritten) {
  zuru_test::TempDir dir;
  // A dangling link: its target is created.
  fs::create_symlink("made.vob", dir.at("link"));
  Result r = run({"copy", kIso, "--title", "1", "-o", dir.at("link"), "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir.at("link")));
  // The link's target is a relative name, so it is resolved from the link's folder and not from
  // the working directory.
  EXPECT_EQ(zuru_test::read_file(dir.at("made.vob")), sample_vob());
  // A link to an existing file: replaced only with --force, the link kept.
  r = run({"copy", kIso, "--title", "1", "--chapters", "3", "-o", dir.at("link"), "-q", "-f"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir.at("link")));
  std::vector<uint8_t> ch3 = zuru_test::read_file(dir.at("made.vob"));
  // Needed because std::equal below is true for an empty range.
  EXPECT_FALSE(ch3.empty());
  EXPECT_LT(ch3.size(), sample_vob().size());
  // The third chapter is where the title ends.
  std::vector<uint8_t> vob = sample_vob();
  EXPECT_TRUE(std::equal(ch3.begin(), ch3.end(), vob.end() - static_cast<long>(ch3.size())));
  EXPECT_FALSE(fs::exists(dir.at("made.vob.part")));
}

TEST(CopyOutput, FifosAndLinksToThemAreWrittenInPlace) {
  zuru_test::TempDir dir;
  const std::string fifo = dir.at("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, dir.at("to-fifo"));
  for (const std::string &target : {fifo, dir.at("to-fifo")}) {
    SCOPED_TRACE(target);
    // The reader opens the FIFO by its own path in both rounds; only the copy goes through the
    // link.
    FifoReader reader(fifo);
    Result r = run({"copy", kIso, "--title", "1", "-o", target, "--quiet"});
    // Joined before the ASSERT, whose early return would otherwise destroy a running thread.
    std::vector<uint8_t> got = reader.join();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(got, sample_vob());
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_FALSE(fs::exists(target + ".part"));
  }
  EXPECT_TRUE(fs::is_symlink(dir.at("to-fifo")));
}

TEST(CopyOutput, DeviceNodesAreWrittenInPlace) {
  zuru_test::TempDir dir;
  const std::string dev = dir.at("null");
  // Character device 1, 3 is the null device on Linux. The test makes its own node, so a copy that
  // replaced the node would not touch the system's.
  if (::mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "mknod needs root";
  fs::create_symlink(dev, dir.at("to-null"));
  for (const std::string &target : {dev, dir.at("to-null")}) {
    Result r = run({"copy", kIso, "--title", "1", "-o", target, "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(::stat(dev.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_FALSE(fs::exists(target + ".part"));
  }
}

TEST(CopyOutput, StandardOutputButNeverATerminal) {
  Result r = run({"copy", kIso, "--title", "1", "-o", "-", "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, text(sample_vob()));
  // "-" must not be taken for a file name in the working directory.
  EXPECT_FALSE(fs::exists("-"));

  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  r = run({"copy", kIso, "--title", "1", "-o", "-"}, slave);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("refusing to write a title to a terminal"), std::string::npos) << r.err;
  // Nor through a name of the terminal.
  char name[256];
  ASSERT_EQ(::ttyname_r(slave, name, sizeof name), 0);
  // A terminal's name leads to a character device, just as the null node above does, yet this one
  // has to be refused.
  r = run({"copy", kIso, "--title", "1", "-o", name});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("refusing to write a title to a terminal"), std::string::npos) << r.err;
  ::close(slave);
  ::close(master);
}

TEST(CopyContent, AnglesOfABuilderDisc) {
  zuru_test::TitleDisc t;
  t.layout.add_cell(1, 1, 2);
  t.layout.add_angle_block(1, 2, 3, 3, 2);
  t.layout.add_cell(1, 5, 2);
  // Cells are listed from 0 but programs name their first cell from 1: program 2 starts at cell
  // index 1 and holds the three angles, and program 3 starts at index 4.
  t.pgcs = {zuru_test::PgcSpec{{0, 1, 2, 3, 4}, {1, 2, 5}}};
  t.titles = {
      zuru_test::TitleSpec{3, {zuru_test::Ptt{1, 1}, zuru_test::Ptt{1, 2}, zuru_test::Ptt{1, 3}}}};
  zuru_test::TempDir dir;
  const std::string image = dir.write("angles.img", t.image());
  const std::vector<uint8_t> vob = t.layout.bytes();
  for (int angle = 1; angle <= 3; ++angle) {
    const std::string out = dir.at("angle" + std::to_string(angle));
    Result r = run({"copy", image, "--title", "1", "--angle", std::to_string(angle), "-o", out,
                    "--progress", "none"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint32_t> want;
    // Each angle's copy is the shared first cell, that angle's own cell and the shared last one;
    // angle 2 gives cells 0, 2 and 4.
    for (size_t c : {size_t{0}, static_cast<size_t>(angle), size_t{4}})
      want.insert(want.end(), t.layout.cells()[c].blocks.begin(), t.layout.cells()[c].blocks.end());
    EXPECT_TRUE(zuru_test::read_file(out) == zuru_test::VobLayout::pick(vob, want));
  }
  Result r = run({"copy", image, "--title", "1", "--angle", "4", "-o", dir.at("x")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("angle 4 is out of range (title 1 has 3 angles)"), std::string::npos)
      << r.err;
  // The angle is refused before any output file is made.
  EXPECT_FALSE(fs::exists(dir.at("x")));
}

TEST(CopyContent, TrackOfADvdAudioDisc) {
  const zuru_test::AudioDisc fixture = zuru_test::AudioDisc::small();
  zuru_test::DiscTree tree(zuru_test::TreeLayout::upper, true);
  fixture.write_tree(tree);
  zuru_test::TempDir dir;
  Result r = run({"copy", tree.root(), "--title", "1", "--track", "2", "-o", dir.at("t2"), "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Track 2 of the first title: blocks 2 and 3 of the title set's objects.
  std::vector<uint8_t> aob = zuru_test::read_file(tree.dir.at("AUDIO_TS/ATS_01_1.AOB"));
  std::vector<uint8_t> aob2 = zuru_test::read_file(tree.dir.at("AUDIO_TS/ATS_01_2.AOB"));
  // Joined, the two files give the block numbering of the whole title set, so track 2 is bytes
  // 4096 up to 8192.
  aob.insert(aob.end(), aob2.begin(), aob2.end());
  EXPECT_TRUE(zuru_test::read_file(dir.at("t2")) ==
              std::vector<uint8_t>(aob.begin() + 2 * 2048, aob.begin() + 4 * 2048));
  // Without --track, the whole title: its two tracks, blocks 0 to 3.
  r = run({"copy", tree.root(), "--title", "1", "-o", dir.at("whole"), "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(zuru_test::read_file(dir.at("whole")) ==
              std::vector<uint8_t>(aob.begin(), aob.begin() + 4 * 2048));
  r = run({"copy", tree.root(), "--title", "4", "-o", dir.at("none")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("title 4 is out of range (the disc has 3 audio titles)"), std::string::npos)
      << r.err;
}

TEST(CopyEnd, SkippedBlocksAreSummarisedWithStatusThree) {
  zuru_test::TempDir dir;
  for (const char *f : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP"})
    dir.write(std::string("VIDEO_TS/") + f, zuru_test::read_file(kTree + "/VIDEO_TS/" + f));
  std::vector<uint8_t> vob = sample_vob();
  // Half the file in whole blocks: 696 / 2 = 348. The information files still describe the full
  // title, so the blocks from 348 on can't be read.
  const size_t keep = vob.size() / 2 / 2048;
  vob.resize(keep * 2048);
  dir.write("VIDEO_TS/VTS_01_1.VOB", vob);
  const std::string out = dir.at("out.vob");
  Result r =
      run({"copy", dir.path(), "--title", "1", "-o", out, "--skip-errors", "--progress", "none"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("unreadable block"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("VTS_01_1.VOB blocks " + std::to_string(keep) + "-"), std::string::npos)
      << r.err;
  // Skipped blocks leave nothing in the output, no filler either: it equals the shortened file
  // exactly.
  EXPECT_EQ(zuru_test::read_file(out), vob);
  // Quiet: the status alone tells.
  r = run({"copy", dir.path(), "--title", "1", "-o", out, "--skip-errors", "-q", "-f"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "");
}

} // namespace
