// SPDX-License-Identifier: MIT
// The sample disc with the damage real discs get: an image cut short at
// each structure, an unreadable block in each structure, an information
// file zeroed with a good backup, both copies damaged, and one byte of
// every field of the two management tables flipped. Each case runs what a
// player runs (both information files opened twice, the disc identifier,
// the first block of the title, the volume names, the dumps) and must read,
// degrade or fail exactly as the disc format's rules say, with its
// messages; the sanitizer build runs every case under ASan and UBSan.
#include <cctype>
#include <cstring>
#include <functional>

#include "reliability/reliability_fixture.hpp"

namespace {

using namespace zuru_rel;
using zuru_test::CaptureLog;
using zuru_test::MemoryStream;
namespace s = zuru_rel::sample;

// Where an information file was read from.
enum class From { none, ifo, bup };

const char *from_name(From f) { return f == From::none ? "none" : f == From::ifo ? "IFO" : "BUP"; }

// The outcome of one ifoOpen: the copy read, and what is missing from its
// tables compared with the intact disc ("" nothing, "?" no known variant).
struct Opened {
  From from = From::none;
  std::string missing;
};

bool operator==(const Opened &a, const Opened &b) {
  return a.from == b.from && a.missing == b.missing;
}

std::ostream &operator<<(std::ostream &os, const Opened &o) {
  return os << from_name(o.from) << (o.missing.empty() ? "" : " without " + o.missing);
}

const References &reference(int title) {
  static const References refs[2] = {
      references([] { return DVDOpen(zuru_test::sample_path("sample.iso").c_str()); }, 0),
      references([] { return DVDOpen(zuru_test::sample_path("sample.iso").c_str()); }, 1)};
  return refs[title];
}

// ifoOpen of the title; in image mode the copy is told by the file's first
// block, in path mode by the backup-first flag the open leaves.
Opened open_title(dvd_disc_t *disc, int title, bool image) {
  Opened o;
  const bool flag_before = zuru::backup_first(disc, title);
  IfoPtr ifo(ifoOpen(disc, title));
  if (ifo == nullptr)
    return o;
  if (image) {
    const uint32_t bup = title == 0 ? s::kVmgBup : s::kVtsBup;
    o.from = ifo->file->start_block == bup ? From::bup : From::ifo;
  } else {
    o.from = flag_before || zuru::backup_first(disc, title) ? From::bup : From::ifo;
  }
  const References &ref = reference(title);
  const std::string got = tables_of(ifo.get());
  if (got != ref.full) {
    o.missing = "?";
    for (const auto &[name, dump] : ref.without)
      if (dump == got)
        o.missing = name;
  }
  return o;
}

// What the probe expects of the disc identifier.
enum class Id { same, other, fails };
// QuillonBlocks result when the title objects cannot even be opened.
constexpr int kNoFile = -100;

struct Expect {
  Opened vmg{From::ifo, ""};
  Opened vmg_again{From::none, "unset"}; // the second ifoOpen(0); unset: as the first
  Opened vts{From::ifo, ""};
  Id id = Id::same;
  int vob = 1; // reading block 0 of the title objects
  int iso = 0; // DVDISOVolumeInfo
  int udf = 0; // DVDUDFVolumeInfo
};

struct Outcome {
  Opened vmg, vmg_again, vts;
  int id_result = 0;
  std::string id;
  int vob = kNoFile, iso = 0, udf = 0;
};

// Runs what a player runs on the disc, in a fixed order.
Outcome probe(dvd_disc_t *disc, bool image) {
  Outcome o;
  o.vmg = open_title(disc, 0, image);
  o.vts = open_title(disc, 1, image);
  o.vmg_again = open_title(disc, 0, image);
  unsigned char id[16] = {};
  o.id_result = DVDDiscID(disc, id);
  o.id = hex(id, 16);
  if (FilePtr vob{DVDOpenFile(disc, 1, DVD_DOMAIN_TITLE_VOBS)}) {
    std::vector<unsigned char> block(DVD_BLOCK_LEN);
    o.vob = QuillonBlocks(vob.get(), 0, 1, block.data());
  }
  char volid[33];
  unsigned char volset[128];
  o.iso = DVDISOVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset);
  o.udf = DVDUDFVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset);
  // Whatever was read is dumped without harm.
  quietly([&] {
    ifo_print(disc, 0);
    ifo_print(disc, 1);
    ifoClose(ifoOpenVMGI(disc));
    ifoClose(ifoOpenVTSI(disc, 1));
  });
  return o;
}

void expect_outcome(const Outcome &o, const Expect &e, const std::string &other_id,
                    const CaptureLog &log) {
  EXPECT_EQ(o.vmg, e.vmg) << log.dump();
  EXPECT_EQ(o.vts, e.vts) << log.dump();
  const Opened again = e.vmg_again.missing == "unset" ? e.vmg : e.vmg_again;
  EXPECT_EQ(o.vmg_again, again);
  switch (e.id) {
  case Id::same:
    EXPECT_EQ(o.id_result, 0);
    EXPECT_EQ(o.id, s::kDiscId);
    break;
  case Id::other:
    EXPECT_EQ(o.id_result, 0);
    EXPECT_NE(o.id, s::kDiscId);
    if (!other_id.empty()) {
      EXPECT_EQ(o.id, other_id);
    }
    break;
  case Id::fails:
    EXPECT_EQ(o.id_result, -1);
    break;
  }
  EXPECT_EQ(o.vob, e.vob);
  EXPECT_EQ(o.iso, e.iso);
  EXPECT_EQ(o.udf, e.udf);
}

