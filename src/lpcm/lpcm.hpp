// SPDX-License-Identifier: MIT
// Linear PCM of DVD-Video title objects and DVD-Audio audio objects, from
// the payload of a private stream 1 packet to little-endian interleaved
// samples as a RIFF WAVE file holds them.
//
// A packet's payload starts with its sub-stream id (P below, offset 0).
//
// DVD-Video (ids 0xA0-0xA7), 7 header bytes:
//
//   P+1      audio frames whose first byte lies in this packet
//   P+2..3   first access unit pointer, BE16: the frame starts at P+3+value
//            (0: no frame starts here)
//   P+4      b7 emphasis, b6 mute, b[4:0] number of the first frame (mod 20)
//   P+5      b[7:6] quantization (16, 20, 24 bits), b[5:4] rate (48, 96 kHz;
//            2 and 3, read as 44.1 and 32 kHz by some decoders, never seen on
//            a disc, are refused), b[2:0] channels - 1
//   P+6      dynamic range control (0x80: unity)
//   P+7..    samples
//
// DVD-Audio (id 0xA0 in an AOB):
//
//   P+1      b[3:0] ISRC number      P+2   ISRC character
//   P+3      header length: bytes after it up to the samples, stuffing
//            included; the samples start at P+4+length
//   P+4..5   first access unit pointer, BE16: the unit starts at P+5+value
//            (value 0 naming the pointer's own last byte, as on DVD-Video)
//   P+6      b7 emphasis, b[3:0] downmix coefficient table
//   P+7      b[7:4] group 1, b[3:0] group 2 quantization (0 16, 1 20, 2 24
//            bits; 0xF no group 2)
//   P+8      b[7:4] group 1, b[3:0] group 2 rate (0 48, 1 96, 2 192, 8 44.1,
//            9 88.2, 0xA 176.4 kHz; 0xF no group 2)
//   P+9      b[3:0] multichannel type    P+10  b[4:0] channel assignment
//   P+11     dynamic range control       P+12.. stuffing (0-7 bytes)
//
// The samples start where the header length says; the pointer is only
// checked against the packet (one past its end is damage).
//
// Samples are big-endian two's complement. 16-bit samples travel as BE16
// in time-then-channel order. 20- and 24-bit samples travel in blocks of two
// sample periods: the top 16 bits of every sample of the block first (BE16,
// time then channel), then the low bits in the same order, one byte per
// sample at 24 bits, one nibble at 20 (the earlier sample in the high
// nibble). A DVD-Audio block holds two periods of each channel group, the
// second group's part first; 16-bit DVD-Audio groups also travel in such
// blocks. Blocks are not aligned to packets: the bytes of a block cut by a
// packet's end wait for the next packet of the stream.
//
// Output: 16-bit samples as 2 little-endian bytes, 20- and 24-bit ones as 3
// (20-bit values shifted up by 4, the low nibble zero, as a WAVE file with
// 24-bit containers and 20 valid bits holds them). DVD-Audio channels come
// out in the order of their speaker bits (front left, front right, centre,
// LFE, back left, back right, back centre), DVD-Video channels in stream
// order (their speakers are not recorded in the stream).
//
// Not decoded, reported as unsupported: 20-bit DVD-Audio groups and two
// DVD-Audio groups of different rates (no public description of their
// packing), DVD-Video rate codes 2 and 3.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuru::lpcm {

enum class Status : uint8_t {
  ok,
  truncated,           // the packet ends inside the header
  not_lpcm,            // the sub-stream id is no LPCM one
  bad_header_length,   // DVD-Audio header length too small or past the packet
  pointer_past_packet, // the first access unit pointer names a byte past the packet
  bad_quantization,    // a quantization code no disc uses
  bad_assignment,      // DVD-Audio channel assignment above 20
  unsupported_rate,    // a rate code outside those decoded, or two groups' rates differ
  unsupported_width,   // 20-bit DVD-Audio
  format_changed,      // the packet's format differs from the stream's so far
};

// One sentence fragment naming the status ("the first access unit pointer
// lies past the packet").
const char *status_text(Status s);

enum class Container : uint8_t { video, audio };

struct Group {
  uint8_t bits = 0;     // 16, 20 or 24
  uint8_t channels = 0; // 0: no such group
  uint32_t rate = 0;    // Hz
};

// The speaker bits of the WAVE channel mask.
enum Speaker : uint32_t {
  kFrontLeft = 0x1,
  kFrontRight = 0x2,
  kFrontCenter = 0x4,
  kLowFrequency = 0x8,
  kBackLeft = 0x10,
  kBackRight = 0x20,
  kBackCenter = 0x100,
};

