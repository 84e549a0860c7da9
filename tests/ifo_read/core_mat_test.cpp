// SPDX-License-Identifier: MIT
// The video manager and title set management tables (VMGI_MAT, VTSI_MAT):
// every field read from its place, identification, and every check with
// its text, in its order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/alloc.hpp"
#include "ifo_read/core_fixture.hpp"
#include "ifo_read/ifo_readers.hpp"

namespace {

using zuru_core_test::check_texts;
using zuru_core_test::IfoPtr;
using zuru_core_test::TreeDisc;
using zuru_test::IfoCanvas;
using zuru_test::InfoPair;
using zuru_test::VmgiMat;
using zuru_test::VtsiMat;

// A handle on the file of `title` that no reader has touched yet.
IfoPtr raw_handle(dvd_disc_t *disc, int title) {
  // The handle starts zeroed, so its table pointers are null until a reader sets them, and the
  // rejection tests depend on that when they expect null afterwards. Disc and file are filled in
  // by hand, because a handle opened the usual way would already have had its tables read.
  auto *ifo = zuru::alloc_zeroed<ifo_info_t>();
  ifo->disc = disc;
  ifo->file = DVDOpenFile(disc, title, DVD_DOMAIN_INFO);
  // EXPECT rather than ASSERT, because a fatal gtest assertion can stand only in a function
  // returning void. A failed open therefore marks the test as failed but still returns the handle.
  EXPECT_NE(ifo->file, nullptr);
  // From here the IfoPtr owns the handle and closes it when it goes out of scope.
  return IfoPtr(ifo);
}

// Reads a manager file built from `mat` (after `edit` on its bytes) with
// ifoRead_VMGI; the log keeps what the reader said.
struct VmgiRun {
  // The declaration order matters: members are destroyed in reverse, so the handle is closed
  // first, while the disc inside the tree that its file was opened from is still there.
  TreeDisc tree;
  IfoPtr ifo;
  // The tests see 1 for a table that was read and 0 for a refusal, so -1 stands for a reader that
  // has not run.
  int result = -1;
  explicit VmgiRun(const VmgiMat &mat, const std::function<void(IfoCanvas &)> &edit = {}) {
    IfoCanvas c = zuru_test::vmgi_file(mat);
    // The edit is optional, and calling an empty std::function throws, so it is tested first.
    if (edit)
      edit(c);
    // The file has to be in the tree before the disc is opened and the handle made on it. Title 0
    // selects the manager's information file, and title sets count from 1.
    tree.put(0, InfoPair(c));
    tree.open();
    ifo = raw_handle(tree.disc.get(), 0);
    result = zuru::ifoRead_VMGI(ifo.get());
  }
  // check_texts turns each line that is not a well-formed check message from this source file into
  // an "unexpected: ..." entry. Comparing the result with a list of texts thus also proves that
  // nothing else was logged, and an empty list means a silent run.
  std::vector<std::string> checks() const { return check_texts(tree.log, "ifo_vmgi.cpp"); }
};

// The title set counterpart of VmgiRun: the same steps with title 1, ifoRead_VTSI and the checks
// of ifo_vtsi.cpp. The member order matters here for the same reason.
struct VtsiRun {
  TreeDisc tree;
  IfoPtr ifo;
  int result = -1;
  explicit VtsiRun(const VtsiMat &mat, const std::function<void(IfoCanvas &)> &edit = {}) {
    IfoCanvas c = zuru_test::vtsi_file(mat);
    if (edit)
      edit(c);
    tree.put(1, InfoPair(c));
    tree.open();
    ifo = raw_handle(tree.disc.get(), 1);
    result = zuru::ifoRead_VTSI(ifo.get());
  }
  std::vector<std::string> checks() const { return check_texts(tree.log, "ifo_vtsi.cpp"); }
};

// Two-letter language names "sa", "sb", ... for stream i.
std::string two(char first, size_t i) { return std::string{'s', static_cast<char>(first + i)}; }

// Returns exactly n bytes from the start of a sample file. A shorter file would be padded with
// zeros by resize, so it would show up as a difference in the comparison and not as a read past
// the end.
std::vector<uint8_t> sample_bytes(const std::string &name, size_t n) {
  auto all = zuru_test::read_file(zuru_test::sample_path("sample/VIDEO_TS/" + name));
  all.resize(n);
  return all;
}

// The builder's defaults are the sample disc's tables (a real authored
// disc), so builder fixtures start from something a real tool wrote.
TEST(ManagementBuilder, DefaultsAreTheSampleTables) {
  auto vmg = sample_bytes("VIDEO_TS.IFO", VmgiMat::kSize);
  VmgiMat m;
  // The provider identifier is the one field taken over from the sample, 0x60 - 0x40 = 32 bytes,
  // so this comparison says nothing about the builder's own default for it. All other bytes must
  // come from the defaults.
  m.provider_identifier.assign(vmg.begin() + 0x40, vmg.begin() + 0x60);
  IfoCanvas c;
  m.write(c);
  // Both sides are brought to the table's size, since comparing vectors also compares their
  // lengths.
  c.resize(VmgiMat::kSize);
  EXPECT_EQ(c.data, vmg);

  IfoCanvas t;
  VtsiMat().write(t);
  t.resize(VtsiMat::kSize);
  EXPECT_EQ(t.data, sample_bytes("VTS_01_0.IFO", VtsiMat::kSize));
}

// ---- VMGI_MAT -------------------------------------------------------------

TEST(Vmgi, ReadsEveryFieldFromItsPlace) {
  // The values differ from field to field, and the wide ones differ from byte to byte, so a wrong
  // offset, width or byte order shows up. They must also satisfy the checks, because the test ends
  // by expecting no report: the area ends at sector 0x105 = 261, twice that is below the last
  // sector, byte 0x10203 lies in sector 32, the tables sit at 18 to 24 and the menu objects at
  // 512.
  VmgiMat m;
  m.vmg_last_sector = 0x01020304;
  m.vmgi_last_sector = 0x00000105;
  m.specification_version = 0x12;
  m.vmg_category = 0x00FE0000;
  m.vmg_nr_of_volumes = 0x0203;
  m.vmg_this_volume_nr = 0x0102;
  m.disc_side = 2;
  m.vmg_nr_of_title_sets = 0x0304;
  m.provider_identifier = std::string(32, 'P');
  m.vmg_pos_code = 0x0102030405060708ull;
  m.vmgi_last_byte = 0x00010203;
  m.first_play_pgc = 0x00000400;
  m.vmgm_vobs = 0x200, m.tt_srpt = 0x12, m.vmgm_pgci_ut = 0x13, m.ptl_mait = 0x14;
  m.vts_atrt = 0x15, m.txtdt_mgi = 0x16, m.vmgm_c_adt = 0x17, m.vmgm_vobu_admap = 0x18;
  m.vmgm_video_attr.display_aspect_ratio = 3;
  m.nr_of_vmgm_audio_streams = 1;
  m.vmgm_audio_attr = zuru_test::AudioAttr::ac3("fr", 6);
  m.nr_of_vmgm_subp_streams = 1;
  m.vmgm_subp_attr = zuru_test::SubpAttr::lang("de");
  VmgiRun run(m);
  ASSERT_EQ(run.result, 1);
  const vmgi_mat_t *v = run.ifo->vmgi_mat;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::string(v->vmg_identifier, 12), "DVDVIDEO-VMG");
  EXPECT_EQ(v->vmg_last_sector, 0x01020304u);
  EXPECT_EQ(v->vmgi_last_sector, 0x105u);
  EXPECT_EQ(v->specification_version, 0x12);
  EXPECT_EQ(v->vmg_category, 0x00FE0000u);
  EXPECT_EQ(v->vmg_nr_of_volumes, 0x0203);
  EXPECT_EQ(v->vmg_this_volume_nr, 0x0102);
  EXPECT_EQ(v->disc_side, 2);
  EXPECT_EQ(v->vmg_nr_of_title_sets, 0x0304);
  EXPECT_EQ(std::string(v->provider_identifier, 32), std::string(32, 'P'));
  EXPECT_EQ(v->vmg_pos_code, 0x0102030405060708ull);
  EXPECT_EQ(v->vmgi_last_byte, 0x00010203u);
  EXPECT_EQ(v->first_play_pgc, 0x400u);
  EXPECT_EQ(v->vmgm_vobs, 0x200u);
  EXPECT_EQ(v->tt_srpt, 0x12u);
  EXPECT_EQ(v->vmgm_pgci_ut, 0x13u);
  EXPECT_EQ(v->ptl_mait, 0x14u);
  EXPECT_EQ(v->vts_atrt, 0x15u);
  EXPECT_EQ(v->txtdt_mgi, 0x16u);
  EXPECT_EQ(v->vmgm_c_adt, 0x17u);
  EXPECT_EQ(v->vmgm_vobu_admap, 0x18u);
  EXPECT_EQ(v->vmgm_video_attr.mpeg_version, 1u);
  EXPECT_EQ(v->vmgm_video_attr.display_aspect_ratio, 3u);
  EXPECT_EQ(v->nr_of_vmgm_audio_streams, 1);
  // The record holds the channel count less one, so the six channels given to the builder are read
  // back as 5.
  EXPECT_EQ(v->vmgm_audio_attr.channels, 5u);
  EXPECT_EQ(v->vmgm_audio_attr.lang_code, zuru_test::lang_code("fr"));
  EXPECT_EQ(v->nr_of_vmgm_subp_streams, 1);
  EXPECT_EQ(v->vmgm_subp_attr.lang_code, zuru_test::lang_code("de"));
  // Every field above is plausible: nothing fires.
  EXPECT_EQ(run.checks(), std::vector<std::string>{});
}

