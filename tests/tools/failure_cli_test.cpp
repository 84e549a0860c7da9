// SPDX-License-Identifier: MIT
// The inspector's failures tell the truth: a title that cannot be read
// ends copy and nav with status 1 and the reason (and copy leaves no
// file); a read error names the part file, the block in it and, on an
// image, the disc block.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_cli.hpp"
#include "support/ifo_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/title_disc.hpp"
#include "support/udf_image.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kTree = zuru_test::sample_path("sample");

std::vector<uint8_t> sample_file(const std::string &name) {
  return zuru_test::read_file(kTree + "/VIDEO_TS/" + name);
}

// A folder of the sample's files by name, with the given bytes instead
// where `replace` names a file.
void sample_folder(const zuru_test::TempDir &dir, const std::vector<std::string> &names,
                   const std::vector<uint8_t> *replace_title_set_info = nullptr) {
  for (const std::string &n : names) {
    const bool info = n.rfind("VTS_01_0.", 0) == 0;
    dir.write("VIDEO_TS/" + n,
              info && replace_title_set_info != nullptr ? *replace_title_set_info : sample_file(n));
  }
}

TEST(TitleFailures, CopyAndNavEndWithTheReasonAndNoFile) {
  zuru_test::TempDir manager_only, damaged, no_cell;
  sample_folder(manager_only, {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB"});
  std::vector<uint8_t> garbage = sample_file("VTS_01_0.IFO");
  zuru_test::damage(garbage);
  sample_folder(damaged,
                {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP", "VTS_01_1.VOB"},
                &garbage);
  zuru_test::TitleDisc t;
  t.layout.add_cell(1, 1, 2);
  t.pgcs = {zuru_test::PgcSpec{{0}, {1}}};
  t.titles = {zuru_test::TitleSpec{1, {zuru_test::Ptt{1, 4}}}}; // program 4: no such program
  const std::string image = no_cell.write("no-cell.img", t.image());
  struct Case {
    std::string disc, reason;
  } cases[] = {
      {manager_only.path(), "title 1 cannot be read: the title set's information files are not on "
                            "the disc (VTS_01_0.IFO)"},
      {damaged.path(), "title 1 cannot be read: the title set's information file and its backup "
                       "are both damaged (VTS_01_0.IFO)"},
      {image, "title 1 cannot be read: the title's chapters name no cell of its program chains"},
  };
  zuru_test::TempDir out;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.disc);
    const std::string file = out.at("title.vob");
    Result r = run({"copy", k.disc, "--title", "1", "-o", file, "--progress", "none"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(k.reason), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(file));
    r = run({"nav", k.disc, "--title", "1", "--summary"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(k.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// The sample's title objects cut into two parts: blocks [0, 300) and
// [300, end). `cut` drops the second part's blocks from there on.
std::vector<uint8_t> part(size_t first_block, size_t end_block) {
  const std::vector<uint8_t> vob = sample_file("VTS_01_1.VOB");
  end_block = std::min(end_block, vob.size() / 2048);
  return {vob.begin() + static_cast<ptrdiff_t>(first_block * 2048),
          vob.begin() + static_cast<ptrdiff_t>(end_block * 2048)};
}

TEST(ReadErrors, NameThePartTheBlockInItAndTheDiscBlock) {
  constexpr size_t kPart1 = 300, kLost = 100; // part 2 ends (or the image) 100 blocks in
  // A folder: VTS_01_2.VOB ends early.
  zuru_test::TempDir folder;
  sample_folder(folder, {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP"});
  folder.write("VIDEO_TS/VTS_01_1.VOB", part(0, kPart1));
  folder.write("VIDEO_TS/VTS_01_2.VOB", part(kPart1, kPart1 + kLost));
  // An image that ends inside VTS_01_2.VOB.
  zuru_test::UdfImage img;
  for (const char *n : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP"})
    img.add_file(std::string("/VIDEO_TS/") + n, sample_file(n));
  img.add_file("/VIDEO_TS/VTS_01_1.VOB", part(0, kPart1));
  img.add_file("/VIDEO_TS/VTS_01_2.VOB", part(kPart1, SIZE_MAX));
  std::vector<uint8_t> bytes = img.build();
  const uint32_t part2 = img.file_block("/VIDEO_TS/VTS_01_2.VOB");
  bytes.resize((part2 + kLost) * size_t{2048});
  zuru_test::TempDir dir;
  const std::string image = dir.write("cut.img", bytes);

  const std::string in_part = "VTS_01_2.VOB: read error at block " + std::to_string(kLost) +
                              " (block " + std::to_string(kPart1 + kLost) +
                              " of the title set's objects";
  struct Case {
    std::string disc, want;
  } cases[] = {
      {folder.path(), in_part + "; copy of title 1 stopped"},
      {image, in_part + ", disc block " + std::to_string(part2 + kLost) + "; copy of title 1"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.disc);
    Result r =
        run({"copy", k.disc, "--title", "1", "-o", dir.at("out.vob"), "--progress", "none", "-f"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(k.want), std::string::npos) << r.err;
    r = run({"nav", k.disc, "--title", "1", "--summary"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("VTS_01_2.VOB: read error at block "), std::string::npos) << r.err;
    // Skipped, the range is named by its part too.
    r = run({"copy", k.disc, "--title", "1", "-o", dir.at("out.vob"), "--progress", "none",
             "--skip-errors", "--retries", "0", "-f"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("  VTS_01_2.VOB blocks " + std::to_string(kLost) + "-"), std::string::npos)
        << r.err;
  }
}

// A folder of title set files without their manager: commands lists the
// title sets that are there, and refuses only the manager it lacks.
TEST(CommandsWithoutManager, TitleSetsThatAreThereAreListed) {
  zuru_test::TempDir dir;
  sample_folder(dir, {"VTS_01_0.IFO", "VTS_01_0.BUP", "VTS_01_1.VOB"});
  const std::string chain = "title set 1 title chain 1, entry of title 1 of the set\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"commands", dir.path(), "--title-set", "1"}, 0, chain, ""},
      {{"commands", dir.path()}, 0, chain, ""},
      {{"commands", dir.path(), "--title-set", "0"},
       1,
       "",
       "the manager's information file (VIDEO_TS.IFO) and its backup are not on the disc"},
      {{"commands", dir.path(), "--title-set", "2"}, 1, "", "no title set 2 (the disc has 1)"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.args.back());
    Result r = run(k.args);
    EXPECT_EQ(r.status, k.status) << r.err;
    EXPECT_EQ(r.out.rfind(k.out, 0), 0u) << r.out;
    EXPECT_NE(r.err.find(k.err), std::string::npos) << r.err;
  }
  Result r = run({"commands", dir.path(), "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"domain\": \"title\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("first_play"), std::string::npos) << r.out;
}

// id on a disc whose information files are damaged or missing says which
// files the identifier was computed from; an intact disc says nothing more.
TEST(IdSources, DamagedOrMissingFilesAreNamed) {
  const std::vector<std::string> all = {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO",
                                        "VTS_01_0.BUP"};
  std::vector<uint8_t> damaged_manager = sample_file("VIDEO_TS.IFO");
  zuru_test::damage(damaged_manager);
  struct Case {
    const char *what;
    std::vector<std::string> files;
    bool damage_manager;
    std::string err;
  } cases[] = {
      {"intact", all, false, ""},
      {"VIDEO_TS.IFO damaged", all, true,
       "zurudovoru: warning: the identifier was computed from VIDEO_TS.IFO (damaged), "
       "VTS_01_0.IFO; an undamaged copy of the disc has another\n"},
      {"VIDEO_TS.IFO missing",
       {"VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP"},
       false,
       "zurudovoru: warning: the identifier was computed from VTS_01_0.IFO, without VIDEO_TS.IFO "
       "(missing); an undamaged copy of the disc has another\n"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    zuru_test::TempDir dir;
    sample_folder(dir, k.files);
    if (k.damage_manager)
      dir.write("VIDEO_TS/VIDEO_TS.IFO", damaged_manager);
    Result r = run({"id", dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), 33u) << r.out;
    EXPECT_EQ(r.err, k.err);
  }
}

// Runs the inspector as a user who may not read what root may: as itself
// when not root, else as "nobody" (uid 65534). Standard error goes to
// `err_file`. The exit status, or -1 when the user cannot be changed.
int run_unprivileged(std::vector<std::string> args, const std::string &err_file) {
  args.insert(args.begin(), ZURU_CLI_PATH);
  const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err < 0)
    return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(126);
    ::dup2(err, 2);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    std::vector<char *> argv;
    for (auto &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(err);
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// An image or a folder the user may not read says so ("Permission
// denied"), not that it is no disc; -v adds the host call that failed.
TEST(OpenFailures, PermissionDeniedKeepsItsCause) {
  zuru_test::TempDir dir;
  ::chmod(dir.path().c_str(), 0755); // others may pass through, not read what is locked
  const std::string image =
      dir.write("locked.iso", zuru_test::read_file(zuru_test::sample_path("sample.iso")));
  sample_folder(dir, {"VIDEO_TS.IFO", "VIDEO_TS.BUP"});
  ::chmod(image.c_str(), 0);
  ::chmod(dir.at("VIDEO_TS").c_str(), 0);
  const std::string err_file = dir.at("err.txt");
  struct Case {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"info", image}, "zurudovoru: " + image + ": Permission denied\n"},
      {{"info", dir.path()}, "zurudovoru: " + dir.path() + ": Permission denied\n"},
      {{"-v", "info", image}, "open(" + image + "): Permission denied"},
      {{"-v", "info", dir.path()}, "opendir(" + dir.at("VIDEO_TS")},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.args.back());
    const int status = run_unprivileged(k.args, err_file);
    if (status == 126)
      GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(status, 1);
    const std::vector<uint8_t> bytes = zuru_test::read_file(err_file);
    const std::string err(bytes.begin(), bytes.end());
    EXPECT_NE(err.find(k.want), std::string::npos) << err;
    EXPECT_EQ(err.find("not a disc image"), std::string::npos) << err;
  }
  ::chmod(dir.at("VIDEO_TS").c_str(), 0755);
}

} // namespace
