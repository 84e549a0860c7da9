// SPDX-License-Identifier: MIT
// The inspector's scan: which files and folders of a collection are discs,
// one record for each in the order found (a failure is a record too), the
// same records whatever --jobs says, the SQLite database with its view of
// duplicates, --resume, and the outputs it refuses.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_cli.hpp"
#include "support/catalog_disc.hpp"
#include "support/temp_dir.hpp"

namespace {

using nlohmann::json;
using zuru_test::VideoDisc;

// a/film.bin        an image under a name that says nothing
// a/notes.txt       no disc
// a/short.iso       the first 40 000 bytes of an image: found, fails
// b/tree/VIDEO_TS/  a folder disc (not entered: its files are no records)
// c/copy.iso        the film again: a duplicate
struct Collection {
  zuru_test::TempDir dir;
  std::vector<uint8_t> film = VideoDisc::simple(2, 4, 30).image();
  Collection() {
    dir.mkdir("a");
    dir.mkdir("b");
    dir.mkdir("c");
    dir.write("a/film.bin", film);
    dir.write("a/notes.txt", std::string("not a disc\n"));
    dir.write("a/short.iso", std::vector<uint8_t>(film.begin(), film.begin() + 40000));
    dir.write("c/copy.iso", film);
    zuru_test::TempDir tree;
    VideoDisc::simple(1, 3, 10).write_tree(tree);
    std::filesystem::copy(tree.path(), dir.at("b/tree"), std::filesystem::copy_options::recursive);
  }
};

std::vector<json> lines_of(const std::string &text) {
  std::vector<json> records;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    records.push_back(json::parse(text.substr(start, end - start)));
  return records;
}

std::vector<std::string> query(const std::string &db, const char *sql) {
  sqlite3 *h = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(h);
    return rows;
  }
  sqlite3_stmt *q = nullptr;
  if (sqlite3_prepare_v2(h, sql, -1, &q, nullptr) == SQLITE_OK)
    while (sqlite3_step(q) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(q); ++c) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(q, c));
        if (c > 0)
          row += '|';
        row += t != nullptr ? t : "NULL";
      }
      rows.push_back(row);
    }
  sqlite3_finalize(q);
  sqlite3_close(h);
  return rows;
}

TEST(ScanCli, FindsDiscsAndRecordsEach) {
  Collection c;
  const std::string missing = c.dir.at("gone.iso");
  const Result r = run({"scan", c.dir.path(), missing});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> records = lines_of(r.out);
  std::vector<std::string> paths;
  for (const json &rec : records)
    paths.push_back(rec["path"]);
  EXPECT_EQ(paths, (std::vector<std::string>{c.dir.at("a/film.bin"), c.dir.at("a/short.iso"),
                                             c.dir.at("b/tree"), c.dir.at("c/copy.iso"), missing}));
  ASSERT_EQ(records.size(), 5u);
  const json &film = records[0];
  EXPECT_EQ(film["size"], c.film.size());
  EXPECT_EQ(film["kind"], "dvd-video");
  EXPECT_EQ(film["disc_id"], records[3]["disc_id"]);
  EXPECT_EQ(film["disc_id"].get<std::string>() + "\n", run({"id", c.dir.at("a/film.bin")}).out);
  EXPECT_EQ(film["titles"], 2);
  EXPECT_EQ(film["main_title"]["duration_ms"], 120000);
  EXPECT_EQ(film["main_title"]["chapters"], 4);
  EXPECT_TRUE(film["main_title"]["audio_languages"].is_array());
  EXPECT_TRUE(film["error"].is_null());
  EXPECT_TRUE(records[2]["error"].is_null()) << records[2];
  EXPECT_EQ(records[2]["titles"], 1);
  EXPECT_TRUE(records[2]["iso9660"].is_null());
  // A failure is a record with its reason, and the scan goes on.
  for (const json *failed : {&records[1], &records[4]}) {
    EXPECT_TRUE((*failed)["disc_id"].is_null());
    EXPECT_TRUE((*failed)["error"].is_string()) << *failed;
  }
  EXPECT_NE(r.err.find("scan: 5 discs, 2 failed, 0 unchanged"), std::string::npos) << r.err;

  // Read on one thread or four: the same records in the same order.
  for (const char *jobs : {"1", "4"}) {
    const Result again = run({"scan", c.dir.path(), missing, "--jobs", jobs});
    EXPECT_EQ(again.out, r.out) << "--jobs " << jobs;
  }
}