TEST(Vmgi, RejectsOtherFilesWithoutAMessage) {
  // Each edit spoils one property of an otherwise valid file. Index 11 is the last byte of the
  // 12-byte identifier, so the third case shows that the whole identifier is compared and that
  // letter case counts. The last case keeps the right identifier but ends one byte before the
  // table does.
  struct Case {
    const char *label;
    std::function<void(IfoCanvas &)> edit;
  } cases[] = {
      {"title set", [](IfoCanvas &c) { c.put_text(0, "DVDVIDEO-VTS"); }},
      {"audio manager", [](IfoCanvas &c) { c.put_text(0, "DVDAUDIO-AMG"); }},
      {"one letter off", [](IfoCanvas &c) { c.put_u8(11, 'g'); }},
      {"shorter than the table", [](IfoCanvas &c) { c.resize(VmgiMat::kSize - 1); }},
  };
  for (const auto &k : cases) {
    VmgiRun run(VmgiMat{}, k.edit);
    // A refusal has three parts: the result is 0, no table is left on the handle, and the log
    // stays empty. The log is tested directly, so a message from any layer would fail the test.
    EXPECT_EQ(run.result, 0) << k.label;
    EXPECT_EQ(run.ifo->vmgi_mat, nullptr) << k.label;
    EXPECT_TRUE(run.tree.log.lines.empty()) << k.label << "\n" << run.tree.log.dump();
  }
}

