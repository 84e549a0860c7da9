// SPDX-License-Identifier: MIT
#include "support/ifo_builder.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "support/udf_image.hpp"

namespace zuru_test {

// ---- Canvas -------------------------------------------------------------

void IfoCanvas::reserve(size_t end) {
  // Only ever grows, and rounds up to whole blocks: an end of 2049 makes the file 4096 bytes.
  // Writes inside the current size leave a length set by resize() alone.
  if (end > data.size())
    data.resize((end + kBlock - 1) / kBlock * kBlock, 0);
}

IfoCanvas &IfoCanvas::put_u8(size_t offset, uint8_t v) { return put_bytes(offset, &v, 1); }

IfoCanvas &IfoCanvas::put_u16(size_t offset, uint16_t v) {
  // Shifting gives the high byte first whatever the host's byte order: 0x1234 is stored as 12 34.
  // The 32-bit and 64-bit writers split their value down to this one.
  const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  return put_bytes(offset, b, 2);
}

IfoCanvas &IfoCanvas::put_u32(size_t offset, uint32_t v) {
  return put_u16(offset, static_cast<uint16_t>(v >> 16))
      .put_u16(offset + 2, static_cast<uint16_t>(v));
}

IfoCanvas &IfoCanvas::put_u64(size_t offset, uint64_t v) {
  return put_u32(offset, static_cast<uint32_t>(v >> 32))
      .put_u32(offset + 4, static_cast<uint32_t>(v));
}

IfoCanvas &IfoCanvas::put_bytes(size_t offset, const uint8_t *bytes, size_t n) {
  // Growing may move the buffer, so `bytes` must not point into this canvas's own data.
  reserve(offset + n);
  for (size_t i = 0; i < n; ++i)
    data[offset + i] = bytes[i];
  return *this;
}

IfoCanvas &IfoCanvas::put_text(size_t offset, const std::string &text, size_t width) {
  std::vector<uint8_t> b(text.begin(), text.end());
  // No terminator is added: "DVDVIDEO-VMG" fills its 12 bytes exactly. A longer text is cut, which
  // keeps it out of the next field.
  if (width != 0)
    b.resize(width, 0);
  return put_bytes(offset, b);
}

// ---- Attribute records --------------------------------------------------

namespace {
// Packs fields most significant bit first.
template <size_t N> class BitPacker {
public:
  // Writes the low `width` bits of `value`, highest first, straight after the previous field.
  // Higher bits are dropped silently, so 8 in a 3-bit field becomes 0.
  BitPacker &put(unsigned width, uint32_t value) {
    // The test comes before the decrement, so the unsigned index handles bit 0 and then stops.
    for (unsigned i = width; i-- > 0; ++bit_) {
      if (bit_ >= N * 8)
        throw std::logic_error("attribute record overflow");
      if ((value >> i) & 1)
        out_[bit_ / 8] = static_cast<uint8_t>(out_[bit_ / 8] | (0x80 >> (bit_ % 8)));
    }
    return *this;
  }
  std::array<uint8_t, N> done() const {
    // Together with the overflow check in put, this makes the field widths add up to exactly N
    // bytes, so a forgotten or mistyped field throws instead of shifting the rest unnoticed.
    if (bit_ != N * 8)
      throw std::logic_error("attribute record not filled");
    return out_;
  }

private:
  std::array<uint8_t, N> out_{};
  size_t bit_ = 0;
};
} // namespace

uint16_t lang_code(const std::string &two) {
  // Any other length, the empty string included, gives code 0; "en" gives 0x656e.
  if (two.size() != 2)
    return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(two[0]) << 8 | static_cast<uint8_t>(two[1]));
}

// The order and widths of the calls are the on-disc layout and add up to 16 bits. The defaults
// pack as 01 01 00 11, then eight zero bits, giving 53 00.
std::array<uint8_t, 2> VideoAttr::bytes() const {
  return BitPacker<2>()
      .put(2, mpeg_version)
      .put(2, video_format)
      .put(2, display_aspect_ratio)
      .put(2, display_format)
      .put(1, ntsc_cc_1)
      .put(1, ntsc_cc_2)
      .put(1, unknown1)
      .put(1, unknown2)
      .put(2, picture_size)
      .put(1, letterboxed)
      .put(1, film_mode)
      .done();
}