TEST(ScanCli, DatabaseDuplicatesAndResume) {
  Collection c;
  const std::string lines = run({"scan", c.dir.path()}).out;
  const std::string db = c.dir.at("discs.db");
  Result r = run({"scan", c.dir.path(), "-o", db});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // Each row keeps its record as the JSON Lines output has it.
  std::string records;
  for (const std::string &row : query(db, "SELECT record FROM discs ORDER BY path"))
    records += row + "\n";
  EXPECT_EQ(records, lines);
  EXPECT_EQ(
      query(db, "SELECT copies, paths FROM duplicates"),
      (std::vector<std::string>{"2|" + c.dir.at("a/film.bin") + "\n" + c.dir.at("c/copy.iso")}));
  EXPECT_EQ(query(db, "SELECT main_title_chapters FROM discs WHERE path LIKE '%film.bin'"),
            (std::vector<std::string>{"4"}));

  r = run({"scan", c.dir.path(), "-o", db});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("exists (--force replaces"), std::string::npos) << r.err;

  // A changed time is read again; the rest is kept as it was.
  const timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, c.dir.at("c/copy.iso").c_str(), times, 0), 0);
  r = run({"scan", c.dir.path(), "-o", db, "--resume"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scan: 4 discs, 0 failed, 3 unchanged"), std::string::npos) << r.err;
  EXPECT_EQ(query(db, "SELECT mtime_ns FROM discs WHERE path LIKE '%copy.iso'"),
            (std::vector<std::string>{"1000000000000"}));
  EXPECT_EQ(query(db, "SELECT count(*) FROM discs"), (std::vector<std::string>{"4"}));

  // The same for JSON Lines.
  const std::string jsonl = c.dir.at("discs.jsonl");
  ASSERT_EQ(run({"scan", c.dir.path(), "-o", jsonl}).status, 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, c.dir.at("a/film.bin").c_str(), times, 0), 0);
  r = run({"scan", c.dir.path(), "-o", jsonl, "--resume"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scan: 4 discs, 0 failed, 3 unchanged"), std::string::npos) << r.err;
  const std::vector<uint8_t> bytes = zuru_test::read_file(jsonl);
  const std::vector<json> after = lines_of(std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0]["mtime_ns"], 1000000000000);
}

TEST(ScanCli, RefusedOutputs) {
  Collection c;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char *message;
  };
  const Case cases[] = {
      {{"-o", "", "--format", "sqlite"}, 1, "needs an output file"},
      {{"--resume"}, 1, "--resume needs the output file"},
      {{"-o", "DIR/c/copy.iso", "--format", "sqlite", "--force"}, 1, "never writes to a disc"},
      {{"-o", "DIR/b/tree/VIDEO_TS/scan.db"}, 1, "never writes to a disc"},
      {{"-o", "DIR/b/tree/VIDEO_TS/scan.jsonl"}, 1, "never writes to a disc"},
      {{"--jobs", "0"}, 2, "--jobs"},
      {{"--format", "csv"}, 2, "--format"},
  };
  const std::vector<uint8_t> before = zuru_test::read_file(c.dir.at("c/copy.iso"));
  for (const Case &k : cases) {
    std::vector<std::string> args = {"scan", c.dir.path()};
    for (std::string a : k.args)
      args.push_back(a.rfind("DIR/", 0) == 0 ? c.dir.at(a.substr(4)) : a);
    const Result r = run(args);
    EXPECT_EQ(r.status, k.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(zuru_test::read_file(c.dir.at("c/copy.iso")), before);
  EXPECT_FALSE(std::filesystem::exists(c.dir.at("b/tree/VIDEO_TS/scan.db")));
}

} // namespace