TEST(Vmgi, ValueChecksInOrder) {
  struct Case {
    const char *label;
    std::function<void(VmgiMat &)> edit;
    std::vector<std::string> texts;
  };
  // The numbers below rely on the builder's default information area ending at sector 5. That is
  // why a last sector of 9 breaks the doubling rule (5 * 2 = 10), why byte 6 * 2048 lies outside
  // the area, and why a table at sector 6 is just past it. If that default changes, these cases
  // must change with it.
  const std::vector<Case> cases = {
      {"last byte 340",
       [](VmgiMat &m) { m.vmgi_last_byte = 340, m.first_play_pgc = 0; },
       {"vmgi_mat->vmgi_last_byte >= 341"}},
      {"last byte 341, first play 0",
       [](VmgiMat &m) { m.vmgi_last_byte = 341, m.first_play_pgc = 0; },
       {}},
      {"empty manager",
       [](VmgiMat &m) {
         // With the area reduced to sector 0, a table left at a later sector would add a report of
         // its own, so the pointers are cleared as well. ptl_mait and txtdt_mgi are not listed,
         // which works only while the builder leaves them at 0.
         m.vmg_last_sector = m.vmgi_last_sector = 0;
         m.vmgm_vobs = m.tt_srpt = m.vmgm_pgci_ut = m.vts_atrt = m.vmgm_c_adt = m.vmgm_vobu_admap =
             0;
         // 341 is the smallest last byte that passes its check, 341 / 2048 = 0 still lies in
         // sector 0, and a first play offset of 0 is below 341. Only the two sector checks are
         // left to fire.
         m.vmgi_last_byte = 341, m.first_play_pgc = 0;
       },
       // 0 * 2 <= 0 holds.
       {"vmgi_mat->vmg_last_sector != 0", "vmgi_mat->vmgi_last_sector != 0"}},
      {"doubled information area",
       [](VmgiMat &m) { m.vmg_last_sector = 9; },
       {"vmgi_mat->vmgi_last_sector * 2 <= vmgi_mat->vmg_last_sector"}},
      {"volumes",
       [](VmgiMat &m) { m.vmg_nr_of_volumes = 0, m.vmg_this_volume_nr = 0; },
       {"vmgi_mat->vmg_nr_of_volumes != 0", "vmgi_mat->vmg_this_volume_nr != 0"}},
      {"volume past the set",
       [](VmgiMat &m) { m.vmg_this_volume_nr = 2; },
       {"vmgi_mat->vmg_this_volume_nr <= vmgi_mat->vmg_nr_of_volumes"}},
      {"disc side 0",
       [](VmgiMat &m) { m.disc_side = 0; },
       {"vmgi_mat->disc_side == 1 || vmgi_mat->disc_side == 2"}},
      {"disc side 2", [](VmgiMat &m) { m.disc_side = 2; }, {}},
      {"no title sets",
       [](VmgiMat &m) { m.vmg_nr_of_title_sets = 0; },
       {"vmgi_mat->vmg_nr_of_title_sets != 0"}},
      {"last byte past the area",
       [](VmgiMat &m) { m.vmgi_last_byte = 6 * 2048; },
       {"vmgi_mat->vmgi_last_byte / DVD_BLOCK_LEN <= vmgi_mat->vmgi_last_sector"}},
      {"first play at the end",
       [](VmgiMat &m) { m.first_play_pgc = m.vmgi_last_byte; },
       {"vmgi_mat->first_play_pgc < vmgi_mat->vmgi_last_byte"}},
      {"menu objects inside the IFO",
       [](VmgiMat &m) { m.vmgm_vobs = m.vmgi_last_sector; },
       {"vmgi_mat->vmgm_vobs == 0 || (vmgi_mat->vmgm_vobs > vmgi_mat->vmgi_last_sector && "
        "vmgi_mat->vmgm_vobs < vmgi_mat->vmg_last_sector)"}},
      {"menu objects at the end",
       [](VmgiMat &m) { m.vmgm_vobs = m.vmg_last_sector; },
       {"vmgi_mat->vmgm_vobs == 0 || (vmgi_mat->vmgm_vobs > vmgi_mat->vmgi_last_sector && "
        "vmgi_mat->vmgm_vobs < vmgi_mat->vmg_last_sector)"}},
      {"no menu objects", [](VmgiMat &m) { m.vmgm_vobs = 0; }, {}},
      {"every table past the area",
       [](VmgiMat &m) {
         // Sector 6 is one past the area, so each of the seven tables gives one report, in the
         // order the reader checks them. vmgm_vobs is left out because it has a range check of its
         // own and must lie beyond the area.
         m.tt_srpt = m.vmgm_pgci_ut = m.ptl_mait = m.vts_atrt = m.txtdt_mgi = m.vmgm_c_adt =
             m.vmgm_vobu_admap = 6;
       },
       {"vmgi_mat->tt_srpt <= vmgi_mat->vmgi_last_sector",
        "vmgi_mat->vmgm_pgci_ut <= vmgi_mat->vmgi_last_sector",
        "vmgi_mat->ptl_mait <= vmgi_mat->vmgi_last_sector",
        "vmgi_mat->vts_atrt <= vmgi_mat->vmgi_last_sector",
        "vmgi_mat->txtdt_mgi <= vmgi_mat->vmgi_last_sector",
        "vmgi_mat->vmgm_c_adt <= vmgi_mat->vmgi_last_sector",
        "vmgi_mat->vmgm_vobu_admap <= vmgi_mat->vmgi_last_sector"}},
      {"two menu streams each",
       [](VmgiMat &m) { m.nr_of_vmgm_audio_streams = 2, m.nr_of_vmgm_subp_streams = 2; },
       {"vmgi_mat->nr_of_vmgm_audio_streams <= 1", "vmgi_mat->nr_of_vmgm_subp_streams <= 1"}},
      // The doubling wraps in 32 bits, as the fields do: 0x80000001 * 2 is 2.
      {"wrapping doubling",
       [](VmgiMat &m) { m.vmgi_last_sector = 0x80000001, m.vmg_last_sector = 2, m.vmgm_vobs = 0; },
       {}},
  };
  // Each case starts from fresh defaults, which pass all checks, so the reports come from the edit
  // alone. The whole list is compared: a report too many, too few or out of order fails the case.
  for (const auto &k : cases) {
    VmgiMat m;
    k.edit(m);
    VmgiRun run(m);
    // A failed check is only logged. The reader still returns 1 and keeps the table, and callers
    // must be able to rely on that for discs with odd values.
    ASSERT_EQ(run.result, 1) << k.label;
    EXPECT_EQ(run.checks(), k.texts) << k.label;
  }
  // The table keeps what it read: two audio streams stay two.
  VmgiMat m;
  m.nr_of_vmgm_audio_streams = 2;
  VmgiRun run(m);
  EXPECT_EQ(run.ifo->vmgi_mat->nr_of_vmgm_audio_streams, 2);
}

