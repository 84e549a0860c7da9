// SPDX-License-Identifier: MIT
// The DVD-Audio management tables: the audio manager (AMGI_MAT), the audio
// title set (ATSI_MAT) and the simple audio manager (SAMG), read from files
// built field by field.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ifo_read/audio_fixture.hpp"
#include "support/alloc_sweep.hpp"

namespace {

using namespace zuru_audio_test;
using zuru_test::AudioDisc;

// ---- Audio manager --------------------------------------------------------

TEST(AudioManagerTable, ReadsEveryFieldOfTheFixture) {
  // Declaration order matters: the handle below is destroyed before t, so ifoClose runs while the
  // disc is still open, and t's own disc closes before its directory tree goes.
  TreeAudio t;
  IfoPtr ifo(ifoOpenVMGI(t.open()));
  ASSERT_NE(ifo, nullptr) << t.log.dump();
  EXPECT_EQ(ifo->ifo_format, IFO_FORMAT_AUDIO);
  EXPECT_TRUE(t.log.lines.empty()) << t.log.dump();
  const amgi_mat_t *m = ifo->amgi_mat;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ifo->vmgi_mat, nullptr);

  // A second, freshly built fixture supplies the expected bytes of the unknown fields, so a change
  // to them in small() needs no edit here. The named fields are compared with literals and do need
  // one.
  const zuru_test::AmgiMat want = AudioDisc::small().amgi;
  EXPECT_EQ(std::string(m->amg_identifier, 12), "DVDAUDIO-AMG");
  EXPECT_EQ(m->amgi_last_sector, 2u);
  EXPECT_EQ(m->specification_version, 0x0012);
  EXPECT_EQ(m->amg_nr_of_volumes, 1);
  EXPECT_EQ(m->amg_this_volume_nr, 1);
  EXPECT_EQ(m->disc_side, 1);
  EXPECT_EQ(m->unknown1, 0x11);
  EXPECT_EQ(m->audio_sv_ifo_pointer, 3u);
  EXPECT_EQ(0, std::memcmp(m->unknown2, want.unknown2.data(), 2));
  EXPECT_EQ(m->vmg_nr_of_title_sets, 0);
  EXPECT_EQ(m->amg_nr_of_title_sets, 2);
  EXPECT_EQ(0, std::memcmp(m->unknown3, want.unknown3.data(), 40));
  EXPECT_EQ(m->amgi_last_byte, 0x150u);
  EXPECT_EQ(0, std::memcmp(m->unknown4, want.unknown4.data(), 4));
  EXPECT_EQ(0, std::memcmp(m->unknown5, want.unknown5.data(), 8));
  EXPECT_EQ(m->amg_nr_of_zones, 1);
  EXPECT_EQ(0, std::memcmp(m->unknown6, want.unknown6.data(), 2));
  EXPECT_EQ(m->audio_space_last_sector, 0x2a);
  EXPECT_EQ(m->unknown7, 0x77);
}

// Each value reads differently with its bytes reversed, so a field left unconverted on a
// little-endian host shows: 0x01020304 would come back as 0x04030201. The two volume numbers are
// each other's reversal, which also catches both being left alone or one taken for the other.
TEST(AudioManagerTable, ConvertsBigEndianFields) {
  AudioDisc d = AudioDisc::small();
  d.amgi.amg_start_sector = 0x01020304;
  d.amgi.amgi_last_sector = 0x0a0b0c0d;
  d.amgi.amg_nr_of_volumes = 0x0102;
  d.amgi.amg_this_volume_nr = 0x0201;
  d.amgi.audio_sv_ifo_pointer = 0xdeadbeef;
  d.amgi.amgi_last_byte = 0x11223344;
  d.amgi.amg_nr_of_zones = 0xfffe;
  TreeAudio t(d);
  IfoPtr ifo(ifoOpenVMGI(t.open()));
  ASSERT_NE(ifo, nullptr);
  const amgi_mat_t *m = ifo->amgi_mat;
  EXPECT_EQ(m->amg_start_sector, 0x01020304u);
  EXPECT_EQ(m->amgi_last_sector, 0x0a0b0c0du);
  EXPECT_EQ(m->amg_nr_of_volumes, 0x0102);
  EXPECT_EQ(m->amg_this_volume_nr, 0x0201);
  EXPECT_EQ(m->audio_sv_ifo_pointer, 0xdeadbeefu);
  EXPECT_EQ(m->amgi_last_byte, 0x11223344u);
  EXPECT_EQ(m->amg_nr_of_zones, 0xfffe);
}

