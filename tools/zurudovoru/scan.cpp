// SPDX-License-Identifier: MIT
#include "scan.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "inspect.hpp"
#include "output.hpp"

namespace inspector {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// ---- Finding the discs -----------------------------------------------------

struct Found {
  std::string path;
  bool tree = false; // a folder holding VIDEO_TS or AUDIO_TS (or one of those)
};

// Folds a copy to upper case before comparing, so "video_ts" and "Video_Ts" both match. The cast
// to unsigned char is needed because std::toupper is undefined for a negative char, which a byte
// of a non-ASCII name can be.
bool disc_folder_name(const std::string &name) {
  std::string up = name;
  for (char &c : up)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return up == "VIDEO_TS" || up == "AUDIO_TS";
}

// Follows symbolic links, and an error counts as "not a folder" rather than throwing.
bool a_folder(const fs::path &p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The disc's own folders under `dir` (VIDEO_TS, AUDIO_TS in any case), or
// `dir` itself when it is one.
std::vector<fs::path> disc_folders(const fs::path &dir) {
  std::vector<fs::path> found;
  // A path that is itself VIDEO_TS or AUDIO_TS stands alone: its parent is not searched for the
  // other one, so the size and time taken later cover this folder only.
  if (disc_folder_name(dir.filename().string())) {
    found.push_back(dir);
    return found;
  }
  std::error_code ec;
  // The error_code forms keep an unreadable folder from throwing. The loop ends at the first error
  // and what was found until then is returned.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (disc_folder_name(it->path().filename().string()) && a_folder(it->path()))
      found.push_back(it->path());
  return found;
}

// An image is known by its content: a volume descriptor (ISO 9660's, or
// the UDF volume recognition sequence) at block 16, where both begin.
bool looks_like_image(const std::string &path) {
  // O_NONBLOCK keeps the open from hanging on something like a FIFO without a writer, and O_NOCTTY
  // keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return false;
  // Byte 0 of the block is the descriptor's type and bytes 1 to 5 its identifier, hence the
  // comparison from id + 1. The read starts at byte 16 * 2048 = 32768, so a file shorter than
  // 32774 bytes gives a short read and is no image.
  char id[6] = {};
  const bool got = ::pread(fd, id, sizeof id, off_t{16} * 2048) == static_cast<ssize_t>(sizeof id);
  ::close(fd);
  if (!got)
    return false;
  static const char *const kIds[] = {"CD001", "BEA01", "NSR02", "NSR03", "TEA01"};
  for (const char *k : kIds)
    if (std::memcmp(id + 1, k, 5) == 0)
      return true;
  return false;
}

// Depth first, names in byte order; a folder that is a disc is one record
// and is not entered. Symbolic links to folders are not followed below the
// given paths (a link back up would never end). A given path is always a
// record (a drive, an information file, a path that is not there).
void walk(const fs::path &p, bool given, std::vector<Found> *out) {
  std::error_code ec;
  // Only a given path is looked at through its link. Below it symlink_status reports the link
  // itself, so a linked folder fails the is_directory test and is not descended into.
  const fs::file_status st = given ? fs::status(p, ec) : fs::symlink_status(p, ec);
  if (fs::is_directory(st)) {
    if (!disc_folders(p).empty()) {
      out->push_back({p.string(), true});
      return;
    }
    // The names are gathered first and the iterator is gone before the recursion starts, so a deep
    // tree does not hold one open directory per level. Sorting makes the order of the records
    // independent of the order in which the file system lists them.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(it->path());
    std::sort(entries.begin(), entries.end(),
              [](const fs::path &a, const fs::path &b) { return a.string() < b.string(); });
    for (const fs::path &e : entries)
      walk(e, false, out);
    return;
  }
  if (given) {
    out->push_back({p.string(), false});
    return;
  }
  if (fs::is_symlink(st) && a_folder(p))
    return;
  // fs::status follows links, so a link to an image file does count. The regular-file test comes
  // first so that looks_like_image() opens no devices or pipes met on the way.
  if (fs::is_regular_file(fs::status(p, ec)) && looks_like_image(p.string()))
    out->push_back({p.string(), false});
}

// ---- One record a disc -----------------------------------------------------

int64_t mtime_ns(const struct stat &st) {
  // The seconds are widened to 64 bits before the multiplication. 3 s and 5 ns become 3000000005.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Bytes and the latest change: of the image, or of the files in a tree's
// disc folders.
void size_and_time(const Found &f, json *r) {
  struct stat st;
  if (!f.tree) {
    // A path that cannot be examined gets nulls, not zeros: as_number() turns null into "no
    // value", and unchanged() then makes a later --resume read the disc again.
    if (::stat(f.path.c_str(), &st) == 0) {
      (*r)["size"] = static_cast<uint64_t>(st.st_size);
      (*r)["mtime_ns"] = mtime_ns(st);
    } else {
      (*r)["size"] = nullptr;
      (*r)["mtime_ns"] = nullptr;
    }
    return;
  }
  uint64_t size = 0;
  int64_t latest = 0;
  // Only regular files directly inside the disc folders count, not the folders' own times. Files
  // of 100 and 50 bytes changed at times 7 and 9 give size 150 and time 9. With no such files both
  // stay 0.
  for (const fs::path &folder : disc_folders(f.path)) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (::stat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        size += static_cast<uint64_t>(st.st_size);
        latest = std::max(latest, mtime_ns(st));
      }
  }
  (*r)["size"] = size;
  (*r)["mtime_ns"] = latest;
}

// Null when neither name is known. When just one is, the object keeps both keys and the absent
// name is null, so a reader can tell "no such volume data" from "one name missing".
json volume(const std::optional<std::string> &id, const std::optional<std::string> &set) {
  if (!id && !set)
    return nullptr;
  // The names are UTF-8 already (volume_names decodes both file systems).
  const auto text = [](const std::optional<std::string> &s) {
    return s ? json(*s) : json(nullptr);
  };
  return json{{"volume_id", text(id)}, {"volume_set_id", text(set)}};
}

// The languages of a title's streams, each once, in stream order.
json languages(const json &streams) {
  json out = json::array();
  if (!streams.is_array())
    return out;
  for (const json &s : streams) {
    const auto it = s.find("language");
    if (it == s.end() || !it->is_string())
      continue;
    if (std::find(out.begin(), out.end(), *it) == out.end())
      out.push_back(*it);
  }
  return out;
}

// Looks the number up among the titles rather than using it as an index. The result is null when
// the document names no main title or when no title carries that number. Chapters are reduced to
// their count.
json main_title(const json &doc) {
  const auto number = doc.find("main_title");
  if (number == doc.end() || !number->is_number_integer())
    return nullptr;
  for (const json &t : doc["titles"])
    if (t["number"] == *number)
      return json{{"number", t["number"]},
                  {"duration_ms", t["duration_ms"]},
                  {"chapters", t["chapters"].size()},
                  {"audio_languages", languages(t["audio"])},
                  {"subtitle_languages", languages(t["subpictures"])}};
  return nullptr;
}

// Runs on the worker threads of Readers. Failures of opening or reading a disc are caught and
// become the record's "error", because an exception leaving a thread would end the whole program.
json record_of(const Found &f) {
  json r;
  // Each key is set before the disc is opened, so a failed disc still has the full set of fields,
  // and the ordered JSON type writes them in this order in each record.
  r["path"] = f.path;
  size_and_time(f, &r);
  r["kind"] = nullptr;
  r["disc_id"] = nullptr;
  r["iso9660"] = nullptr;
  r["udf"] = nullptr;
  r["titles"] = nullptr;
  r["main_title"] = nullptr;
  r["audio_titles"] = nullptr;
  r["warnings"] = json::array();
  r["error"] = nullptr;
  try {
    const DiscSource src = open_source(f.path);
    const zurudovoru::Catalog cat = open_catalog(src, false);
    char *text = zurudovoru_catalog_json(cat.get());
    if (text == nullptr)
      throw Failure{f.path + ": the catalogue's document could not be made"};
    // Parsing with exceptions off yields a discarded value on bad input. The C string can
    // therefore be freed on the next line in either case, before anything throws; doc holds its
    // own copy of the data.
    const json doc = json::parse(text, nullptr, false);
    zurudovoru_json_free(text);
    if (doc.is_discarded())
      throw Failure{f.path + ": the catalogue's document does not parse"};
    r["kind"] = doc["kind"];
    r["disc_id"] = doc["disc_id"];
    r["iso9660"] = volume(src.volumes.iso_volume_id, src.volumes.iso_volume_set_id);
    r["udf"] = volume(src.volumes.udf_volume_id, src.volumes.udf_volume_set_id);
    r["titles"] = doc["titles"].size();
    r["main_title"] = main_title(doc);
    r["audio_titles"] = doc["audio_titles"].size();
    r["warnings"] = doc["warnings"];
  } catch (const Failure &e) {
    r["error"] = e.what;
  } catch (const std::exception &e) {
    r["error"] = f.path + ": " + e.what();
  }
  return r;
}

// Line breaks inside strings are escaped by the JSON writer, so a record stays on one line. File
// names need not be valid UTF-8; the replace handler substitutes bad bytes where the default would
// throw.
std::string line_of(const json &r) {
  return r.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// ---- Where the records go --------------------------------------------------

// What an earlier scan recorded: its size and time, and its line.
struct Known {
  // Empty when the earlier scan had no number there, in which case the disc is read again.
  std::optional<int64_t> size, mtime;
  std::string line;
};

// Brings both sides of the comparison in unchanged() to one type, since a parsed number and a
// freshly stored size may be held as signed or unsigned JSON integers.
std::optional<int64_t> as_number(const json &v) {
  if (!v.is_number_integer())
    return std::nullopt;
  return v.get<int64_t>();
}

// Both old values must be present. Without that test two empty optionals would compare equal, and
// a disc that could not be examined either time would pass for unchanged.
bool unchanged(const Known &k, const json &r) {
  return k.size && k.mtime && k.size == as_number(r["size"]) && k.mtime == as_number(r["mtime_ns"]);
}

// cmd_scan drives a sink in a fixed order: known() at most once and before any record, then keep()
// or add() once for each disc in the order found, then carry(), then finish(). They are called
// from the main thread only, so sinks need no locking.
class Sink {
public:
  virtual ~Sink() = default;
  // What the output already holds, by path (with --resume).
  virtual std::map<std::string, Known> known() = 0;
  // The disc at this path was not read again; `k` is what known() returned for it.
  virtual void keep(const std::string &path, const Known &k) = 0;
  virtual void add(const json &r) = 0;
  // After the scan, with what the output held before it.
  virtual void carry(const std::map<std::string, Known> &) {}
  virtual void finish() = 0;
};

// The output is never a disc being read nor inside one's folders, whatever
// --force says: a database is written in place, and a new file in a
// VIDEO_TS folder would change the disc.
void refuse_a_disc(const std::string &out, const std::vector<Found> &discs) {
  std::error_code ec;
  // Resolving links and ".." on both sides lets two spellings of one place compare equal. The weak
  // form is used because the output need not exist yet.
  const std::string o = fs::weakly_canonical(fs::absolute(out, ec), ec).string();
  for (const Found &f : discs) {
    const std::string d = fs::weakly_canonical(fs::absolute(f.path, ec), ec).string();
    // The added "/" keeps a neighbour apart: for a disc at /d/film, /d/film/x.jsonl is refused but
    // /d/film2.jsonl is not. Only a tree can have something inside it, so an image needs just the
    // equality test.
    if (o == d || (f.tree && o.rfind(d + "/", 0) == 0))
      throw Failure{out + ": is a disc being scanned, or lies inside one; the scan never "
                          "writes to a disc it reads"};
  }
}

class JsonLines : public Sink {
public:
  JsonLines(const ScanArgs &a, const std::vector<Found> &discs) : a_(a) {
    // The check must come before the Output is made, so that a refused path is not touched.
    if (to_file())
      refuse_a_disc(a.out, discs);
    if (to_file())
      out_ = std::make_unique<Output>(a.out, a.force || a.resume, "", "");
  }
  // Called after the constructor has already set up out_, so it relies on Output leaving the
  // earlier file readable under its name until commit().
  std::map<std::string, Known> known() override {
    std::map<std::string, Known> found;
    std::ifstream in(a_.out);
    std::string line;
    while (std::getline(in, line)) {
      // A line that does not parse, such as one cut short, comes back discarded, fails is_object()
      // and is skipped; its disc is then read anew.
      const json r = json::parse(line, nullptr, false);
      if (!r.is_object() || !r.contains("path") || !r["path"].is_string())
        continue;
      const std::string path = r["path"];
      // If a path occurs twice, the later line wins. getline strips the newline, so it is put back
      // here and keep() can emit the old line byte for byte.
      found[path] = Known{as_number(r.value("size", json())),
                          as_number(r.value("mtime_ns", json())), line + "\n"};
      order_.push_back(path);
    }
    return found;
  }
  void keep(const std::string &path, const Known &k) override {
    emit(k.line);
    kept_.push_back(path);
  }
  void add(const json &r) override {
    emit(line_of(r));
    kept_.push_back(r["path"]);
  }
  // Records of an earlier scan whose paths this one did not reach stay.
  void carry(const std::map<std::string, Known> &before) override {
    // binary_search needs kept_ sorted. Its order no longer matters at this point, since the lines
    // were already emitted, and order_ gives the carried lines their old sequence. If the old file
    // held A, B, C and this scan reached B, then A and C are appended.
    std::sort(kept_.begin(), kept_.end());
    for (const std::string &path : order_)
      if (!std::binary_search(kept_.begin(), kept_.end(), path))
        emit(before.at(path).line);
  }
  void finish() override {
    // commit() is reached only when the whole scan went through. On standard output a failed
    // buffered write may first show at the flush, so that is checked too.
    if (out_)
      out_->commit();
    else if (std::fflush(stdout) != 0)
      throw Failure{"standard output: " + std::string(std::strerror(errno))};
  }

private:
  bool to_file() const { return !a_.out.empty() && a_.out != "-"; }
  void emit(const std::string &line) {
    if (out_)
      out_->write(line.data(), line.size());
    else
      std::fwrite(line.data(), 1, line.size(), stdout);
  }
  // A reference, so the arguments must outlive the sink.
  const ScanArgs &a_;
  std::unique_ptr<Output> out_;
  std::vector<std::string> order_, kept_;
};

// SQLite writes its database in place (its own journal keeps it whole):
// records reach the file as the scan goes, so that an interrupted scan
// keeps what it had read and --resume goes on from there.
class Database : public Sink {
public:
  Database(const ScanArgs &a, const std::vector<Found> &discs) : a_(a) {
    struct stat st;
    // Taken before the open, because SQLITE_OPEN_CREATE would make the file and the question could
    // no longer be answered.
    const bool exists = ::stat(a.out.c_str(), &st) == 0;
    if (exists && !a.resume && !a.force)
      throw Failure{a.out + ": exists (--force replaces its records, --resume adds to them)"};
    refuse_a_disc(a.out, discs);
    if (sqlite3_open_v2(a.out.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
      fail("cannot be opened as an SQLite database");
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    exec("CREATE TABLE IF NOT EXISTS discs ("
         "path TEXT PRIMARY KEY, size INTEGER, mtime_ns INTEGER, kind TEXT, disc_id TEXT, "
         "iso_volume_id TEXT, iso_volume_set_id TEXT, udf_volume_id TEXT, "
         "udf_volume_set_id TEXT, titles INTEGER, main_title INTEGER, "
         "main_title_duration_ms INTEGER, main_title_chapters INTEGER, "
         "main_title_audio_languages TEXT, main_title_subtitle_languages TEXT, "
         "audio_titles INTEGER, warnings TEXT, error TEXT, record TEXT NOT NULL)");
    exec("CREATE VIEW IF NOT EXISTS duplicates AS SELECT disc_id, count(*) AS copies, "
         "group_concat(path, char(10)) AS paths FROM discs WHERE disc_id IS NOT NULL "
         "GROUP BY disc_id HAVING count(*) > 1");
    // Runs before BEGIN and so commits by itself: with --force the old records are gone even if
    // the scan is then interrupted.
    if (!a.resume)
      exec("DELETE FROM discs");
    // Nineteen placeholders for the nineteen columns above, in the order in which add() binds
    // them. IF NOT EXISTS leaves an existing discs table as it is, so one with another number of
    // columns is noticed here. OR REPLACE lets a disc that is read again take the place of its old
    // row.
    if (sqlite3_prepare_v2(db_,
                           "INSERT OR REPLACE INTO discs VALUES "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &insert_, nullptr) != SQLITE_OK)
      fail("its discs table is not the one this inspector writes");
    exec("BEGIN");
  }
  // After finish() both pointers are null and nothing is left to do. When the scan ends by an
  // exception, closing the connection rolls back the open transaction, so the records added since
  // the last COMMIT are lost and the earlier ones stay.
  ~Database() override {
    sqlite3_finalize(insert_);
    if (db_ != nullptr)
      sqlite3_close(db_);
  }
  std::map<std::string, Known> known() override {
    std::map<std::string, Known> found;
    sqlite3_stmt *q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT path, size, mtime_ns FROM discs", -1, &q, nullptr) !=
        SQLITE_OK)
      fail("its discs table cannot be read");
    while (sqlite3_step(q) == SQLITE_ROW) {
      const auto *path = reinterpret_cast<const char *>(sqlite3_column_text(q, 0));
      // SQLite allows NULL in a TEXT primary key, and a std::string cannot be made from a null
      // pointer.
      if (path == nullptr)
        continue;
      const auto number = [&](int col) -> std::optional<int64_t> {
        if (sqlite3_column_type(q, col) == SQLITE_NULL)
          return std::nullopt;
        return sqlite3_column_int64(q, col);
      };
      // The line stays empty because keep() does not use it here: an unchanged disc's row is
      // already in the table.
      found[path] = Known{number(1), number(2), ""};
    }
    sqlite3_finalize(q);
    return found;
  }
  void keep(const std::string &, const Known &) override {}
  void add(const json &r) override {
    // A statement that has been stepped must be reset before it takes new values.
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    int col = 0;
    // Binds the next column by the value's JSON type, so the calls below must follow the table's
    // column order exactly. SQLITE_TRANSIENT makes SQLite copy the text, which is needed because
    // some of it belongs to temporaries that end with the statement.
    const auto bind = [&](const json &v) {
      ++col;
      if (v.is_number_integer() || v.is_number_unsigned())
        sqlite3_bind_int64(insert_, col, v.get<int64_t>());
      else if (v.is_string())
        sqlite3_bind_text(insert_, col, v.get_ref<const std::string &>().c_str(), -1,
                          SQLITE_TRANSIENT);
      else if (v.is_null())
        sqlite3_bind_null(insert_, col);
      else
        sqlite3_bind_text(insert_, col, line_of(v).c_str(), -1, SQLITE_TRANSIENT);
    };
    // Gives null when the parent is null, as for a disc without a main title, so the column
    // becomes NULL.
    const auto field = [](const json &obj, const char *key) {
      return obj.is_object() && obj.contains(key) ? obj[key] : json();
    };
    const json &m = r["main_title"];
    bind(r["path"]);
    bind(r["size"]);
    bind(r["mtime_ns"]);
    bind(r["kind"]);
    bind(r["disc_id"]);
    bind(field(r["iso9660"], "volume_id"));
    bind(field(r["iso9660"], "volume_set_id"));
    bind(field(r["udf"], "volume_id"));
    bind(field(r["udf"], "volume_set_id"));
    bind(r["titles"]);
    bind(field(m, "number"));
    bind(field(m, "duration_ms"));
    bind(field(m, "chapters"));
    bind(m.is_object() ? json(r["main_title"]["audio_languages"].dump()) : json());
    bind(m.is_object() ? json(r["main_title"]["subtitle_languages"].dump()) : json());
    bind(r["audio_titles"]);
    bind(json(r["warnings"].dump()));
    bind(r["error"]);
    std::string line = line_of(r);
    // Drops the newline that line_of() adds; the record column holds the bare JSON.
    line.pop_back();
    bind(json(line));
    if (sqlite3_step(insert_) != SQLITE_DONE)
      fail("a record could not be written");
    // A transaction a hundred records long: fast, and little to read again
    // after an interruption.
    if (++pending_ == 100) {
      exec("COMMIT");
      exec("BEGIN");
      pending_ = 0;
    }
  }
  void finish() override {
    exec("COMMIT");
    sqlite3_finalize(insert_);
    // Set to null at once so that the destructor does not finalize the statement a second time if
    // the COMMIT has passed but the close fails. db_ is cleared only after a successful close
    // because fail() still needs it for the message.
    insert_ = nullptr;
    if (sqlite3_close(db_) != SQLITE_OK)
      fail("could not be closed");
    db_ = nullptr;
  }

private:
  void exec(const char *sql) {
    char *err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      // The message is copied before it is freed, since SQLite allocated it and the exception
      // outlives it.
      const std::string why = err != nullptr ? err : "failed";
      sqlite3_free(err);
      throw Failure{a_.out + ": " + why};
    }
  }
  [[noreturn]] void fail(const char *what) {
    // sqlite3_open_v2 leaves the handle null only when it could not allocate one.
    const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    throw Failure{a_.out + ": " + what + " (" + why + ")"};
  }
  const ScanArgs &a_;
  sqlite3 *db_ = nullptr;
  sqlite3_stmt *insert_ = nullptr;
  int pending_ = 0;
};

// Case matters, and a name that is nothing but the extension does not count: "discs.db" (8
// characters) is compared from position 5, while ".db" fails the size test.
bool sqlite_name(const std::string &out) {
  for (const char *ext : {".sqlite", ".sqlite3", ".db"}) {
    const size_t n = std::strlen(ext);
    if (out.size() > n && out.compare(out.size() - n, n, ext) == 0)
      return true;
  }
  return false;
}

// ---- Reading in parallel ---------------------------------------------------

// Workers take the discs in order; the records are handed on in that same
// order, each as soon as it and all before it are read.
class Readers {
public:
  Readers(const std::vector<Found> &discs, const std::vector<bool> &skip, int jobs)
      : discs_(discs), skip_(skip), done_(discs.size()) {
    for (int i = 0; i < jobs; ++i)
      threads_.emplace_back([this] { work(); });
  }
  // Each worker finishes the disc it has in hand and then sees stop_, so leaving early, when the
  // sink has thrown for example, can wait for as long as one disc takes.
  ~Readers() {
    stop_ = true;
    for (std::thread &t : threads_)
      t.join();
  }
  // Blocks until record `i` is there, then frees its slot to keep memory low. Each index may be
  // taken once only; a second call would wait forever.
  json take(size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return done_[i].has_value(); });
    json r = std::move(*done_[i]);
    done_[i].reset();
    return r;
  }

private:
  void work() {
    // stop_ is tested before an index is drawn. The atomic increment gives each index to exactly
    // one worker.
    for (size_t i; !stop_ && (i = next_++) < discs_.size();) {
      // A skipped disc still fills its slot, with a null record, or take() would never return for
      // it. The reading is done outside the lock, which is what lets the discs be read in
      // parallel.
      json r = skip_[i] ? json() : record_of(discs_[i]);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        done_[i] = std::move(r);
      }
      ready_.notify_all();
    }
  }
  const std::vector<Found> &discs_;
  const std::vector<bool> &skip_;
  std::vector<std::optional<json>> done_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::thread> threads_;
};