// One non-zero byte (the last) in each reserved area: one error naming the
// field, with the field's bytes in file order.
TEST(Vmgi, ZeroChecksNameTheirFieldAndShowItsBytes) {
  // size is the length of the reserved field in bytes. The expected text is worked out from it, so
  // a field checked over too few or too many bytes fails as well.
  struct Case {
    const char *name;
    size_t size;
    std::function<void(VmgiMat &)> poke;
  };
  const std::vector<Case> cases = {
      {"zero_1", 12, [](VmgiMat &m) { m.zero_1.back() = 0xab; }},
      {"zero_2", 1, [](VmgiMat &m) { m.zero_2 = 0xab; }},
      {"zero_3", 19, [](VmgiMat &m) { m.zero_3.back() = 0xab; }},
      {"zero_4", 24, [](VmgiMat &m) { m.zero_4.back() = 0xab; }},
      {"zero_5", 56, [](VmgiMat &m) { m.zero_5.back() = 0xab; }},
      {"zero_6", 32, [](VmgiMat &m) { m.zero_6.back() = 0xab; }},
      {"zero_7", 1, [](VmgiMat &m) { m.zero_7 = 0xab; }},
      {"zero_8", 56, [](VmgiMat &m) { m.zero_8.back() = 0xab; }},
      {"zero_9", 17, [](VmgiMat &m) { m.zero_9.back() = 0xab; }},
      {"zero_10", 162, [](VmgiMat &m) { m.zero_10.back() = 0xab; }},
  };
  for (const auto &k : cases) {
    VmgiMat m;
    k.poke(m);
    VmgiRun run(m);
    ASSERT_EQ(run.result, 1) << k.name;
    // Two digits for each byte before the last, then the poked one: the 19 bytes of zero_3 give 36
    // zeros and "ab".
    const std::string hex = std::string(2 * (k.size - 1), '0') + "ab";
    EXPECT_EQ(run.checks(),
              std::vector<std::string>{"vmgi_mat->" + std::string(k.name) + " : 0x" + hex})
        << k.name;
  }
  // The offending pair stands at its place in the text.
  VmgiMat m;
  // Byte 5 has five bytes before it and 13 after it in the 19-byte field, hence 10 zeros, "7f" and
  // 26 zeros.
  m.zero_3[5] = 0x7f;
  VmgiRun run(m);
  EXPECT_EQ(run.checks(), std::vector<std::string>{"vmgi_mat->zero_3 : 0x" + std::string(10, '0') +
                                                   "7f" + std::string(26, '0')});
  // Zero checks come first, then the value checks, each in its order.
  VmgiMat both;
  // The fields are set out of order on purpose, so the order of the reports can come only from the
  // reader.
  both.zero_10[0] = 1, both.zero_1[0] = 2, both.disc_side = 3;
  VmgiRun run2(both);
  auto texts = run2.checks();
  ASSERT_EQ(texts.size(), 3u);
  // The compared prefix runs up to the colon, because "zero_1" alone would also match the start of
  // "zero_10".
  EXPECT_EQ(texts[0].substr(0, 18), "vmgi_mat->zero_1 :");
  EXPECT_EQ(texts[1].substr(0, 19), "vmgi_mat->zero_10 :");
  EXPECT_EQ(texts[2], "vmgi_mat->disc_side == 1 || vmgi_mat->disc_side == 2");
}

