// SPDX-License-Identifier: MIT
// The navigation machine on a directory disc made from the input:
//
//   byte 0         n, the number of commands of the command table
//   8 x n bytes    the command table (cut to what the input holds)
//   the rest       VIDEO_TS.IFO, up to the first "DVDVIDEO-VTS" after its
//                  start, where VTS_01_0.IFO begins; that file runs up to
//                  the first pack start code 00 00 01 BA at a block
//                  boundary of it, where the menu objects begin (written as
//                  VIDEO_TS.VOB and VTS_01_0.VOB)
//
// With n > 0 the command table becomes the pre commands of a first-play
// chain appended to VIDEO_TS.IFO, which the management table is made to
// point at; with n = 0 the disc's own first-play chain runs. The disc is
// then played to a small step limit (with two scripted presses, on past
// the first title), every command of the table disassembled, and the
// buttons of the first menu block read through the C API.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "alloc_bound.hpp"
#include "fuzz_common.hpp"

namespace {

constexpr size_t kBlockStep = 2048;

const char *const kNames[] = {"VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VTS_01_0.IFO",
                              "VIDEO_TS/VIDEO_TS.VOB", "VIDEO_TS/VTS_01_0.VOB", nullptr};
const char *const kFolders[] = {"VIDEO_TS", nullptr};
zuru_fuzz::ScratchTree g_tree{"vm", kFolders, kNames, {}};

size_t find(const uint8_t *p, size_t n, size_t from, const char *id, size_t len, size_t step) {
  for (size_t i = from; i + len <= n; i += step)
    if (std::memcmp(p + i, id, len) == 0)
      return i;
  return n;
}

void put16(std::vector<uint8_t> &b, size_t at, unsigned v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// A first-play chain of `n` pre commands, no cells: the 236-byte header
// with the command table's offset at byte 228, then the table.
std::vector<uint8_t> first_play_chain(const uint8_t *cmds, size_t n) {
  std::vector<uint8_t> b(236 + 8 + 8 * n, 0);
  put16(b, 228, 236);
  put16(b, 236, static_cast<unsigned>(n));
  put16(b, 242, static_cast<unsigned>(8 + 8 * n - 1));
  std::memcpy(b.data() + 244, cmds, 8 * n);
  return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zuru_fuzz::silence_output();
  if (size < 1)
    return 0;
  size_t n = data[0];
  const uint8_t *cmds = data + 1;
  if (n * 8 > size - 1)
    n = (size - 1) / 8;
  const uint8_t *body = cmds + 8 * n;
  const size_t rest = size - 1 - 8 * n;

  const size_t vts = find(body, rest, 1, "DVDVIDEO-VTS", 12, 1);
  const size_t vob =
      vts < rest ? vts + find(body + vts, rest - vts, kBlockStep, "\0\0\1\xBA", 4, kBlockStep)
                 : rest;
  std::vector<uint8_t> vmg(body, body + vts);
  if (n > 0 && vmg.size() >= 0x88) {
    const size_t at = (vmg.size() + 3) & ~size_t{3};
    vmg.resize(at);
    const std::vector<uint8_t> chain = first_play_chain(cmds, n);
    vmg.insert(vmg.end(), chain.begin(), chain.end());
    vmg[0x84] = static_cast<uint8_t>(at >> 24);
    vmg[0x85] = static_cast<uint8_t>(at >> 16);
    vmg[0x86] = static_cast<uint8_t>(at >> 8);
    vmg[0x87] = static_cast<uint8_t>(at);
  }

  const std::string &dir = zuru_fuzz::scratch_dir(g_tree);
  zuru_fuzz::scratch_clear(g_tree);
  zuru_fuzz::write_file(dir + "/" + kNames[0], vmg.data(), vmg.size());
  if (vts < rest)
    zuru_fuzz::write_file(dir + "/" + kNames[1], body + vts, (vob < rest ? vob : rest) - vts);
  if (vob < rest) {
    zuru_fuzz::write_file(dir + "/" + kNames[2], body + vob, rest - vob);
    zuru_fuzz::write_file(dir + "/" + kNames[3], body + vob, rest - vob);
  }

  for (size_t i = 0; i < n; ++i) {
    cmd_t c;
    std::memcpy(c.bytes, cmds + 8 * i, 8);
    char text[96];
    zurudovoru_cmd_disassemble(&c, text, sizeof(text));
    // The target accessors decode the same bytes; a kind out of range
    // would be a decoding fault.
    const int transfer = zurudovoru_cmd_transfer(&c);
    if (transfer < ZURUDOVORU_XFER_NONE || transfer > ZURUDOVORU_XFER_VMG_PGC)
      __builtin_trap();
    (void)(zurudovoru_cmd_target_pgc(&c) + zurudovoru_cmd_target_title(&c) +
           zurudovoru_cmd_target_chapter(&c) + zurudovoru_cmd_target_title_set(&c) +
           zurudovoru_cmd_target_menu(&c) + zurudovoru_cmd_is_call(&c));
  }

  // No file of the disc is longer than the input and the chain added to
  // the manager: neither may a single allocation be (alloc_bound.hpp).
  zuru_fuzz::start_allocation_watch();
  dvd_disc_t *disc = DVDOpen2(nullptr, &zuru_fuzz::kQuiet, dir.c_str());
  if (disc == nullptr)
    return 0;
  zurudovoru_play_options_t *options = zurudovoru_play_options_new();
  zurudovoru_play_options_set_step_limit(options, 3000);
  zurudovoru_play_options_set_title_limit(options, 3);
  zurudovoru_play_options_add_press(options, 2);
  zurudovoru_play_options_add_press(options, 1);
  zurudovoru_play_t *play = zurudovoru_play(disc, options);
  // Every accessor of every step.
  for (size_t i = 0; i < zurudovoru_play_step_count(play); ++i) {
    const zurudovoru_play_step_t *s = zurudovoru_play_step(play, i);
    for (size_t k = 0; k < zurudovoru_play_step_change_count(s); ++k)
      zurudovoru_play_step_change(s, k, nullptr, nullptr, nullptr);
    if (zurudovoru_play_step_reason(s) == nullptr)
      std::abort();
  }
  zurudovoru_play_free(play);
  zurudovoru_play_options_free(options);
  cmd_t buttons[36];
  zurudovoru_menu_buttons(disc, 0, 0, buttons, 36);
  zurudovoru_menu_buttons(disc, 1, 0, buttons, 36);
  DVDClose(disc);
  zuru_fuzz::check_allocation_bound(vmg.size() > size ? vmg.size() : size);
  return 0;
}