// Sixty-four bits in on-disc order. ac3("en", 2) packs to 04 c1 65 6e and four zero bytes: 04 is
// lang_type 1, and c1 is quantization 3 with channel value 1.
std::array<uint8_t, 8> AudioAttr::bytes() const {
  return BitPacker<8>()
      .put(3, audio_format)
      .put(1, multichannel_extension)
      .put(2, lang_type)
      .put(2, application_mode)
      .put(2, quantization)
      .put(2, sample_frequency)
      .put(1, unknown1)
      .put(3, channels)
      .put(16, lang_code)
      .put(8, code_extension)
      .put(8, unknown2)
      .put(8, unknown3)
      .put(1, unknown4)
      .put(3, unknown5)
      .put(2, unknown6)
      .put(1, unknown7)
      .put(1, unknown8)
      .done();
}

AudioAttr AudioAttr::ac3(const std::string &lang, unsigned nr_channels) {
  AudioAttr a;
  a.quantization = 3; // AC-3 has no quantization: always 3
  // The record stores the count less one in three bits, so `nr_channels` must be 1 to 8; 0 would
  // wrap and be packed as 7.
  a.channels = nr_channels - 1;
  if (!lang.empty()) {
    a.lang_type = 1;
    // The qualifier is needed because the plain name would find the member lang_code, not the
    // function.
    a.lang_code = zuru_test::lang_code(lang);
  }
  return a;
}

std::array<uint8_t, 6> SubpAttr::bytes() const {
  return BitPacker<6>()
      .put(3, unknown1)
      .put(3, unknown2)
      .put(2, type)
      .put(8, unknown3)
      .put(16, lang_code)
      .put(8, code_extension)
      .put(8, unknown4)
      .done();
}

SubpAttr SubpAttr::lang(const std::string &l) {
  SubpAttr s;
  // The type is 1 whatever `l` holds, so an empty string still gives a language stream, with code
  // 0; AudioAttr::ac3 leaves lang_type at 0 in that case.
  s.type = 1;
  s.lang_code = zuru_test::lang_code(l);
  return s;
}

// Only the first five bytes hold bit fields; the other 19 are copied from zero6 as they are. The
// first put row fills bytes 0 and 1, and each later row fills one byte.
std::array<uint8_t, 24> MuAudioAttr::bytes() const {
  BitPacker<5> head;
  head.put(7, zero1).put(1, flag_1).put(7, zero2).put(1, flag_2);
  head.put(4, zero3).put(1, flag_3).put(1, flag_4).put(1, flag_5).put(1, flag_6);
  head.put(4, zero4).put(1, flag_7).put(1, flag_8).put(1, flag_9).put(1, flag_10);
  head.put(4, zero5).put(1, flag_11).put(1, flag_12).put(1, flag_13).put(1, flag_14);
  std::array<uint8_t, 24> out{};
  auto h = head.done();
  for (size_t i = 0; i < 5; ++i)
    out[i] = h[i];
  for (size_t i = 0; i < 19; ++i)
    out[5 + i] = zero6[i];
  return out;
}

// ---- Management tables --------------------------------------------------

