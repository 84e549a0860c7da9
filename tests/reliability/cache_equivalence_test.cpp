// SPDX-License-Identifier: MIT
// The disc's metadata cache is invisible: a disc read through it gives the
// same results and the same messages, in the same order, as the same disc
// read without it, on the first pass (filling it) and on a second pass on
// the same handle (served from it). Checked on the sample in every form, on
// discs built by the test builders (a video disc with an information file
// too large for a whole-file copy, a DVD-Audio disc), and on streams that
// deliver short reads or fail on chosen blocks, where the cache's longer
// reads fail and it must fall back to the reads made without it.
//
// A transcript records everything a caller can see: every open's result and
// the dump of its tables, the disc identifier, the volume names, the stat
// and the bytes of every file, and the log.
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>

#include "blocks/block_cache.hpp"
#include "reliability/reliability_fixture.hpp"
#include "support/alloc_sweep.hpp"
#include "support/audio_disc.hpp"
#include "support/disc_tree.hpp"
#include "support/ifo_builder.hpp"
#include "support/ifo_chains_builder.hpp"
#include "support/ifo_mgr_builder.hpp"
#include "support/udf_image.hpp"
#include "zurudovoru/udf.h"

namespace {

using namespace zuru_rel;
using zuru_test::CaptureLog;
using zuru_test::MemoryStream;

// ---- Transcripts -------------------------------------------------------------

std::string digest_of(const uint8_t *data, size_t n) {
  return md5_of({std::vector<uint8_t>(data, data + n)});
}

void file_reads(std::ostream &out, dvd_disc_t *disc, int title, int domain) {
  dvd_file_stat_t st;
  const int sr = DVDFileStat(disc, title, static_cast<dvd_domain_t>(domain), &st);
  out << "stat " << title << "/" << domain << " " << sr;
  if (sr == 0)
    out << " " << st.total_size << " " << st.part_count;
  out << "\n";
  dvd_file_t *f = DVDOpenFile(disc, title, static_cast<dvd_domain_t>(domain));
  out << "open " << title << "/" << domain << " " << (f != nullptr);
  if (f == nullptr) {
    out << "\n";
    return;
  }
  const int32_t blocks = DVDFileSize(f);
  out << " size " << blocks;
  // Whole blocks, then bytes from a few positions (past the end as well).
  std::vector<uint8_t> buf(static_cast<size_t>(blocks + 2) * 2048);
  const int32_t got = QuillonBlocks(f, 0, blocks + 1, buf.data());
  out << " blocks " << got << " " << digest_of(buf.data(), got > 0 ? size_t(got) * 2048 : 0);
  for (int32_t at : {0, 1000, 2045, 2048 * blocks - 10, 2048 * blocks}) {
    const int32_t pos = DVDFileSeek(f, at);
    const int64_t n = QuillonBytes(f, buf.data(), 3000);
    out << " @" << at << ":" << pos << "," << n;
    if (n > 0)
      out << "," << digest_of(buf.data(), size_t(n));
  }
  out << "\n";
  DVDCloseFile(f);
}

std::string transcript(dvd_disc_t *disc, CaptureLog &log, bool audio) {
  std::ostringstream out;
  // Each information file twice: the second open hits what the first left.
  for (int round = 0; round < 2; ++round)
    for (int title = 0; title <= 3; ++title) {
      ifo_info_t *ifo = ifoOpen(disc, title);
      out << "ifoOpen " << title << " " << (ifo != nullptr) << "\n";
      if (ifo != nullptr)
        out << tables_of(ifo);
      ifoClose(ifo);
    }
  ifo_info_t *vmgi = ifoOpenVMGI(disc);
  out << "ifoOpenVMGI " << (vmgi != nullptr) << "\n";
  ifoClose(vmgi);
  for (int title = 1; title <= 2; ++title) {
    ifo_info_t *vtsi = ifoOpenVTSI(disc, title);
    out << "ifoOpenVTSI " << title << " " << (vtsi != nullptr) << "\n";
    ifoClose(vtsi);
  }
  unsigned char id[16] = {};
  const int r = DVDDiscID(disc, id);
  out << "DVDDiscID " << r << " " << hex(id, 16) << "\n";
  char volid[33] = {};
  unsigned char volset[128] = {};
  out << "ISO " << DVDISOVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset) << " "
      << volid << " " << hex(volset, sizeof volset) << "\n";
  out << "UDF " << DVDUDFVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset) << " "
      << volid << " " << hex(volset, sizeof volset) << "\n";
  for (int title = 0; title <= 2; ++title)
    for (int domain = 0; domain <= 4; ++domain)
      file_reads(out, disc, title, domain);
  uint32_t size = 0;
  const char *ts = audio ? "/AUDIO_TS" : "/VIDEO_TS";
  for (const char *name : {"", "/", "/VIDEO_TS/VIDEO_TS.IFO", "/AUDIO_TS/AUDIO_TS.IFO", ts})
    out << "UDFFindFile " << name << " " << UDFFindFile(disc, name, &size) << " " << size << "\n";
  for (const auto &line : log.lines)
    out << "log " << line.level << " " << line.text << "\n";
  log.clear();
  return out.str();
}