void expect_messages(const CaptureLog &log, const std::vector<std::string> &messages) {
  for (const std::string &m : messages)
    EXPECT_GT(log.count(m), 0u) << "missing message: " << m << "\n" << log.dump();
}

// ---- The image cut short, or with an unreadable block -----------------------

enum class Damage { cut, bad_block };

struct ImageCase {
  const char *label;
  Damage damage;
  uint32_t block; // cut: the image ends before it; bad block: the unreadable one
  Expect expect;
  std::vector<std::string> messages;
  const char *other_id = ""; // the identifier when it is not the real one
};

std::ostream &operator<<(std::ostream &os, const ImageCase &c) { return os << c.label; }

// Expectations, spelt out from the intact disc.
Expect intact() { return Expect{}; }
Expect unreadable_volume(int iso, int udf) {
  Expect e;
  e.vmg = e.vts = {From::none, ""};
  e.id = Id::fails;
  e.vob = kNoFile;
  e.iso = iso;
  e.udf = udf;
  return e;
}
Expect with(Expect e, std::function<void(Expect &)> f) {
  f(e);
  return e;
}

const Opened kNone{From::none, ""}, kIfo{From::ifo, ""}, kBup{From::bup, ""};

const char *const kNoIfo = "DVDOpenFileUDF:UDFFindFile /VIDEO_TS/VIDEO_TS.IFO failed";
const char *const kNoBup = "DVDOpenFileUDF:UDFFindFile /VIDEO_TS/VIDEO_TS.BUP failed";
const char *const kNoVmg = "DVDDiscId, failed to open VMG IFO";
const char *const kBadVmgIfo = "Invalid IFO for title 0 (VIDEO_TS.IFO).";
const char *const kBadVmgBup = "Invalid IFO for title 0 (VIDEO_TS.BUP).";
const char *const kBadVtsIfo = "Invalid IFO for title 1 (VTS_01_0.IFO).";
const char *const kBadVtsBup = "Invalid IFO for title 1 (VTS_01_0.BUP).";
const char *const kNoIso = "DVDISOVolumeInfo, failed to read ISO9660 Primary Volume Descriptor";