// Bytes and time of a disc without reading it, for --resume.
json stat_record(const Found &f) {
  json r;
  size_and_time(f, &r);
  return r;
}

// Reads every disc that `before` does not hold unchanged, on `jobs`
// threads, and hands the records to `sink` in the order found.
void read_all(const std::vector<Found> &discs, const std::map<std::string, Known> &before, int jobs,
              bool bar, Sink *sink, size_t *failed, size_t *kept) {
  std::vector<bool> skip(discs.size(), false);
  for (size_t i = 0; i < discs.size(); ++i) {
    const auto it = before.find(discs[i].path);
    // With no earlier records `before` is empty, the lookup fails first and no disc is examined
    // here.
    skip[i] = it != before.end() && unchanged(it->second, stat_record(discs[i]));
  }
  // No more threads than discs. With no discs there are no threads, and the loop below does not
  // wait for any.
  Readers readers(discs, skip, std::min<int>(jobs, static_cast<int>(discs.size())));
  for (size_t i = 0; i < discs.size(); ++i) {
    const json r = readers.take(i);
    if (skip[i]) {
      sink->keep(discs[i].path, before.at(discs[i].path));
      ++*kept;
    } else {
      *failed += r["error"].is_null() ? 0 : 1;
      sink->add(r);
    }
    if (bar)
      std::fprintf(stderr, "\rscan: %zu of %zu discs", i + 1, discs.size());
  }
}

} // namespace

