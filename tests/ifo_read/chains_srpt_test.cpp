// SPDX-License-Identifier: MIT
// Title search pointers (TT_SRPT) and part-of-title search pointers
// (VTS_PTT_SRPT): decoding, the repair of a zero last_byte, the cuts to
// what the table holds, their checks and failures.
#include <gtest/gtest.h>

#include "base/alloc.hpp"

#include <string>
#include <vector>

#include "ifo_read/chains_fixture.hpp"
#include "support/alloc_sweep.hpp"

namespace {

using zuru_chains_test::allocations_of;
using zuru_chains_test::ChainsDisc;
using zuru_chains_test::Texts;
using zuru_test::ManagerTables;
using zuru_test::Ptt;
using zuru_test::TitleInfo;
using zuru_test::TitleSetTables;
using zuru_test::TtSrpt;
using zuru_test::VtsPttSrpt;

// ---- TT_SRPT --------------------------------------------------------------

ManagerTables with_titles(const TtSrpt &t) {
  ManagerTables m;
  m.tt_srpt = t;
  return m;
}

TEST(TtSrpt, TitlesAreDecoded) {
  TtSrpt t;
  t.titles = {TitleInfo{}, TitleInfo{}};
  t.titles[1] = {0x7f, 9, 999, 0x1234, 99, 7, 0x00abcdef};
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_titles(t));
  ASSERT_EQ(ifoRead_TT_SRPT(ifo), 1);
  EXPECT_EQ(d.messages(), Texts{});
  const tt_srpt_t *r = ifo->tt_srpt;
  ASSERT_EQ(r->nr_of_srpts, 2);
  EXPECT_EQ(r->last_byte, 31u);
  const title_info_t &x = r->title[1];
  EXPECT_EQ(x.pb_ty.zero_1, 0u);
  EXPECT_EQ(x.pb_ty.random_or_shuffle + x.pb_ty.jlc_in_cell_cmd + x.pb_ty.jlc_in_prepost_cmd +
                x.pb_ty.jlc_in_button_cmd + x.pb_ty.jlc_in_tt_dom_cmd +
                x.pb_ty.chapter_search_or_play + x.pb_ty.title_or_time_play,
            7u);
  EXPECT_EQ(x.nr_of_angles, 9);
  EXPECT_EQ(x.nr_of_ptts, 999);
  EXPECT_EQ(x.parental_id, 0x1234);
  EXPECT_EQ(x.title_set_nr, 99);
  EXPECT_EQ(x.vts_ttn, 7);
  EXPECT_EQ(x.title_set_sector, 0x00abcdefu);
  ifoFree_TT_SRPT(ifo);
  EXPECT_EQ(ifo->tt_srpt, nullptr);
}

struct TtCase {
  const char *name;
  void (*mutate)(TtSrpt &);
  int result;
  int titles;         // nr_of_srpts after the read
  uint32_t last_byte; // after the read
  Texts messages;
};
void PrintTo(const TtCase &c, std::ostream *os) { *os << c.name; }

const TtCase kTtCases[] = {
    {"last_byte 0 is repaired",
     [](TtSrpt &t) {
       t.titles.assign(3, TitleInfo{});
       t.last_byte = 0;
     },
     1,
     3,
     43,
     {}},
    {"fewer records than declared",
     [](TtSrpt &t) {
       t.titles.assign(3, TitleInfo{});
       t.last_byte = 37;
     },
     1,
     2,
     37,
     {"[2] data mismatch: info_length (2)!= nr_of_srpts (3). Truncating."}},
    {"no titles and last_byte 0",
     [](TtSrpt &t) {
       t.titles.clear();
       t.last_byte = 0;
     },
     0,
     0,
     0,
     {"[1] zurudovoru: Unable to read read TT_SRPT."}},
    {"last_byte inside the header", [](TtSrpt &t) { t.last_byte = 3; }, 0, 0, 0, {}},
    {"records beyond the file",
     [](TtSrpt &t) { t.last_byte = 0xfffffff0; },
     0,
     0,
     0,
     {"[1] zurudovoru: Unable to read read TT_SRPT."}},
    {"reserved header and playback type",
     [](TtSrpt &t) {
       t.zero_1 = 0x00ff;
       t.titles[0].pb_ty = 0x81;
     },
     1,
     1,
     19,
     {"tt_srpt->zero_1 : 0x00ff", "tt_srpt->title[i].pb_ty.zero_1 == 0"}},
    {"out-of-range title fields",
     [](TtSrpt &t) { t.titles[0] = {0, 0, 1000, 0, 0, 100, 0}; },
     1,
     1,
     19,
     {"tt_srpt->title[i].nr_of_angles != 0", "tt_srpt->title[i].nr_of_ptts < 1000",
      "tt_srpt->title[i].title_set_nr != 0", "tt_srpt->title[i].vts_ttn < 100"}},
    {"too many angles and title sets",
     [](TtSrpt &t) { t.titles[0] = {0, 10, 1, 0, 100, 0, 0}; },
     1,
     1,
     19,
     {"tt_srpt->title[i].nr_of_angles < 10", "tt_srpt->title[i].title_set_nr < 100",
      "tt_srpt->title[i].vts_ttn != 0"}},
    {"a hundred titles",
     [](TtSrpt &t) { t.titles.assign(100, TitleInfo{}); },
     1,
     100,
     1207,
     {"tt_srpt->nr_of_srpts < 100"}},
};