// ---- Discs ---------------------------------------------------------------------

// Opens a fresh handle on the same disc each time, its log cleared.
struct TestDisc {
  std::string label;
  bool audio = false;
  std::function<dvd_disc_t *()> open;
  std::function<CaptureLog &()> log;
};

// What the disc shows on a fresh handle: `passes` transcripts, the
// metadata cache on or off.
std::vector<std::string> passes(const TestDisc &d, bool cache, int count, int level = 1) {
  zuru::testing::set_metadata_cache(cache);
  d.log().clear();
  dvd_disc_t *disc = d.open();
  std::vector<std::string> out;
  if (disc == nullptr) {
    zuru::testing::set_metadata_cache(true);
    return {"no disc"};
  }
  DVDUDFCacheLevel(disc, level);
  for (int i = 0; i < count; ++i)
    out.push_back(transcript(disc, d.log(), d.audio));
  DVDClose(disc);
  zuru::testing::set_metadata_cache(true);
  EXPECT_EQ(zuru::testing::kept_allocations(), 0) << d.label << ": released at DVDClose";
  return out;
}

// A video disc from the builders: the manager with its title set
// attributes, title set 1 with time maps, and title set 2 whose information
// file is 136 KB (a long VOBU map), too large for a whole-file copy, so that
// every table is read from the medium; with backups and title objects.
std::vector<std::pair<std::string, std::vector<uint8_t>>> built_video_files() {
  zuru_test::Tmapt tmapt;
  tmapt.maps.resize(2);
  zuru_test::TitleSetTables large;
  large.vobu_admap->sectors.clear();
  for (uint32_t i = 0; i < 33600; ++i)
    large.vobu_admap->sectors.push_back(i * 20);
  zuru_test::VtsAtrt atrt;
  atrt.vts.resize(2);
  const std::vector<uint8_t> vmg = zuru_test::manager_file(atrt).data;
  const std::vector<uint8_t> vts1 = zuru_test::title_set_file(tmapt).data;
  const std::vector<uint8_t> vts2 = large.file().data;
  EXPECT_GT(vts2.size(), 136000u);
  return {{"VIDEO_TS.IFO", vmg},
          {"VIDEO_TS.BUP", vmg},
          {"VTS_01_0.IFO", vts1},
          {"VTS_01_0.BUP", vts1},
          {"VTS_01_1.VOB", zuru_test::pattern_blocks(11, 0, 5)},
          {"VTS_02_0.IFO", vts2},
          {"VTS_02_0.BUP", vts2},
          {"VTS_02_1.VOB", zuru_test::pattern_blocks(21, 0, 3)},
          {"VTS_02_2.VOB", zuru_test::pattern_blocks(22, 0, 2)}};
}