// One row of a table-driven check test, used for the audio manager and for the title set. Each row
// starts from its own small() disc, so damage never carries over to the next row.
struct MatCase {
  const char *label;
  // Edits the model before it is written to files; the reader then meets the damage as bytes on
  // disc.
  std::function<void(AudioDisc &)> damage;
  // The complete list of messages in the order they are logged; one extra, missing or swapped
  // message fails the row.
  Texts expected;
};

// A failed check is only logged: the open still succeeds and the table stays on the handle. A zero
// check prints its whole field, two digits a byte, so the 12 bytes of zero_1 give 24 digits and
// the padding strings below follow from the field sizes. For zero_10, 156 zeros and "5a" make 158
// digits, or 79 bytes, with index 78 the last.
TEST(AudioManagerTable, ReportsEachFailedCheckAndKeepsTheTable) {
  const std::vector<MatCase> cases = {
      {"version 00 13",
       [](AudioDisc &d) { d.amgi.specification_version = 0x0013; },
       {"amgi_mat->specification_version == 0x0012"}},
      {"zero_1 last byte",
       [](AudioDisc &d) { d.amgi.zero_1[11] = 0x01; },
       {"amgi_mat->zero_1 : 0x000000000000000000000001"}},
      {"zero_2",
       [](AudioDisc &d) {
         // Non-zero bytes at both ends show that the message covers the whole field, not just the
         // first byte that differs.
         d.amgi.zero_2 = {0xab, 0, 0, 0xcd};
       },
       {"amgi_mat->zero_2 : 0xab0000cd"}},
      {"zero_3", [](AudioDisc &d) { d.amgi.zero_3[0] = 0xff; }, {"amgi_mat->zero_3 : 0xff000000"}},
      {"zero_4",
       [](AudioDisc &d) { d.amgi.zero_4[7] = 0x80; },
       {"amgi_mat->zero_4 : 0x0000000000000080"}},
      {"zero_5",
       [](AudioDisc &d) { d.amgi.zero_5[0] = 1; },
       {"amgi_mat->zero_5 : 0x01" + std::string(46, '0')}},
      {"zero_6",
       [](AudioDisc &d) { d.amgi.zero_6[55] = 2; },
       {"amgi_mat->zero_6 : 0x" + std::string(110, '0') + "02"}},
      {"zero_7",
       [](AudioDisc &d) {
         d.amgi.zero_7 = {0x12, 0x34};
       },
       {"amgi_mat->zero_7 : 0x1234"}},
      {"zero_8",
       [](AudioDisc &d) {
         d.amgi.zero_8 = {0, 9};
       },
       {"amgi_mat->zero_8 : 0x0009"}},
      {"zero_9",
       [](AudioDisc &d) { d.amgi.zero_9[1] = 0x10; },
       {"amgi_mat->zero_9 : 0x0010" + std::string(92, '0')}},
      {"zero_10",
       [](AudioDisc &d) { d.amgi.zero_10[78] = 0x5a; },
       {"amgi_mat->zero_10 : 0x" + std::string(156, '0') + "5a"}},
      {"all in order",
       [](AudioDisc &d) {
         // The edits are made in another order than the expected texts, so the order must come
         // from the reader: the zero fields as they lie in the file, then the version.
         d.amgi.specification_version = 0x0100;
         d.amgi.zero_10[0] = 1;
         d.amgi.zero_1[0] = 1;
       },
       {"amgi_mat->zero_1 : 0x01" + std::string(22, '0'),
        "amgi_mat->zero_10 : 0x01" + std::string(156, '0'),
        "amgi_mat->specification_version == 0x0012"}},
  };
  for (const MatCase &c : cases) {
    SCOPED_TRACE(c.label);
    AudioDisc d = AudioDisc::small();
    c.damage(d);
    TreeAudio t(d);
    IfoPtr ifo(ifoOpenVMGI(t.open()));
    ASSERT_NE(ifo, nullptr);
    ASSERT_NE(ifo->amgi_mat, nullptr);
    // The message pattern includes the source file's name but accepts any line number. Moving
    // these checks to another source file would turn every text into an "unexpected" entry.
    EXPECT_EQ(check_texts(t.log, "ifo_audio_amgi.cpp"), c.expected);
  }
}

