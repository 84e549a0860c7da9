// SPDX-License-Identifier: MIT
// The straight record decoders give what the bit reader gives field by
// field, for every bit pattern, and refuse runs the bytes do not hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "base/cursor.hpp"
#include "ifo_read/ifo_records.hpp"
#include "zurudovoru/bitreader.h"

namespace {

// Fetches fields of the given widths with the bit reader.
class Fields {
public:
  // EXPECT rather than ASSERT: gtest's fatal assertions return from the function, which a
  // constructor does not allow. A failed init is recorded and the test goes on.
  explicit Fields(uint8_t *bytes) { EXPECT_EQ(quillon_getbits_init(&b_, bytes), 1); }
  // Each call takes the next n bits, so fields must be asked for in record order; one wrong width
  // shifts every later field of that record.
  uint32_t operator()(uint32_t n) { return quillon_getbits(&b_, n); }

private:
  bit_reader_t b_{};
};

// The fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto &b : v)
    b = static_cast<uint8_t>(gen());
  return v;
}

TEST(RecordDecoders, CellPlaybackMatchesTheBitReader) {
  constexpr size_t kCells = 64;
  // A record is 24 bytes: 16 bits of flags and cell type, two bytes, four time bytes and four
  // 32-bit sectors.
  std::vector<uint8_t> raw = random_bytes(24 * kCells, 17);
  raw[0] = 0xFF; // every flag of the first record set
  raw[1] = 0xFF;
  std::vector<cell_playback_t> cells(kCells);
  zuru::Cursor c(raw.data(), raw.size());
  ASSERT_TRUE(zuru::ifo::decode_cell_playback(c, kCells, cells.data()));
  EXPECT_EQ(c.remaining(), 0u);
  for (size_t i = 0; i < kCells; ++i) {
    // A fresh reader at each record's own offset keeps a mismatch in one record from spreading
    // into the next.
    Fields f(raw.data() + 24 * i);
    const cell_playback_t &cell = cells[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(cell.block_mode, f(2));
    EXPECT_EQ(cell.block_type, f(2));
    EXPECT_EQ(cell.seamless_play, f(1));
    EXPECT_EQ(cell.interleaved, f(1));
    EXPECT_EQ(cell.stc_discontinuity, f(1));
    EXPECT_EQ(cell.seamless_angle, f(1));
    EXPECT_EQ(cell.zero_1, f(1));
    EXPECT_EQ(cell.still_vobus, f(1));
    EXPECT_EQ(cell.restricted, f(1));
    EXPECT_EQ(cell.cell_type, f(5));
    EXPECT_EQ(cell.still_time, f(8));
    EXPECT_EQ(cell.cell_cmd_nr, f(8));
    EXPECT_EQ(cell.playback_time.hour, f(8));
    EXPECT_EQ(cell.playback_time.minute, f(8));
    EXPECT_EQ(cell.playback_time.second, f(8));
    EXPECT_EQ(cell.playback_time.frame_u, f(8));
    EXPECT_EQ(cell.first_sector, f(32));
    EXPECT_EQ(cell.first_ilvu_end_sector, f(32));
    EXPECT_EQ(cell.last_vobu_start_sector, f(32));
    EXPECT_EQ(cell.last_sector, f(32));
  }
}

TEST(RecordDecoders, UserOperationsMatchTheBitReader) {
  // 0x01000000 sets just the first flag after the seven zero bits and 0x00000001 just the last.
  // The final two words are complements, so every bit is seen both set and clear.
  for (uint32_t word : {0u, 0xFFFFFFFFu, 0x01000000u, 0x00000001u, 0xA5A5A5A5u, 0x5A5A5A5Au}) {
    // The decoder takes a number but the bit reader takes bytes, so the word is laid out high byte
    // first whatever the host's byte order.
    uint8_t raw[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                      static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    const uop_flags_t u = zuru::ifo::decode_uop_flags(word);
    Fields f(raw);
    SCOPED_TRACE(word);
    EXPECT_EQ(u.zero, f(7));
    // Listed from the highest bit down, the order the reader delivers them: 7 reserved bits and 25
    // flags make up the 32.
    const unsigned flags[] = {u.video_pres_mode_change,
                              u.karaoke_audio_pres_mode_change,
                              u.angle_change,
                              u.subpic_stream_change,
                              u.audio_stream_change,
                              u.pause_on,
                              u.still_off,
                              u.button_select_or_activate,
                              u.resume,
                              u.chapter_menu_call,
                              u.angle_menu_call,
                              u.audio_menu_call,
                              u.subpic_menu_call,
                              u.root_menu_call,
                              u.title_menu_call,
                              u.backward_scan,
                              u.forward_scan,
                              u.next_pg_search,
                              u.prev_or_top_pg_search,
                              u.time_or_chapter_search,
                              u.go_up,
                              u.stop,
                              u.title_play,
                              u.chapter_search_or_play,
                              u.title_or_time_play};
    for (unsigned flag : flags)
      EXPECT_EQ(flag, f(1));
  }
}

TEST(RecordDecoders, WordsDecodeInPlaceAndShortRunsFail) {
  std::vector<uint8_t> raw = {0x12, 0x34, 0x56, 0x78, 0x80, 0x00, 0x00, 0x01, 0xFF};
  uint32_t words[2];
  // Source and destination are the same memory here, so each word's four bytes must be read before
  // its result is stored over them.
  std::memcpy(words, raw.data(), 8);
  zuru::Cursor in_place(reinterpret_cast<const uint8_t *>(words), 8);
  ASSERT_TRUE(zuru::ifo::decode_be32_words(in_place, 2, words));
  EXPECT_EQ(words[0], 0x12345678u);
  EXPECT_EQ(words[1], 0x80000001u);

  // Three words from nine bytes: nothing decoded, the cursor failed.
  uint32_t out[3] = {7, 7, 7};
  zuru::Cursor c(raw.data(), raw.size());
  EXPECT_FALSE(zuru::ifo::decode_be32_words(c, 3, out));
  EXPECT_FALSE(c.ok());
  // Eight of the nine bytes would fill two words, so the untouched 7 shows that the whole run of
  // 12 is checked before anything is written.
  EXPECT_EQ(out[0], 7u);
  cell_playback_t cell{};
  // A new cursor is needed because c has already failed; nine bytes are also short of one 24-byte
  // record.
  zuru::Cursor short_cell(raw.data(), raw.size());
  EXPECT_FALSE(zuru::ifo::decode_cell_playback(short_cell, 1, &cell));
  EXPECT_EQ(cell.last_sector, 0u);
}

} // namespace