std::vector<uint8_t> built_video_image() {
  zuru_test::UdfImage img;
  for (const auto &[name, bytes] : built_video_files())
    img.add_file("/VIDEO_TS/" + name, bytes);
  return img.build();
}

// Streams keep their logger in the stream object.
TestDisc stream_disc(const std::string &label, std::shared_ptr<MemoryStream> s, bool audio) {
  TestDisc d;
  d.label = label;
  d.audio = audio;
  d.open = [s, audio] {
    s->pos = 0;
    return audio ? DVDOpenStreamAudio(s->priv(), s->log_cb(), s->cb())
                 : DVDOpenStream2(s->priv(), s->log_cb(), s->cb());
  };
  d.log = [s]() -> CaptureLog & { return s->log; };
  return d;
}

TestDisc path_disc(const std::string &label, std::string path, bool audio) {
  TestDisc d;
  d.label = label;
  d.audio = audio;
  auto log = std::make_shared<CaptureLog>();
  d.open = [log, path, audio] {
    return audio ? DVDOpenAudio(log->priv(), log->cb(), path.c_str())
                 : DVDOpen2(log->priv(), log->cb(), path.c_str());
  };
  d.log = [log]() -> CaptureLog & { return *log; };
  return d;
}

struct Discs {
  std::vector<TestDisc> all;
  std::vector<std::shared_ptr<zuru_test::TempDir>> dirs;
  std::vector<std::shared_ptr<zuru_test::DiscTree>> trees;

  Discs() {
    all.push_back(path_disc("sample image file", zuru_test::sample_path("sample.iso"), false));
    all.push_back(path_disc("sample tree", zuru_test::sample_path("sample"), false));
    all.push_back(
        stream_disc("sample stream", std::make_shared<MemoryStream>(sample_image()), false));

    // The sample with its manager IFO spoiled (read from the backup), and
    // cut short inside the title set's information file.
    {
      auto s = std::make_shared<MemoryStream>(sample_image());
      std::fill(s->image.begin() + sample::kVmgIfo * 2048,
                s->image.begin() + sample::kVmgIfo * 2048 + 16, 0);
      all.push_back(stream_disc("sample stream, manager IFO spoiled", s, false));
      auto cut = std::make_shared<MemoryStream>(sample_image());
      cut->image.resize((sample::kVtsIfo + 3) * 2048);
      all.push_back(stream_disc("sample stream, cut inside VTS_01_0.IFO", cut, false));
    }

    const std::vector<uint8_t> video = built_video_image();
    all.push_back(stream_disc("built video stream", std::make_shared<MemoryStream>(video), false));
    {
      auto dir = std::make_shared<zuru_test::TempDir>();
      dir->write("video.iso", video);
      dirs.push_back(dir);
      all.push_back(path_disc("built video image file", dir->path() + "/video.iso", false));
      auto tree = std::make_shared<zuru_test::TempDir>();
      for (const auto &[name, bytes] : built_video_files())
        tree->write("VIDEO_TS/" + name, bytes);
      dirs.push_back(tree);
      all.push_back(path_disc("built video tree", tree->path(), false));
    }
    {
      // Short deliveries: every longer read the cache makes comes back in
      // pieces, as from a slow drive.
      auto s = std::make_shared<MemoryStream>(video);
      s->max_chunk = 3000;
      all.push_back(stream_disc("built video stream, short reads", s, false));
    }
    {
      // Failing blocks inside the large information file and its backup,
      // and inside a title object: the cache's read-ahead meets them.
      zuru_test::UdfImage img;
      for (const auto &[name, bytes] : built_video_files())
        img.add_file("/VIDEO_TS/" + name, bytes);
      auto s = std::make_shared<MemoryStream>(img.build());
      const uint32_t ifo = img.file_block("/VIDEO_TS/VTS_02_0.IFO");
      const uint32_t bup = img.file_block("/VIDEO_TS/VTS_02_0.BUP");
      s->bad_blocks = {ifo + 40, bup + 2, img.file_block("/VIDEO_TS/VTS_01_1.VOB") + 1};
      all.push_back(stream_disc("built video stream, bad blocks", s, false));
    }

    const zuru_test::AudioDisc audio = zuru_test::AudioDisc::small();
    all.push_back(stream_disc("audio stream", std::make_shared<MemoryStream>(audio.image()), true));
    {
      auto tree = std::make_shared<zuru_test::DiscTree>(zuru_test::TreeLayout::upper, true);
      audio.write_tree(*tree);
      trees.push_back(tree);
      all.push_back(path_disc("audio tree", tree->root(), true));
      auto lower = std::make_shared<zuru_test::DiscTree>(zuru_test::TreeLayout::lower, false);
      for (const auto &[name, bytes] : built_video_files())
        lower->add(name, bytes);
      trees.push_back(lower);
      all.push_back(path_disc("built video lower-case tree", lower->root(), false));
    }
  }
};