class TtSrptCases : public testing::TestWithParam<TtCase> {};

TEST_P(TtSrptCases, ReadAsTheTableSays) {
  const TtCase &c = GetParam();
  TtSrpt t;
  c.mutate(t);
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_titles(t));
  ASSERT_NE(ifo, nullptr);
  const int64_t live = zuru::testing::live_allocations();
  EXPECT_EQ(ifoRead_TT_SRPT(ifo), c.result);
  EXPECT_EQ(d.messages(), c.messages) << d.log.dump();
  if (c.result == 1) {
    ASSERT_NE(ifo->tt_srpt, nullptr);
    EXPECT_EQ(ifo->tt_srpt->nr_of_srpts, c.titles);
    EXPECT_EQ(ifo->tt_srpt->last_byte, c.last_byte);
  } else {
    EXPECT_EQ(ifo->tt_srpt, nullptr);
    EXPECT_EQ(zuru::testing::live_allocations(), live);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TtSrptCases, testing::ValuesIn(kTtCases),
                         [](const auto &p) { return zuru_chains_test::case_name(p.param.name); });

// A last_byte the file cannot hold is refused before a buffer of that size
// is asked for: the read allocates no more than one refused at its header
// (the record and the header's read buffer).
template <typename Table, typename Open, typename Read>
uint64_t allocations_with_last_byte(uint32_t last_byte, Open open, Read read) {
  Table t;
  t.last_byte = last_byte;
  ChainsDisc d;
  ifo_info_t *ifo = open(d, t);
  return allocations_of([&] { EXPECT_EQ(read(ifo), 0); });
}

TEST(TtSrpt, LengthBeyondTheFileIsRefusedBeforeAllocating) {
  auto open = [](ChainsDisc &d, const TtSrpt &t) { return d.open(with_titles(t)); };
  const uint64_t header_only = allocations_with_last_byte<TtSrpt>(3, open, ifoRead_TT_SRPT);
  for (uint32_t last_byte : {0xfffffff0u, 0x7ffffff0u, 0x00100000u})
    EXPECT_EQ(allocations_with_last_byte<TtSrpt>(last_byte, open, ifoRead_TT_SRPT), header_only)
        << last_byte;
}

TEST(TtSrpt, NeedsTheManagerTable) {
  ChainsDisc d;
  ifo_info_t *ifo = d.open(TitleSetTables{});
  EXPECT_EQ(ifoRead_TT_SRPT(ifo), 0);
  EXPECT_EQ(ifoRead_TT_SRPT(nullptr), 0);
  ChainsDisc m;
  ManagerTables none;
  none.tt_srpt.reset(); // sector 0
  EXPECT_EQ(ifoRead_TT_SRPT(m.open(none)), 0);
}

TEST(TtSrpt, AllocationFailuresReleaseEverything) {
  TtSrpt t;
  t.titles.assign(4, TitleInfo{});
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_titles(t));
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    ifoRead_TT_SRPT(ifo);
    ifoFree_TT_SRPT(ifo);
  });
}

// ---- VTS_PTT_SRPT ----------------------------------------------------------

TitleSetTables with_parts(const VtsPttSrpt &p) {
  TitleSetTables t;
  t.ptt = p;
  return t;
}

