// SPDX-License-Identifier: MIT
#include "spu/spu_unit.hpp"

#include <cstring>

#include "base/cursor.hpp"

namespace zuru::spu {

namespace {

// Header: size, then the sequence table's offset.
constexpr size_t kHeader = 4;
// A sequence's header: delay, next offset.
constexpr size_t kSequenceHeader = 4;

// Command codes.
constexpr uint8_t kCmdForcedStart = 0x00;
constexpr uint8_t kCmdStart = 0x01;
constexpr uint8_t kCmdStop = 0x02;
constexpr uint8_t kCmdColour = 0x03;
constexpr uint8_t kCmdContrast = 0x04;
constexpr uint8_t kCmdArea = 0x05;
constexpr uint8_t kCmdPixels = 0x06;
constexpr uint8_t kCmdChangeColour = 0x07;
constexpr uint8_t kCmdEnd = 0xff;

// Returns false so that a caller can record the fault and leave in one statement.
bool fail(Unit *u, Damage d, size_t at) {
  u->damage = d;
  u->damage_offset = static_cast<uint16_t>(at);
  return false;
}

// Four nibbles, most significant first: the values of pixels 3, 2, 1, 0.
void nibbles(uint16_t v, uint8_t out[4]) {
  // The lowest nibble goes to index 0: 0x1234 gives 4, 3, 2, 1.
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<uint8_t>((v >> (4 * i)) & 0xf);
}

// One command with its arguments: the sequence goes on, ends (0xFF), is
// left at an unknown command (whose arguments cannot be known), or runs
// past the unit.
enum class Step { next, end, left, past_end };

Step command(Cursor &c, Unit *u, Sequence &s) {
  const uint8_t code = c.u8();
  // The cursor's state tells a failed read, not the byte, since 0x00 is itself a command.
  if (!c.ok())
    return Step::past_end;
  switch (code) {
  case kCmdForcedStart:
    s.commands |= kForcedStart;
    break;
  case kCmdStart:
    s.commands |= kStart;
    break;
  case kCmdStop:
    s.commands |= kStop;
    break;
  case kCmdColour:
    nibbles(c.be16(), u->colour);
    s.commands |= kColour;
    break;
  case kCmdContrast:
    nibbles(c.be16(), u->contrast);
    s.commands |= kContrast;
    break;
  case kCmdArea: {
    // Each 24-bit word packs two 12-bit coordinates, the first in the high half: 0x0002cf gives x1
    // = 0 and x2 = 719.
    const uint32_t x = c.be24(), y = c.be24();
    u->x1 = static_cast<uint16_t>(x >> 12);
    u->x2 = static_cast<uint16_t>(x & 0xfff);
    u->y1 = static_cast<uint16_t>(y >> 12);
    u->y2 = static_cast<uint16_t>(y & 0xfff);
    s.commands |= kArea;
    break;
  }
  case kCmdPixels:
    u->field_offset[0] = c.be16();
    u->field_offset[1] = c.be16();
    s.commands |= kPixels;
    break;
  case kCmdChangeColour: {
    // Its size word counts itself: skip the parameters by it.
    const uint16_t n = c.be16();
    // A size below 2 would make n - 2u wrap to a huge skip. With n = 10, eight bytes are skipped
    // after the size word.
    if (n < 2)
      return Step::past_end;
    c.skip(n - 2u);
    s.commands |= kChangeColour;
    break;
  }
  case kCmdEnd:
    return Step::end;
  default:
    s.commands |= kUnknown;
    return Step::left;
  }
  // One check covers the arguments of the commands that break out of the switch.
  return c.ok() ? Step::next : Step::past_end;
}

// The sequence at `at`; false (with the unit's damage) when it runs past
// the unit.
bool sequence(Cursor unit_bytes, size_t at, Unit *u, Sequence &s) {
  Cursor c = unit_bytes.at(at);
  s.offset = static_cast<uint16_t>(at);
  s.delay = c.be16();
  s.next = c.be16();
  if (!c.ok())
    return fail(u, Damage::sequence_past_end, at);
  for (;;) {
    // Taken before the command is read, so that the damage offset points at the command that ran
    // out and not into its arguments.
    const size_t here = c.pos();
    switch (command(c, u, s)) {
    case Step::next:
      continue;
    case Step::end:
    // An unknown command is no damage: the chain can go on, because s.next was read from the
    // sequence's header before the commands.
    case Step::left:
      return true;
    case Step::past_end:
      return fail(u, Damage::sequence_past_end, here);
    }
  }
}

void note_display(Unit *u, int index) {
  const uint16_t cmds = u->sequences[index].commands;
  if ((cmds & kForcedStart) != 0)
    u->forced = true;
  // The start must be noted before the stop is tested, so that a stop in the start's own sequence
  // counts. With a stop in sequence 0, a start in 1 and a stop in 2, the stop is first 0 and then
  // becomes 2, because 0 lies before the start.
  if (u->start_sequence < 0 && (cmds & (kForcedStart | kStart)) != 0)
    u->start_sequence = index;
  // A stop before the display's start is replaced by the first one after it.
  if ((cmds & kStop) != 0 && (u->stop_sequence < 0 || u->stop_sequence < u->start_sequence))
    u->stop_sequence = index;
}

bool finish(Unit *u) {
  if (u->stop_sequence >= 0 && u->stop_sequence < u->start_sequence)
    u->stop_sequence = -1; // shown until the next unit replaces it
  return true;
}

} // namespace

const char *damage_text(Damage d) {
  switch (d) {
  case Damage::none:
    return "it is sound";
  case Damage::truncated:
    return "it is shorter than its size field says";
  case Damage::bad_size:
    return "its size field is smaller than its header";
  case Damage::control_offset:
    return "its control sequence table lies outside it";
  case Damage::sequence_past_end:
    return "a control sequence runs past its end";
  case Damage::chain_backwards:
    return "its control sequences loop";
  case Damage::too_many_sequences:
    return "it has more than 64 control sequences";
  }
  return "it is damaged";
}

int64_t Unit::start_ticks() const {
  // A delay of 100 gives 102400 ticks, about 1.14 seconds. The delay is taken as it stands, not
  // added to those of earlier sequences.
  return start_sequence < 0 ? -1 : int64_t{sequences[start_sequence].delay} * kDelayTicks;
}

int64_t Unit::stop_ticks() const {
  return stop_sequence < 0 ? -1 : int64_t{sequences[stop_sequence].delay} * kDelayTicks;
}

// Both edges belong to the area, hence the + 1: x1 = 0 and x2 = 719 make 720 pixels. A valid area
// is thus at least 1 wide, which leaves 0 free to mean none.
int Unit::width() const { return (set & kArea) != 0 && x2 >= x1 ? x2 - x1 + 1 : 0; }

int Unit::height() const { return (set & kArea) != 0 && y2 >= y1 ? y2 - y1 + 1 : 0; }

bool read_unit(const uint8_t *data, size_t size, Unit *u) {
  *u = Unit{};
  Cursor head(data, size);
  u->size = head.be16();
  u->control_offset = head.be16();
  if (!head.ok())
    return fail(u, Damage::truncated, 0);
  if (u->size < kHeader)
    return fail(u, Damage::bad_size, 0);
  u->oversized = u->size > kDecoderBuffer;
  if (u->size > size)
    return fail(u, Damage::truncated, size);
  const Cursor unit_bytes(data, u->size);
  size_t at = u->control_offset;
  // The size is at least 4 by now, so the subtraction cannot wrap. In a unit of 100 bytes the
  // offsets 4 to 96 pass, which leaves room for a sequence's four-byte header.
  if (at < kHeader || at > u->size - kSequenceHeader)
    return fail(u, Damage::control_offset, 2);
  for (;;) {
    // Checked before the array is indexed: index 64 would lie past its end.
    if (u->sequence_count == kMaxSequences)
      return fail(u, Damage::too_many_sequences, at);
    Sequence &s = u->sequences[u->sequence_count];
    const bool read = sequence(unit_bytes, at, u, s);
    // Merged and counted before the result is tested, so that a sequence that ran out is still
    // listed with the commands it gave.
    u->set |= s.commands;
    ++u->sequence_count;
    if (!read)
      return false;
    note_display(u, u->sequence_count - 1);
    // Equality is the regular end of the chain and a smaller offset is a loop. Otherwise the
    // offset grows with each step. The faults below point at at + 2, where the header holds the
    // next offset.
    if (s.next == at)
      return finish(u);
    if (s.next < at)
      return fail(u, Damage::chain_backwards, at + 2);
    if (s.next > u->size - kSequenceHeader)
      return fail(u, Damage::sequence_past_end, at + 2);
    at = s.next;
  }
}

const char *pixel_fault_text(PixelFault f) {
  switch (f) {
  case PixelFault::none:
    return "its pixels are sound";
  case PixelFault::no_area:
    return "it sets no display area";
  case PixelFault::no_pixels:
    return "it gives no pixel data";
  case PixelFault::bad_offset:
    return "its pixel data offsets lie outside it";
  case PixelFault::overrun:
    return "a run of its pixel data passes a line's end";
  case PixelFault::short_data:
    return "its pixel data end before the last line";
  case PixelFault::too_large:
    return "its picture is larger than the buffer";
  }
  return "its pixels are damaged";
}

namespace {

// Nibbles of one field, most significant first, bounded by the unit.
class Nibbles {
public:
  // Positions count nibbles, two to a byte, so byte 10 starts at position 20.
  Nibbles(const uint8_t *data, size_t end, size_t start)
      : data_(data), end_(end), pos_(start * 2) {}
  // The next nibble; 0 once the data are spent (`spent` tells).
  unsigned next() {
    if (pos_ >= end_ * 2) {
      spent_ = true;
      return 0;
    }
    const uint8_t b = data_[pos_ / 2];
    const unsigned v = (pos_ % 2 == 0) ? b >> 4 : b & 0xf;
    ++pos_;
    return v;
  }
  // Rounds up to a whole byte: position 5 becomes 6, and 6 stays.
  void align() { pos_ = (pos_ + 1) / 2 * 2; }
  bool spent() const { return spent_; }

private:
  const uint8_t *data_;
  size_t end_, pos_;
  bool spent_ = false;
};

// One code: a run (0 = to the line's end) and its colour.
unsigned code(Nibbles &n) {
  // A code has one to four nibbles, and its size tells its length: another nibble is added while
  // the value is below 4, then 0x10, then 0x40. The nibbles 0, 5, 2 grow from 0 to 0x05 to 0x52
  // and stop there: a run of 20 in colour 2. A first nibble of 7 stands alone: a run of 1 in
  // colour 3.
  unsigned v = n.next();
  for (unsigned threshold = 0x4; v < threshold && threshold <= 0x40; threshold <<= 2)
    v = v << 4 | n.next();
  return v;
}

// One line of `width` pixels into `row`; the first fault seen is kept in
// `fault`.
void line(Nibbles &n, uint8_t *row, int width, PixelFault &fault) {
  int x = 0;
  while (x < width) {
    const unsigned v = code(n);
    // A code cut off by the end of the data is discarded. The spent state stays set, so the
    // field's remaining lines also end here and are zeroed.
    if (n.spent()) {
      std::memset(row + x, 0, static_cast<size_t>(width - x));
      if (fault == PixelFault::none)
        fault = PixelFault::short_data;
      return;
    }
    const auto colour = static_cast<uint8_t>(v & 3);
    int run = static_cast<int>(v >> 2);
    // A run of 0 fills the line without a fault, while a run of 5 with 3 pixels left is cut to 3
    // and noted as an overrun. Either way the run is at least 1, so the loop moves on.
    if (run == 0 || run > width - x) {
      if (run != 0 && fault == PixelFault::none)
        fault = PixelFault::overrun;
      run = width - x;
    }
    std::memset(row + x, colour, static_cast<size_t>(run));
    x += run;
  }
  n.align();
}

} // namespace

PixelFault decode_pixels(const uint8_t *data, size_t size, const Unit &u, uint8_t *pixels,
                         size_t capacity) {
  const int w = u.width(), h = u.height();
  if (w == 0 || h == 0)
    return PixelFault::no_area;
  if ((u.set & kPixels) == 0)
    return PixelFault::no_pixels;
  // Checked before the first write, since the lines below are written without looking at capacity.
  if (size_t{static_cast<unsigned>(w)} * static_cast<unsigned>(h) > capacity)
    return PixelFault::too_large;
  // The unit's size field may differ from the bytes given, so the smaller of the two bounds the
  // reading.
  const size_t end = u.size < size ? u.size : size;
  PixelFault fault = PixelFault::none;
  for (int field = 0; field < 2; ++field) {
    const size_t start = u.field_offset[field];
    if (start < kHeader || start >= end)
      return PixelFault::bad_offset;
    Nibbles n(data, end, start);
    for (int y = field; y < h; y += 2)
      line(n, pixels + static_cast<size_t>(y) * static_cast<size_t>(w), w, fault);
  }
  return fault;
}

} // namespace zuru::spu