Discs &discs() {
  static Discs d;
  return d;
}

// The first line where two transcripts differ, with its number; empty when
// they are the same.
std::string first_difference(const std::string &a, const std::string &b) {
  std::istringstream x(a), y(b);
  std::string p, q;
  for (int line = 1;; ++line) {
    const bool more_x = static_cast<bool>(std::getline(x, p));
    const bool more_y = static_cast<bool>(std::getline(y, q));
    if (!more_x && !more_y)
      return "";
    if (!more_x || !more_y || p != q)
      return "line " + std::to_string(line) + ":\n  without: " + (more_x ? p : "(end)") +
             "\n  with:    " + (more_y ? q : "(end)");
  }
}

// Two passes on one handle each way: the second pass differs from the first
// wherever the handle remembers something (the backup-first flags), and the
// cache must not change that either.
TEST(MetadataCache, ResultsAndMessagesAreTheSameWithAndWithoutIt) {
  for (const TestDisc &d : discs().all) {
    SCOPED_TRACE(d.label);
    const std::vector<std::string> before = passes(d, false, 2);
    const std::vector<std::string> cached = passes(d, true, 2);
    ASSERT_EQ(before.size(), cached.size());
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(first_difference(before[i], cached[i]), "") << "pass " << i + 1;
  }
}

// With the disc's cache level at 0 neither the UDF cache nor the metadata
// cache is used; on intact discs that reads the same things again.
TEST(MetadataCache, LevelZeroGivesTheSameOnIntactDiscs) {
  for (const TestDisc &d : discs().all) {
    if (d.label.find(", ") != std::string::npos)
      continue; // damaged: the UDF reader's two-block window may see less
    SCOPED_TRACE(d.label);
    EXPECT_EQ(first_difference(passes(d, true, 1, 0)[0], passes(d, true, 1)[0]), "");
  }
}

} // namespace

// Every allocation of a disc's life failing in turn, the cache's included
// (its run table, run copies, read-ahead buffers, listings): nothing leaks,
// and nothing is kept once the disc is closed.
TEST(MetadataCache, AllocationFailuresLeaveNothingBehind) {
  for (const TestDisc &d : discs().all) {
    if (d.label != "sample stream" && d.label != "built video stream" &&
        d.label != "built video tree" && d.label != "built video stream, bad blocks")
      continue;
    SCOPED_TRACE(d.label);
    const uint64_t made = zuru_test::sweep_allocation_failures([&](uint64_t) {
      dvd_disc_t *disc = d.open();
      for (int round = 0; round < 2; ++round)
        for (int title = 0; title <= 2; ++title)
          ifoClose(ifoOpen(disc, title));
      unsigned char id[16];
      DVDDiscID(disc, id);
      DVDClose(disc);
      EXPECT_EQ(zuru::testing::kept_allocations(), 0);
      d.log().clear();
    });
    EXPECT_GT(made, 50u);
  }
}