std::vector<Ptt> parts(size_t n, uint16_t pgcn = 1) {
  std::vector<Ptt> v;
  for (size_t i = 0; i < n; ++i)
    v.push_back({pgcn, static_cast<uint16_t>(i + 1)});
  return v;
}

// The read table as "title: pgcn/pgn ..." lines.
std::vector<std::string> layout(const vts_ptt_srpt_t *t) {
  std::vector<std::string> out;
  for (size_t i = 0; i < t->nr_of_srpts; ++i) {
    std::string s = std::to_string(t->title_offset[i]) + ":";
    // Appended: g++ 12 at -O3 misreads " " + std::to_string(...) (-Werror=restrict).
    for (size_t j = 0; j < t->title[i].nr_of_ptts; ++j)
      s.append(" ")
          .append(std::to_string(t->title[i].ptt[j].pgcn))
          .append("/")
          .append(std::to_string(t->title[i].ptt[j].pgn));
    out.push_back(s);
  }
  return out;
}

struct PttCase {
  const char *name;
  VtsPttSrpt table;
  std::vector<std::string> titles; // the read layout
  Texts messages;
};
void PrintTo(const PttCase &c, std::ostream *os) { *os << c.name; }

VtsPttSrpt two_titles(std::vector<uint32_t> offsets) {
  VtsPttSrpt p;
  p.titles = {parts(3), parts(2, 2)}; // entries at 16..27 and 28..35
  p.offsets = std::move(offsets);
  return p;
}

const PttCase kPttCases[] = {
    {"two titles", two_titles({16, 28}), {"16: 1/1 1/2 1/3", "28: 2/1 2/2"}, {}},
    {"second title has no room", two_titles({16, 36}), {"16: 1/1 1/2 1/3 2/1 2/2"}, {}},
    {"titles not on entry boundaries",
     two_titles({16, 30}),
     {"16: 1/1 1/2 1/3", "30: 1/2"},
     {"n % 4 == 0", "n % 4 == 0"}},
    {"titles out of order", two_titles({28, 16}), {"28:", "16: 1/1 1/2 1/3 2/1 2/2"}, {}},
    // 32-bit arithmetic would let 0xFFFFFFFE + 4 wrap to 2 and keep the
    // title, whose parts would then be read about 4 GiB away.
    {"offset near 2^32", two_titles({16, 0xfffffffe}), {"16: 1/1 1/2 1/3 2/1 2/2"}, {}},
    // An offset below 8 points into the header, outside the data read.
    {"offset inside the header", two_titles({4, 16}), {"4:", "16: 1/1 1/2 1/3 2/1 2/2"}, {}},
    // Its length is still checked.
    {"offset inside the header off an entry boundary",
     two_titles({6, 16}),
     {"6:", "16: 1/1 1/2 1/3 2/1 2/2"},
     {"n % 4 == 0"}},
    {"bad part entries",
     [] {
       VtsPttSrpt p;
       p.titles = {{Ptt{0, 1}, Ptt{1000, 100}, Ptt{1, 0}}};
       return p;
     }(),
     {"12: 0/1 1000/100 1/0"},
     {"vts_ptt_srpt->title[i].ptt[j].pgcn != 0", "vts_ptt_srpt->title[i].ptt[j].pgcn < 1000",
      "vts_ptt_srpt->title[i].ptt[j].pgn < 100", "vts_ptt_srpt->title[i].ptt[j].pgn != 0"}},
    {"last_byte 0 is repaired",
     [] {
       VtsPttSrpt p = two_titles({16, 20});
       p.last_byte = 0; // 2 * 4 + 7 = 15: both titles lie past it
       return p;
     }(),
     {},
     {}},
    {"reserved header",
     [] {
       VtsPttSrpt p;
       p.zero_1 = 0x0a0b;
       return p;
     }(),
     {"12: 1/1 1/2 1/3"},
     {"vts_ptt_srpt->zero_1 : 0x0a0b"}},
};

class PttSrptCases : public testing::TestWithParam<PttCase> {};

TEST_P(PttSrptCases, PartsRunUpToTheNextTitle) {
  const PttCase &c = GetParam();
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_parts(c.table));
  ASSERT_NE(ifo, nullptr);
  ASSERT_EQ(ifoRead_VTS_PTT_SRPT(ifo), 1) << d.log.dump();
  EXPECT_EQ(layout(ifo->vts_ptt_srpt), c.titles);
  EXPECT_EQ(d.messages(), c.messages) << d.log.dump();
  const int64_t live = zuru::testing::live_allocations();
  ifoFree_VTS_PTT_SRPT(ifo);
  EXPECT_EQ(ifo->vts_ptt_srpt, nullptr);
  EXPECT_LT(zuru::testing::live_allocations(), live);
}

