// SPDX-License-Identifier: MIT
#include "support/pes_pack.hpp"

#include <stdexcept>
#include <utility>

namespace zuru_test {

namespace {

// Builds program stream packs as byte vectors that grow at the end. data_pack starts from
// pack_header, appends what pes_packet makes of each spec, and closes the block with a padding
// packet made by that same function. A packet's body is finished before its start code and length
// are written, because the length is taken from the body's real size.
constexpr size_t kBlock = 2048;

void put16(std::vector<uint8_t> &out, size_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

} // namespace

void append(std::vector<uint8_t> &out, const std::vector<uint8_t> &bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The 33 bits go out as groups of 3, 15 and 15, each closed by a marker bit of 1. With prefix 2,
// 90000 gives 21 00 05 BF 21.
void put_timestamp(std::vector<uint8_t> &out, unsigned prefix, uint64_t ts) {
  out.push_back(static_cast<uint8_t>(prefix << 4 | (ts >> 30 & 7) << 1 | 1));
  out.push_back(static_cast<uint8_t>(ts >> 22));
  out.push_back(static_cast<uint8_t>((ts >> 15 & 0x7F) << 1 | 1));
  out.push_back(static_cast<uint8_t>(ts >> 7));
  out.push_back(static_cast<uint8_t>((ts & 0x7F) << 1 | 1));
}

PesSpec private1(uint8_t substream, std::vector<uint8_t> data, std::optional<uint64_t> pts) {
  PesSpec p;
  p.stream_id = 0xBD;
  data.insert(data.begin(), substream);
  p.payload = std::move(data);
  p.pts = pts;
  return p;
}

std::vector<uint8_t> pack_header(uint64_t scr, unsigned stuffing) {
  std::vector<uint8_t> out = {0x00, 0x00, 0x01, 0xBA};
  out.push_back(static_cast<uint8_t>(0x44 | (scr >> 30 & 7) << 3 | (scr >> 28 & 3)));
  out.push_back(static_cast<uint8_t>(scr >> 20));
  out.push_back(static_cast<uint8_t>((scr >> 15 & 0x1F) << 3 | 4 | (scr >> 13 & 3)));
  out.push_back(static_cast<uint8_t>(scr >> 5));
  out.push_back(static_cast<uint8_t>((scr & 0x1F) << 3 | 4)); // extension 0
  out.push_back(0x01);
  out.insert(out.end(), {0x01, 0x89, 0xC3}); // mux rate 25200, markers
  // The same masked count goes into the field and the fill, so the two agree; 8 would give 0 for
  // both.
  out.push_back(static_cast<uint8_t>(0xF8 | (stuffing & 7)));
  out.insert(out.end(), stuffing & 7, 0xFF);
  return out;
}

std::vector<uint8_t> system_header() {
  return {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x04, 0xE1, 0x7F,
          0xB9, 0xE0, 0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
}

std::vector<uint8_t> pes_packet(const PesSpec &p) {
  const bool header = p.pes_header.value_or(p.stream_id != 0xBE && p.stream_id != 0xBF);
  std::vector<uint8_t> body;
  if (header) {
    std::vector<uint8_t> fields;
    unsigned flags = 0;
    // A DTS without a PTS is not written: the flags stay 0.
    if (p.pts && p.dts) {
      flags = 3;
      put_timestamp(fields, 3, *p.pts);
      put_timestamp(fields, 1, *p.dts);
    } else if (p.pts) {
      flags = 2;
      put_timestamp(fields, 2, *p.pts);
    }
    fields.insert(fields.end(), p.header_stuffing, 0xFF);
    body.push_back(static_cast<uint8_t>(0x80 | (p.scrambling & 3) << 4 | 0x01));
    body.push_back(static_cast<uint8_t>(flags << 6));
    // One byte counts timestamps and stuffing, so together they must stay within 255.
    body.push_back(static_cast<uint8_t>(fields.size()));
    append(body, fields);
  }
  append(body, p.payload);
  if (body.size() > 0xFFFF)
    throw std::length_error("PES packet longer than its length field");
  std::vector<uint8_t> out = {0x00, 0x00, 0x01, p.stream_id};
  put16(out, body.size());
  append(out, body);
  return out;
}

std::vector<uint8_t> data_pack(uint64_t scr_base, const std::vector<PesSpec> &packets) {
  std::vector<uint8_t> out = pack_header(scr_base);
  for (const PesSpec &p : packets)
    append(out, pes_packet(p));
  if (out.size() == kBlock)
    return out;
  // The padding packet costs 6 bytes before its payload: 2042 used bytes still fit with an empty
  // one, while 2043 to 2047 throw, as does anything past 2048.
  if (out.size() + 6 > kBlock)
    throw std::length_error("packets leave no room for the padding packet");
  PesSpec pad;
  pad.stream_id = 0xBE;
  pad.payload.assign(kBlock - out.size() - 6, 0xFF);
  append(out, pes_packet(pad));
  return out;
}

} // namespace zuru_test