TEST(Vmgi, CheckMessagesHaveTheirExactForm) {
  VmgiMat m;
  m.zero_2 = 0x5a;
  m.nr_of_vmgm_subp_streams = 7;
  VmgiRun run(m);
  // This has to be fatal, since the lines below index both entries.
  ASSERT_EQ(run.tree.log.lines.size(), 2u);
  const auto &zero = run.tree.log.lines[0];
  EXPECT_EQ(zero.level, DVD_LOGGER_LEVEL_ERROR);
  // The format string is checked apart from the finished text because the log callback hands it
  // over separately. The text is matched with a pattern, so that the reader's line numbers may
  // move without breaking the test.
  EXPECT_EQ(zero.format, "Zero check failed in %s:%i for %s : 0x%s");
  EXPECT_TRUE(std::regex_match(
      zero.text,
      std::regex("Zero check failed in ifo_vmgi\\.cpp:[0-9]+ for vmgi_mat->zero_2 : 0x5a")))
      << zero.text;
  const auto &value = run.tree.log.lines[1];
  EXPECT_EQ(value.level, DVD_LOGGER_LEVEL_WARN);
  EXPECT_EQ(value.format, "CHECK_VALUE failed in %s:%i for %s");
}

// ---- VTSI_MAT -------------------------------------------------------------

TEST(Vtsi, ReadsEveryFieldFromItsPlace) {
  // As for the manager, the values differ and still pass every check: the area ends at sector
  // 0x200 = 512, byte 0xABCD lies in sector 21, the tables sit at 17 to 24 and both object sets
  // start just past 0x300, beyond the area.
  VtsiMat m;
  m.vts_last_sector = 0x01020304;
  m.vtsi_last_sector = 0x00000200;
  m.specification_version = 0x10;
  m.vts_category = 0x00000001;
  m.vtsi_last_byte = 0x0000ABCD;
  m.vtsm_vobs = 0x301, m.vtstt_vobs = 0x302, m.vts_ptt_srpt = 0x11, m.vts_pgcit = 0x12;
  m.vtsm_pgci_ut = 0x13, m.vts_tmapt = 0x14, m.vtsm_c_adt = 0x15, m.vtsm_vobu_admap = 0x16;
  m.vts_c_adt = 0x17, m.vts_vobu_admap = 0x18;
  m.vtsm_video_attr = zuru_test::VideoAttr{};
  m.nr_of_vtsm_audio_streams = 1;
  m.vtsm_audio_attr = zuru_test::AudioAttr::ac3("ja", 2);
  m.nr_of_vtsm_subp_streams = 1;
  m.vtsm_subp_attr = zuru_test::SubpAttr::lang("ko");
  m.vts_video_attr.display_aspect_ratio = 3;
  m.vts_video_attr.film_mode = 1;
  // Eight audio and 32 sub-picture streams are the highest counts the checks accept. They put
  // every record in use, so all of them can be filled without a report about unused records.
  m.nr_of_vts_audio_streams = 8;
  for (size_t i = 0; i < 8; ++i)
    m.vts_audio_attr[i] = zuru_test::AudioAttr::ac3(two('a', i), static_cast<unsigned>(i % 8) + 1);
  m.nr_of_vts_subp_streams = 32;
  // From 'A' the 32 second letters run past 'Z' into punctuation. That does no harm: a language
  // code is read as two plain bytes, and the names only have to differ.
  for (size_t i = 0; i < 32; ++i)
    m.vts_subp_attr[i] = zuru_test::SubpAttr::lang(two('A', i));
  // The last of the eight records is marked and its neighbour left alone, so a wrong record size
  // or start shows up. These flags are not reserved bits and must not cause a report.
  m.vts_mu_audio_attr[7].flag_2 = 1;
  m.vts_mu_audio_attr[7].flag_14 = 1;
  VtsiRun run(m);
  ASSERT_EQ(run.result, 1);
  const vtsi_mat_t *v = run.ifo->vtsi_mat;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::string(v->vts_identifier, 12), "DVDVIDEO-VTS");
  EXPECT_EQ(v->vts_last_sector, 0x01020304u);
  EXPECT_EQ(v->vtsi_last_sector, 0x200u);
  EXPECT_EQ(v->specification_version, 0x10);
  EXPECT_EQ(v->vts_category, 1u);
  EXPECT_EQ(v->vtsi_last_byte, 0xABCDu);
  EXPECT_EQ(v->vtsm_vobs, 0x301u);
  EXPECT_EQ(v->vtstt_vobs, 0x302u);
  EXPECT_EQ(v->vts_ptt_srpt, 0x11u);
  EXPECT_EQ(v->vts_pgcit, 0x12u);
  EXPECT_EQ(v->vtsm_pgci_ut, 0x13u);
  EXPECT_EQ(v->vts_tmapt, 0x14u);
  EXPECT_EQ(v->vtsm_c_adt, 0x15u);
  EXPECT_EQ(v->vtsm_vobu_admap, 0x16u);
  EXPECT_EQ(v->vts_c_adt, 0x17u);
  EXPECT_EQ(v->vts_vobu_admap, 0x18u);
  EXPECT_EQ(v->vtsm_video_attr.display_format, 3u);
  EXPECT_EQ(v->nr_of_vtsm_audio_streams, 1);
  EXPECT_EQ(v->vtsm_audio_attr.lang_code, zuru_test::lang_code("ja"));
  EXPECT_EQ(v->nr_of_vtsm_subp_streams, 1);
  EXPECT_EQ(v->vtsm_subp_attr.lang_code, zuru_test::lang_code("ko"));
  EXPECT_EQ(v->vts_video_attr.display_aspect_ratio, 3u);
  EXPECT_EQ(v->vts_video_attr.film_mode, 1u);
  EXPECT_EQ(v->nr_of_vts_audio_streams, 8);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(v->vts_audio_attr[i].lang_code, zuru_test::lang_code(two('a', i))) << i;
    // The loop above asked for i % 8 + 1 channels, and the field holds one less.
    EXPECT_EQ(v->vts_audio_attr[i].channels, i % 8) << i;
  }
  EXPECT_EQ(v->nr_of_vts_subp_streams, 32);
  for (size_t i = 0; i < 32; ++i)
    EXPECT_EQ(v->vts_subp_attr[i].lang_code, zuru_test::lang_code(two('A', i))) << i;
  EXPECT_EQ(v->vts_mu_audio_attr[7].flag_2, 1u);
  EXPECT_EQ(v->vts_mu_audio_attr[7].flag_14, 1u);
  EXPECT_EQ(v->vts_mu_audio_attr[6].flag_2, 0u);
  EXPECT_EQ(run.checks(), std::vector<std::string>{});
}

