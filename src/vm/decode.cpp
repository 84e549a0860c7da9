// SPDX-License-Identifier: MIT
// Decoding of navigation commands.
//
// Where each type keeps its operands (empty cells must be zero; "reg" is a
// register code byte: 0x00-0x0F GPRM 0-15, 0x80-0x97 SPRM 0-23):
//
//   form                    b2       b3        b4        b5        b6      b7
//   0  special              -        op1 reg   op2 (16 bits, or reg in b5)  -/level  line
//   1  link (F 0)           -        op1 reg   op2 (16 bits, or reg in b5)  link parameters
//   1  JumpTT, JumpVTS_TT   -        -         -         title     op1 reg op2 reg
//   1  JumpVTS_PTT          part (16 bits)     -         title     op1 reg op2 reg
//   1  JumpSS, CallSS       PGC (16 bits)/ttn  vts/cell  target    op1 reg op2 reg
//   2  SetSystem            per command (below)                    op1 / link  op2 / link
//   3  Set                  op1 reg  dst reg   src (16 bits, or reg in b5)  op2 / link
//   4  SetCLnk              src (16 bits, or reg in b3) op2 (16 bits/reg)   button  subset
//   5, 6 (F 0)              src reg  op1 reg   op2 (16 bits, or reg in b5)  button  subset
//   5, 6 (F 1)              src (16 bits)      op1 reg   op2 reg   button  subset
//
// Link parameters (bytes 6-7) by link command K: 1 subset (b6 bits 7-2
// button, b7 subset code), 4 LinkPGCN (16 bits), 5 LinkPTTN (b6 bits 7-2
// button, 10-bit part), 6 LinkPGN and 7 LinkCN (b6 bits 7-2 button, b7 the
// program or cell).
//
// SetSystem operands: SetSTN b3, b4, b5 = audio, sub-picture, angle, each
// bit 7 "set" and a 7-bit value (a GPRM number in the register form);
// SetNVTMR time in b2-b3 (register form: GPRM in b3 bits 3-0), PGC in
// b4-b5; SetGPRMMD value in b2-b3 (register form: GPRM in b3 bits 3-0),
// b5 bit 7 counter mode, b5 bits 3-0 the destination; SetAMXMD and
// SetHL_BTNN value in b4-b5 (register form: GPRM in b5 bits 3-0).
//
// A compare with I = 1 and operation 0 (M = 8) is no compare; no source
// describes it in types 0 to 3, and types 4 to 6 define it so.
//
// Every field taken is marked in a mask of the 64 bits, so that non-zero
// bits outside the command's fields are found without a table per form.
#include "vm/command.hpp"