std::vector<ImageCase> image_cases() {
  // The identifiers of the disc with one information file left out.
  static const std::string only_vts = md5_of({sample_file("VTS_01_0.IFO")});
  static const std::string only_vmg = md5_of({sample_file("VIDEO_TS.IFO")});
  const auto vmg_from = [](Opened o) { return [o](Expect &e) { e.vmg = o; }; };
  return {
      // Cut short: nothing past the cut is there.
      {"cut before the ISO 9660 descriptor",
       Damage::cut,
       s::kIsoPvd,
       unreadable_volume(-1, -1),
       {kNoIfo, kNoBup, kNoVmg, kNoIso}},
      {"cut before the volume descriptors",
       Damage::cut,
       s::kUdfPvd,
       unreadable_volume(0, -1),
       {kNoIfo, kNoBup, kNoVmg}},
      {"cut before the anchor", Damage::cut, s::kAnchor, unreadable_volume(0, -1), {kNoIfo}},
      {"cut before the file set descriptor",
       Damage::cut,
       s::kFsd,
       unreadable_volume(0, 0),
       {kNoIfo, kNoBup}},
      {"cut before the root's file entry",
       Damage::cut,
       s::kRootEntry,
       unreadable_volume(0, 0),
       {kNoIfo}},
      {"cut before the root directory",
       Damage::cut,
       s::kRootDir,
       unreadable_volume(0, 0),
       {kNoIfo}},
      {"cut before VIDEO_TS's file entry",
       Damage::cut,
       s::kVideoTsEntry,
       unreadable_volume(0, 0),
       {kNoIfo}},
      {"cut before the VIDEO_TS directory",
       Damage::cut,
       s::kVideoTsDir,
       unreadable_volume(0, 0),
       {kNoIfo}},
      {"cut before the files' entries",
       Damage::cut,
       s::kVmgIfoEntry,
       unreadable_volume(0, 0),
       {kNoIfo, kNoBup}},
      {"cut before VIDEO_TS.IFO",
       Damage::cut,
       s::kVmgIfo,
       with(unreadable_volume(0, 0), [](Expect &e) { e.vob = -1; }),
       {kBadVmgIfo, kBadVmgBup, kBadVtsIfo, kBadVtsBup, kNoVmg, "Can't seek to block 318"}},
      {"cut inside VIDEO_TS.IFO",
       Damage::cut,
       s::kVmgIfo + 1,
       with(unreadable_volume(0, 0), [](Expect &e) { e.vob = -1; }),
       {kBadVmgIfo, kBadVmgBup, kBadVtsIfo, kBadVtsBup, kNoVmg}},
      {"cut before VIDEO_TS.VOB",
       Damage::cut,
       s::kVmgVob,
       with(intact(),
            [](Expect &e) {
              e.vts = kNone;
              e.id = Id::fails;
              e.vob = -1;
            }),
       {kBadVtsIfo, kBadVtsBup, "DVDDiscId read returned -1 bytes, wanted 12288"}},
      {"cut before VIDEO_TS.BUP",
       Damage::cut,
       s::kVmgBup,
       with(intact(),
            [](Expect &e) {
              e.vts = kNone;
              e.id = Id::fails;
              e.vob = -1;
            }),
       {kBadVtsIfo, kBadVtsBup}},
      {"cut before VTS_01_0.IFO",
       Damage::cut,
       s::kVtsIfo,
       with(intact(),
            [](Expect &e) {
              e.vts = kNone;
              e.id = Id::fails;
              e.vob = -1;
            }),
       {kBadVtsIfo, kBadVtsBup, "DVDDiscId read returned 0 bytes, wanted 12288"}},
      {"cut before the title objects",
       Damage::cut,
       s::kVtsVob,
       with(intact(), [](Expect &e) { e.vob = 0; }),
       {}},
      {"cut before VTS_01_0.BUP", Damage::cut, s::kVtsBup, intact(), {}},

      // One unreadable block. A failed read fails the step that made it:
      // the volume descriptors are not searched on past it, and a file
      // entry that cannot be read fails the directory pre-cache of the
      // first lookup in VIDEO_TS (the later ones take the cached directory
      // and read only their own entry).
      {"bad ISO 9660 descriptor",
       Damage::bad_block,
       s::kIsoPvd,
       with(intact(), [](Expect &e) { e.iso = -1; }),
       {kNoIso}},
      {"bad UDF primary descriptor",
       Damage::bad_block,
       s::kUdfPvd,
       unreadable_volume(0, -1),
       {kNoIfo, kNoBup, kNoVmg}},
      {"bad partition descriptor",
       Damage::bad_block,
       s::kPartitionDesc,
       unreadable_volume(0, 0),
       {kNoIfo, kNoBup, kNoVmg}},
      {"bad reserve sequence", Damage::bad_block, s::kReservePvd, intact(), {}},
      {"bad anchor", Damage::bad_block, s::kAnchor, unreadable_volume(0, -1), {kNoIfo, kNoBup}},
      {"bad file set descriptor", Damage::bad_block, s::kFsd, unreadable_volume(0, 0), {kNoIfo}},
      {"bad root file entry", Damage::bad_block, s::kRootEntry, unreadable_volume(0, 0), {kNoIfo}},
      {"bad root directory", Damage::bad_block, s::kRootDir, unreadable_volume(0, 0), {kNoIfo}},
      {"bad VIDEO_TS file entry",
       Damage::bad_block,
       s::kVideoTsEntry,
       unreadable_volume(0, 0),
       {kNoIfo}},
      {"bad VIDEO_TS directory",
       Damage::bad_block,
       s::kVideoTsDir,
       unreadable_volume(0, 0),
       {kNoIfo}},
      {"bad entry of VIDEO_TS.IFO",
       Damage::bad_block,
       s::kVmgIfoEntry,
       with(intact(),
            [](Expect &e) {
              e.vmg = kBup;
              e.id = Id::other; // VIDEO_TS.IFO cannot be opened: left out
            }),
       {kNoIfo},
       only_vts.c_str()},
      // The pre-cache of the first lookup stops at the backup's entry, so
      // the IFO is not found either; the next lookup finds it.
      {"bad entry of VIDEO_TS.BUP",
       Damage::bad_block,
       s::kVmgBupEntry,
       with(intact(),
            [](Expect &e) {
              e.vmg = kNone;
              e.vmg_again = kIfo;
            }),
       {kNoIfo, kNoBup}},
      {"bad entry of VIDEO_TS.VOB",
       Damage::bad_block,
       s::kVmgVobEntry,
       with(intact(), vmg_from(kBup)),
       {kNoIfo}},
      {"bad entry of VTS_01_0.BUP",
       Damage::bad_block,
       s::kVtsBupEntry,
       with(intact(), vmg_from(kBup)),
       {kNoIfo}},
      {"bad entry of VTS_01_0.IFO",
       Damage::bad_block,
       s::kVtsIfoEntry,
       with(intact(),
            [](Expect &e) {
              e.vmg = kBup;
              e.vts = kBup;
              e.id = Id::other; // VTS_01_0.IFO cannot be opened: left out
            }),
       {kNoIfo, "DVDOpenFileUDF:UDFFindFile /VIDEO_TS/VTS_01_0.IFO failed"},
       only_vmg.c_str()},
      {"bad entry of the title objects",
       Damage::bad_block,
       s::kVtsVobEntry,
       with(intact(),
            [](Expect &e) {
              e.vmg = kBup;
              e.vob = kNoFile;
            }),
       {kNoIfo}},
      // Blocks of the manager's IFO: the whole-file copy fails, so each
      // table is read from the disc; a fatal one sends the open to the
      // backup, a tolerated one is left out. The identifier reads the IFO
      // whole, and fails.
      {"bad management table of VIDEO_TS.IFO",
       Damage::bad_block,
       s::kVmgIfo,
       with(intact(),
            [](Expect &e) {
              e.vmg = kBup;
              e.id = Id::fails;
            }),
       {kBadVmgIfo, "DVDDiscId read returned -1 bytes, wanted 12288"}},
      {"bad title search pointers",
       Damage::bad_block,
       s::kVmgIfo + 1,
       with(intact(),
            [](Expect &e) {
              e.vmg = kBup;
              e.id = Id::fails;
            }),
       {kBadVmgIfo}},
      {"bad menu PGCI units",
       Damage::bad_block,
       s::kVmgIfo + 2,
       with(intact(),
            [](Expect &e) {
              e.vmg = {From::ifo, "menu PGCI units"};
              e.id = Id::fails;
            }),
       {}},
      {"bad title set attributes",
       Damage::bad_block,
       s::kVmgIfo + 3,
       with(intact(),
            [](Expect &e) {
              e.vmg = kBup;
              e.id = Id::fails;
            }),
       {kBadVmgIfo}},
      {"bad menu cell addresses",
       Damage::bad_block,
       s::kVmgIfo + 4,
       with(intact(),
            [](Expect &e) {
              e.vmg = {From::ifo, "menu cell addresses"};
              e.id = Id::fails;
            }),
       {}},
      {"bad menu VOBU map",
       Damage::bad_block,
       s::kVmgIfo + 5,
       with(intact(),
            [](Expect &e) {
              e.vmg = {From::ifo, "menu VOBU map"};
              e.id = Id::fails;
            }),
       {}},
      {"bad VIDEO_TS.BUP", Damage::bad_block, s::kVmgBup, intact(), {}},
      {"bad management table of VTS_01_0.IFO",
       Damage::bad_block,
       s::kVtsIfo,
       with(intact(),
            [](Expect &e) {
              e.vts = kBup;
              e.id = Id::fails;
            }),
       {kBadVtsIfo}},
      {"bad part-of-title pointers",
       Damage::bad_block,
       s::kVtsIfo + 1,
       with(intact(),
            [](Expect &e) {
              e.vts = kBup;
              e.id = Id::fails;
            }),
       {kBadVtsIfo}},
      {"bad title chains",
       Damage::bad_block,
       s::kVtsIfo + 2,
       with(intact(),
            [](Expect &e) {
              e.vts = kBup;
              e.id = Id::fails;
            }),
       {kBadVtsIfo}},
      {"bad time maps",
       Damage::bad_block,
       s::kVtsIfo + 3,
       with(intact(),
            [](Expect &e) {
              e.vts = {From::ifo, "time maps"};
              e.id = Id::fails;
            }),
       {}},
      {"bad title cell addresses",
       Damage::bad_block,
       s::kVtsIfo + 4,
       with(intact(),
            [](Expect &e) {
              e.vts = kBup;
              e.id = Id::fails;
            }),
       {kBadVtsIfo}},
      {"bad title VOBU map",
       Damage::bad_block,
       s::kVtsIfo + 5,
       with(intact(),
            [](Expect &e) {
              e.vts = kBup;
              e.id = Id::fails;
            }),
       {kBadVtsIfo}},
      {"bad first block of the title objects",
       Damage::bad_block,
       s::kVtsVob,
       with(intact(), [](Expect &e) { e.vob = -1; }),
       {}},
      {"bad VTS_01_0.BUP", Damage::bad_block, s::kVtsBup, intact(), {}},
  };
}