INSTANTIATE_TEST_SUITE_P(Cases, PttSrptCases, testing::ValuesIn(kPttCases),
                         [](const auto &p) { return zuru_chains_test::case_name(p.param.name); });

struct PttFailure {
  const char *name;
  VtsPttSrpt table;
  Texts messages;
};
void PrintTo(const PttFailure &c, std::ostream *os) { *os << c.name; }

VtsPttSrpt declared(uint16_t titles, uint32_t last_byte) {
  VtsPttSrpt p;
  p.nr_of_srpts = titles;
  p.last_byte = last_byte;
  return p;
}

const PttFailure kPttFailures[] = {
    {"last_byte inside the header", declared(1, 5), {}},
    {"no data", declared(1, 7), {"[1] Unable to read PTT search table."}},
    {"data beyond the file", declared(1, 0xfffffff0), {"[1] Unable to read PTT search table."}},
    {"fewer offsets than titles", declared(5, 19), {"[1] PTT search table too small."}},
    {"no titles",
     declared(0, 23),
     {"vts_ptt_srpt->nr_of_srpts != 0", "[1] Zero entries in PTT search table."}},
};

class PttSrptFailures : public testing::TestWithParam<PttFailure> {};

TEST_P(PttSrptFailures, FailCleanly) {
  const PttFailure &c = GetParam();
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_parts(c.table));
  ASSERT_NE(ifo, nullptr);
  const int64_t live = zuru::testing::live_allocations();
  EXPECT_EQ(ifoRead_VTS_PTT_SRPT(ifo), 0);
  EXPECT_EQ(d.messages(), c.messages) << d.log.dump();
  EXPECT_EQ(ifo->vts_ptt_srpt, nullptr);
  EXPECT_EQ(zuru::testing::live_allocations(), live);
}

INSTANTIATE_TEST_SUITE_P(Cases, PttSrptFailures, testing::ValuesIn(kPttFailures),
                         [](const auto &p) { return zuru_chains_test::case_name(p.param.name); });

TEST(PttSrpt, LengthBeyondTheFileIsRefusedBeforeAllocating) {
  auto open = [](ChainsDisc &d, const VtsPttSrpt &t) { return d.open(with_parts(t)); };
  const uint64_t header_only =
      allocations_with_last_byte<VtsPttSrpt>(5, open, ifoRead_VTS_PTT_SRPT);
  for (uint32_t last_byte : {0xfffffff0u, 0x7ffffff0u, 0x00100000u})
    EXPECT_EQ(allocations_with_last_byte<VtsPttSrpt>(last_byte, open, ifoRead_VTS_PTT_SRPT),
              header_only)
        << last_byte;
}

// nr_of_ptts is 16 bits: a title of 70000 entries keeps the 65535 it can
// count instead of a count that wrapped to 4464.
TEST(PttSrpt, PartCountIsCutRatherThanWrapped) {
  VtsPttSrpt p;
  p.titles = {std::vector<Ptt>(70000, Ptt{1, 1})};
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_parts(p));
  ASSERT_EQ(ifoRead_VTS_PTT_SRPT(ifo), 1);
  EXPECT_EQ(ifo->vts_ptt_srpt->title[0].nr_of_ptts, 65535);
  EXPECT_EQ(ifo->vts_ptt_srpt->title[0].ptt[65534].pgcn, 1);
  EXPECT_EQ(d.messages(), Texts{"vts_ptt_srpt->title[i].nr_of_ptts < 1000"});
}

