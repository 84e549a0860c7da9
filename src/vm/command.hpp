// SPDX-License-Identifier: MIT
// One navigation command, decoded.
//
// A command is 8 bytes in disc order (b0 to b7). Bits of byte 0:
//
//   b0 7-5  type        0 special, 1 link / jump, 2 SetSystem, 3 Set,
//                       4 SetCLnk, 5 CSetCLnk, 6 CSetLnk, 7 not defined
//   b0 4    F           type 1: 0 link, 1 jump / call / exit
//                       types 2-6: 1 the set source is a constant
//   b0 3-0  operation   type 2: SetSystem code; types 3-6: set operation
//   b1 7    I           1: the second compare operand is a constant
//   b1 6-4  compare     0 none, 1 &, 2 ==, 3 !=, 4 >=, 5 >, 6 <=, 7 <
//   b1 3-0  command     type 0: NOP, Goto, Break, SetTmpPML; type 1: the
//                       link or jump; types 2-3: the link after the set;
//                       types 4-6: the destination GPRM
//
// Where each type keeps its operands is in decode.cpp. Decoding looks at
// the 8 bytes only, never at player state; the machine (machine.cpp) runs
// the decoded record.
#pragma once

#include <cstdint>

#include "zurudovoru/ifo_types.h"

namespace zuru::vm {

// A register code byte or a constant.
struct Operand {
  enum Kind : uint8_t { none, gprm, sprm, constant } kind = none;
  uint16_t value = 0; // register number, or the constant
};

enum class Control : uint8_t {
  none,
  // Type 0, inside the running command group.
  go_to, // arg: line
  brk,
  set_tmp_pml, // arg: line, level: the parental level
  // Links (type 1 with F = 0, the link part of types 2 to 6).
  link_subset, // subset: the code of byte 7, button
  link_pgcn,   // arg: PGC number
  link_pttn,   // arg: part of title, button
  link_pgn,    // arg: program, button
  link_cn,     // arg: cell, button
  // Jumps (type 1 with F = 1).
  exit,
  jump_tt,      // title: disc title
  jump_vts_tt,  // title: title of the current title set
  jump_vts_ptt, // title, arg: part of title
  jump_ss,      // ss_target, menu, arg: VMG PGC, vts, title
  call_ss,      // ss_target, menu, arg: VMG PGC, resume_cell
};

// Link subset codes (byte 7).
enum LinkSubset : uint8_t {
  kLinkNoLink = 0x00,
  kLinkTopC = 0x01,
  kLinkNextC = 0x02,
  kLinkPrevC = 0x03,
  kLinkTopPG = 0x05,
  kLinkNextPG = 0x06,
  kLinkPrevPG = 0x07,
  kLinkTopPGC = 0x09,
  kLinkNextPGC = 0x0A,
  kLinkPrevPGC = 0x0B,
  kLinkGoUpPGC = 0x0C,
  kLinkTailPGC = 0x0D,
  kLinkRSM = 0x10,
};

// JumpSS / CallSS targets (byte 5 bits 7-6).
enum SsTarget : uint8_t { kSsFirstPlay = 0, kSsVmgMenu = 1, kSsVtsMenu = 2, kSsVmgPgc = 3 };

// Set operations of types 3 to 6 (byte 0 bits 3-0).
enum SetOp : uint8_t {
  kSetNone = 0,
  kSetMov = 1,
  kSetSwp = 2,
  kSetAdd = 3,
  kSetSub = 4,
  kSetMul = 5,
  kSetDiv = 6,
  kSetMod = 7,
  kSetRnd = 8,
  kSetAnd = 9,
  kSetOr = 10,
  kSetXor = 11,
};

// Compare operations (byte 1 bits 6-4). Ordered compares are unsigned.
enum CompareOp : uint8_t {
  kCmpNone = 0,
  kCmpAnd = 1, // a & b is not 0
  kCmpEq = 2,
  kCmpNe = 3,
  kCmpGe = 4,
  kCmpGt = 5,
  kCmpLe = 6,
  kCmpLt = 7,
};

// SetSystem commands of type 2 (byte 0 bits 3-0).
enum SysOp : uint8_t {
  kSysNone = 0,
  kSysSetStn = 1,
  kSysSetNvTmr = 2,
  kSysSetGprmMd = 3,
  kSysSetAmxMd = 4,
  kSysSetHlBtnn = 6,
};

// Whether the compare guards the set, the link, or both.
enum class Order : uint8_t {
  guard_all,        // types 0 to 3: compare false, nothing happens
  set_then_compare, // type 4: set; compare the new value; link when true
  compare_set_link, // type 5: compare true: set, then link
  compare_set_only, // type 6: compare true: set; the link always runs
};

// Irregularities that do not stop the command from running (shown by the
// disassembler after the command).
enum Note : uint8_t {
  kNoteUnusedBits = 1,     // a field the command does not use is not zero
  kNoteConditionalNop = 2, // a compare on a type 0 NOP
  kNoteSourceKind = 4,     // an SPRM source where the operation takes none
  kNoteNoSetOp = 8,        // type 3 with set operation 0
};

struct Decoded {
  uint8_t type = 0;
  // Null when the command can run; otherwise why it cannot (an encoding
  // no source defines): the machine ignores such a command.
  const char *invalid = nullptr;
  uint8_t notes = 0;

  Order order = Order::guard_all;
  uint8_t compare = kCmpNone; // a CompareOp
  Operand op1, op2;

  // Type 2 sets.
  uint8_t sys = kSysNone;
  Operand stn[3];       // SetSTN: audio, sub-picture, angle (none: unchanged)
  Operand sys_value;    // SetNVTMR time, SetGPRMMD value, SetAMXMD, SetHL_BTNN
  uint16_t sys_pgc = 0; // SetNVTMR
  uint8_t sys_gprm = 0; // SetGPRMMD destination
  bool counter = false; // SetGPRMMD mode

  // Types 3 to 6 sets.
  uint8_t set = kSetNone;
  uint8_t dst = 0; // GPRM
  Operand src;

  Control control = Control::none;
  uint16_t arg = 0;
  uint8_t button = 0; // 0: SPRM 8 stays
  uint8_t subset = 0; // link subset code
  uint8_t level = 0;  // SetTmpPML
  uint8_t title = 0;
  uint8_t ss_target = 0;
  uint8_t menu = 0; // menu type code
  uint8_t vts = 0;  // JumpSS VTSM title set
  uint8_t resume_cell = 0;
};

Decoded decode(const cmd_t &cmd);

// "g3", "s20", "42"; the name of a menu type code ("root"), or null.
const char *menu_name(uint8_t code);
const char *subset_name(uint8_t code);

} // namespace zuru::vm