class DamagedImage : public testing::TestWithParam<ImageCase> {};

TEST_P(DamagedImage, ReadsDegradesOrFailsWithItsMessages) {
  const ImageCase &c = GetParam();
  MemoryStream stream(sample_image());
  if (c.damage == Damage::cut)
    stream.image.resize(size_t{c.block} * DVD_BLOCK_LEN);
  else
    stream.bad_blocks = {c.block};
  DiscPtr disc(DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb()));
  ASSERT_NE(disc, nullptr);
  const Outcome o = probe(disc.get(), true);
  expect_outcome(o, c.expect, c.other_id, stream.log);
  expect_messages(stream.log, c.messages);
}

INSTANTIATE_TEST_SUITE_P(Sample, DamagedImage, testing::ValuesIn(image_cases()));

} // namespace

namespace {

// ---- A zeroed information file, with or without its backup ------------------

enum class Form { stream, tree };

// The sample disc in a form whose files can be damaged: a stream over the
// image in memory, or a copy of the directory tree.
class DamageableDisc {
public:
  explicit DamageableDisc(Form f) : form_(f) {
    if (f == Form::stream)
      stream_ = std::make_unique<MemoryStream>(sample_image());
    else
      tree_ = std::make_unique<SampleTree>();
  }
  // Replaces a file's contents (same size on the image).
  void put(const std::string &name, const std::vector<uint8_t> &bytes) {
    if (form_ == Form::tree) {
      tree_->put(name, bytes);
      return;
    }
    const uint32_t block = name == "VIDEO_TS.IFO"   ? s::kVmgIfo
                           : name == "VIDEO_TS.BUP" ? s::kVmgBup
                           : name == "VTS_01_0.IFO" ? s::kVtsIfo
                                                    : s::kVtsBup;
    ASSERT_EQ(bytes.size(), s::kIfoBytes);
    std::memcpy(stream_->image.data() + size_t{block} * DVD_BLOCK_LEN, bytes.data(), bytes.size());
  }
  dvd_disc_t *open() {
    if (form_ == Form::tree)
      return DVDOpen2(log_.priv(), log_.cb(), tree_->dir.path().c_str());
    return DVDOpenStream2(stream_->priv(), stream_->log_cb(), stream_->cb());
  }
  CaptureLog &log() { return form_ == Form::tree ? log_ : stream_->log; }
  bool image() const { return form_ == Form::stream; }

private:
  Form form_;
  CaptureLog log_;
  std::unique_ptr<MemoryStream> stream_;
  std::unique_ptr<SampleTree> tree_;
};

struct Step {
  From from;
  std::vector<std::string> messages; // every "Invalid IFO" message of the step, in order
};

struct BackupCase {
  const char *label;
  int title;
  std::vector<std::string> zeroed;       // before the first open
  std::vector<std::string> zeroed_later; // between the first and the second open
  Step first, second;
  Id id;
  std::vector<std::string> id_files; // the files the identifier is made of ("0": zeros)
};

std::ostream &operator<<(std::ostream &os, const BackupCase &c) { return os << c.label; }

std::vector<std::string> invalid_messages(const CaptureLog &log, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < log.lines.size(); ++i)
    if (log.lines[i].text.rfind("Invalid IFO for title ", 0) == 0)
      out.push_back(log.lines[i].text);
  return out;
}