// The options are bound to the fields of `a`, which are filled when the command line is parsed, so
// `a` must live at least until then.
CLI::App *add_scan_command(CLI::App &app, ScanArgs &a) {
  auto *scan = app.add_subcommand(
      "scan", "Every disc under the paths (images by content, VIDEO_TS/AUDIO_TS folders), read "
              "once each: one record a disc, as JSON Lines or into an SQLite database");
  scan->add_option("path", a.paths, "Files, folders and drives to look through")->required();
  scan->add_option("-j,--jobs", a.jobs, "Discs read at once (default: one a processor)")
      ->check(CLI::Range(1, 256));
  scan->add_option("--format", a.format,
                   "jsonl, or sqlite (the default for an output named *.sqlite, *.sqlite3 or *.db)")
      ->check(CLI::IsMember({"jsonl", "sqlite"}));
  scan->add_option("-o,--output", a.out, "Output file; - for standard output (the default)");
  scan->add_flag("--resume", a.resume,
                 "Keep the output's records of discs whose size and time are unchanged, and "
                 "read the rest");
  scan->add_flag("-f,--force", a.force, "Replace an existing output");
  return scan;
}

int cmd_scan(const ScanArgs &a) {
  const bool to_file = !a.out.empty() && a.out != "-";
  // An explicit --format wins over the name: "x.db" with --format jsonl is written as JSON Lines.
  const std::string format = !a.format.empty() ? a.format : sqlite_name(a.out) ? "sqlite" : "jsonl";
  if (format == "sqlite" && !to_file)
    throw Failure{"scan --format sqlite needs an output file (-o FILE)"};
  if (a.resume && !to_file)
    throw Failure{"scan --resume needs the output file of the earlier scan (-o FILE)"};

  // The discs are all found before the sink is made, because its constructor checks the output
  // against them before opening it.
  std::vector<Found> discs;
  for (const std::string &p : a.paths)
    walk(p, true, &discs);

  std::unique_ptr<Sink> sink;
  if (format == "sqlite")
    sink = std::make_unique<Database>(a, discs);
  else
    sink = std::make_unique<JsonLines>(a, discs);
  struct stat st;
  const std::map<std::string, Known> before =
      a.resume && ::stat(a.out.c_str(), &st) == 0 ? sink->known() : std::map<std::string, Known>{};

  // hardware_concurrency() may return 0 when the number is unknown. The default stops at 64
  // threads; --jobs may ask for up to 256.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int jobs = a.jobs > 0 ? a.jobs : static_cast<int>(std::min(cores, 64u));
  const bool bar = ::isatty(STDERR_FILENO) != 0;
  size_t failed = 0, kept = 0;
  read_all(discs, before, jobs, bar, sink.get(), &failed, &kept);
  // Comes after the last record, when the sink knows each path this scan reached, and before
  // finish(), which closes the output.
  sink->carry(before);
  sink->finish();
  if (bar && !discs.empty())
    std::fputc('\n', stderr);
  std::fprintf(stderr, "scan: %zu discs, %zu failed, %zu unchanged\n", discs.size(), failed, kept);
  return 0;
}

} // namespace inspector