// Offsets out of order can make titles overlap: here every other title of
// 2000 runs over the whole table of 60000 entries, and the ones between run
// backwards. Read as they say, the titles would hold 60 million entries;
// together they keep the table's own entries plus the most a disc can
// index (99 titles of 999 parts), the first titles whole.
TEST(PttSrpt, OverlappingTitlesKeepNoMoreThanTheTableHolds) {
  constexpr size_t kTitles = 2000;
  VtsPttSrpt p;
  p.titles.assign(kTitles, {});
  p.titles[0].assign(60000, Ptt{1, 1});
  const uint32_t first = 8 + 4 * kTitles;
  const uint32_t end = first + 4 * 60000; // last_byte + 1
  std::vector<uint32_t> offsets;
  for (size_t i = 0; i < kTitles; ++i)
    offsets.push_back(i % 2 == 0 ? first : end - 4);
  p.offsets = offsets;
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_parts(p));
  ASSERT_EQ(ifoRead_VTS_PTT_SRPT(ifo), 1) << d.log.dump();
  const vts_ptt_srpt_t *t = ifo->vts_ptt_srpt;
  ASSERT_EQ(t->nr_of_srpts, kTitles);
  EXPECT_EQ(t->title[0].nr_of_ptts, 59999);
  EXPECT_EQ(t->title[1].nr_of_ptts, 0);
  EXPECT_EQ(t->title[2].nr_of_ptts, 59999);
  size_t held = 0;
  for (size_t i = 0; i < kTitles; ++i)
    held += t->title[i].nr_of_ptts;
  EXPECT_EQ(held, (end - 8) / 4 + 99 * 999);
  EXPECT_EQ(t->title[kTitles - 2].nr_of_ptts, 0);
}

// An IFO read from the image (too large for a whole-file copy) whose
// recorded size ends inside its part-of-title table: the rest is read from
// the image, the size growing with the file layer's notice.
TEST(PttSrpt, TablePastTheRecordedSizeOfAnImageFileIsRead) {
  VtsPttSrpt p;
  p.titles = {std::vector<Ptt>(40000, Ptt{1, 1})}; // 160 KB from sector 1
  zuru_chains_test::ShortRecordedImage img(with_parts(p).file(), 70);
  ASSERT_EQ(ifoRead_VTS_PTT_SRPT(img.ifo.get()), 1) << img.stream.log.dump();
  ASSERT_EQ(img.ifo->vts_ptt_srpt->title[0].nr_of_ptts, 40000);
  EXPECT_EQ(img.ifo->vts_ptt_srpt->title[0].ptt[39999].pgcn, 1);
  EXPECT_TRUE(img.stream.log.has("Ignored size of file indicated in UDF.", DVD_LOGGER_LEVEL_INFO));
}

// Past the recorded size of an image file a last byte is bounded by a
// ceiling of 64 MiB and by what the medium holds: on a stream that gave no
// size only the ceiling, so a length just over it is refused before it
// sizes a buffer and one at it is asked for (and then fails to read from
// the small image); on a stream that gave its size, 1 MiB past the image
// is refused as well.
TEST(PttSrpt, LengthPastTheRecordedSizeStopsAtTheCeiling) {
  constexpr uint32_t kCeiling = 64u << 20;
  struct Case {
    uint32_t length; // of the table after its header
    bool sized;      // the stream gave its size: the medium bounds the table too
    bool asked;      // a buffer of about that size was requested
  } cases[] = {{kCeiling + 4, false, false},
               {kCeiling, false, true},
               {1u << 20, false, true},
               {1u << 20, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.sized ? " on a sized stream" : ""));
    VtsPttSrpt p;
    p.titles = {std::vector<Ptt>(40000, Ptt{1, 1})}; // 160 KB: no whole-file copy
    p.last_byte = c.length + 7;
    zuru_chains_test::ShortRecordedImage img(with_parts(p).file(), 70);
    if (c.sized) {
      ASSERT_EQ(zurudovoru_set_stream_size(img.disc.get(), img.stream.image.size()), 0);
    }
    zuru::testing::reset_largest_request();
    EXPECT_EQ(ifoRead_VTS_PTT_SRPT(img.ifo.get()), 0);
    EXPECT_EQ(zuru::testing::largest_request() >= c.length, c.asked)
        << zuru::testing::largest_request();
  }
}

TEST(PttSrpt, NeedsTheTitleSetTable) {
  ChainsDisc d;
  EXPECT_EQ(ifoRead_VTS_PTT_SRPT(d.open(ManagerTables{})), 0);
  EXPECT_EQ(ifoRead_VTS_PTT_SRPT(nullptr), 0);
}

TEST(PttSrpt, AllocationFailuresReleaseEverything) {
  ChainsDisc d;
  ifo_info_t *ifo = d.open(with_parts(two_titles({16, 28})));
  zuru_test::sweep_allocation_failures([&](uint64_t) {
    ifoRead_VTS_PTT_SRPT(ifo);
    ifoFree_VTS_PTT_SRPT(ifo);
  });
}

} // namespace