void VmgiMat::write(IfoCanvas &c) const {
  // Offsets are absolute, and reserved areas are written too, so a byte that a test changes in a
  // zero_ member reaches the file, and any earlier canvas contents under the table are replaced.
  c.put_text(0x000, vmg_identifier, 12);
  c.put_u32(0x00C, vmg_last_sector);
  c.put_bytes(0x010, zero_1);
  c.put_u32(0x01C, vmgi_last_sector);
  c.put_u8(0x020, zero_2);
  c.put_u8(0x021, specification_version);
  c.put_u32(0x022, vmg_category);
  c.put_u16(0x026, vmg_nr_of_volumes);
  c.put_u16(0x028, vmg_this_volume_nr);
  c.put_u8(0x02A, disc_side);
  c.put_bytes(0x02B, zero_3);
  c.put_u16(0x03E, vmg_nr_of_title_sets);
  c.put_text(0x040, provider_identifier, 32);
  c.put_u64(0x060, vmg_pos_code);
  c.put_bytes(0x068, zero_4);
  c.put_u32(0x080, vmgi_last_byte);
  // This is a byte offset into the file, unlike the table fields from 0x0C0 on, which count
  // sectors. There 0 means that the table is absent, as ptl_mait is by default.
  c.put_u32(0x084, first_play_pgc);
  c.put_bytes(0x088, zero_5);
  c.put_u32(0x0C0, vmgm_vobs);
  c.put_u32(0x0C4, tt_srpt);
  c.put_u32(0x0C8, vmgm_pgci_ut);
  c.put_u32(0x0CC, ptl_mait);
  c.put_u32(0x0D0, vts_atrt);
  c.put_u32(0x0D4, txtdt_mgi);
  c.put_u32(0x0D8, vmgm_c_adt);
  c.put_u32(0x0DC, vmgm_vobu_admap);
  c.put_bytes(0x0E0, zero_6);
  c.put_bytes(0x100, vmgm_video_attr.bytes());
  c.put_u8(0x102, zero_7);
  c.put_u8(0x103, nr_of_vmgm_audio_streams);
  c.put_bytes(0x104, vmgm_audio_attr.bytes());
  c.put_bytes(0x10C, zero_8);
  c.put_bytes(0x144, zero_9);
  c.put_u8(0x155, nr_of_vmgm_subp_streams);
  c.put_bytes(0x156, vmgm_subp_attr.bytes());
  c.put_bytes(0x15C, zero_10);
  // Ties the last field to the declared size: 348 + 162 = 510. The other offsets are not checked,
  // so a changed array length needs its neighbours' offsets checked by hand.
  static_assert(0x15C + 162 == kSize);
}

void VtsiMat::write(IfoCanvas &c) const {
  c.put_text(0x000, vts_identifier, 12);
  c.put_u32(0x00C, vts_last_sector);
  c.put_bytes(0x010, zero_1);
  c.put_u32(0x01C, vtsi_last_sector);
  c.put_u8(0x020, zero_2);
  c.put_u8(0x021, specification_version);
  c.put_u32(0x022, vts_category);
  c.put_bytes(0x026, zero_3);
  c.put_bytes(0x028, zero_4);
  c.put_u8(0x02A, zero_5);
  c.put_bytes(0x02B, zero_6);
  c.put_bytes(0x03E, zero_7);
  c.put_bytes(0x040, zero_8);
  c.put_bytes(0x060, zero_9);
  c.put_bytes(0x068, zero_10);
  c.put_u32(0x080, vtsi_last_byte);
  c.put_bytes(0x084, zero_11);
  c.put_bytes(0x088, zero_12);
  c.put_u32(0x0C0, vtsm_vobs);
  c.put_u32(0x0C4, vtstt_vobs);
  c.put_u32(0x0C8, vts_ptt_srpt);
  c.put_u32(0x0CC, vts_pgcit);
  c.put_u32(0x0D0, vtsm_pgci_ut);
  c.put_u32(0x0D4, vts_tmapt);
  c.put_u32(0x0D8, vtsm_c_adt);
  c.put_u32(0x0DC, vtsm_vobu_admap);
  c.put_u32(0x0E0, vts_c_adt);
  c.put_u32(0x0E4, vts_vobu_admap);
  c.put_bytes(0x0E8, zero_13);
  c.put_bytes(0x100, vtsm_video_attr.bytes());
  c.put_u8(0x102, zero_14);
  c.put_u8(0x103, nr_of_vtsm_audio_streams);
  c.put_bytes(0x104, vtsm_audio_attr.bytes());
  c.put_bytes(0x10C, zero_15);
  c.put_bytes(0x144, zero_16);
  c.put_u8(0x155, nr_of_vtsm_subp_streams);
  c.put_bytes(0x156, vtsm_subp_attr.bytes());
  c.put_bytes(0x15C, zero_17);
  c.put_bytes(0x1FE, zero_18);
  c.put_bytes(0x200, vts_video_attr.bytes());
  c.put_u8(0x202, zero_19);
  c.put_u8(0x203, nr_of_vts_audio_streams);
  // All eight records are written whatever the stream count says, so a test can set a count that
  // disagrees with them. They end at 0x204 + 64 = 0x244, where zero_20 starts.
  for (size_t i = 0; i < 8; ++i)
    c.put_bytes(0x204 + 8 * i, vts_audio_attr[i].bytes());
  c.put_bytes(0x244, zero_20);
  c.put_u8(0x255, nr_of_vts_subp_streams);
  // Thirty-two records of 6 bytes take 192 bytes and end at 0x316, right at zero_21.
  for (size_t i = 0; i < 32; ++i)
    c.put_bytes(0x256 + 6 * i, vts_subp_attr[i].bytes());
  c.put_bytes(0x316, zero_21);
  for (size_t i = 0; i < 8; ++i)
    c.put_bytes(0x318 + 24 * i, vts_mu_audio_attr[i].bytes());
  static_assert(0x318 + 8 * 24 == kSize);
}