class BackupFallback : public testing::TestWithParam<std::tuple<Form, BackupCase>> {};

TEST_P(BackupFallback, FallsBackAndRemembersTheBackup) {
  const auto &[form, c] = GetParam();
  DamageableDisc d(form);
  const std::vector<uint8_t> zeros(s::kIfoBytes, 0);
  for (const auto &name : c.zeroed)
    d.put(name, zeros);
  DiscPtr disc(d.open());
  ASSERT_NE(disc, nullptr);

  const Opened first = open_title(disc.get(), c.title, d.image());
  EXPECT_EQ(first.from, c.first.from);
  EXPECT_EQ(first.missing, "");
  EXPECT_EQ(invalid_messages(d.log(), 0), c.first.messages) << d.log().dump();
  // The flag is set only when the backup saved the open.
  EXPECT_EQ(zuru::backup_first(disc.get(), c.title), c.first.from == From::bup);

  // The disc keeps the blocks it has read; damage done to the medium while
  // it is open only shows with its cache off.
  if (!c.zeroed_later.empty())
    DVDUDFCacheLevel(disc.get(), 0);
  for (const auto &name : c.zeroed_later)
    d.put(name, zeros);
  const size_t mark = d.log().lines.size();
  const Opened second = open_title(disc.get(), c.title, d.image());
  EXPECT_EQ(second.from, c.second.from);
  EXPECT_EQ(invalid_messages(d.log(), mark), c.second.messages) << d.log().dump();

  // The identifier hashes the information files, never their backups.
  unsigned char id[16];
  const int r = DVDDiscID(disc.get(), id);
  if (c.id == Id::fails) {
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(d.log().has(kNoVmg, DVD_LOGGER_LEVEL_ERROR));
  } else {
    std::vector<std::vector<uint8_t>> files;
    for (const auto &f : c.id_files)
      files.push_back(f == "0" ? zeros : sample_file(f));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(hex(id, 16), md5_of(files));
  }
  probe(disc.get(), d.image()); // the rest of a player's calls, for safety
}

INSTANTIATE_TEST_SUITE_P(
    Sample, BackupFallback,
    testing::Combine(testing::Values(Form::stream, Form::tree),
                     testing::Values(BackupCase{"VIDEO_TS.IFO zeroed",
                                                0,
                                                {"VIDEO_TS.IFO"},
                                                {},
                                                {From::bup, {kBadVmgIfo}},
                                                {From::bup, {}},
                                                Id::other,
                                                {"0", "VTS_01_0.IFO"}},
                                     BackupCase{"VTS_01_0.IFO zeroed",
                                                1,
                                                {"VTS_01_0.IFO"},
                                                {},
                                                {From::bup, {kBadVtsIfo}},
                                                {From::bup, {}},
                                                Id::other,
                                                {"VIDEO_TS.IFO", "0"}},
                                     BackupCase{"VIDEO_TS.BUP zeroed",
                                                0,
                                                {"VIDEO_TS.BUP"},
                                                {},
                                                {From::ifo, {}},
                                                {From::ifo, {}},
                                                Id::same,
                                                {"VIDEO_TS.IFO", "VTS_01_0.IFO"}},
                                     BackupCase{"VIDEO_TS.IFO and VIDEO_TS.BUP zeroed",
                                                0,
                                                {"VIDEO_TS.IFO", "VIDEO_TS.BUP"},
                                                {},
                                                {From::none, {kBadVmgIfo, kBadVmgBup}},
                                                {From::none, {kBadVmgIfo, kBadVmgBup}},
                                                Id::fails,
                                                {}},
                                     BackupCase{"VTS_01_0.IFO and VTS_01_0.BUP zeroed",
                                                1,
                                                {"VTS_01_0.IFO", "VTS_01_0.BUP"},
                                                {},
                                                {From::none, {kBadVtsIfo, kBadVtsBup}},
                                                {From::none, {kBadVtsIfo, kBadVtsBup}},
                                                Id::other,
                                                {"VIDEO_TS.IFO", "0"}},
                                     // The flag sends the second open to the backup first, and
                                     // after its failure to the backup again.
                                     BackupCase{"VIDEO_TS.BUP zeroed after the fall-back",
                                                0,
                                                {"VIDEO_TS.IFO"},
                                                {"VIDEO_TS.BUP"},
                                                {From::bup, {kBadVmgIfo}},
                                                {From::none, {kBadVmgBup, kBadVmgBup}},
                                                Id::fails,
                                                {}})),
    [](const testing::TestParamInfo<std::tuple<Form, BackupCase>> &param) {
      std::string name =
          std::string(std::get<0>(param.param) == Form::stream ? "image_" : "tree_") +
          std::get<1>(param.param).label;
      for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      return name;
    });

} // namespace