namespace zuru::vm {

namespace {

class Fields {
public:
  explicit Fields(const cmd_t &cmd) {
    for (int i = 0; i < COMMAND_DATA_SIZE; ++i)
      word_ = (word_ << 8) | cmd.bytes[i];
  }
  // Bits hi to lo of byte k (bit 7 the most significant), marked as used.
  unsigned take(int k, int hi, int lo) {
    const int shift = 56 - 8 * k + lo;
    const uint64_t mask = (uint64_t{1} << (hi - lo + 1)) - 1;
    used_ |= mask << shift;
    return static_cast<unsigned>((word_ >> shift) & mask);
  }
  unsigned byte(int k) { return take(k, 7, 0); }
  unsigned u16(int k) { return (byte(k) << 8) | byte(k + 1); }
  bool unused_clear() const { return (word_ & ~used_) == 0; }

private:
  uint64_t word_ = 0;
  uint64_t used_ = 0;
};

constexpr const char *kBadRegister = "register code not defined";
constexpr const char *kBadGprm = "GPRM number above 15";

void fail(Decoded &d, const char *why) {
  if (d.invalid == nullptr)
    d.invalid = why;
}

Operand reg(Decoded &d, unsigned code) {
  if (code <= 0x0F)
    return {Operand::gprm, static_cast<uint16_t>(code)};
  if (code >= 0x80 && code <= 0x97)
    return {Operand::sprm, static_cast<uint16_t>(code - 0x80)};
  fail(d, kBadRegister);
  return {Operand::gprm, 0};
}

Operand constant(unsigned v) { return {Operand::constant, static_cast<uint16_t>(v)}; }

bool valid_subset(unsigned code) {
  switch (code) {
  case kLinkNoLink:
  case kLinkTopC:
  case kLinkNextC:
  case kLinkPrevC:
  case kLinkTopPG:
  case kLinkNextPG:
  case kLinkPrevPG:
  case kLinkTopPGC:
  case kLinkNextPGC:
  case kLinkPrevPGC:
  case kLinkGoUpPGC:
  case kLinkTailPGC:
  case kLinkRSM:
    return true;
  default:
    return false;
  }
}

// The subset form of bytes 6-7: button in b6 bits 7-2, the code in b7.
void subset_link(Fields &f, Decoded &d) {
  d.control = Control::link_subset;
  d.button = static_cast<uint8_t>(f.take(6, 7, 2));
  d.subset = static_cast<uint8_t>(f.byte(7));
  if (!valid_subset(d.subset))
    fail(d, "link subset code not defined");
}

// Link command k with its parameters in bytes 6-7 (types 1 to 3).
void link(Fields &f, Decoded &d, unsigned k) {
  switch (k) {
  case 0:
    break;
  case 1:
    subset_link(f, d);
    break;
  case 4:
    d.control = Control::link_pgcn;
    d.arg = static_cast<uint16_t>(f.u16(6));
    break;
  case 5:
    d.control = Control::link_pttn;
    d.button = static_cast<uint8_t>(f.take(6, 7, 2));
    d.arg = static_cast<uint16_t>((f.take(6, 1, 0) << 8) | f.byte(7));
    break;
  case 6:
  case 7:
    d.control = k == 6 ? Control::link_pgn : Control::link_cn;
    d.button = static_cast<uint8_t>(f.take(6, 7, 2));
    d.arg = static_cast<uint16_t>(f.byte(7));
    break;
  default:
    fail(d, "link command not defined");
  }
}

// Compare with op1 in byte `a` and op2 as a constant in bytes b-b+1 or a
// register in byte b+1.
void compare_wide(Fields &f, Decoded &d, bool imm, int a, int b) {
  d.op1 = reg(d, f.byte(a));
  d.op2 = imm ? constant(f.u16(b)) : reg(d, f.byte(b + 1));
}

// Register-register compare in bytes a and b (I must be 0).
void compare_regs(Fields &f, Decoded &d, bool imm, int a, int b) {
  if (imm)
    fail(d, "constant compare not allowed here");
  d.op1 = reg(d, f.byte(a));
  d.op2 = reg(d, f.byte(b));
}

void check_set(Decoded &d) {
  if (d.set > kSetXor) {
    fail(d, "set operation not defined");
    return;
  }
  if (d.set == kSetSwp) {
    if (d.src.kind == Operand::constant)
      fail(d, "swap with a constant");
    else if (d.src.kind == Operand::sprm)
      fail(d, "swap with a system register");
  }
  // mov, and, or and xor take an SPRM source; the others a GPRM or a value.
  if (d.src.kind == Operand::sprm && d.set != kSetMov && d.set < kSetAnd)
    d.notes |= kNoteSourceKind;
}

void decode_special(Fields &f, Decoded &d, unsigned cmp, bool imm) {
  const unsigned command = f.take(1, 3, 0);
  if (cmp != 0)
    compare_wide(f, d, imm, 3, 4);
  switch (command) {
  case 0:
    if (cmp != 0)
      d.notes |= kNoteConditionalNop;
    break;
  case 1:
    d.control = Control::go_to;
    d.arg = static_cast<uint16_t>(f.byte(7));
    break;
  case 2:
    d.control = Control::brk;
    break;
  case 3:
    d.control = Control::set_tmp_pml;
    d.level = static_cast<uint8_t>(f.take(6, 3, 0));
    d.arg = static_cast<uint16_t>(f.byte(7));
    break;
  default:
    fail(d, "special command not defined");
  }
}

void decode_jump(Fields &f, Decoded &d, unsigned cmp, bool imm) {
  const unsigned command = f.take(1, 3, 0);
  if (cmp != 0)
    compare_regs(f, d, imm, 6, 7);
  switch (command) {
  case 0:
    break;
  case 1:
    d.control = Control::exit;
    break;
  case 2:
  case 3:
    d.control = command == 2 ? Control::jump_tt : Control::jump_vts_tt;
    d.title = static_cast<uint8_t>(f.byte(5));
    break;
  case 5:
    d.control = Control::jump_vts_ptt;
    d.arg = static_cast<uint16_t>(f.u16(2));
    d.title = static_cast<uint8_t>(f.byte(5));
    break;
  case 6:
  case 8: {
    const bool call = command == 8;
    d.control = call ? Control::call_ss : Control::jump_ss;
    d.ss_target = static_cast<uint8_t>(f.take(5, 7, 6));
    if (call)
      d.resume_cell = static_cast<uint8_t>(f.byte(4));
    switch (d.ss_target) {
    case kSsFirstPlay:
      break;
    case kSsVmgMenu:
      d.menu = static_cast<uint8_t>(f.take(5, 3, 0));
      break;
    case kSsVtsMenu:
      d.menu = static_cast<uint8_t>(f.take(5, 3, 0));
      if (!call) {
        d.title = static_cast<uint8_t>(f.byte(3));
        d.vts = static_cast<uint8_t>(f.byte(4));
      }
      break;
    default:
      d.arg = static_cast<uint16_t>(f.u16(2));
    }
    break;
  }
  default:
    fail(d, "jump command not defined");
  }
}

void decode_system(Fields &f, Decoded &d, unsigned cmp, bool imm) {
  const bool direct = f.take(0, 4, 4) != 0;
  d.sys = static_cast<uint8_t>(f.take(0, 3, 0));
  const unsigned k = f.take(1, 3, 0);
  if (cmp != 0 && k != 0)
    fail(d, "compare and link together");
  if (cmp != 0)
    compare_regs(f, d, imm, 6, 7);
  else
    link(f, d, k);
  auto gprm_field = [&](unsigned v) { return Operand{Operand::gprm, static_cast<uint16_t>(v)}; };
  switch (d.sys) {
  case kSysNone:
    break;
  case kSysSetStn:
    for (int i = 0; i < 3; ++i) {
      if (f.take(3 + i, 7, 7) == 0)
        continue;
      const unsigned v = f.take(3 + i, 6, 0);
      if (direct)
        d.stn[i] = constant(v);
      else if (v > 15)
        fail(d, kBadGprm);
      else
        d.stn[i] = gprm_field(v);
    }
    break;
  case kSysSetNvTmr:
    d.sys_value = direct ? constant(f.u16(2)) : gprm_field(f.take(3, 3, 0));
    d.sys_pgc = static_cast<uint16_t>(f.u16(4));
    break;
  case kSysSetGprmMd:
    d.sys_value = direct ? constant(f.u16(2)) : gprm_field(f.take(3, 3, 0));
    d.counter = f.take(5, 7, 7) != 0;
    d.sys_gprm = static_cast<uint8_t>(f.take(5, 3, 0));
    break;
  case kSysSetAmxMd:
  case kSysSetHlBtnn:
    d.sys_value = direct ? constant(f.u16(4)) : gprm_field(f.take(5, 3, 0));
    break;
  default:
    fail(d, "SetSystem command not defined");
  }
}

void decode_set(Fields &f, Decoded &d, unsigned cmp, bool imm) {
  const bool direct = f.take(0, 4, 4) != 0;
  d.set = static_cast<uint8_t>(f.take(0, 3, 0));
  const unsigned k = f.take(1, 3, 0);
  if (cmp != 0 && k != 0)
    fail(d, "compare and link together");
  const unsigned dst = f.byte(3);
  if (dst > 0x0F)
    fail(d, "set destination not a GPRM");
  d.dst = static_cast<uint8_t>(dst & 0x0F);
  d.src = direct ? constant(f.u16(4)) : reg(d, f.byte(5));
  if (cmp != 0) {
    d.op1 = reg(d, f.byte(2));
    d.op2 = imm ? constant(f.u16(6)) : reg(d, f.byte(7));
  } else {
    link(f, d, k);
  }
  if (d.set == kSetNone)
    d.notes |= kNoteNoSetOp;
  check_set(d);
}

void decode_combined(Fields &f, Decoded &d, unsigned cmp, bool imm) {
  const bool direct = f.take(0, 4, 4) != 0;
  d.set = static_cast<uint8_t>(f.take(0, 3, 0));
  d.dst = static_cast<uint8_t>(f.take(1, 3, 0));
  if (d.type == 4) {
    d.order = Order::set_then_compare;
    d.src = direct ? constant(f.u16(2)) : reg(d, f.byte(3));
    if (cmp != 0) {
      d.op1 = {Operand::gprm, d.dst};
      d.op2 = imm ? constant(f.u16(4)) : reg(d, f.byte(5));
    }
  } else {
    d.order = d.type == 5 ? Order::compare_set_link : Order::compare_set_only;
    if (direct) {
      d.src = constant(f.u16(2));
      if (cmp != 0)
        compare_regs(f, d, imm, 4, 5);
    } else {
      d.src = reg(d, f.byte(2));
      if (cmp != 0)
        compare_wide(f, d, imm, 3, 4);
    }
  }
  subset_link(f, d);
  if (d.set != kSetNone)
    check_set(d);
}

} // namespace

Decoded decode(const cmd_t &cmd) {
  Decoded d;
  Fields f(cmd);
  d.type = static_cast<uint8_t>(f.take(0, 7, 5));
  const bool imm = f.take(1, 7, 7) != 0;
  const unsigned cmp = f.take(1, 6, 4);
  d.compare = static_cast<uint8_t>(cmp);
  switch (d.type) {
  case 0:
    decode_special(f, d, cmp, imm);
    break;
  case 1:
    if (f.take(0, 4, 4) != 0) {
      decode_jump(f, d, cmp, imm);
    } else {
      if (cmp != 0)
        compare_wide(f, d, imm, 3, 4);
      link(f, d, f.take(1, 3, 0));
    }
    break;
  case 2:
    decode_system(f, d, cmp, imm);
    break;
  case 3:
    decode_set(f, d, cmp, imm);
    break;
  case 4:
  case 5:
  case 6:
    decode_combined(f, d, cmp, imm);
    break;
  default:
    fail(d, "command type 7 not defined");
  }
  if (!f.unused_clear())
    d.notes |= kNoteUnusedBits;
  if (d.compare == 0) {
    d.op1 = Operand{};
    d.op2 = Operand{};
  }
  return d;
}

const char *menu_name(uint8_t code) {
  switch (code) {
  case 2:
    return "title";
  case 3:
    return "root";
  case 4:
    return "subpicture";
  case 5:
    return "audio";
  case 6:
    return "angle";
  case 7:
    return "chapter";
  default:
    return nullptr;
  }
}

const char *subset_name(uint8_t code) {
  switch (code) {
  case kLinkNoLink:
    return "LinkNoLink";
  case kLinkTopC:
    return "LinkTopC";
  case kLinkNextC:
    return "LinkNextC";
  case kLinkPrevC:
    return "LinkPrevC";
  case kLinkTopPG:
    return "LinkTopPG";
  case kLinkNextPG:
    return "LinkNextPG";
  case kLinkPrevPG:
    return "LinkPrevPG";
  case kLinkTopPGC:
    return "LinkTopPGC";
  case kLinkNextPGC:
    return "LinkNextPGC";
  case kLinkPrevPGC:
    return "LinkPrevPGC";
  case kLinkGoUpPGC:
    return "LinkGoUpPGC";
  case kLinkTailPGC:
    return "LinkTailPGC";
  case kLinkRSM:
    return "RSM";
  default:
    return nullptr;
  }
}

} // namespace zuru::vm