struct Header {
  Container container = Container::video;
  uint8_t substream = 0;
  Group groups[2];
  uint8_t group_count = 0;  // 1, or 2 for DVD-Audio assignments with a second group
  uint8_t frames = 0;       // DVD-Video: frames beginning in the packet
  uint8_t frame_number = 0; // DVD-Video
  bool emphasis = false;
  bool mute = false;          // DVD-Video
  uint8_t drc = 0x80;         // dynamic range control byte
  uint8_t assignment = 0;     // DVD-Audio channel assignment 0-20
  uint8_t downmix = 0;        // DVD-Audio downmix table
  uint8_t isrc_number = 0;    // DVD-Audio
  uint8_t isrc_data = 0;      // DVD-Audio
  uint16_t access_unit = 0;   // the first access unit pointer as read
  size_t access_unit_at = 0;  // its position in the payload (0: none)
  size_t audio_at = 0;        // first sample byte in the payload
  uint8_t rate_code[2] = {};  // as read (DVD-Video: one)
  uint8_t quant_code[2] = {}; // as read
};

// Reads the header of a DVD-Video LPCM packet (payload from its sub-stream
// id) or of a DVD-Audio one. On any status but ok the header holds what
// could be read.
Status parse_video(const uint8_t *payload, size_t size, Header &h);
Status parse_audio(const uint8_t *payload, size_t size, Header &h);
// By the container.
Status parse(Container c, const uint8_t *payload, size_t size, Header &h);

// Whether two headers describe the same sample format (the fields a change
// of which starts a new segment: widths, rates, channels, assignment).
bool same_format(const Header &a, const Header &b);

// Where a DVD-Audio block's groups stand: discs store the second channel
// group first. The unpacker takes the order as a parameter so that both
// readings can be tested; this is the one the library uses.
constexpr bool kSecondGroupFirst = true;

// What an output stream holds: its channels in output order, their speaker
// mask and their stream positions.
struct Layout {
  uint8_t channels = 0;
  uint8_t bits = 0;           // 16, 20 or 24 (valid bits)
  uint8_t container_bits = 0; // 16 or 24
  uint32_t rate = 0;
  uint32_t mask = 0;        // WAVE channel mask (0: positions unknown)
  uint8_t source[8] = {};   // output channel i is channel source[i] of its group (stream order)
  uint32_t speaker[8] = {}; // speaker bit of output channel i (0: unknown)
};

// The largest output of push() for n input bytes, per output.
constexpr size_t max_output(size_t n) { return n + n / 4 + 64; }

// Turns the audio bytes of one LPCM stream into little-endian PCM.
//
// start() takes the stream's format from a packet's header; push() then
// decodes the audio bytes of each packet in stream order, carrying the
// bytes of a block that a packet cut into the next push. With two DVD-Audio
// groups of the same width and rate the output is one stream of all
// channels; with widths that differ it is two, one per group (split()).
class Unpacker {
public:
  // False (and nothing started) for a header that is not ok to decode.
  bool start(const Header &h, bool second_group_first = kSecondGroupFirst);
  bool started() const { return started_; }
  // True when the groups go to two outputs.
  bool split() const { return outputs_ == 2; }
  int outputs() const { return outputs_; }
  const Layout &layout(int output) const { return layout_[output]; }
  const Header &header() const { return header_; }

  // Decodes n bytes; writes whole sample periods to out[0] (and out[1]
  // when split), each of room max_output(n). Returns the number of sample
  // periods written to each output (the same for both).
  size_t push(const uint8_t *data, size_t n, uint8_t *const out[2]);
  // Bytes waiting for the rest of their block.
  size_t pending() const { return pending_; }
  // Drops the waiting bytes (a packet is lost); returns how many.
  size_t drop_pending();
  // Sample periods that n input bytes of this format carry (whole blocks).
  size_t periods_in(size_t n) const;
  // Writes `periods` sample periods of silence to each output (room:
  // periods * the output's bytes per period). Returns periods.
  size_t silence(size_t periods, uint8_t *const out[2]) const;
  // Output bytes per sample period.
  size_t period_bytes(int output) const { return out_period_[output]; }
  // Input bytes per block and sample periods per block.
  size_t block_bytes() const { return block_; }
  size_t block_periods() const { return periods_; }

private:
  size_t decode_block(const uint8_t *in, uint8_t *const out[2]) const;
  void lay_out(int output);

  Header header_;
  Layout layout_[2];
  bool started_ = false;
  bool second_first_ = kSecondGroupFirst;
  int outputs_ = 1;
  size_t block_ = 0, periods_ = 0;
  size_t out_period_[2] = {};
  // Per group: channels, bits, offset of its part in a block, and where its
  // channels go (output index and byte position inside the output period).
  struct Part {
    uint8_t channels = 0, bits = 0;
    size_t offset = 0;
    uint8_t output = 0;
    size_t out_pos[8] = {};
    uint8_t samples = 0;   // in a block: channels x periods
    uint16_t dst[16] = {}; // where sample k of a block goes in the block's output
  } part_[2];
  uint8_t pending_buf_[64] = {};
  size_t pending_ = 0;
};

} // namespace zuru::lpcm
