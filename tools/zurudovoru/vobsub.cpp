// SPDX-License-Identifier: MIT
#include "vobsub.hpp"

#include <cinttypes>
#include <cstdio>

namespace inspector {

namespace {

// Every pack is filled to exactly this size, so the offsets in a sub file made only of these packs
// are multiples of 2048.
constexpr size_t kPack = 2048;
constexpr size_t kPackHeader = 14;
// PES header of a fragment: start code, stream, length, flags, header
// length; then the PTS (first fragment only) and the sub-stream byte.
constexpr size_t kPesHeader = 9;
// Must equal the number of bytes pts_bytes appends: the fragment's room and the PES header length
// are both computed from it.
constexpr size_t kPts = 5;
constexpr size_t kPadding = 6; // the smallest padding packet

// Overwrites two bytes already in `b`, high byte first, and keeps only the low 16 bits of `v`.
void put16(std::vector<uint8_t> &b, size_t at, size_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// Spreads the 33-bit clock over bytes 4 to 8 around the marker bits: bits 32-30 and 29-28, then
// 27-20, 19-15 and 14-13, 12-5, and 4-0. The clock extension stays 0.
void pack_header(std::vector<uint8_t> &b, uint64_t scr) {
  scr &= (uint64_t{1} << 33) - 1;
  const uint8_t h[kPackHeader] = {
      0x00,
      0x00,
      0x01,
      0xba,
      static_cast<uint8_t>(0x44 | ((scr >> 27) & 0x38) | ((scr >> 28) & 0x03)),
      static_cast<uint8_t>(scr >> 20),
      static_cast<uint8_t>(((scr >> 12) & 0xf8) | 0x04 | ((scr >> 13) & 0x03)),
      static_cast<uint8_t>(scr >> 5),
      static_cast<uint8_t>(((scr << 3) & 0xf8) | 0x04),
      0x01,
      0x01, // program_mux_rate 25200 (10.08 Mbit/s), marker bits
      0x89,
      0xc3,
      0xf8, // no pack stuffing
  };
  b.insert(b.end(), h, h + kPackHeader);
}

// Splits the 33 bits as 3, 8, 7, 8 and 7; the first, third and fifth bytes end in a marker bit.
// The leading 0x2 nibble says that a PTS comes without a DTS, matching the 0x80 flag set in
// vobsub_packs.
void pts_bytes(std::vector<uint8_t> &b, uint64_t pts) {
  pts &= (uint64_t{1} << 33) - 1;
  b.push_back(static_cast<uint8_t>(0x21 | ((pts >> 29) & 0x0e)));
  b.push_back(static_cast<uint8_t>(pts >> 22));
  b.push_back(static_cast<uint8_t>(((pts >> 14) & 0xfe) | 1));
  b.push_back(static_cast<uint8_t>(pts >> 7));
  b.push_back(static_cast<uint8_t>(((pts << 1) & 0xfe) | 1));
}

// The BT.601 studio-range factors in 10-bit fixed point, each rounded to
// the nearest: 255/219 (luma), 1.402, 0.34414, 0.71414 and 1.772, each
// times 255/224 (chroma).
constexpr int kLuma = 1192;
constexpr int kCrToR = 1634;
constexpr int kCbToG = 401;
constexpr int kCrToG = 832;
constexpr int kCbToB = 2066;

uint32_t clamp_byte(int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

} // namespace

// For 51 F0 5A: y is 65 * 1192 = 77480, cr 112 and cb -38. Red is 261000 >> 10 = 254, green 46 >>
// 10 = 0, and blue -516 >> 10 = -1, which the clamp lifts to 0.
uint32_t vobsub_rgb(uint32_t ycrcb) {
  const int y = (static_cast<int>((ycrcb >> 16) & 0xff) - 16) * kLuma;
  const int cr = static_cast<int>((ycrcb >> 8) & 0xff) - 128;
  const int cb = static_cast<int>(ycrcb & 0xff) - 128;
  constexpr int kHalf = 1 << 9;
  const int r = (y + kCrToR * cr + kHalf) >> 10;
  const int g = (y - kCbToG * cb - kCrToG * cr + kHalf) >> 10;
  const int b = (y + kCbToB * cb + kHalf) >> 10;
  return clamp_byte(r) << 16 | clamp_byte(g) << 8 | clamp_byte(b);
}

std::string vobsub_time(uint64_t ticks) {
  // Half a millisecond is 45 ticks: 44 ticks give 0 ms, 45 give 1 ms. Rounding before the split
  // lets a carry reach the seconds, minutes and hours.
  const uint64_t ms = (ticks + 45) / 90;
  char s[40];
  std::snprintf(s, sizeof s, "%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ":%03" PRIu64, ms / 3600000,
                ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return s;
}

// `unit` must not point into `out`, whose storage may move as it grows. All packs of a unit carry
// its PTS as their clock.
void vobsub_packs(std::vector<uint8_t> &out, int index, uint64_t pts, const uint8_t *unit,
                  size_t size) {
  size_t at = 0;
  bool first = true;
  // The body runs once even for a size of 0, giving one pack with a PTS and no data.
  do {
    const size_t start = out.size();
    pack_header(out, pts);
    const size_t header = kPesHeader + (first ? kPts : 0) + 1;
    // 2019 bytes in the first pack, 2024 in later ones. A 3000-byte unit is split into 2019 and
    // 981.
    const size_t room = kPack - kPackHeader - header;
    const size_t take = size - at < room ? size - at : room;
    size_t left = room - take;
    // A rest too small for a padding packet becomes PES stuffing.
    const size_t stuffing = left < kPadding ? left : 0;
    left -= stuffing;
    const size_t pes = out.size();
    out.insert(out.end(),
               {0x00, 0x00, 0x01, 0xbd, 0, 0, 0x81, static_cast<uint8_t>(first ? 0x80 : 0x00),
                static_cast<uint8_t>((first ? kPts : 0) + stuffing)});
    if (first)
      pts_bytes(out, pts);
    out.insert(out.end(), stuffing, 0xff);
    out.push_back(static_cast<uint8_t>(0x20 + (index & 0x1f)));
    out.insert(out.end(), unit + at, unit + at + take);
    // The length counts what follows its own field, hence the 6 bytes taken off; it is known only
    // once the fragment is in.
    put16(out, pes + 4, out.size() - pes - 6);
    if (left != 0) {
      out.insert(out.end(), {0x00, 0x00, 0x01, 0xbe, 0, 0});
      put16(out, out.size() - 2, left - kPadding);
      // Fills the padding packet's body up to the pack's end, counted from `start` because `out`
      // may already hold earlier packs.
      out.resize(start + kPack, 0xff);
    }
    at += take;
    first = false;
  } while (at < size);
}

// Entries are written in the order given, without sorting. A track's place in `tracks` must be the
// `index` its units had in vobsub_packs.
std::string vobsub_idx(const VobSubHeader &h, const std::vector<VobSubTrack> &tracks) {
  std::string s = "# VobSub index file, v7 (do not modify this line!)\n";
  char line[160];
  std::snprintf(line, sizeof line, "size: %dx%d\n", h.width, h.height);
  s += line;
  s += "org: 0, 0\nscale: 100%, 100%\nalpha: 100%\nsmooth: OFF\nfadein/out: 0, 0\n"
       "align: OFF at LEFT TOP\ntime offset: 0\n";
  s += h.forced_only ? "forced subs: ON\n" : "forced subs: OFF\n";
  s += "palette: ";
  for (int i = 0; i < 16; ++i) {
    std::snprintf(line, sizeof line, "%s%06x", i == 0 ? "" : ", ",
                  static_cast<unsigned>(h.palette[i] & 0xffffff));
    s += line;
  }
  s += "\ncustom colors: OFF, tridx: 0000, colors: 000000, 000000, 000000, 000000\n";
  s += "langidx: 0\n";
  for (size_t i = 0; i < tracks.size(); ++i) {
    const VobSubTrack &t = tracks[i];
    // Readers take the id up to a comma: only letters pass.
    bool letters = !t.language.empty();
    for (char c : t.language)
      letters = letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    // "EN" passes with its case kept; "e1" or an empty language becomes "und".
    const std::string lang = letters ? t.language : "und";
    s += "\n# " + lang + "\n";
    if (!t.comment.empty())
      s += "# " + t.comment + "\n";
    std::snprintf(line, sizeof line, "id: %s, index: %zu\n", lang.c_str(), i);
    s += line;
    for (const VobSubEntry &e : t.entries) {
      // The offset is hexadecimal, padded to nine digits: the fourth pack, at 6144, is 000001800.
      std::snprintf(line, sizeof line, "timestamp: %s, filepos: %09" PRIx64 "\n",
                    vobsub_time(e.ticks).c_str(), e.filepos);
      s += line;
    }
  }
  return s;
}

} // namespace inspector
