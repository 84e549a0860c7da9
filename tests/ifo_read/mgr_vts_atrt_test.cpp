// SPDX-License-Identifier: MIT
// Title set attribute table (VTS_ATRT): records decoded field by field from
// the 542 bytes read, the checks with their order and hex texts, short
// records, and counts or offsets that exceed the data.
#include <cstdio>
#include <cstring>

#include "base/alloc.hpp"
#include "ifo_read/ifo_attributes.hpp"
#include "ifo_read/mgr_fixture.hpp"
#include "support/alloc_sweep.hpp"

using zuru_mgr_test::check_texts;
using zuru_mgr_test::IfoDisc;
using zuru_test::IfoCanvas;
using zuru_test::VtsAtrt;
using zuru_test::VtsAttributes;

namespace {

// Added to kBase below: +0 the 16-bit title set count, +4 the table's last byte, +8 the list of
// 32-bit record offsets. The offsets count from kBase, not from the start of the file.
constexpr size_t kBase = 1 * zuru_test::kBlock; // the builder's vts_atrt sector

// Two lower-case digits per byte with no separators, the form in which the expected check messages
// end. The buffer holds the two digits and the terminating null.
template <typename Bytes> std::string hex(const Bytes &b) {
  std::string s;
  char two[3];
  for (uint8_t x : b) {
    std::snprintf(two, sizeof two, "%02x", x);
    s += two;
  }
  return s;
}

// Decodes the raw bytes with the library's own reader and compares whole objects. This shows that
// a field was taken from the right place in the record, but an error in the bit decoding itself
// would hit both sides alike; the spot checks on literal values cover that.
template <typename T, size_t N>
bool same_bytes(const T &decoded, const std::array<uint8_t, N> &raw) {
  static_assert(sizeof(T) == N);
  T expected;
  // The array length picks the reader: 2 bytes for video, 8 for audio, otherwise sub-picture. The
  // choice must be made at compile time because the result has to be assignable to T.
  if constexpr (N == 2)
    expected = zuru::ifo::read_video_attr(raw.data());
  else if constexpr (N == 8)
    expected = zuru::ifo::read_audio_attr(raw.data());
  else
    expected = zuru::ifo::read_subp_attr(raw.data());
  return std::memcmp(&decoded, &expected, N) == 0;
}

// Two title sets with distinct attributes; the second record ends on the
// last byte of its 542.
VtsAtrt two_title_sets() {
  VtsAtrt t;
  // Record 0 keeps the builder's defaults; only record 1 is changed, so a reader that mixed up the
  // two would be noticed.
  t.vts.resize(2);
  VtsAttributes &b = t.vts[1];
  b.vts_category = 0x01000000;
  b.vtsm_video_attr.display_aspect_ratio = 3;
  b.nr_of_vtsm_audio_streams = 1;
  b.vtsm_audio_attr = zuru_test::AudioAttr::ac3("fr", 2);
  b.nr_of_vtsm_subp_streams = 1;
  b.vtsm_subp_attr = zuru_test::SubpAttr::lang("fr");
  b.nr_of_vtstt_audio_streams = 8;
  // k % 6 runs 0 to 5 and then 0, 1, so neighbouring entries differ and entry 5 gets the argument
  // 5, which the decoding test expects back as 4.
  for (size_t k = 0; k < 8; ++k)
    b.vtstt_audio_attr[k] = zuru_test::AudioAttr::ac3("de", static_cast<unsigned>(k % 6));
  b.nr_of_vtstt_subp_streams = 31;
  // Fills entries 0 to 30 and leaves entry 31 at its default. Even indexes get "es", so the last
  // one in use, 30, is "es".
  for (size_t k = 0; k < 31; ++k)
    b.vtstt_subp_attr[k] = zuru_test::SubpAttr::lang(k % 2 ? "it" : "es");
  return t;
}

IfoCanvas manager_with(const VtsAtrt &t) { return zuru_test::manager_file(t); }

TEST(MgrVtsAtrt, RecordsAreDecodedFieldByField) {
  const VtsAtrt t = two_title_sets();
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(0, manager_with(t));
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_VTS_ATRT(ifo), 1);
  const vts_atrt_t *a = ifo->vts_atrt;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->nr_of_vtss, 2);
  // Last bytes are zero-based: a record of 542 bytes that starts at offset(1) ends at offset(1) +
  // 541.
  EXPECT_EQ(a->last_byte, t.offset(1) + 541);
  EXPECT_EQ(a->vts_atrt_offsets[0], t.offset(0));
  EXPECT_EQ(a->vts_atrt_offsets[1], t.offset(1));
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const VtsAttributes &want = t.vts[i];
    const vts_attributes_t &got = a->vts[i];
    EXPECT_EQ(got.last_byte, want.last_byte);
    EXPECT_EQ(got.vts_category, want.vts_category);
    EXPECT_EQ(got.nr_of_vtsm_audio_streams, want.nr_of_vtsm_audio_streams);
    EXPECT_EQ(got.nr_of_vtsm_subp_streams, want.nr_of_vtsm_subp_streams);
    EXPECT_EQ(got.nr_of_vtstt_audio_streams, want.nr_of_vtstt_audio_streams);
    EXPECT_EQ(got.nr_of_vtstt_subp_streams, want.nr_of_vtstt_subp_streams);
    EXPECT_TRUE(same_bytes(got.vtsm_video_attr, want.vtsm_video_attr.bytes()));
    EXPECT_TRUE(same_bytes(got.vtsm_audio_attr, want.vtsm_audio_attr.bytes()));
    EXPECT_TRUE(same_bytes(got.vtsm_subp_attr, want.vtsm_subp_attr.bytes()));
    EXPECT_TRUE(same_bytes(got.vtstt_video_attr, want.vtstt_video_attr.bytes()));
    for (size_t k = 0; k < 8; ++k)
      EXPECT_TRUE(same_bytes(got.vtstt_audio_attr[k], want.vtstt_audio_attr[k].bytes())) << k;
    // Goes through all 32 entries although record 1 uses 31, so the entry left at its default is
    // compared too.
    for (size_t k = 0; k < 32; ++k)
      EXPECT_TRUE(same_bytes(got.vtstt_subp_attr[k], want.vtstt_subp_attr[k].bytes())) << k;
  }
  // Spot checks of the decoded values, down to the record's last bytes.
  EXPECT_EQ(a->vts[1].vtsm_video_attr.display_aspect_ratio, 3u);
  EXPECT_EQ(a->vts[1].vtstt_audio_attr[7].lang_code, zuru_test::lang_code("de"));
  // The field holds one less than the number of channels: entry 5 was built with 5 and reads 4.
  EXPECT_EQ(a->vts[1].vtstt_audio_attr[5].channels, 4u); // five channels
  EXPECT_EQ(a->vts[1].vtstt_subp_attr[30].lang_code, zuru_test::lang_code("es"));
  EXPECT_TRUE(d.log.lines.empty()) << d.log.dump();
}