TEST(Vtsi, RejectsOtherFilesWithoutAMessage) {
  struct Case {
    const char *label;
    std::function<void(IfoCanvas &)> edit;
  } cases[] = {
      {"video manager", [](IfoCanvas &c) { c.put_text(0, "DVDVIDEO-VMG"); }},
      {"audio title set", [](IfoCanvas &c) { c.put_text(0, "DVDAUDIO-ATS"); }},
      {"shorter than the table", [](IfoCanvas &c) { c.resize(VtsiMat::kSize - 1); }},
  };
  // The same three conditions as for the manager: result 0, no table, and nothing in the log.
  for (const auto &k : cases) {
    VtsiRun run(VtsiMat{}, k.edit);
    EXPECT_EQ(run.result, 0) << k.label;
    EXPECT_EQ(run.ifo->vtsi_mat, nullptr) << k.label;
    EXPECT_TRUE(run.tree.log.lines.empty()) << k.label << "\n" << run.tree.log.dump();
  }
}

TEST(Vtsi, ValueChecksInOrder) {
  const std::string in_area = " <= vtsi_mat->vtsi_last_sector";
  struct Case {
    const char *label;
    std::function<void(VtsiMat &)> edit;
    std::vector<std::string> texts;
  };
  // The texts are the reader's conditions exactly as written in its source, so spacing counts:
  // "vtsi_last_sector*2" here has no blanks, unlike the manager's version. Reformatting a
  // condition in the reader changes its message. The builder's area ends at sector 5 here too.
  const std::vector<Case> cases = {
      {"doubled information area",
       [](VtsiMat &m) { m.vts_last_sector = 9; },
       {"vtsi_mat->vtsi_last_sector*2 <= vtsi_mat->vts_last_sector"}},
      {"last byte 2048 in sector 0",
       [](VtsiMat &m) {
         // 2048 / 2048 = 1 is past sector 0, while byte 2047 would still round down to 0. The
         // objects and tables are cleared so that their own checks stay quiet and this one is seen
         // alone.
         m.vtsi_last_sector = 0, m.vtsi_last_byte = 2048, m.vtstt_vobs = 0;
         m.vts_ptt_srpt = m.vts_pgcit = m.vts_tmapt = m.vts_c_adt = m.vts_vobu_admap = 0;
       },
       {"vtsi_mat->vtsi_last_byte/DVD_BLOCK_LEN <= vtsi_mat->vtsi_last_sector"}},
      {"menu objects inside the IFO",
       [](VtsiMat &m) { m.vtsm_vobs = 3; },
       {"vtsi_mat->vtsm_vobs == 0 || (vtsi_mat->vtsm_vobs > vtsi_mat->vtsi_last_sector && "
        "vtsi_mat->vtsm_vobs < vtsi_mat->vts_last_sector)"}},
      {"title objects at the IFO's last sector",
       [](VtsiMat &m) { m.vtstt_vobs = m.vtsi_last_sector; },
       {"vtsi_mat->vtstt_vobs == 0 || (vtsi_mat->vtstt_vobs > vtsi_mat->vtsi_last_sector && "
        "vtsi_mat->vtstt_vobs < vtsi_mat->vts_last_sector)"}},
      {"title objects at the set's end",
       [](VtsiMat &m) { m.vtstt_vobs = m.vts_last_sector; },
       {"vtsi_mat->vtstt_vobs == 0 || (vtsi_mat->vtstt_vobs > vtsi_mat->vtsi_last_sector && "
        "vtsi_mat->vtstt_vobs < vtsi_mat->vts_last_sector)"}},
      {"every table past the area",
       [](VtsiMat &m) {
         // All eight table pointers are set one sector past the area, and each must be reported by
         // its own check.
         m.vts_ptt_srpt = m.vts_pgcit = m.vtsm_pgci_ut = m.vts_tmapt = m.vtsm_c_adt =
             m.vtsm_vobu_admap = m.vts_c_adt = m.vts_vobu_admap = 6;
       },
       {"vtsi_mat->vts_ptt_srpt" + in_area, "vtsi_mat->vts_pgcit" + in_area,
        "vtsi_mat->vtsm_pgci_ut" + in_area, "vtsi_mat->vts_tmapt" + in_area,
        "vtsi_mat->vtsm_c_adt" + in_area, "vtsi_mat->vtsm_vobu_admap" + in_area,
        "vtsi_mat->vts_c_adt" + in_area, "vtsi_mat->vts_vobu_admap" + in_area}},
      {"two menu streams each",
       [](VtsiMat &m) { m.nr_of_vtsm_audio_streams = 2, m.nr_of_vtsm_subp_streams = 2; },
       {"vtsi_mat->nr_of_vtsm_audio_streams <= 1", "vtsi_mat->nr_of_vtsm_subp_streams <= 1"}},
  };
  for (const auto &k : cases) {
    VtsiMat m;
    k.edit(m);
    VtsiRun run(m);
    ASSERT_EQ(run.result, 1) << k.label;
    EXPECT_EQ(run.checks(), k.texts) << k.label;
  }
}