namespace {

// ---- One byte of a management table flipped ---------------------------------
//
// Each field of VMGI_MAT (510 bytes) and VTSI_MAT (984 bytes) gets its first
// and its last byte inverted, in the IFO and in its backup alike, so that
// the damage cannot be read around. The open then fails (a wrong
// identifier, or a fatal table moved out of the file), or succeeds with the
// field kept as read, a failed check reported, and a tolerated table whose
// position was damaged left out.

enum class Result { opens, fails, loses };

struct Field {
  const char *name;
  size_t offset, size;
  Result result;
  // The result when the last byte is flipped, when it differs (see last()).
  Result last_result = result;
  // Integer fields: the value the handle holds.
  uint64_t (*value)(const ifo_info_t *) = nullptr;
  // Byte fields: where the handle holds them (kept exactly as read).
  const void *(*bytes)(const ifo_info_t *) = nullptr;
  // Result::loses: the tolerated table whose member must be null.
  bool (*lost)(const ifo_info_t *) = nullptr;
  // A check message fragment expected when the first / the last byte is
  // flipped ("zero": the byte zero check of the field, with its bytes).
  const char *first_message = nullptr, *last_message = nullptr;

  Field last(Result r) const {
    Field f = *this;
    f.last_result = r;
    return f;
  }
};

#define VMG_INT(f) [](const ifo_info_t *i) -> uint64_t { return i->vmgi_mat->f; }
#define VTS_INT(f) [](const ifo_info_t *i) -> uint64_t { return i->vtsi_mat->f; }
#define VMG_BYTES(f) [](const ifo_info_t *i) -> const void * { return i->vmgi_mat->f; }
#define VTS_BYTES(f) [](const ifo_info_t *i) -> const void * { return i->vtsi_mat->f; }
#define LOST(m) [](const ifo_info_t *i) { return i->m == nullptr; }

Field integer(const char *name, size_t offset, size_t size, uint64_t (*value)(const ifo_info_t *),
              Result r = Result::opens) {
  Field f{name, offset, size, r, r};
  f.value = value;
  return f;
}
Field zero(const char *name, size_t offset, size_t size, const void *(*bytes)(const ifo_info_t *)) {
  Field f{name, offset, size, Result::opens, Result::opens};
  f.bytes = bytes;
  f.first_message = f.last_message = "zero";
  return f;
}
Field text(const char *name, size_t offset, size_t size, const void *(*bytes)(const ifo_info_t *),
           Result r = Result::opens) {
  Field f{name, offset, size, r, r};
  f.bytes = bytes;
  return f;
}
Field attributes(const char *name, size_t offset, size_t size, const char *first = nullptr,
                 const char *last = nullptr) {
  Field f{name, offset, size, Result::opens, Result::opens};
  f.first_message = first;
  f.last_message = last;
  return f;
}
Field tolerated(const char *name, size_t offset, uint64_t (*value)(const ifo_info_t *),
                bool (*lost)(const ifo_info_t *)) {
  Field f{name, offset, 4, Result::loses, Result::loses};
  f.value = value;
  f.lost = lost;
  return f;
}

const std::vector<Field> &vmgi_fields() {
  static const std::vector<Field> fields = {
      text("vmg_identifier", 0x000, 12, VMG_BYTES(vmg_identifier), Result::fails),
      integer("vmg_last_sector", 0x00C, 4, VMG_INT(vmg_last_sector)),
      zero("zero_1", 0x010, 12, VMG_BYTES(zero_1)),
      integer("vmgi_last_sector", 0x01C, 4, VMG_INT(vmgi_last_sector)),
      zero("zero_2", 0x020, 1,
           [](const ifo_info_t *i) -> const void * { return &i->vmgi_mat->zero_2; }),
      integer("specification_version", 0x021, 1, VMG_INT(specification_version)),
      integer("vmg_category", 0x022, 4, VMG_INT(vmg_category)),
      integer("vmg_nr_of_volumes", 0x026, 2, VMG_INT(vmg_nr_of_volumes)),
      integer("vmg_this_volume_nr", 0x028, 2, VMG_INT(vmg_this_volume_nr)),
      integer("disc_side", 0x02A, 1, VMG_INT(disc_side)),
      zero("zero_3", 0x02B, 19, VMG_BYTES(zero_3)),
      integer("vmg_nr_of_title_sets", 0x03E, 2, VMG_INT(vmg_nr_of_title_sets)),
      text("provider_identifier", 0x040, 32, VMG_BYTES(provider_identifier)),
      integer("vmg_pos_code", 0x060, 8, VMG_INT(vmg_pos_code)),
      zero("zero_4", 0x068, 24, VMG_BYTES(zero_4)),
      integer("vmgi_last_byte", 0x080, 4, VMG_INT(vmgi_last_byte)),
      // 0x400 becomes 0x4FF: a chain is read from there, whatever it holds.
      integer("first_play_pgc", 0x084, 4, VMG_INT(first_play_pgc), Result::fails)
          .last(Result::opens),
      zero("zero_5", 0x088, 56, VMG_BYTES(zero_5)),
      integer("vmgm_vobs", 0x0C0, 4, VMG_INT(vmgm_vobs)),
      integer("tt_srpt", 0x0C4, 4, VMG_INT(tt_srpt), Result::fails),
      tolerated("vmgm_pgci_ut", 0x0C8, VMG_INT(vmgm_pgci_ut), LOST(pgci_ut)),
      tolerated("ptl_mait", 0x0CC, VMG_INT(ptl_mait), LOST(ptl_mait)),
      integer("vts_atrt", 0x0D0, 4, VMG_INT(vts_atrt), Result::fails),
      tolerated("txtdt_mgi", 0x0D4, VMG_INT(txtdt_mgi), LOST(txtdt_mgi)),
      tolerated("vmgm_c_adt", 0x0D8, VMG_INT(vmgm_c_adt), LOST(menu_c_adt)),
      // A VOBU map is reached past the recorded end of an image's IFO:
      // sector 5 becomes 250 and the map is read from the video objects.
      tolerated("vmgm_vobu_admap", 0x0DC, VMG_INT(vmgm_vobu_admap), LOST(menu_vobu_admap))
          .last(Result::opens),
      zero("zero_6", 0x0E0, 32, VMG_BYTES(zero_6)),
      attributes("vmgm_video_attr", 0x100, 2),
      zero("zero_7", 0x102, 1,
           [](const ifo_info_t *i) -> const void * { return &i->vmgi_mat->zero_7; }),
      integer("nr_of_vmgm_audio_streams", 0x103, 1, VMG_INT(nr_of_vmgm_audio_streams)),
      attributes("vmgm_audio_attr", 0x104, 8),
      zero("zero_8", 0x10C, 56, VMG_BYTES(zero_8)),
      zero("zero_9", 0x144, 17, VMG_BYTES(zero_9)),
      integer("nr_of_vmgm_subp_streams", 0x155, 1, VMG_INT(nr_of_vmgm_subp_streams)),
      attributes("vmgm_subp_attr", 0x156, 6),
      zero("zero_10", 0x15C, 162, VMG_BYTES(zero_10)),
  };
  return fields;
}

const std::vector<Field> &vtsi_fields() {
  static const std::vector<Field> fields = {
      text("vts_identifier", 0x000, 12, VTS_BYTES(vts_identifier), Result::fails),
      integer("vts_last_sector", 0x00C, 4, VTS_INT(vts_last_sector)),
      zero("zero_1", 0x010, 12, VTS_BYTES(zero_1)),
      integer("vtsi_last_sector", 0x01C, 4, VTS_INT(vtsi_last_sector)),
      zero("zero_2", 0x020, 1,
           [](const ifo_info_t *i) -> const void * { return &i->vtsi_mat->zero_2; }),
      integer("specification_version", 0x021, 1, VTS_INT(specification_version)),
      integer("vts_category", 0x022, 4, VTS_INT(vts_category)),
      zero("zero_3", 0x026, 2, VTS_BYTES(zero_3)),
      zero("zero_4", 0x028, 2, VTS_BYTES(zero_4)),
      zero("zero_5", 0x02A, 1,
           [](const ifo_info_t *i) -> const void * { return &i->vtsi_mat->zero_5; }),
      zero("zero_6", 0x02B, 19, VTS_BYTES(zero_6)),
      zero("zero_7", 0x03E, 2, VTS_BYTES(zero_7)),
      zero("zero_8", 0x040, 32, VTS_BYTES(zero_8)),
      zero("zero_9", 0x060, 8, VTS_BYTES(zero_9)),
      zero("zero_10", 0x068, 24, VTS_BYTES(zero_10)),
      integer("vtsi_last_byte", 0x080, 4, VTS_INT(vtsi_last_byte)),
      zero("zero_11", 0x084, 4, VTS_BYTES(zero_11)),
      zero("zero_12", 0x088, 56, VTS_BYTES(zero_12)),
      integer("vtsm_vobs", 0x0C0, 4, VTS_INT(vtsm_vobs)),
      integer("vtstt_vobs", 0x0C4, 4, VTS_INT(vtstt_vobs)),
      integer("vts_ptt_srpt", 0x0C8, 4, VTS_INT(vts_ptt_srpt), Result::fails),
      integer("vts_pgcit", 0x0CC, 4, VTS_INT(vts_pgcit), Result::fails),
      tolerated("vtsm_pgci_ut", 0x0D0, VTS_INT(vtsm_pgci_ut), LOST(pgci_ut)),
      tolerated("vts_tmapt", 0x0D4, VTS_INT(vts_tmapt), LOST(vts_tmapt)),
      tolerated("vtsm_c_adt", 0x0D8, VTS_INT(vtsm_c_adt), LOST(menu_c_adt)),
      tolerated("vtsm_vobu_admap", 0x0DC, VTS_INT(vtsm_vobu_admap), LOST(menu_vobu_admap))
          .last(Result::opens),
      integer("vts_c_adt", 0x0E0, 4, VTS_INT(vts_c_adt), Result::fails),
      integer("vts_vobu_admap", 0x0E4, 4, VTS_INT(vts_vobu_admap), Result::fails)
          .last(Result::opens),
      zero("zero_13", 0x0E8, 24, VTS_BYTES(zero_13)),
      attributes("vtsm_video_attr", 0x100, 2),
      zero("zero_14", 0x102, 1,
           [](const ifo_info_t *i) -> const void * { return &i->vtsi_mat->zero_14; }),
      integer("nr_of_vtsm_audio_streams", 0x103, 1, VTS_INT(nr_of_vtsm_audio_streams)),
      attributes("vtsm_audio_attr", 0x104, 8),
      zero("zero_15", 0x10C, 56, VTS_BYTES(zero_15)),
      zero("zero_16", 0x144, 17, VTS_BYTES(zero_16)),
      integer("nr_of_vtsm_subp_streams", 0x155, 1, VTS_INT(nr_of_vtsm_subp_streams)),
      attributes("vtsm_subp_attr", 0x156, 6),
      zero("zero_17", 0x15C, 162, VTS_BYTES(zero_17)),
      zero("zero_18", 0x1FE, 2, VTS_BYTES(zero_18)),
      attributes("vts_video_attr", 0x200, 2),
      zero("zero_19", 0x202, 1,
           [](const ifo_info_t *i) -> const void * { return &i->vtsi_mat->zero_19; }),
      integer("nr_of_vts_audio_streams", 0x203, 1, VTS_INT(nr_of_vts_audio_streams)),
      // Record 0 is the stream in use; record 7 is unused and must be zero.
      attributes("vts_audio_attr", 0x204, 64, nullptr, "for vtsi_mat->vts_audio_attr[i] : 0x"),
      zero("zero_20", 0x244, 17, VTS_BYTES(zero_20)),
      integer("nr_of_vts_subp_streams", 0x255, 1, VTS_INT(nr_of_vts_subp_streams)),
      attributes("vts_subp_attr", 0x256, 192, nullptr, "for vtsi_mat->vts_subp_attr[i] : 0x"),
      zero("zero_21", 0x316, 2, VTS_BYTES(zero_21)),
      attributes("vts_mu_audio_attr", 0x318, 192, "for vtsi_mat->vts_mu_audio_attr[i].zero1 = 0x7f",
                 "for vtsi_mat->vts_mu_audio_attr[i].zero6 : 0x"),
  };
  return fields;
}

struct FlipCase {
  int title;
  const Field *field;
  bool last; // the field's last byte, else its first
};

std::ostream &operator<<(std::ostream &os, const FlipCase &c) {
  return os << (c.title == 0 ? "vmgi_mat->" : "vtsi_mat->") << c.field->name << " byte "
            << (c.last ? c.field->size - 1 : 0);
}

uint64_t big_endian(const uint8_t *p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i)
    v = v << 8 | p[i];
  return v;
}