// One damage each on a one-title-set table whose own last_byte leaves room,
// and the check messages, in order; the table is always returned.
TEST(MgrVtsAtrt, ChecksReportAndKeepTheTable) {
  struct Case {
    const char *name;
    VtsAtrt table;
    std::vector<std::string> texts;
  };
  // Each call starts from a fresh default table, so a case carries only its own damage. With a
  // last byte of 4000 the table-level room checks pass even for the longest record here (12 + 553
  // against 4001), leaving only messages about the record.
  auto table = [](auto change) {
    VtsAtrt t;
    t.last_byte = 4000;
    change(t.vts[0]);
    return t;
  };
  const std::string subp_zero = "vts_attributes->vtstt_subp_attr[i] : 0x";
  const std::string audio_zero = "vts_attributes->vtstt_audio_attr[i] : 0x";
  std::vector<Case> cases;
  cases.push_back({"356-byte record codes no sub-picture record",
                   table([](VtsAttributes &a) {
                     // The number of coded records is (last_byte + 1 - 356) / 6, here 0. The
                     // default stream count is above that, which gives the one message, and the
                     // non-zero entry 5 is passed over.
                     a.last_byte = 355;
                     a.vtstt_subp_attr[5] = zuru_test::SubpAttr::lang("xx"); // not coded
                   }),
                   {"vts_attributes->nr_of_vtstt_subp_streams <= nr_coded"}});
  cases.push_back({"542-byte record codes 31 sub-picture records",
                   table([](VtsAttributes &a) {
                     // (542 - 356) / 6 = 31 records, so index 30 is the last one checked and index
                     // 31 brings no message.
                     a.vtstt_subp_attr[30] = zuru_test::SubpAttr::lang("xx");
                     a.vtstt_subp_attr[31] = zuru_test::SubpAttr::lang("yy"); // not checked
                   }),
                   {subp_zero + hex(zuru_test::SubpAttr::lang("xx").bytes())}});
  // A last byte coding 33 records or more codes the 32 the record holds:
  // the 32nd is checked, nothing past the 542 bytes is read.
  cases.push_back({"554-byte record codes all 32 sub-picture records",
                   table([](VtsAttributes &a) {
                     // (554 - 356) / 6 = 33, cut to the 32 entries of the array, so index 31 is
                     // now checked.
                     a.last_byte = 553;
                     a.vtstt_subp_attr[31] = zuru_test::SubpAttr::lang("zz");
                   }),
                   {subp_zero + hex(zuru_test::SubpAttr::lang("zz").bytes())}});
  cases.push_back({"record shorter than the minimum codes all 32",
                   table([](VtsAttributes &a) {
                     // 301 - 356 is below zero; in the unsigned arithmetic the sample disc test
                     // uses for the same count, it wraps to a huge number that the cap turns into
                     // 32. Hence entry 31 is still reported after the length check.
                     a.last_byte = 300;
                     a.vtstt_subp_attr[31] = zuru_test::SubpAttr::lang("yy");
                   }),
                   {"vts_attributes->last_byte + 1 >= VTS_ATTRIBUTES_MIN_SIZE",
                    subp_zero + hex(zuru_test::SubpAttr::lang("yy").bytes())}});
  cases.push_back({"unused audio record not zero",
                   table([](VtsAttributes &a) {
                     // With two streams in use, entries 2 to 7 must be zero. Entry 1 is filled to
                     // show that a used record is not reported; in entry 5 the 0x42 shows up as
                     // the fifth of the eight bytes.
                     a.nr_of_vtstt_audio_streams = 2;
                     a.vtstt_audio_attr[1] = zuru_test::AudioAttr::ac3("en", 1);
                     a.vtstt_audio_attr[5].code_extension = 0x42;
                   }),
                   {audio_zero + "0000000042000000"}});
  cases.push_back({"reserved areas",
                   table([](VtsAttributes &a) {
                     a.zero_1 = 0x11;
                     // The last of 56 bytes, so the message has 55 zero bytes, or 110 digits,
                     // before the 22.
                     a.zero_2[55] = 0x22;
                     a.zero_6 = {0x00, 0x01};
                     a.zero_8[3] = 0x99; // not checked
                   }),
                   {"vts_attributes->zero_1 : 0x11",
                    "vts_attributes->zero_2 : 0x" + std::string(110, '0') + "22",
                    "vts_attributes->zero_6 : 0x0001"}});
  cases.push_back({"stream counts out of range",
                   table([](VtsAttributes &a) {
                     a.nr_of_vtsm_audio_streams = 2;
                     a.nr_of_vtsm_subp_streams = 2;
                     a.nr_of_vtstt_audio_streams = 9; // no audio record is unused
                     // 33 breaks two limits at once, the 32 of the array and the 31 records coded
                     // by 542 bytes. All entries are filled to show that none counts as unused
                     // when the stream count reaches past the array.
                     a.nr_of_vtstt_subp_streams = 33;
                     for (auto &s : a.vtstt_subp_attr)
                       s = zuru_test::SubpAttr::lang("en");
                   }),
                   {"vts_attributes->nr_of_vtsm_audio_streams <= 1",
                    "vts_attributes->nr_of_vtsm_subp_streams <= 1",
                    "vts_attributes->nr_of_vtstt_audio_streams <= 8",
                    "vts_attributes->nr_of_vtstt_subp_streams <= 32",
                    "vts_attributes->nr_of_vtstt_subp_streams <= nr_coded"}});
  {
    VtsAtrt t;
    t.zero_1 = 0x0001;
    // The one record starts at 12, after 8 header bytes and one offset, so the table size is 368.
    // The first two room checks need 8 + 360 and 12 + 356 to be less than 368 and fail by
    // equality; the third fails because 12 + 541 exceeds 368.
    t.last_byte = 12 + 355; // the table ends inside the record
    cases.push_back({"table header",
                     t,
                     {"vts_atrt->zero_1 : 0x0001",
                      "(uint32_t)vts_atrt->nr_of_vtss * (4 + VTS_ATTRIBUTES_MIN_SIZE) + "
                      "VTS_ATRT_SIZE < vts_atrt->last_byte + 1",
                      "data[i] + VTS_ATTRIBUTES_MIN_SIZE < vts_atrt->last_byte + 1",
                      "offset + vts_atrt->vts[i].last_byte <= vts_atrt->last_byte + 1"}});
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    IfoDisc d;
    ifo_info_t *ifo = d.open_file(0, manager_with(c.table));
    ASSERT_NE(ifo, nullptr);
    EXPECT_EQ(ifoRead_VTS_ATRT(ifo), 1);
    EXPECT_NE(ifo->vts_atrt, nullptr);
    // Compares whole lists, so a missing, extra or reordered message fails the case.
    EXPECT_EQ(check_texts(d.log, "ifo_vts_atrt.cpp"), c.texts);
  }
}