// Every identifying reader refuses a file that is not its own without a
// word, and leaves its member null.
TEST(AudioTables, OtherFilesAreRefusedSilently) {
  AudioDisc d = AudioDisc::small();
  TreeAudio t(d);
  // A video manager, a video title set and a damaged copy stand where the
  // audio files would be.
  t.tree.add("AUDIO_TS.IFO", zuru_test::vmgi_file().data);
  // These replacements are made before open(), and under the names the disc looks up, so the
  // handles below open normally and only the contents are foreign.
  t.tree.add("ATS_01_0.IFO", zuru_test::vtsi_file().data);
  std::vector<uint8_t> samg = d.samg.file().data;
  zuru_test::damage(samg);
  t.tree.add("AUDIO_PP.IFO", samg);
  dvd_disc_t *disc = t.open();

  // Raw handles are needed because ifoOpen would fail on such files and hand back nothing to
  // inspect.
  IfoPtr amg = raw_handle(disc, 0, DVD_DOMAIN_INFO);
  IfoPtr ats = raw_handle(disc, 1, DVD_DOMAIN_INFO);
  IfoPtr pp = raw_handle(disc, 0, DVD_DOMAIN_SAMG_INFO);
  // All nine pairings of reader and file are tried, including each reader on the file that stands
  // under its own name.
  for (ifo_info_t *ifo : {amg.get(), ats.get(), pp.get()}) {
    EXPECT_EQ(zuru::ifoRead_AMGI(ifo), 0);
    EXPECT_EQ(zuru::ifoRead_ATSI(ifo), 0);
    EXPECT_EQ(zuru::ifoRead_SAMG(ifo), 0);
    EXPECT_EQ(ifo->amgi_mat, nullptr);
    EXPECT_EQ(ifo->atsi_mat, nullptr);
    EXPECT_EQ(ifo->samg, nullptr);
  }
  // Refusing a foreign file is a normal step in finding out what a file is, so a message here
  // would appear on opens that go well.
  EXPECT_TRUE(t.log.lines.empty()) << t.log.dump();
}

// A file that ends inside its table must make the reader return 0 and leave the member null,
// although the identifier at its start is intact. The log is not checked here.
TEST(AudioTables, ShortFilesFailToRead) {
  AudioDisc d = AudioDisc::small();
  TreeAudio t(d);
  std::vector<uint8_t> amg = d.amg_ifo().data;
  amg.resize(336); // one byte short of the table
  t.tree.add("AUDIO_TS.IFO", amg);
  std::vector<uint8_t> ats = d.title_sets[0].ifo().data;
  // The title set's table is 640 bytes, its last byte at offset 0x27f, so 639 is again one byte
  // short.
  ats.resize(639);
  t.tree.add("ATS_01_0.IFO", ats);
  dvd_disc_t *disc = t.open();
  IfoPtr a = raw_handle(disc, 0, DVD_DOMAIN_INFO);
  EXPECT_EQ(zuru::ifoRead_AMGI(a.get()), 0);
  EXPECT_EQ(a->amgi_mat, nullptr);
  IfoPtr s = raw_handle(disc, 1, DVD_DOMAIN_INFO);
  EXPECT_EQ(zuru::ifoRead_ATSI(s.get()), 0);
  EXPECT_EQ(s->atsi_mat, nullptr);
}

// ---- Audio title set ------------------------------------------------------

