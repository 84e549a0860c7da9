// SPDX-License-Identifier: MIT
// The disassembler: the mnemonic form of every command type, invalid
// encodings, and the whole space of opcode prefixes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zurudovoru/vm.h"

namespace {

// Commands enter as strings of eight hex bytes, which parse turns into a command and text runs
// through the disassembler, so table rows can be compared with exact wording. The same byte
// strings then feed the accessors that tell where a command sends playback, and the last test
// checks those accessors against the disassembly on random commands. Both helpers hold
// expectations of their own: a malformed row, or a returned length that differs from the text,
// fails whichever test made the call. The random tests use fixed seeds, so a failure repeats on
// the next run.
cmd_t parse(const char *hex) {
  cmd_t c{};
  unsigned v[8] = {};
  // The result of sscanf is the number of values converted, so a row with a missing or misspelt
  // byte gives less than 8 and is printed. This has to be an EXPECT, because the ASSERT forms
  // return without a value and cannot be used in a function that returns one.
  EXPECT_EQ(std::sscanf(hex, "%x %x %x %x %x %x %x %x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                        &v[6], &v[7]),
            8)
      << hex;
  // %x stores an unsigned int, so the values go through v and are narrowed here; scanning straight
  // into the byte array would write past each element.
  for (int i = 0; i < 8; ++i)
    c.bytes[i] = static_cast<uint8_t>(v[i]);
  return c;
}

std::string text(const cmd_t &c) {
  char buf[128];
  const int n = zurudovoru_cmd_disassemble(&c, buf, sizeof(buf));
  // The disassembler returns the length of the full text even when it had to cut it, so equality
  // with strlen also shows that nothing was lost in the 128 bytes.
  EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
  return buf;
}

// One row: the command's bytes and the exact text expected, both string literals that need no
// freeing. The unnamed namespace keeps this type apart from a Case defined in another test source,
// which would otherwise break the one-definition rule.
struct Case {
  const char *bytes;
  const char *text;
};

// Every example of the published descriptions of the command set, and its
// decoding test vectors:
// each row targets one misreading (the I flag, the F flag, a swapped
// field, a mask left off).
const Case kExamples[] = {
    // Type 0
    {"00 00 00 00 00 00 00 00", "NOP"},
    {"00 01 00 00 00 00 00 05", "Goto 5"},
    {"00 21 00 01 00 02 00 05", "if (g1 == g2) Goto 5"},
    {"00 D1 00 03 00 0A 00 07", "if (g3 > 10) Goto 7"},
    {"00 02 00 00 00 00 00 00", "Break"},
    {"00 32 00 00 00 8D 00 00", "if (g0 != s13) Break"},
    {"00 03 00 00 00 00 04 06", "SetTmpPML 4, Goto 6"},
    {"00 A1 00 01 00 00 00 03", "if (g1 == 0) Goto 3"},
    {"00 21 00 01 00 00 00 03", "if (g1 == g0) Goto 3"},
    {"00 B1 00 03 00 00 00 03", "if (g3 != 0) Goto 3"},
    // Type 1 links
    {"20 01 00 00 00 00 0C 00", "LinkNoLink (button 3)"},
    {"20 01 00 00 00 00 00 01", "LinkTopC"},
    {"20 01 00 00 00 00 00 02", "LinkNextC"},
    {"20 01 00 00 00 00 00 03", "LinkPrevC"},
    {"20 01 00 00 00 00 00 05", "LinkTopPG"},
    {"20 01 00 00 00 00 00 06", "LinkNextPG"},
    {"20 01 00 00 00 00 00 07", "LinkPrevPG"},
    {"20 01 00 00 00 00 00 09", "LinkTopPGC"},
    {"20 01 00 00 00 00 00 0A", "LinkNextPGC"},
    {"20 01 00 00 00 00 00 0B", "LinkPrevPGC"},
    {"20 01 00 00 00 00 00 0C", "LinkGoUpPGC"},
    {"20 01 00 00 00 00 00 0D", "LinkTailPGC"},
    {"20 01 00 00 00 00 00 10", "RSM"},
    {"20 04 00 00 00 00 00 03", "LinkPGCN 3"},
    {"20 05 00 00 00 00 08 02", "LinkPTTN 2 (button 2)"},
    {"20 06 00 00 00 00 04 03", "LinkPGN 3 (button 1)"},
    {"20 07 00 00 00 00 00 05", "LinkCN 5"},
    {"20 A4 00 02 00 01 00 04", "if (g2 == 1) LinkPGCN 4"},
    {"20 16 00 01 00 85 00 02", "if (g1 & s5) LinkPGN 2"},
    {"20 05 00 00 00 00 0C 05", "LinkPTTN 5 (button 3)"},
    {"20 07 00 00 00 00 01 02", "LinkCN 2"},
    {"20 04 00 00 00 00 00 01", "LinkPGCN 1"},
    // Type 1 jumps
    {"30 01 00 00 00 00 00 00", "Exit"},
    {"30 02 00 00 00 03 00 00", "JumpTT 3"},
    {"30 03 00 00 00 02 00 00", "JumpVTS_TT 2"},
    {"30 05 00 04 00 01 00 00", "JumpVTS_PTT 1:4"},
    {"30 05 00 03 00 01 00 00", "JumpVTS_PTT 1:3"},
    {"30 06 00 00 00 00 00 00", "JumpSS FP"},
    {"30 06 00 00 00 42 00 00", "JumpSS VMGM title"},
    {"30 06 00 01 02 83 00 00", "JumpSS VTSM vts 2, ttn 1, root"},
    {"30 06 00 05 00 C0 00 00", "JumpSS VMGM pgc 5"},
    {"30 06 00 07 00 C0 00 00", "JumpSS VMGM pgc 7"},
    {"30 06 00 00 03 85 00 00", "JumpSS VTSM vts 3, ttn 0, audio"},
    {"30 06 00 01 01 83 00 00", "JumpSS VTSM vts 1, ttn 1, root"},
    {"30 06 00 02 00 C0 00 00", "JumpSS VMGM pgc 2"},
    {"30 08 00 00 00 00 00 00", "CallSS FP"},
    {"30 08 00 00 00 42 00 00", "CallSS VMGM title"},
    {"30 08 00 00 02 87 00 00", "CallSS VTSM chapter, resume cell 2"},
    {"30 08 00 03 01 C0 00 00", "CallSS VMGM pgc 3, resume cell 1"},
    {"30 08 00 00 01 83 00 00", "CallSS VTSM root, resume cell 1"},
    {"30 42 00 00 00 02 03 80", "if (g3 >= s0) JumpTT 2"},
    {"30 02 00 00 00 01 00 00", "JumpTT 1"},
    {"30 08 00 01 01 C0 00 00", "CallSS VMGM pgc 1, resume cell 1"},
    // Type 2
    {"51 00 00 81 C1 00 00 00", "SetSTN audio=1, subp=0x41"},
    {"41 00 00 82 00 83 00 00", "SetSTN audio=g2, angle=g3"},
    {"52 00 00 3C 00 02 00 00", "SetNVTMR 60, pgc 2"},
    {"42 00 00 04 00 02 00 00", "SetNVTMR g4, pgc 2"},
    {"53 00 00 00 00 85 00 00", "SetGPRMMD g5 = 0 (counter)"},
    {"43 00 00 01 00 02 00 00", "SetGPRMMD g2 = g1 (register)"},
    {"54 00 00 00 04 04 00 00", "SetAMXMD 0x0404"},
    {"44 00 00 00 00 07 00 00", "SetAMXMD g7"},
    {"56 00 00 00 0C 00 00 00", "SetHL_BTNN 0x0C00 (button 3)"},
    {"46 00 00 00 00 03 00 00", "SetHL_BTNN g3"},
    {"56 01 00 00 08 00 00 0D", "SetHL_BTNN 0x0800 (button 2); LinkTailPGC"},
    {"51 20 00 81 00 00 01 02", "if (g1 == g2) SetSTN audio=1"},
    {"43 00 00 05 00 82 00 00", "SetGPRMMD g2 = g5 (counter)"},
    {"51 00 00 05 81 00 00 00", "SetSTN subp=0x01"},
    {"52 00 01 2C 00 03 00 00", "SetNVTMR 300, pgc 3"},
    // Type 3
    {"71 00 00 01 00 2A 00 00", "g1 = 42"},
    {"61 00 00 02 00 94 00 00", "g2 = s20"},
    {"62 00 00 01 00 02 00 00", "g1 <-> g2"},
    {"73 00 00 03 00 01 00 00", "g3 += 1"},
    {"64 00 00 03 00 04 00 00", "g3 -= g4"},
    {"75 00 00 00 01 00 00 00", "g0 *= 256"},
    {"76 00 00 06 01 00 00 00", "g6 /= 256"},
    {"77 00 00 06 00 0A 00 00", "g6 %= 10"},
    {"78 00 00 07 00 06 00 00", "g7 = rnd(6)"},
    {"79 00 00 04 00 FF 00 00", "g4 &= 255"},
    {"6A 00 00 00 00 87 00 00", "g0 |= s7"},
    {"7B 00 00 05 FF FF 00 00", "g5 ^= 65535"},
    {"73 A0 02 03 00 01 00 05", "if (g2 == 5) g3 += 1"},
    {"61 30 01 02 00 03 00 04", "if (g1 != g4) g2 = g3"},
    {"71 04 00 03 08 00 00 02", "g3 = 2048; LinkPGCN 2"},
    {"61 00 00 01 00 81 00 00", "g1 = s1"},
    {"71 00 00 01 00 81 00 00", "g1 = 129"},
    {"61 00 00 00 00 94 00 00", "g0 = s20"},
    {"79 00 00 00 00 02 00 00", "g0 &= 2"},
    {"71 00 00 03 04 00 00 00", "g3 = 1024"},
    {"71 01 00 04 00 01 00 0D", "g4 = 1; LinkTailPGC"},
    {"61 00 00 03 00 88 00 00", "g3 = s8"},
    // Types 4 to 6
    {"93 D1 00 01 00 0A 00 0D", "g1 += 1; if (g1 > 10) LinkTailPGC"},
    {"81 22 00 03 00 04 04 01", "g2 = g3; if (g2 == g4) LinkTopC (button 1)"},
    {"83 A2 00 00 00 05 00 06", "g2 += g0; if (g2 == 5) LinkNextPG"},
    {"A1 A5 02 01 00 03 00 06", "if (g1 == 3) { g5 = g2; LinkNextPG }"},
    {"B1 24 00 07 01 02 00 0D", "if (g1 == g2) { g4 = 7; LinkTailPGC }"},
    {"A1 24 02 01 00 03 00 0D", "if (g1 == g3) { g4 = g2; LinkTailPGC }"},
    {"C1 31 03 02 00 05 00 0A", "if (g2 != g5) g1 = g3; LinkNextPGC"},
    {"D3 61 00 01 02 87 08 00", "if (g2 <= s7) g1 += 1; LinkNoLink (button 2)"},
    // Forms no source describes, decoded as the nearest described one:
    // I set with no compare operation is no compare; set operation 0 in
    // type 3 sets nothing.
    {"00 81 00 00 00 00 00 03", "Goto 3"},
    {"60 04 00 01 00 02 00 05", "LinkPGCN 5"},
    {"60 00 00 01 00 00 00 00", "NOP"},
};

// The rows also pin down how fields share a byte. In 20 06 00 00 00 00 04 03 the button sits in
// the upper six bits of byte 6, so 04 >> 2 gives button 1, while the 01 in the LinkCN 2 row gives
// 0 and no button is printed.
TEST(Disassemble, PublishedExamples) {
  for (const Case &c : kExamples)
    EXPECT_EQ(text(parse(c.bytes)), c.text) << c.bytes;
}

// Set operations 6 to B, one of each, so that a wrong code assignment
// shows at once.
TEST(Disassemble, SetOperationCodes) {
  // Destination g6 and operand 01 00 (256) are the same in every row; just the low four bits of
  // byte 0 change, so a difference in the text can come from nothing but the operation code.
  const Case cases[] = {
      {"76 00 00 06 01 00 00 00", "g6 /= 256"},     {"77 00 00 06 01 00 00 00", "g6 %= 256"},
      {"78 00 00 06 01 00 00 00", "g6 = rnd(256)"}, {"79 00 00 06 01 00 00 00", "g6 &= 256"},
      {"7A 00 00 06 01 00 00 00", "g6 |= 256"},     {"7B 00 00 06 01 00 00 00", "g6 ^= 256"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(text(parse(c.bytes)), c.text) << c.bytes;
}

// Several rows sit one step past a valid form. Register code 10 is 16, one above g15, and 98 is 80
// + 24 in hex terms, one above s23, the last system register. 30 A2 differs from a legal register
// compare by the constant flag, 80, and B1 A4 differs from the valid B1 24 in the same way.
TEST(Disassemble, InvalidEncodingsShowTheirBytesAndReason) {
  const Case cases[] = {
      {"00 04 00 00 00 00 00 00", "invalid (special command not defined): 00 04 00 00 00 00 00 00"},
      {"20 01 00 00 00 00 00 04",
       "invalid (link subset code not defined): 20 01 00 00 00 00 00 04"},
      {"30 A2 00 00 00 01 00 05",
       "invalid (constant compare not allowed here): 30 A2 00 00 00 01 00 05"},
      {"61 21 01 02 00 03 00 04", "invalid (compare and link together): 61 21 01 02 00 03 00 04"},
      {"E0 00 00 00 00 00 00 00", "invalid (command type 7 not defined): E0 00 00 00 00 00 00 00"},
      {"30 04 00 00 00 00 00 00", "invalid (jump command not defined): 30 04 00 00 00 00 00 00"},
      {"20 02 00 00 00 00 00 00", "invalid (link command not defined): 20 02 00 00 00 00 00 00"},
      {"45 00 00 00 00 00 00 00",
       "invalid (SetSystem command not defined): 45 00 00 00 00 00 00 00"},
      {"7C 00 00 01 00 01 00 00", "invalid (set operation not defined): 7C 00 00 01 00 01 00 00"},
      {"72 00 00 01 00 01 00 00", "invalid (swap with a constant): 72 00 00 01 00 01 00 00"},
      {"62 00 00 01 00 81 00 00", "invalid (swap with a system register): 62 00 00 01 00 81 00 00"},
      {"61 00 00 81 00 01 00 00", "invalid (set destination not a GPRM): 61 00 00 81 00 01 00 00"},
      {"61 00 00 01 00 10 00 00", "invalid (register code not defined): 61 00 00 01 00 10 00 00"},
      {"61 00 00 01 00 98 00 00", "invalid (register code not defined): 61 00 00 01 00 98 00 00"},
      {"41 00 00 90 00 00 00 00", "invalid (GPRM number above 15): 41 00 00 90 00 00 00 00"},
      {"B1 A4 00 07 01 02 00 0D",
       "invalid (constant compare not allowed here): B1 A4 00 07 01 02 00 0D"},
      {"91 00 00 01 00 00 00 0E",
       "invalid (link subset code not defined): 91 00 00 01 00 00 00 0E"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(text(parse(c.bytes)), c.text) << c.bytes;
}

TEST(Disassemble, CutsLikeSnprintfAndRefusesNull) {
  // This command is chosen for its long text, 34 characters, which cannot fit in the 8-byte buffer
  // below.
  const cmd_t c = parse("30 08 00 00 02 87 00 00");
  const std::string full = "CallSS VTSM chapter, resume cell 2";
  char buf[8];
  // Filling the buffer with a non-zero byte means the terminator found by the string comparison
  // must have been written by the call.
  std::memset(buf, 'x', sizeof(buf));
  // The return value is 34, the length the whole text needs, although only seven characters and
  // the terminator fit. A caller can detect a cut by comparing the result with the buffer size.
  EXPECT_EQ(zurudovoru_cmd_disassemble(&c, buf, sizeof(buf)), static_cast<int>(full.size()));
  EXPECT_STREQ(buf, "CallSS ");
  // A null buffer of size 0 is a valid way to measure the text before allocating; a null command,
  // tested next, is an error and gives -1.
  EXPECT_EQ(zurudovoru_cmd_disassemble(&c, nullptr, 0), static_cast<int>(full.size()));
  EXPECT_EQ(zurudovoru_cmd_disassemble(nullptr, buf, sizeof(buf)), -1);
}

// Every 16-bit prefix (bytes 0 and 1: type, flags, operation, compare,
// command) with random operands: a text that fits in 96 bytes, never
// empty, and nothing read or written outside the 8 bytes and the buffer
// (the sanitizer builds watch a command at the very end of its own
// allocation).
TEST(Disassemble, AllOpcodePrefixesWithRandomOperands) {
  // The standard fixes the output of mt19937 for a given seed, so the operands are the same on
  // every platform.
  std::mt19937 rng(2026);
  size_t invalid = 0;
  int longest = 0;
  for (unsigned prefix = 0; prefix < 0x10000; ++prefix) {
    // Round 0 leaves the six operand bytes zero, and the other three rounds draw them at random,
    // which makes 65536 * 4 = 262144 commands in all.
    for (int round = 0; round < 4; ++round) {
      std::vector<uint8_t> heap(sizeof(cmd_t));
      // The high half goes first, so prefix 0x3008 becomes the bytes 30 08, a CallSS.
      heap[0] = static_cast<uint8_t>(prefix >> 8);
      heap[1] = static_cast<uint8_t>(prefix);
      for (size_t i = 2; i < heap.size(); ++i)
        heap[i] = round == 0 ? 0 : static_cast<uint8_t>(rng());
      cmd_t *c = reinterpret_cast<cmd_t *>(heap.data());
      char buf[96];
      const int n = zurudovoru_cmd_disassemble(c, buf, sizeof(buf));
      // ASSERT stops at the first failure instead of reporting thousands. The prefix is printed in
      // decimal: 12296 stands for the bytes 30 08.
      ASSERT_GT(n, 0) << prefix;
      // Because n is the uncut length, a value of 96 or more would mean the text did not fit along
      // with its terminator.
      ASSERT_LT(n, 96) << prefix;
      longest = std::max(longest, n);
      ASSERT_EQ(static_cast<size_t>(n), std::strlen(buf));
      const bool shown_invalid = std::strncmp(buf, "invalid (", 9) == 0;
      // The command type is the top three bits of byte 0, so 0xE000 and above is type 7. The check
      // runs one way, since lower prefixes may be invalid too. These 8192 prefixes give exactly
      // 32768 invalid results, and the strict lower bound after the loop therefore also needs some
      // from the other types.
      if (prefix >= 0xE000) {
        ASSERT_TRUE(shown_invalid) << prefix;
      }
      if (shown_invalid)
        ++invalid;
    }
  }
  // Type 7 alone is an eighth of the space; random operands are mostly
  // register codes that name no register.
  EXPECT_GT(invalid, 0x10000u * 4 / 8);
  // Guards against a decoder that rejects everything, which would pass all the checks inside the
  // loop.
  EXPECT_LT(invalid, 0x10000u * 4);
  // Stores the longest length in the test report for information; nothing is asserted about it
  // here.
  RecordProperty("longest", longest);
}

// ---- where a command sends playback ---------------------------------------

struct Target {
  // In 30 06 00 01 02 83 00 00, byte 3 is title 1, byte 4 is title set 2, and the low four bits of
  // byte 5 are menu 3.
  const char *bytes;
  // Fields that a command does not carry are 0, except menu, which is -1. The call field is 1 for
  // CallSS and 0 for everything else, so JumpSS and CallSS to the same menu share a transfer value
  // and differ here.
  int transfer, pgc, title, chapter, title_set, menu, call;
};

// One row per transfer kind and per field, with the compound forms (a set,
// then a link; a compare) and encodings that transfer nothing.
const Target kTargets[] = {
    {"00 01 00 00 00 00 00 05", ZURUDOVORU_XFER_NONE, 0, 0, 0, 0, -1, 0}, // Goto 5
    {"20 01 00 00 00 00 00 01", ZURUDOVORU_XFER_NONE, 0, 0, 0, 0, -1, 0}, // LinkTopC
    {"20 04 00 00 00 00 00 03", ZURUDOVORU_XFER_LINK_PGCN, 3, 0, 0, 0, -1, 0},
    {"20 A4 00 02 00 01 00 04", ZURUDOVORU_XFER_LINK_PGCN, 4, 0, 0, 0, -1, 0}, // if (g2 == 1)
    {"71 04 00 03 08 00 00 02", ZURUDOVORU_XFER_LINK_PGCN, 2, 0, 0, 0, -1, 0}, // g3 = 2048; ...
    {"20 01 00 00 00 00 00 0A", ZURUDOVORU_XFER_LINK_NEXT_PGC, 0, 0, 0, 0, -1, 0},
    {"C1 31 03 02 00 05 00 0A", ZURUDOVORU_XFER_LINK_NEXT_PGC, 0, 0, 0, 0, -1, 0},
    {"20 01 00 00 00 00 00 0B", ZURUDOVORU_XFER_LINK_PREV_PGC, 0, 0, 0, 0, -1, 0},
    {"20 01 00 00 00 00 00 0C", ZURUDOVORU_XFER_LINK_GO_UP_PGC, 0, 0, 0, 0, -1, 0},
    {"30 01 00 00 00 00 00 00", ZURUDOVORU_XFER_EXIT, 0, 0, 0, 0, -1, 0},
    {"30 02 00 00 00 03 00 00", ZURUDOVORU_XFER_JUMP_TT, 0, 3, 0, 0, -1, 0},
    {"30 03 00 00 00 02 00 00", ZURUDOVORU_XFER_JUMP_VTS_TT, 0, 2, 0, 0, -1, 0},
    {"30 05 00 04 00 01 00 00", ZURUDOVORU_XFER_JUMP_VTS_PTT, 0, 1, 4, 0, -1, 0},
    {"30 06 00 00 00 00 00 00", ZURUDOVORU_XFER_FIRST_PLAY, 0, 0, 0, 0, -1, 0},
    {"30 06 00 00 00 42 00 00", ZURUDOVORU_XFER_VMG_MENU, 0, 0, 0, 0, 2, 0},
    {"30 06 00 01 02 83 00 00", ZURUDOVORU_XFER_VTS_MENU, 0, 1, 0, 2, 3, 0},
    {"30 06 00 00 03 85 00 00", ZURUDOVORU_XFER_VTS_MENU, 0, 0, 0, 3, 5, 0},
    {"30 06 00 05 00 C0 00 00", ZURUDOVORU_XFER_VMG_PGC, 5, 0, 0, 0, -1, 0},
    {"30 08 00 00 00 42 00 00", ZURUDOVORU_XFER_VMG_MENU, 0, 0, 0, 0, 2, 1},
    {"30 08 00 00 02 87 00 00", ZURUDOVORU_XFER_VTS_MENU, 0, 0, 0, 0, 7, 1},
    {"30 08 00 03 01 C0 00 00", ZURUDOVORU_XFER_VMG_PGC, 3, 0, 0, 0, -1, 1},
    {"30 04 00 00 00 00 00 00", ZURUDOVORU_XFER_NONE, 0, 0, 0, 0, -1, 0}, // invalid jump
    {"30 A2 00 00 00 01 00 05", ZURUDOVORU_XFER_NONE, 0, 0, 0, 0, -1, 0}, // invalid compare
};

TEST(CmdTarget, EveryTransferAndItsFields) {
  for (const Target &t : kTargets) {
    const cmd_t c = parse(t.bytes);
    // Puts the bytes and their disassembly in front of any failure below, since the accessor
    // checks alone would not say which row they belong to.
    SCOPED_TRACE(std::string(t.bytes) + ": " + text(c));
    EXPECT_EQ(zurudovoru_cmd_transfer(&c), t.transfer);
    EXPECT_EQ(zurudovoru_cmd_target_pgc(&c), t.pgc);
    EXPECT_EQ(zurudovoru_cmd_target_title(&c), t.title);
    EXPECT_EQ(zurudovoru_cmd_target_chapter(&c), t.chapter);
    EXPECT_EQ(zurudovoru_cmd_target_title_set(&c), t.title_set);
    EXPECT_EQ(zurudovoru_cmd_target_menu(&c), t.menu);
    EXPECT_EQ(zurudovoru_cmd_is_call(&c), t.call);
  }
  // A null command gives -1 here, which is distinct from the value for a command that transfers
  // nothing. The other accessors return their usual "not present" values, so they cannot tell the
  // two apart.
  EXPECT_EQ(zurudovoru_cmd_transfer(nullptr), -1);
  EXPECT_EQ(zurudovoru_cmd_target_pgc(nullptr), 0);
  EXPECT_EQ(zurudovoru_cmd_target_menu(nullptr), -1);
  EXPECT_EQ(zurudovoru_cmd_is_call(nullptr), 0);
}

// The transfer agrees with the disassembly's words on any command: the
// graph drawn from the accessors shows what the command dump says.
TEST(CmdTarget, AgreesWithTheDisassembly) {
  std::mt19937 rng(35);
  // The order of rows matters, because the search below does not stop at the first match and the
  // last one wins. "SS " without its prefix matches both JumpSS and CallSS. Links such as
  // LinkTopC, LinkTailPGC and RSM have no row, so they are expected to transfer nothing.
  const struct {
    int transfer;
    const char *word;
  } kWords[] = {
      {ZURUDOVORU_XFER_LINK_PGCN, "LinkPGCN "},
      {ZURUDOVORU_XFER_LINK_NEXT_PGC, "LinkNextPGC"},
      {ZURUDOVORU_XFER_LINK_PREV_PGC, "LinkPrevPGC"},
      {ZURUDOVORU_XFER_LINK_GO_UP_PGC, "LinkGoUpPGC"},
      {ZURUDOVORU_XFER_EXIT, "Exit"},
      {ZURUDOVORU_XFER_JUMP_TT, "JumpTT "},
      {ZURUDOVORU_XFER_JUMP_VTS_TT, "JumpVTS_TT "},
      {ZURUDOVORU_XFER_JUMP_VTS_PTT, "JumpVTS_PTT "},
      {ZURUDOVORU_XFER_FIRST_PLAY, "SS FP"},
      {ZURUDOVORU_XFER_VMG_MENU, "SS VMGM "},
      {ZURUDOVORU_XFER_VTS_MENU, "SS VTSM "},
      {ZURUDOVORU_XFER_VMG_PGC, "SS VMGM pgc "},
  };
  // One counter for each transfer value from 0 to 12, including the one for no transfer.
  int seen[13] = {};
  for (int i = 0; i < 200000; ++i) {
    cmd_t c{};
    for (uint8_t &b : c.bytes)
      b = static_cast<uint8_t>(rng());
    // Keeps the random low five bits and replaces the type, so the seven types come up equally
    // often. For i = 8 and a first byte of FF, 1F | (1 << 5) gives 3F, which is type 1.
    c.bytes[0] = static_cast<uint8_t>((c.bytes[0] & 0x1F) | ((i % 7) << 5)); // types 0 to 6
    const std::string t = text(c);
    const int transfer = zurudovoru_cmd_transfer(&c);
    // Both range checks must come before the increment, as the value is used as an index into
    // seen.
    ASSERT_GE(transfer, ZURUDOVORU_XFER_NONE);
    ASSERT_LE(transfer, ZURUDOVORU_XFER_VMG_PGC);
    ++seen[transfer];
    // Stays at no transfer for an invalid command, whose text is not searched at all, and for a
    // valid one containing none of the words.
    int expected = ZURUDOVORU_XFER_NONE;
    if (t.rfind("invalid", 0) != 0)
      for (const auto &w : kWords)
        if (t.find(w.word) != std::string::npos)
          expected = w.transfer; // "SS VMGM pgc " comes after "SS VMGM "
    ASSERT_EQ(transfer, expected) << t;
  }
  // Without this, a transfer kind that the random commands never produced would go unchecked and
  // the test would still pass.
  for (int transfer = 0; transfer <= ZURUDOVORU_XFER_VMG_PGC; ++transfer)
    EXPECT_GT(seen[transfer], 0) << transfer;
}

} // namespace