// A table that cannot be read whole fails and keeps nothing; no message
// except the checks made before the failure.
TEST(MgrVtsAtrt, UnreadableTablesFail) {
  // The undamaged file's size, needed to place a record a known distance before the end.
  const size_t end = manager_with(VtsAtrt{}).size();
  struct Case {
    const char *name;
    size_t at;
    uint32_t value;
    int width;
    std::vector<std::string> texts;
  } cases[] = {
      {"no title sets", kBase + 0, 0, 2, {"vts_atrt->nr_of_vtss != 0"}},
      {"offset list past the file",
       kBase + 0,
       0xffff,
       2,
       {"vts_atrt->nr_of_vtss < 100",
        "(uint32_t)vts_atrt->nr_of_vtss * (4 + VTS_ATTRIBUTES_MIN_SIZE) + VTS_ATRT_SIZE < "
        "vts_atrt->last_byte + 1"}},
      {"record beyond the file",
       kBase + 8,
       0x7ffffff0,
       4,
       {"data[i] + VTS_ATTRIBUTES_MIN_SIZE < vts_atrt->last_byte + 1"}},
      // The record's 356 bytes are there, but not the 542 always read.
      {"short record at the file's end",
       kBase + 8,
       static_cast<uint32_t>(end - kBase - 400),
       4,
       {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    IfoCanvas file = manager_with(VtsAtrt{});
    if (c.width == 2)
      file.put_u16(c.at, static_cast<uint16_t>(c.value));
    else
      file.put_u32(c.at, c.value);
    // This case needs more than the one damaged field: a record header at the new place, 400 bytes
    // before the end, and a larger table. 400 bytes hold the 356 the record claims but not the 542
    // read.
    if (std::string(c.name) == "short record at the file's end") {
      file.put_u32(end - 400, 355);     // record last_byte
      // Without this the room checks would report the moved record, and the case could not show
      // that the failed read itself is silent.
      file.put_u32(kBase + 4, 0x10000); // the table claims room enough
    }
    IfoDisc d;
    ifo_info_t *ifo = d.open_file(0, file);
    ASSERT_NE(ifo, nullptr);
    EXPECT_EQ(zuru_mgr_test::read_expecting_no_leak(ifoRead_VTS_ATRT, ifo), 0);
    EXPECT_EQ(ifo->vts_atrt, nullptr);
    EXPECT_EQ(check_texts(d.log, "ifo_vts_atrt.cpp"), c.texts);
  }
}

// Offsets that all name one record make a table of many title sets out
// of a few bytes: records of at least the minimum size each, more than the
// file holds from the table on, are refused before the array is sized.
TEST(MgrVtsAtrt, MoreRecordsThanTheFileCanHoldAreRefused) {
  auto table_of = [](uint16_t n) {
    IfoCanvas file = manager_with(VtsAtrt{});
    const std::vector<uint8_t> record = VtsAttributes{}.bytes();
    // The shared record follows the offset list directly: at 24 for 4 title sets, at 8008 for
    // 2000.
    const uint32_t first = 8 + 4u * n;
    file.put_u16(kBase, n).put_u32(kBase + 4, first + 541);
    for (uint16_t i = 0; i < n; ++i)
      file.put_u32(kBase + 8 + 4u * i, first);
    file.put_bytes(kBase + first, record);
    // Rounds the size up to whole blocks of 2048 bytes; 10598, where the record ends for 2000
    // title sets, becomes 12288.
    file.resize((file.size() + 2047) / 2048 * 2048);
    return file;
  };
  IfoDisc fits;
  // Four records of the minimum size need 1424 bytes, less than one block, so sharing a record is
  // not refused in itself.
  const IfoCanvas small = table_of(4);
  ifo_info_t *ifo = fits.open_file(0, small);
  ASSERT_NE(ifo, nullptr);
  EXPECT_EQ(ifoRead_VTS_ATRT(ifo), 1);
  IfoDisc claims;
  const IfoCanvas big = table_of(2000); // 8 KB of offsets; 2000 records need 712 KB
  ifo = claims.open_file(0, big);
  ASSERT_NE(ifo, nullptr);
  // Reset after the file is opened, so that the largest request measured below is the reader's
  // own.
  zuru::testing::reset_largest_request();
  EXPECT_EQ(ifoRead_VTS_ATRT(ifo), 0);
  EXPECT_EQ(ifo->vts_atrt, nullptr);
  // Leaves room for buffers on the scale of the file, but not for an array of 2000 records.
  EXPECT_LE(zuru::testing::largest_request(), 2 * big.size());
}

// Unlike the parental, text data and time map tables, whose readers return 1 for sector 0, this
// one is required: sector 0 gives 0, without a message.
TEST(MgrVtsAtrt, AbsentTableIsAFailure) {
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(0, manager_with(VtsAtrt{}));
  ASSERT_NE(ifo, nullptr);
  ifo->vmgi_mat->vts_atrt = 0;
  EXPECT_EQ(ifoRead_VTS_ATRT(ifo), 0);
  EXPECT_EQ(ifo->vts_atrt, nullptr);
  EXPECT_TRUE(d.log.lines.empty());
  EXPECT_EQ(ifoRead_VTS_ATRT(nullptr), 0);
  ifoFree_VTS_ATRT(nullptr);
}

TEST(MgrVtsAtrt, AllocationFailuresLeaveNothing) {
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(0, manager_with(two_title_sets()));
  ASSERT_NE(ifo, nullptr);
  // The disc is opened outside the sweep, so only the reader's allocations are made to fail.
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    if (ifoRead_VTS_ATRT(ifo) == 0) {
      EXPECT_EQ(ifo->vts_atrt, nullptr);
    }
    // Runs after success and failure alike, so each round starts without a table and the release
    // must also cope with a null member.
    ifoFree_VTS_ATRT(ifo);
  });
}

} // namespace