TEST(AudioTitleSetTable, ReadsEveryFieldOfTheFixture) {
  AudioDisc d = AudioDisc::small();
  // A reference into d, not a copy: the edits below reach the disc only because TreeAudio writes
  // its files afterwards, and the same object then serves as the expected value.
  zuru_test::AtsiMat &want = d.title_sets[0].mat;
  want.ats_last_sector = 0x01020304;
  want.atsi_last_sector = 0x05060708;
  want.atsi_last_byte = 0x0000027f;
  // Ten distinct values, so two start sectors taken for each other show up. The last one has its
  // top bit set and must survive as an unsigned number.
  const uint32_t sectors[10] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xa0000001};
  // This order has to match that of got[] further down, since the two are compared index by index.
  uint32_t *fields[10] = {&want.atsm_vobs,     &want.atst_aobs,       &want.vts_ptt_srpt,
                          &want.ats_pgci_ut,   &want.vtsm_pgci_ut,    &want.vts_tmapt,
                          &want.vtsm_c_adt,    &want.vtsm_vobu_admap, &want.vts_c_adt,
                          &want.vts_vobu_admap};
  for (int i = 0; i < 10; ++i)
    *fields[i] = sectors[i];
  // High-numbered records are filled because an error in the record size adds up: one byte too
  // many per record would put downmix record 15 off by 15 bytes.
  want.audio_formats[7] = {0x05, 0x71, 0x72, 0x73, 0x74, 0x75, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
  // The outer pairs are the reserved zero_1 and zero_2. They stay zero because the log is expected
  // to be empty; the twelve shares between them count from 1 to 12.
  want.downmix_coefficients[15] = {{0, 0}, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, {0, 0}};
  TreeAudio t(d);
  IfoPtr ifo(ifoOpenVTSI(t.open(), 1));
  ASSERT_NE(ifo, nullptr) << t.log.dump();
  EXPECT_EQ(ifo->ifo_format, IFO_FORMAT_AUDIO);
  EXPECT_TRUE(t.log.lines.empty()) << t.log.dump();
  const atsi_mat_t *m = ifo->atsi_mat;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::string(m->ats_identifier, 12), "DVDAUDIO-ATS");
  EXPECT_EQ(m->ats_last_sector, 0x01020304u);
  EXPECT_EQ(m->atsi_last_sector, 0x05060708u);
  EXPECT_EQ(m->specification_version, 0x0012);
  EXPECT_EQ(0, std::memcmp(m->unknown1, want.unknown1.data(), 4));
  EXPECT_EQ(m->atsi_last_byte, 0x27fu);
  const uint32_t got[10] = {m->atsm_vobs,    m->atst_aobs,     m->vts_ptt_srpt, m->ats_pgci_ut,
                            m->vtsm_pgci_ut, m->vts_tmapt,     m->vtsm_c_adt,   m->vtsm_vobu_admap,
                            m->vts_c_adt,    m->vts_vobu_admap};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(got[i], sectors[i]) << "start sector " << i;
  EXPECT_EQ(m->audio_formats[0].bitrate, 0x01);
  EXPECT_EQ(m->audio_formats[0].sampling_frequency, 0x11);
  EXPECT_EQ(m->audio_formats[1].encoding_format, 0x01);
  const ats_audio_format_t &f = m->audio_formats[7];
  EXPECT_EQ(f.encoding_format, 0x05);
  EXPECT_EQ(f.unknown1, 0x71);
  EXPECT_EQ(f.bitrate, 0x72);
  EXPECT_EQ(f.sampling_frequency, 0x73);
  EXPECT_EQ(f.nr_of_channels, 0x74);
  EXPECT_EQ(f.unknown2, 0x75);
  EXPECT_EQ(f.unknown3[0], 1);
  EXPECT_EQ(f.unknown3[9], 10);
  EXPECT_EQ(m->downmix_coefficients[0].C_left, 0x1c);
  const downmix_coefficients_t &x = m->downmix_coefficients[15];
  // Listed by member name in file order, so share i must hold i + 1; a swapped left and right pair
  // would fail at its index.
  const uint8_t shares[12] = {x.Lf_left, x.Lf_right, x.Rf_left,  x.Rf_right,
                              x.C_left,  x.C_right,  x.LFE_left, x.LFE_right,
                              x.Ls_left, x.Ls_right, x.Rs_left,  x.Rs_right};
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(shares[i], i + 1) << "share " << i;
}

