// SPDX-License-Identifier: MIT
// The input as the packets of one audio stream: the first byte picks the
// container (bit 0: DVD-Audio), the order of DVD-Audio groups (bit 1) and
// the coding the extractor takes the stream for (bits 2-4: LPCM, AC-3,
// DTS, MPEG, MLP), then each packet is a BE16 length followed by that many
// payload bytes (from the sub-stream id; a length past the input takes
// what is left).
//
// First the unpacker alone: each packet is parsed; a good one starts the
// unpacker or, when its format differs, starts it again, and its audio
// bytes are unpacked into buffers of exactly the room the unpacker
// promises; a damaged one drops the waiting bytes and fills its share with
// silence. Then the same packets through the extractor, each into buffers
// of exactly the room it promises, restarting at a change of format.
#include <cstdlib>
#include <cstring>

#include "audio/extract.hpp"
#include "fuzz_common.hpp"
#include "lpcm/lpcm.hpp"

namespace {

// Heap copies of exact size, so that ASan sees any byte read or written
// past them.
struct Exact {
  explicit Exact(size_t n) : p(static_cast<uint8_t *>(std::malloc(n == 0 ? 1 : n))), size(n) {}
  Exact(const Exact &) = delete;
  Exact &operator=(const Exact &) = delete;
  ~Exact() { std::free(p); }
  uint8_t *p;
  size_t size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace zuru::lpcm;
  if (size < 1)
    return 0;
  const Container container = (data[0] & 1) != 0 ? Container::audio : Container::video;
  const bool second_first = (data[0] & 2) == 0;
  Unpacker u;
  size_t at = 1;
  while (at + 2 <= size) {
    size_t n = size_t{data[at]} << 8 | data[at + 1];
    at += 2;
    if (n > size - at)
      n = size - at;
    Exact packet(n);
    if (n != 0)
      std::memcpy(packet.p, data + at, n);
    at += n;
    Header h;
    const Status s = parse(container, n == 0 ? nullptr : packet.p, n, h);
    if (s != Status::ok) {
      if (!u.started())
        continue;
      u.drop_pending();
      const size_t audio = n > u.header().audio_at ? n - u.header().audio_at : 0;
      const size_t periods = u.periods_in(audio);
      Exact a(periods * u.period_bytes(0)), b(periods * u.period_bytes(1));
      uint8_t *out[2] = {a.p, b.p};
      u.silence(periods, out);
      continue;
    }
    if (!u.started() || !same_format(h, u.header()))
      if (!u.start(h, second_first))
        continue;
    const size_t audio = n - h.audio_at;
    Exact a(max_output(audio)), b(max_output(audio));
    uint8_t *out[2] = {a.p, b.p};
    const size_t periods = u.push(packet.p + h.audio_at, audio, out);
    if (periods * u.period_bytes(0) > a.size || periods * u.period_bytes(1) > b.size)
      std::abort();
  }
  zuru::audio::Coding codings[] = {zuru::audio::Coding::lpcm, zuru::audio::Coding::ac3,
                                   zuru::audio::Coding::dts, zuru::audio::Coding::mpeg,
                                   zuru::audio::Coding::mlp};
  zuru::audio::Extractor x;
  x.start(container, codings[(data[0] >> 2 & 7) % 5]);
  for (at = 1; at + 2 <= size;) {
    size_t n = size_t{data[at]} << 8 | data[at + 1];
    at += 2;
    if (n > size - at)
      n = size - at;
    Exact packet(n);
    if (n != 0)
      std::memcpy(packet.p, data + at, n);
    at += n;
    const size_t room = x.room(n);
    Exact a(room), b(room);
    uint8_t *out[2] = {a.p, b.p};
    size_t produced = 0;
    zuru::audio::Fed f = x.feed(n == 0 ? nullptr : packet.p, n, true, 0, out, &produced);
    if (f == zuru::audio::Fed::format_changed) {
      x.restart();
      f = x.feed(packet.p, n, true, 0, out, &produced);
    }
    if (f == zuru::audio::Fed::unsupported)
      break;
    const size_t bytes = x.coding() == zuru::audio::Coding::lpcm
                             ? produced * (x.has_format() ? x.unpacker().period_bytes(0) : 0)
                             : produced;
    if (bytes > room)
      std::abort();
  }
  return 0;
}