class FlippedField : public testing::TestWithParam<FlipCase> {};

TEST_P(FlippedField, FailsOrKeepsTheFieldAsRead) {
  const FlipCase &c = GetParam();
  const Field &f = *c.field;
  MemoryStream stream(sample_image());
  const size_t at = f.offset + (c.last ? f.size - 1 : 0);
  const uint32_t ifo_block = c.title == 0 ? s::kVmgIfo : s::kVtsIfo;
  const uint32_t bup_block = c.title == 0 ? s::kVmgBup : s::kVtsBup;
  for (uint32_t block : {ifo_block, bup_block})
    stream.image[size_t{block} * DVD_BLOCK_LEN + at] ^= 0xFF;
  const uint8_t *damaged = stream.image.data() + size_t{ifo_block} * DVD_BLOCK_LEN + f.offset;

  DiscPtr disc(DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb()));
  ASSERT_NE(disc, nullptr);
  IfoPtr ifo(ifoOpen(disc.get(), c.title));
  const std::string file = c.title == 0 ? "VIDEO_TS" : "VTS_01_0";
  const std::string invalid =
      "Invalid IFO for title " + std::to_string(c.title) + " (" + file + ".";
  const Result result = c.last ? f.last_result : f.result;
  if (result == Result::fails) {
    EXPECT_EQ(ifo, nullptr);
    EXPECT_EQ(stream.log.count(invalid + "IFO)."), 1u) << stream.log.dump();
    EXPECT_EQ(stream.log.count(invalid + "BUP)."), 1u) << stream.log.dump();
  } else {
    ASSERT_NE(ifo, nullptr) << stream.log.dump();
    EXPECT_EQ(ifo->file->start_block, ifo_block);
    EXPECT_EQ(stream.log.count("Invalid IFO"), 0u) << stream.log.dump();
    if (f.value != nullptr) {
      EXPECT_EQ(f.value(ifo.get()), big_endian(damaged, f.size));
    }
    if (f.bytes != nullptr) {
      EXPECT_EQ(std::memcmp(f.bytes(ifo.get()), damaged, f.size), 0);
    }
    if (result == Result::loses) {
      EXPECT_TRUE(f.lost(ifo.get()));
    }
  }
  const char *message = c.last ? f.last_message : f.first_message;
  if (message != nullptr) {
    const std::string table = c.title == 0 ? "vmgi_mat->" : "vtsi_mat->";
    const std::string want = std::string(message) == "zero"
                                 ? "for " + table + f.name + " : 0x" + hex(damaged, f.size)
                                 : message;
    EXPECT_EQ(stream.log.count(want), 1u) << want << "\n" << stream.log.dump();
  }
  ifo.reset();
  probe(disc.get(), true); // the rest of a player's calls, for safety
}

std::vector<FlipCase> flip_cases() {
  std::vector<FlipCase> out;
  for (int title : {0, 1})
    for (const Field &f : title == 0 ? vmgi_fields() : vtsi_fields()) {
      out.push_back({title, &f, false});
      if (f.size > 1)
        out.push_back({title, &f, true});
    }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Sample, FlippedField, testing::ValuesIn(flip_cases()));

// The tables cover the management tables byte for byte.
TEST(FlippedField, TablesCoverEveryByte) {
  for (const auto *fields : {&vmgi_fields(), &vtsi_fields()}) {
    size_t next = 0;
    for (const Field &f : *fields) {
      EXPECT_EQ(f.offset, next) << f.name;
      next = f.offset + f.size;
    }
    EXPECT_EQ(next, fields == &vmgi_fields() ? 510u : 984u);
  }
}

} // namespace