TEST(AudioTitleSetTable, ReportsReservedBytesInFileOrder) {
  const std::vector<MatCase> cases = {
      {"downmix zero_1 00 01",
       [](AudioDisc &d) {
         // The message quotes the checked expression as it stands in the source, so "[i]" is
         // literal text and does not tell which record failed.
         d.title_sets[0].mat.downmix_coefficients[3].zero_1 = {0x00, 0x01};
       },
       {"atsi_mat->downmix_coefficients[i].zero_1 : 0x0001"}},
      {"downmix zero_2 of the last record",
       [](AudioDisc &d) {
         d.title_sets[0].mat.downmix_coefficients[15].zero_2 = {0xa0, 0x00};
       },
       {"atsi_mat->downmix_coefficients[i].zero_2 : 0xa000"}},
      {"zero_1",
       [](AudioDisc &d) { d.title_sets[0].mat.zero_1[0] = 0x42; },
       {"atsi_mat->zero_1 : 0x42" + std::string(22, '0')}},
      {"zero_2",
       [](AudioDisc &d) { d.title_sets[0].mat.zero_2[89] = 0x01; },
       {"atsi_mat->zero_2 : 0x" + std::string(178, '0') + "01"}},
      {"zero_3",
       [](AudioDisc &d) { d.title_sets[0].mat.zero_3[1] = 0x01; },
       {"atsi_mat->zero_3 : 0x0001" + std::string(116, '0')}},
      {"zero_4",
       [](AudioDisc &d) { d.title_sets[0].mat.zero_4[23] = 0xff; },
       {"atsi_mat->zero_4 : 0x" + std::string(46, '0') + "ff"}},
      // The downmix records come first, record by record, each zero_1
      // before its zero_2; the version is never checked.
      {"order",
       [](AudioDisc &d) {
         // Since the texts carry no index, the values identify the records: 0x0100 and 0x0003 come
         // from record 1, 0x0002 from record 2. The top-level zero_1 follows, and the version
         // 0x0099 adds no line.
         auto &m = d.title_sets[0].mat;
         m.specification_version = 0x0099;
         m.zero_1[11] = 1;
         m.downmix_coefficients[2].zero_2 = {0, 2};
         m.downmix_coefficients[1].zero_1 = {1, 0};
         m.downmix_coefficients[1].zero_2 = {0, 3};
       },
       {"atsi_mat->downmix_coefficients[i].zero_1 : 0x0100",
        "atsi_mat->downmix_coefficients[i].zero_2 : 0x0003",
        "atsi_mat->downmix_coefficients[i].zero_2 : 0x0002",
        "atsi_mat->zero_1 : 0x" + std::string(22, '0') + "01"}},
  };
  for (const MatCase &c : cases) {
    SCOPED_TRACE(c.label);
    AudioDisc d = AudioDisc::small();
    c.damage(d);
    TreeAudio t(d);
    IfoPtr ifo(ifoOpenVTSI(t.open(), 1));
    ASSERT_NE(ifo, nullptr);
    ASSERT_NE(ifo->atsi_mat, nullptr);
    EXPECT_EQ(check_texts(t.log, "ifo_audio_atsi.cpp"), c.expected);
  }
}

// ---- Simple audio manager ---------------------------------------------

TEST(SimpleAudioManager, ReadsHeaderAndEntries) {
  AudioDisc d = AudioDisc::small();
  d.samg.unknown1 = 0xa1b2;
  // Left unconverted on a little-endian host, these bytes would read as 0x00010000, or 65536,
  // instead of 256.
  d.samg.entries[1].value_1 = 0x00000100; // bytes 00 00 01 00
  d.samg.entries[2].value_5 = 0xfedcba98;
  TreeAudio t(d);
  IfoPtr ifo = raw_handle(t.open(), 7, DVD_DOMAIN_SAMG_INFO); // the title is ignored
  ASSERT_EQ(zuru::ifoRead_SAMG(ifo.get()), 1);
  EXPECT_TRUE(t.log.lines.empty()) << t.log.dump();
  const samg_t *s = ifo->samg;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::string(s->samg_identifier, 12), "DVDAUDIOSAPP");
  EXPECT_EQ(s->nr_of_entries, 3);
  EXPECT_EQ(s->unknown1, 0xa1b2);
  ASSERT_NE(s->entries, nullptr);
  EXPECT_EQ(s->entries[0].value_1, 0x100u);
  EXPECT_EQ(s->entries[1].value_1, 256u);
  EXPECT_EQ(s->entries[0].value_2, 0x200u);
  EXPECT_EQ(s->entries[0].value_3, 0x300u);
  EXPECT_EQ(s->entries[2].value_4, 0x402u);
  EXPECT_EQ(s->entries[2].value_5, 0xfedcba98u);
  EXPECT_EQ(s->entries[2].unknown1[0], 0xa1);
  EXPECT_EQ(s->entries[2].unknown2[3], 0xb4);
  // Read again: the old table is replaced (the leak check sees a leak).
  ASSERT_EQ(zuru::ifoRead_SAMG(ifo.get()), 1);
}