TEST(Vtsi, ZeroChecksNameTheirFieldAndShowItsBytes) {
  struct Case {
    const char *name;
    size_t size;
    std::function<void(VtsiMat &)> poke;
  };
// POKE sets the last byte of an array field, POKE1 a field that is a single byte. Both return a
// lambda for the table below and are undefined right after it.
#define POKE(field) [](VtsiMat &m) { m.field.back() = 0xab; }
#define POKE1(field) [](VtsiMat &m) { m.field = 0xab; }
  const std::vector<Case> cases = {
      {"zero_1", 12, POKE(zero_1)},    {"zero_2", 1, POKE1(zero_2)},
      {"zero_3", 2, POKE(zero_3)},     {"zero_4", 2, POKE(zero_4)},
      {"zero_5", 1, POKE1(zero_5)},    {"zero_6", 19, POKE(zero_6)},
      {"zero_7", 2, POKE(zero_7)},     {"zero_8", 32, POKE(zero_8)},
      {"zero_9", 8, POKE(zero_9)},     {"zero_10", 24, POKE(zero_10)},
      {"zero_11", 4, POKE(zero_11)},   {"zero_12", 56, POKE(zero_12)},
      {"zero_13", 24, POKE(zero_13)},  {"zero_14", 1, POKE1(zero_14)},
      {"zero_15", 56, POKE(zero_15)},  {"zero_16", 17, POKE(zero_16)},
      {"zero_17", 162, POKE(zero_17)}, {"zero_18", 2, POKE(zero_18)},
      {"zero_19", 1, POKE1(zero_19)},  {"zero_20", 17, POKE(zero_20)},
      {"zero_21", 2, POKE(zero_21)},
  };
#undef POKE
#undef POKE1
  for (const auto &k : cases) {
    VtsiMat m;
    k.poke(m);
    VtsiRun run(m);
    ASSERT_EQ(run.result, 1) << k.name;
    // The single-byte fields give just "ab", since 2 * (1 - 1) is 0.
    const std::string hex = std::string(2 * (k.size - 1), '0') + "ab";
    EXPECT_EQ(run.checks(),
              std::vector<std::string>{"vtsi_mat->" + std::string(k.name) + " : 0x" + hex})
        << k.name;
  }
}

TEST(Vtsi, UnusedStreamRecordsMustBeZero) {
  struct Case {
    const char *label;
    std::function<void(VtsiMat &)> edit;
    std::vector<std::string> texts;
  };
  // The message shows a literal [i], not the record's number, so a record can be recognised only
  // by its bytes. Here 0x04 0xc0 is the one-channel AC-3 record and 0x78 0x79 is "xy".
  const std::string audio5 = "vtsi_mat->vts_audio_attr[i] : 0x04c0787900000000";
  const std::vector<Case> cases = {
      // Records 0 to 2 are in use and not checked, whatever they hold.
      {"3 streams, record 5 set",
       [](VtsiMat &m) {
         // With three streams, records 3 to 7 are unused. Record 1 gets a stray value to prove
         // that used records are skipped, and of the unused ones only record 5 is non-zero.
         m.nr_of_vts_audio_streams = 3;
         m.vts_audio_attr[1].unknown3 = 0xff;
         m.vts_audio_attr[5] = zuru_test::AudioAttr::ac3("xy", 1);
       },
       {audio5}},
      {"0 streams: record 0 is unused",
       [](VtsiMat &m) { m.nr_of_vts_audio_streams = 0; },
       {"vtsi_mat->vts_audio_attr[i] : 0x04c0656e00000000"}},
      {"9 streams: nothing is known to be unused",
       [](VtsiMat &m) {
         // A count above 8 gives just the report about the count. Record 7 is set to show that no
         // record is then checked as unused.
         m.nr_of_vts_audio_streams = 9;
         m.vts_audio_attr[7] = zuru_test::AudioAttr::ac3("xy", 1);
       },
       {"vtsi_mat->nr_of_vts_audio_streams <= 8"}},
      {"8 streams, record 7 used",
       [](VtsiMat &m) {
         // 8 is the limit and still valid. It leaves no unused record, so the same record 7
         // passes.
         m.nr_of_vts_audio_streams = 8;
         m.vts_audio_attr[7] = zuru_test::AudioAttr::ac3("xy", 1);
       },
       {}},
      {"sub-picture record 31 set with 31 streams",
       [](VtsiMat &m) {
         // 31 streams use records 0 to 30, which leaves only the last one to be checked. Its six
         // bytes hold "zz" as 0x7a 0x7a.
         m.nr_of_vts_subp_streams = 31;
         m.vts_subp_attr[31] = zuru_test::SubpAttr::lang("zz");
       },
       {"vtsi_mat->vts_subp_attr[i] : 0x01007a7a0000"}},
      {"32 sub-picture streams",
       [](VtsiMat &m) {
         m.nr_of_vts_subp_streams = 32;
         m.vts_subp_attr[31] = zuru_test::SubpAttr::lang("zz");
       },
       {}},
      {"33 sub-picture streams",
       [](VtsiMat &m) {
         // One past the limit behaves as it does for audio: the count is reported and record 31 is
         // not.
         m.nr_of_vts_subp_streams = 33;
         m.vts_subp_attr[31] = zuru_test::SubpAttr::lang("zz");
       },
       {"vtsi_mat->nr_of_vts_subp_streams <= 32"}},
      {"both counts out of range, unused records set",
       [](VtsiMat &m) {
         // Counts far out of range act like those just past the limit: one report each, and the
         // non-zero last records are not mentioned.
         m.nr_of_vts_audio_streams = 255, m.nr_of_vts_subp_streams = 255;
         m.vts_audio_attr[7].unknown2 = 1, m.vts_subp_attr[31].unknown4 = 1;
       },
       {"vtsi_mat->nr_of_vts_audio_streams <= 8", "vtsi_mat->nr_of_vts_subp_streams <= 32"}},
  };
  for (const auto &k : cases) {
    VtsiMat m;
    k.edit(m);
    VtsiRun run(m);
    // Neither a bad count nor a non-empty unused record makes the reader refuse the table.
    ASSERT_EQ(run.result, 1) << k.label;
    EXPECT_EQ(run.checks(), k.texts) << k.label;
    // Counts are kept as read.
    EXPECT_EQ(run.ifo->vtsi_mat->nr_of_vts_audio_streams, m.nr_of_vts_audio_streams) << k.label;
  }
}

