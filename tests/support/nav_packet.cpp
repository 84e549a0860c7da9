// SPDX-License-Identifier: MIT
#include "support/nav_packet.hpp"

namespace zuru_test {

// Turns PCI and DSI records into navigation pack bytes, and finds the two payloads again in a
// finished pack. The encoders push fields one after another through a BitWriter, so a field's
// place follows from the widths of those before it: the order of the put calls is the format.
// nav_pack writes the headers, then wraps the output of pci_bytes and dsi_bytes in one packet
// each. find_nav_packets works on raw bytes and shares no code with the writer, so each can check
// the other.
void BitWriter::put(uint32_t value, unsigned bits) {
  for (unsigned i = bits; i-- > 0;) {
    // A zero byte is started at each byte boundary, so only one bits need setting afterwards.
    // put(5, 3) on a fresh writer leaves 0xA0: bits 1, 0, 1 from the top, the other five still
    // zero.
    if (bits_ % 8 == 0)
      out_.push_back(0);
    if ((value >> i) & 1u)
      out_.back() = static_cast<uint8_t>(out_.back() | (0x80u >> (bits_ % 8)));
    ++bits_;
  }
}

void BitWriter::put_bytes(const uint8_t *bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    put(bytes[i], 8);
}

namespace {

// The 7 reserved bits and 25 single flags make exactly 32 bits. A flag added or dropped here would
// shift everything that follows in the PCI.
void put_uop(BitWriter &w, const uop_flags_t &u) {
  w.put(u.zero, 7);
  w.put(u.video_pres_mode_change, 1);
  w.put(u.karaoke_audio_pres_mode_change, 1);
  w.put(u.angle_change, 1);
  w.put(u.subpic_stream_change, 1);
  w.put(u.audio_stream_change, 1);
  w.put(u.pause_on, 1);
  w.put(u.still_off, 1);
  w.put(u.button_select_or_activate, 1);
  w.put(u.resume, 1);
  w.put(u.chapter_menu_call, 1);
  w.put(u.angle_menu_call, 1);
  w.put(u.audio_menu_call, 1);
  w.put(u.subpic_menu_call, 1);
  w.put(u.root_menu_call, 1);
  w.put(u.title_menu_call, 1);
  w.put(u.backward_scan, 1);
  w.put(u.forward_scan, 1);
  w.put(u.next_pg_search, 1);
  w.put(u.prev_or_top_pg_search, 1);
  w.put(u.time_or_chapter_search, 1);
  w.put(u.go_up, 1);
  w.put(u.stop, 1);
  w.put(u.title_play, 1);
  w.put(u.chapter_search_or_play, 1);
  w.put(u.title_or_time_play, 1);
}

void put_dtime(BitWriter &w, const dtime_t &t) {
  w.put(t.hour, 8);
  w.put(t.minute, 8);
  w.put(t.second, 8);
  w.put(t.frame_u, 8);
}

// The resize also cuts a longer vector, so the packet size stays fixed whatever was written
// before.
void pad_to(std::vector<uint8_t> &out, size_t size) { out.resize(size, 0); }

} // namespace

// The numbers beside the fields are byte offsets from the start of the PCI data. They are not
// checked at run time, so keep them in step when a width changes.
std::vector<uint8_t> pci_bytes(const pci_t &pci) {
  std::vector<uint8_t> out;
  BitWriter w(out);
  const pci_gi_t &gi = pci.pci_gi;
  w.put(gi.nv_pck_lbn, 32);                      // 0
  w.put(gi.vobu_cat, 16);                        // 4
  w.put(gi.zero1, 16);                           // 6
  put_uop(w, gi.vobu_uop_flags);                 // 8
  w.put(gi.vobu_s_ptm, 32);                      // 12
  w.put(gi.vobu_e_ptm, 32);                      // 16
  w.put(gi.vobu_se_e_ptm, 32);                   // 20
  put_dtime(w, gi.e_eltm);                       // 24
  w.put_bytes(gi.vobu_isrc, 32);                 // 28
  for (uint32_t a : pci.nsml_agli.nsml_agl_dsta) // 60
    w.put(a, 32);
  const hl_gi_t &hl = pci.hli.hl_gi;
  w.put(hl.hli_ss, 16);       // 96
  w.put(hl.hli_s_ptm, 32);    // 98
  w.put(hl.hli_e_ptm, 32);    // 102
  w.put(hl.btn_se_e_ptm, 32); // 106
  // From here to btngr3_dsp_ty the fields share two bytes: 2 + 2 + 1 + 3 bits, then 1 + 3 + 1 + 3.
  w.put(hl.zero1, 2);         // 110
  w.put(hl.btngr_ns, 2);
  w.put(hl.zero2, 1);
  w.put(hl.btngr1_dsp_ty, 3);
  w.put(hl.zero3, 1); // 111
  w.put(hl.btngr2_dsp_ty, 3);
  w.put(hl.zero4, 1);
  w.put(hl.btngr3_dsp_ty, 3);
  w.put(hl.btn_ofn, 8); // 112
  w.put(hl.btn_ns, 8);
  w.put(hl.nsl_btn_ns, 8);
  w.put(hl.zero5, 8);
  w.put(hl.fosl_btnn, 8);
  w.put(hl.foac_btnn, 8);
  for (const auto &row : pci.hli.btn_colit.btn_coli) { // 118
    w.put(row[0], 32);
    w.put(row[1], 32);
  }
  // One button takes 18 bytes: two coordinate groups of 24 bits, four neighbours of 8 bits with
  // their padding, and the 8 command bytes. The 36 buttons end at 142 + 36 * 18 = 790.
  for (const btni_t &b : pci.hli.btnit) { // 142 + 18 n
    w.put(b.btn_coln, 2);
    w.put(b.x_start, 10);
    w.put(b.zero1, 2);
    w.put(b.x_end, 10);
    w.put(b.auto_action_mode, 2);
    w.put(b.y_start, 10);
    w.put(b.zero2, 2);
    w.put(b.y_end, 10);
    w.put(b.zero3, 2);
    w.put(b.up, 6);
    w.put(b.zero4, 2);
    w.put(b.down, 6);
    w.put(b.zero5, 2);
    w.put(b.left, 6);
    w.put(b.zero6, 2);
    w.put(b.right, 6);
    w.put_bytes(b.cmd.bytes, COMMAND_DATA_SIZE);
  }
  pad_to(out, kPciDataBytes); // 790 onwards: not decoded
  return out;
}

std::vector<uint8_t> dsi_bytes(const dsi_t &dsi) {
  std::vector<uint8_t> out;
  BitWriter w(out);
  const dsi_gi_t &gi = dsi.dsi_gi;
  w.put(gi.nv_pck_scr, 32);     // 0
  w.put(gi.nv_pck_lbn, 32);     // 4
  w.put(gi.vobu_ea, 32);        // 8
  w.put(gi.vobu_1stref_ea, 32); // 12
  w.put(gi.vobu_2ndref_ea, 32); // 16
  w.put(gi.vobu_3rdref_ea, 32); // 20
  w.put(gi.vobu_vob_idn, 16);   // 24
  w.put(gi.zero1, 8);           // 26
  w.put(gi.vobu_c_idn, 8);      // 27
  put_dtime(w, gi.c_eltm);      // 28
  const sml_pbi_t &pb = dsi.sml_pbi;
  w.put(pb.category, 16);                     // 32
  w.put(pb.ilvu_ea, 32);                      // 34
  w.put(pb.nxt_ilvu_sa, 32);                  // 38
  w.put(pb.nxt_ilvu_size, 16);                // 42
  w.put(pb.vob_v_s_s_ptm, 32);                // 44
  w.put(pb.vob_v_e_e_ptm, 32);                // 48
  // Eight streams of 16 bytes lead from offset 52 to 180.
  for (const audio_gap_t &g : pb.audio_gap) { // 52 + 16 s
    w.put(g.stop_ptm1, 32);
    w.put(g.stop_ptm2, 32);
    w.put(g.gap_len1, 32);
    w.put(g.gap_len2, 32);
  }
  // Nine angles of 6 bytes lead from offset 180 to 234.
  for (const sml_agl_data_t &a : dsi.sml_agli.angle) { // 180 + 6 a
    w.put(a.address, 32);
    w.put(a.size, 16);
  }
  const vobu_sri_t &s = dsi.vobu_sri;
  w.put(s.next_video, 32);      // 234
  for (uint32_t p : s.fwd_vobu) // 238
    w.put(p, 32);
  w.put(s.next_vobu, 32);       // 314
  w.put(s.prev_vobu, 32);       // 318
  for (uint32_t p : s.bwd_vobu) // 322
    w.put(p, 32);
  w.put(s.prev_video, 32);                // 398
  for (uint16_t a : dsi.synci.audio_sync) // 402
    w.put(a, 16);
  for (uint32_t p : dsi.synci.subp_sync) // 418
    w.put(p, 32);
  pad_to(out, kDsiDataBytes); // 546 onwards: not decoded
  return out;
}

std::vector<uint8_t> nav_pack(const pci_t &pci, const dsi_t &dsi, const NavPackHeader &h) {
  std::vector<uint8_t> out;
  BitWriter w(out);
  // Pack header (14 bytes, no stuffing).
  w.put(0x000001BA, 32);
  w.put(1, 2); // '01': MPEG-2
  // The 33-bit SCR base is cut into 3, 15 and 15 bits, each followed by a marker bit. A base of
  // 90000 gives 0, 2 and 24464, as 2 * 32768 + 24464 = 90000.
  w.put(static_cast<uint32_t>(h.scr_base >> 30) & 7, 3);
  w.put(1, 1);
  w.put(static_cast<uint32_t>(h.scr_base >> 15) & 0x7FFF, 15);
  w.put(1, 1);
  w.put(static_cast<uint32_t>(h.scr_base) & 0x7FFF, 15);
  w.put(1, 1);
  w.put(h.scr_ext, 9);
  w.put(1, 1);
  w.put(h.mux_rate, 22);
  w.put(3, 2);    // two marker bits
  w.put(0x1F, 5); // reserved
  w.put(0, 3);    // pack_stuffing_length
  // System header (24 bytes): bounds, then one entry per stream class.
  w.put(0x000001BB, 32);
  // Bytes after this length field: 6 of bounds and flags, then four entries of 3 bytes. A change
  // to the entries table must change it too.
  w.put(18, 16);
  w.put(1, 1);
  w.put(h.mux_rate, 22); // rate_bound
  w.put(1, 1);
  w.put(1, 6); // audio_bound
  w.put(0, 1); // fixed_flag
  w.put(0, 1); // CSPS_flag
  w.put(1, 1); // system_audio_lock_flag
  w.put(1, 1); // system_video_lock_flag
  w.put(1, 1);
  w.put(1, 5); // video_bound
  w.put(1, 1); // packet_rate_restriction_flag
  w.put(0x7F, 7);
  const struct {
    uint8_t id;
    uint8_t scale;
    uint16_t size;
  } entries[] = {{0xB9, 1, 232}, {0xB8, 0, 32}, {0xBD, 1, 58}, {0xBF, 1, 2}};
  for (const auto &e : entries) {
    w.put(e.id, 8);
    w.put(3, 2);
    w.put(e.scale, 1);
    w.put(e.size, 13);
  }
  // The two private stream 2 packets.
  const std::vector<uint8_t> p = pci_bytes(pci);
  const std::vector<uint8_t> d = dsi_bytes(dsi);
  w.put(0x000001BF, 32);
  // The length includes the sub-stream number written next, hence the + 1: 980 here and 1018 for
  // the DSI.
  w.put(static_cast<uint32_t>(p.size() + 1), 16);
  w.put(0x00, 8);
  w.put_bytes(p.data(), p.size());
  w.put(0x000001BF, 32);
  w.put(static_cast<uint32_t>(d.size() + 1), 16);
  w.put(0x01, 8);
  w.put_bytes(d.data(), d.size());
  return out; // 14 + 24 + 6 + 980 + 6 + 1018 = 2048
}

bool find_nav_packets(const uint8_t *b, size_t size, NavPacketSpans &out) {
  // The size test comes first, so no byte past the block is read; it also covers the stream id at
  // pos + 3.
  auto start_code = [&](size_t pos) {
    return pos + 4 <= size && b[pos] == 0 && b[pos + 1] == 0 && b[pos + 2] == 1;
  };
  // Pack header: start code, then '01' and the SCR (6 bytes), the mux rate
  // (3 bytes), and 5 reserved bits with the 3-bit stuffing length.
  if (size < 14 || !start_code(0) || b[3] != 0xBA || (b[4] >> 6) != 1)
    return false;
  // A block that fails the header test leaves out untouched, but a later failure can leave it
  // partly filled. Use it only after a true result.
  out = NavPacketSpans{};
  // The shifts step over the marker bits, bit 2 of b[4], b[6] and b[8]. For a base of 90000, b[6]
  // >> 3 is 2, b[6] & 3 is 2, b[7] is 252 and b[8] >> 3 is 16: 65536 + 16384 + 8064 + 16.
  out.scr_base = static_cast<uint64_t>((b[4] >> 3) & 7) << 30 |
                 static_cast<uint64_t>(b[4] & 3) << 28 | static_cast<uint64_t>(b[5]) << 20 |
                 static_cast<uint64_t>(b[6] >> 3) << 15 | static_cast<uint64_t>(b[6] & 3) << 13 |
                 static_cast<uint64_t>(b[7]) << 5 | static_cast<uint64_t>(b[8] >> 3);
  // Skips 0 to 7 stuffing bytes. This may pass the end of a 14-byte block, in which case the loop
  // does not run.
  size_t pos = 14 + (b[13] & 7);
  // Packets: start code, stream id, 16-bit length, payload.
  bool system = false, pci = false, dsi = false;
  while (pos + 6 <= size && start_code(pos)) {
    const uint8_t id = b[pos + 3];
    if (id == 0xBA || id == 0xB9) // next pack, end of program stream
      break;
    const size_t len = static_cast<size_t>(b[pos + 4]) << 8 | b[pos + 5];
    const size_t data = pos + 6;
    // A packet that claims more bytes than the block holds rejects the whole block, even when both
    // payloads were already found.
    if (data + len > size)
      return false;
    if (id == 0xBB) {
      system = true;
    } else if (id == 0xBF && len >= 1 && system) {
      // The first PCI after a system header counts, and the first DSI after that PCI; repeats and
      // a DSI that comes too early are passed over. The len >= 1 test above keeps this byte inside
      // the packet and len - 1 from wrapping.
      if (b[data] == 0x00 && !pci) {
        pci = true;
        out.pci_offset = data + 1;
        out.pci_size = len - 1;
      } else if (b[data] == 0x01 && pci && !dsi) {
        dsi = true;
        out.dsi_offset = data + 1;
        out.dsi_size = len - 1;
      }
    }
    // Moves on by at least the 6 header bytes, so the loop ends even on zero-length packets.
    pos = data + len;
  }
  return system && pci && dsi;
}

} // namespace zuru_test