// Damaged reserved bytes are reported but do not stop the read, which still returns 1. Entry 0 is
// edited zero_3 first, yet its zero_1 must be reported first, and entry 2 comes after both.
TEST(SimpleAudioManager, ChecksEachEntryInOrder) {
  AudioDisc d = AudioDisc::small();
  d.samg.entries[0].zero_3[19] = 0x03;
  d.samg.entries[0].zero_1 = {0x01, 0x00};
  d.samg.entries[2].zero_2 = {0, 0, 0, 0x02};
  TreeAudio t(d);
  IfoPtr ifo = raw_handle(t.open(), 2, DVD_DOMAIN_SAMG_INFO);
  ASSERT_EQ(zuru::ifoRead_SAMG(ifo.get()), 1);
  // The parentheses around Texts{...} are required: the preprocessor does not treat braces as
  // grouping and would split the macro's arguments at the commas.
  EXPECT_EQ(check_texts(t.log, "ifo_audio_samg.cpp"),
            (Texts{"index->zero_1 : 0x0100", "index->zero_3 : 0x" + std::string(38, '0') + "03",
                   "index->zero_2 : 0x00000002"}));
}

// Counts that the file cannot back fail cleanly: no entries (a read of
// nothing), more entries than the file holds, the largest count; entries
// the medium cannot hold are refused before they size a buffer.
TEST(SimpleAudioManager, CountsBeyondTheDataFail) {
  struct Case {
    const char *label;
    int count;
  };
  // 40 is the smallest count that leaves the first block: 39 entries end at 16 + 39 * 52 = 2044
  // bytes, 40 at 2096. The largest count asks for 65535 * 52 = 3407820 bytes.
  const Case cases[] = {
      {"no entries", 0},
      {"one entry past the block", 40}, // 16 + 40 * 52 > 2048
      {"entries of 52 KB", 1000},
      {"largest count", 0xffff},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    AudioDisc d = AudioDisc::small();
    // Only the count in the header changes; the model still has its three entries, so the count
    // and the data disagree.
    d.samg.nr_of_entries = c.count;
    TreeAudio t(d);
    IfoPtr ifo = raw_handle(t.open(), 0, DVD_DOMAIN_SAMG_INFO);
    // Reset after the handle is open, so that only the reader's own requests are measured.
    zuru::testing::reset_largest_request();
    EXPECT_EQ(zuru::ifoRead_SAMG(ifo.get()), 0);
    // (Reads themselves use buffers of a few blocks.)
    if (c.count >= 1000) {
      // For 1000 entries the largest request must stay below 52000 bytes, which shows that the
      // table was never allocated. Small counts are left out because the read buffers alone could
      // exceed 40 * 52 = 2080 bytes, and nothing is below zero.
      EXPECT_LT(zuru::testing::largest_request(), size_t{52} * c.count);
    }
    EXPECT_EQ(ifo->samg, nullptr);
    EXPECT_TRUE(t.log.lines.empty()) << t.log.dump();
  }
}

// Every allocation of the three readers can fail; each failure releases
// what the reader had and leaves its member null.
TEST(AudioTables, AllocationFailuresLeaveNothingBehind) {
  TreeAudio t;
  dvd_disc_t *disc = t.open();
  using Reader = int (*)(ifo_info_t *);
  const struct {
    int title;
    dvd_domain_t domain;
    Reader read;
  } readers[] = {{0, DVD_DOMAIN_INFO, zuru::ifoRead_AMGI},
                 {2, DVD_DOMAIN_INFO, zuru::ifoRead_ATSI},
                 {0, DVD_DOMAIN_SAMG_INFO, zuru::ifoRead_SAMG}};
  for (const auto &r : readers) {
    // Opened outside the sweep, so the injected failures strike the reader and not the opening of
    // the file. The same handle serves every run of the sweep.
    IfoPtr ifo = raw_handle(disc, r.title, r.domain);
    zuru_test::sweep_allocation_failures([&](uint64_t) {
      int ok = r.read(ifo.get());
      const bool held =
          ifo->amgi_mat != nullptr || ifo->atsi_mat != nullptr || ifo->samg != nullptr;
      // Success and a filled member must go together: a failure that leaves a table behind is as
      // wrong as a success without one.
      EXPECT_EQ(ok != 0, held);
      // All three are called whichever reader ran, so each must accept a null member. They must
      // also null what they free, or the next failing run would find a member still set and break
      // the check above.
      zuru::free_amgi_mat(ifo.get());
      zuru::free_atsi_mat(ifo.get());
      zuru::free_samg(ifo.get());
    });
  }
}

} // namespace
