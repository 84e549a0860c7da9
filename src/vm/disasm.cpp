// SPDX-License-Identifier: MIT
// Disassembly of one navigation command.
//
// The text reads as the command runs: a condition "if (a OP b) ", the set
// ("g3 += 1", "g1 <-> g2", "g7 = rnd(6)"), then the transfer ("Goto 5",
// "LinkPTTN 2 (button 2)", "JumpVTS_PTT 1:4", "CallSS VTSM chapter, resume
// cell 2"), parts joined by "; ". A CSetCLnk (type 5) wraps its set and
// link in braces, since both depend on the compare. SetSystem values that
// are bit patterns print in hexadecimal ("SetHL_BTNN 0x0C00 (button 3)").
// A command that cannot run prints as "invalid (<reason>): " and its bytes.
#include <cstdio>

#include "vm/command.hpp"
#include "zurudovoru/vm.h"

namespace zuru::vm {

namespace {

// Collects the text in a buffer larger than any command's text.
class Text {
public:
  void add(const char *s) {
    // The "+ 1" keeps the last byte for the terminator, so at most 159 characters are stored and
    // longer text is cut without a sign.
    while (*s != '\0' && n_ + 1 < sizeof(buf_))
      buf_[n_++] = *s++;
    buf_[n_] = '\0';
  }
  // Formats one piece through a 64-byte buffer, so a piece past 63 characters is cut before add()
  // sees it; longer strings go straight to add().
  template <typename... A> void addf(const char *fmt, A... args) {
    char tmp[64];
    std::snprintf(tmp, sizeof(tmp), fmt, args...);
    add(tmp);
  }
  void operand(const Operand &o) {
    switch (o.kind) {
    case Operand::gprm:
      addf("g%u", unsigned{o.value});
      break;
    case Operand::sprm:
      addf("s%u", unsigned{o.value});
      break;
    default:
      addf("%u", unsigned{o.value});
    }
  }
  bool empty() const { return n_ == 0; }
  const char *c_str() const { return buf_; }
  size_t size() const { return n_; }

private:
  char buf_[160] = {};
  size_t n_ = 0;
};

// The masked code indexes eight entries, so no value reads past the table. Entry 0 is blank
// because condition() returns before asking for it.
const char *compare_symbol(uint8_t op) {
  static const char *const kSymbols[] = {"", "&", "==", "!=", ">=", ">", "<=", "<"};
  return kSymbols[op & 7];
}

// Ends with a space so that the caller can append the guarded text directly, and adds nothing
// without a compare.
void condition(Text &t, const Decoded &d) {
  if (d.compare == kCmpNone)
    return;
  t.add("if (");
  t.operand(d.op1);
  t.addf(" %s ", compare_symbol(d.compare));
  t.operand(d.op2);
  t.add(") ");
}

bool set_text(Text &t, const Decoded &d) {
  // Indexed by the set code. The blank between "%=" and "&=" belongs to rnd, which is written as a
  // call below.
  static const char *const kOps[] = {
      "", "=", "<->", "+=", "-=", "*=", "/=", "%=", "", "&=", "|=", "^="};
  // A type 3 command may carry no set operation and still be valid; false then leaves only its
  // link to print. The upper bound keeps the index inside kOps.
  if (d.set == kSetNone || d.set > kSetXor)
    return false;
  t.addf("g%u ", unsigned{d.dst});
  if (d.set == kSetRnd) {
    t.add("= rnd(");
    t.operand(d.src);
    t.add(")");
  } else {
    t.addf("%s ", kOps[d.set]);
    t.operand(d.src);
  }
  return true;
}

bool system_text(Text &t, const Decoded &d) {
  switch (d.sys) {
  case kSysSetStn: {
    t.add("SetSTN");
    static const char *const kNames[] = {"audio", "subp", "angle"};
    // Tracks the first value printed rather than i == 0, since audio may be absent: an angle alone
    // gives "SetSTN angle=2".
    bool first = true;
    for (int i = 0; i < 3; ++i) {
      const Operand &o = d.stn[i];
      // decode() leaves an entry without an operand when its "set" bit is clear, so that stream is
      // not changed.
      if (o.kind == Operand::none)
        continue;
      t.add(first ? " " : ", ");
      first = false;
      t.addf("%s=", kNames[i]);
      // Only a constant is a bit pattern here (65 prints as 0x41); in the register form the value
      // is a GPRM number and prints as such.
      if (i == 1 && o.kind == Operand::constant)
        t.addf("0x%02X", unsigned{o.value});
      else
        t.operand(o);
    }
    return true;
  }
  case kSysSetNvTmr:
    t.add("SetNVTMR ");
    t.operand(d.sys_value);
    t.addf(", pgc %u", unsigned{d.sys_pgc});
    return true;
  case kSysSetGprmMd:
    t.addf("SetGPRMMD g%u = ", unsigned{d.sys_gprm});
    t.operand(d.sys_value);
    t.add(d.counter ? " (counter)" : " (register)");
    return true;
  case kSysSetAmxMd:
  case kSysSetHlBtnn:
    t.add(d.sys == kSysSetAmxMd ? "SetAMXMD " : "SetHL_BTNN ");
    if (d.sys_value.kind == Operand::constant) {
      t.addf("0x%04X", unsigned{d.sys_value.value});
      const unsigned button = d.sys_value.value >> 10;
      // The button is named only when the low ten bits are zero: 0x0800 gives "(button 2)", while
      // 0x0801 prints as the bare number.
      if (d.sys == kSysSetHlBtnn && button != 0 && (d.sys_value.value & 0x3FF) == 0)
        t.addf(" (button %u)", button);
    } else {
      t.operand(d.sys_value);
    }
    return true;
  default:
    return false;
  }
}

void menu_text(Text &t, uint8_t code) {
  const char *name = menu_name(code);
  if (name != nullptr)
    t.add(name);
  else
    t.addf("menu %u", unsigned{code});
}

// Button 0 means the link names no button, so nothing is added.
void button_suffix(Text &t, const Decoded &d) {
  if (d.button != 0)
    t.addf(" (button %u)", unsigned{d.button});
}

void system_space(Text &t, const Decoded &d) {
  switch (d.ss_target) {
  case kSsFirstPlay:
    t.add("FP");
    break;
  case kSsVmgMenu:
    t.add("VMGM ");
    menu_text(t, d.menu);
    break;
  case kSsVtsMenu:
    t.add("VTSM ");
    // decode() fills the title set and title for JumpSS alone; in a CallSS they would print as
    // meaningless values.
    if (d.control == Control::jump_ss)
      t.addf("vts %u, ttn %u, ", unsigned{d.vts}, unsigned{d.title});
    menu_text(t, d.menu);
    break;
  default:
    t.addf("VMGM pgc %u", unsigned{d.arg});
  }
  // A resume cell of 0 names no cell: RSM then returns to the point of the call.
  if (d.control == Control::call_ss && d.resume_cell != 0)
    t.addf(", resume cell %u", unsigned{d.resume_cell});
}

bool control_text(Text &t, const Decoded &d) {
  switch (d.control) {
  case Control::none:
    return false;
  case Control::go_to:
    t.addf("Goto %u", unsigned{d.arg});
    break;
  case Control::brk:
    t.add("Break");
    break;
  case Control::set_tmp_pml:
    t.addf("SetTmpPML %u, Goto %u", unsigned{d.level}, unsigned{d.arg});
    break;
  case Control::link_subset:
    // subset_name() gives null for an undefined code, which add() would dereference. decode() has
    // already marked such commands invalid, so the codes in valid_subset() and subset_name() must
    // stay the same.
    t.add(subset_name(d.subset));
    button_suffix(t, d);
    break;
  case Control::link_pgcn:
    t.addf("LinkPGCN %u", unsigned{d.arg});
    break;
  case Control::link_pttn:
  case Control::link_pgn:
  case Control::link_cn:
    t.add(d.control == Control::link_pttn  ? "LinkPTTN "
          : d.control == Control::link_pgn ? "LinkPGN "
                                           : "LinkCN ");
    t.addf("%u", unsigned{d.arg});
    button_suffix(t, d);
    break;
  case Control::exit:
    t.add("Exit");
    break;
  case Control::jump_tt:
    t.addf("JumpTT %u", unsigned{d.title});
    break;
  case Control::jump_vts_tt:
    t.addf("JumpVTS_TT %u", unsigned{d.title});
    break;
  case Control::jump_vts_ptt:
    t.addf("JumpVTS_PTT %u:%u", unsigned{d.title}, unsigned{d.arg});
    break;
  case Control::jump_ss:
  case Control::call_ss:
    t.add(d.control == Control::jump_ss ? "JumpSS " : "CallSS ");
    system_space(t, d);
    break;
  }
  return true;
}

void invalid_text(Text &t, const cmd_t &cmd, const char *why) {
  t.add("invalid (");
  t.add(why);
  t.add("):");
  for (uint8_t b : cmd.bytes)
    t.addf(" %02X", unsigned{b});
}

// Types 0 to 3: the compare guards everything.
void guarded_text(Text &t, const Decoded &d, const Text *set, const Text *control) {
  condition(t, d);
  if (set != nullptr)
    t.add(set->c_str());
  if (set != nullptr && control != nullptr)
    t.add("; ");
  if (control != nullptr)
    t.add(control->c_str());
  else if (set == nullptr)
    t.add("NOP");
}

// Types 4 to 6: the set, the compare and the link, in the type's order.
void combined_text(Text &t, const Decoded &d, const Text *set, const Text &control) {
  // The compare is printed where it takes effect. In type 4 it tests the register just set, as in
  // "g1 += 1; if (g1 > 5) LinkTopPGC".
  switch (d.order) {
  case Order::set_then_compare:
    if (set != nullptr) {
      t.add(set->c_str());
      t.add("; ");
    }
    condition(t, d);
    break;
  case Order::compare_set_link:
    condition(t, d);
    if (set != nullptr) {
      // Without a compare both parts always run and need no braces; without a set the condition
      // stands before the link alone.
      const bool braces = d.compare != 0;
      t.add(braces ? "{ " : "");
      t.add(set->c_str());
      t.add("; ");
      t.add(control.c_str());
      t.add(braces ? " }" : "");
      return;
    }
    break;
  default: // compare_set_only: the compare guards the set alone
    // With no set the compare guards nothing, so it is left out; the link runs either way.
    if (set != nullptr) {
      condition(t, d);
      t.add(set->c_str());
      t.add("; ");
    }
    break;
  }
  t.add(control.c_str());
}

void disassemble(const cmd_t &cmd, Text &t) {
  const Decoded d = decode(cmd);
  // Must come before the text is built: decoding continues after a failure, so the other fields
  // may hold undefined codes.
  if (d.invalid != nullptr) {
    invalid_text(t, cmd, d.invalid);
    return;
  }
  Text set;
  // Set and link are built apart because their place around the condition depends on the order.
  // Types 0 and 1 have no set.
  const bool has_set = d.type == 2 ? system_text(set, d) : d.type >= 3 && set_text(set, d);
  Text control;
  const bool has_control = control_text(control, d);
  if (d.order == Order::guard_all)
    guarded_text(t, d, has_set ? &set : nullptr, has_control ? &control : nullptr);
  else
    combined_text(t, d, has_set ? &set : nullptr, control);
}

} // namespace

} // namespace zuru::vm

// Returns the text's full length without the terminator, even when the copy is cut, or -1 for a
// null command. "Goto 5" with size 4 stores "Got" and returns 6, so a result of size or more means
// truncation. A null buffer or size 0 only measures.
extern "C" int zurudovoru_cmd_disassemble(const cmd_t *cmd, char *buf, size_t size) {
  if (cmd == nullptr)
    return -1;
  zuru::vm::Text t;
  zuru::vm::disassemble(*cmd, t);
  if (buf != nullptr && size > 0) {
    const size_t n = t.size() < size - 1 ? t.size() : size - 1;
    for (size_t i = 0; i < n; ++i)
      buf[i] = t.c_str()[i];
    buf[n] = '\0';
  }
  return static_cast<int>(t.size());
}