TEST(Vtsi, MultichannelRecordsAreCheckedWhateverTheCount) {
  VtsiMat m;
  // One audio stream is in use, yet records 6 and 7 are reported below: the count does not limit
  // these checks.
  m.nr_of_vts_audio_streams = 1;
  m.vts_mu_audio_attr[0].zero1 = 1; // first byte 0x03 with flag_1
  m.vts_mu_audio_attr[0].flag_1 = 1;
  m.vts_mu_audio_attr[6].zero3 = 0xf;
  m.vts_mu_audio_attr[6].zero5 = 0x2;
  // zero6 is set before zero2, but the reports follow the record's layout, zero2 first. The reader
  // finishes one record before it goes on to the next.
  m.vts_mu_audio_attr[7].zero6[0] = 0x10;
  m.vts_mu_audio_attr[7].zero2 = 0x40;
  VtsiRun run(m);
  ASSERT_EQ(run.result, 1);
  EXPECT_EQ(run.checks(), (std::vector<std::string>{
                              "vtsi_mat->vts_mu_audio_attr[i].zero1 = 0x1",
                              "vtsi_mat->vts_mu_audio_attr[i].zero3 = 0xf",
                              "vtsi_mat->vts_mu_audio_attr[i].zero5 = 0x2",
                              "vtsi_mat->vts_mu_audio_attr[i].zero2 = 0x40",
                              "vtsi_mat->vts_mu_audio_attr[i].zero6 : 0x10" + std::string(36, '0'),
                          }));
  // The bit-field form is a warning with its own layout; zero6 an error.
  ASSERT_EQ(run.tree.log.lines.size(), 5u);
  // A bit field has no address whose bytes could be dumped, so its value is printed as a number
  // without leading zeros. zero6 is a byte array and takes the byte form, 19 bytes or 38 digits.
  EXPECT_EQ(run.tree.log.lines[0].format, "Zero check failed in %s:%i\n    for %s = 0x%x");
  EXPECT_EQ(run.tree.log.lines[4].level, DVD_LOGGER_LEVEL_ERROR);
  // Reported fields are kept as they were read, not cleared.
  EXPECT_EQ(run.ifo->vtsi_mat->vts_mu_audio_attr[0].flag_1, 1u);
  EXPECT_EQ(run.ifo->vtsi_mat->vts_mu_audio_attr[0].zero1, 1u);
  EXPECT_EQ(run.ifo->vtsi_mat->vts_mu_audio_attr[7].zero6[0], 0x10);
}

// A table read again replaces the old one instead of leaking it.
TEST(ManagementReaders, ReadingAgainReplacesTheTable) {
  VmgiRun vmg(VmgiMat{});
  VtsiRun vts(VtsiMat{});
  // Counted after both first reads, so it already includes one table of each kind. A second read
  // that frees the old table and allocates a new one leaves the number unchanged.
  const int64_t live = zuru::testing::live_allocations();
  ASSERT_EQ(zuru::ifoRead_VMGI(vmg.ifo.get()), 1);
  ASSERT_EQ(zuru::ifoRead_VTSI(vts.ifo.get()), 1);
  EXPECT_EQ(zuru::testing::live_allocations(), live);
  // A failed re-read leaves the member null, not dangling.
  ASSERT_EQ(zuru::ifoRead_VTSI(vmg.ifo.get()), 0);
  // Each reader now runs on the other kind of file and refuses it by its identifier. The manager's
  // own table must survive that, and whatever a refused read allocated must be freed again, which
  // the final count confirms.
  ASSERT_EQ(zuru::ifoRead_VMGI(vts.ifo.get()), 0);
  EXPECT_NE(vmg.ifo->vmgi_mat, nullptr);
  EXPECT_EQ(vts.ifo->vmgi_mat, nullptr);
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

} // namespace