IfoCanvas vmgi_file(const VmgiMat &mat) {
  // Widening before the + 1 keeps a last sector of 0xffffffff from wrapping to zero blocks where
  // size_t has 64 bits. The cap of 64 blocks stops such a value from allocating a huge file, while
  // the field itself is written unchanged. The default of 5 gives 6 blocks.
  IfoCanvas c(std::min<size_t>(size_t{mat.vmgi_last_sector} + 1, 64));
  mat.write(c);
  return c;
}

IfoCanvas vtsi_file(const VtsiMat &mat) {
  // The same sizing as vmgi_file, so a last sector above 63 is larger than the file really is.
  IfoCanvas c(std::min<size_t>(size_t{mat.vtsi_last_sector} + 1, 64));
  mat.write(c);
  return c;
}

// ---- Copies on disc -----------------------------------------------------

void damage(std::vector<uint8_t> &file) {
  // One wrong byte is enough, as both identifiers start with 'D'. An empty vector stands for a
  // copy left off the disc and stays empty.
  if (!file.empty())
    file[0] = 'X';
}

std::string info_file_name(int title, bool backup, bool audio) {
  char name[32];
  const char *ext = backup ? "BUP" : "IFO";
  // Title 0 is the disc's manager and has no number in its name; title sets are padded to two
  // digits.
  if (title == 0)
    std::snprintf(name, sizeof name, "%s_TS.%s", audio ? "AUDIO" : "VIDEO", ext);
  else
    std::snprintf(name, sizeof name, "%cTS_%02d_0.%s", audio ? 'A' : 'V', title, ext);
  return name;
}

void write_info(const TempDir &dir, int title, const InfoPair &pair, bool audio) {
  const std::string folder = audio ? "AUDIO_TS/" : "VIDEO_TS/";
  // The folder is made even when both copies are empty, so a test can have a disc folder with no
  // information files in it.
  dir.mkdir(folder);
  if (!pair.ifo.empty())
    dir.write(folder + info_file_name(title, false, audio), pair.ifo);
  if (!pair.bup.empty())
    dir.write(folder + info_file_name(title, true, audio), pair.bup);
}

void add_info(UdfImage &image, int title, const InfoPair &pair, bool audio) {
  // Image paths start at the root with a slash, while write_info uses paths relative to its
  // directory.
  const std::string folder = audio ? "/AUDIO_TS/" : "/VIDEO_TS/";
  if (!pair.ifo.empty())
    image.add_file(folder + info_file_name(title, false, audio), pair.ifo);
  if (!pair.bup.empty())
    image.add_file(folder + info_file_name(title, true, audio), pair.bup);
}

} // namespace zuru_test
