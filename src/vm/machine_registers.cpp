// SPDX-License-Identifier: MIT
// The navigation machine: the general and system registers, and the set
// commands that change them (machine_impl.hpp).
#include "vm/machine_impl.hpp"

namespace zuru::vm::detail {

// A register in counter mode is never ticked: the count is worked out on each read as the stored
// value plus the whole seconds since base. The sum wraps at 16 bits, so a stored 65535 reads as 1
// two seconds later.
uint16_t Machine::gread(unsigned n) const {
  const Gprm &g = gprm_[n & 15];
  if (!g.counter)
    return g.value;
  return static_cast<uint16_t>(g.value + (clock_ - g.base) / kTicksPerSecond);
}

void Machine::gwrite(unsigned n, uint16_t v) {
  Gprm &g = gprm_[n & 15];
  // Read before value and base change, so that the record gets the old value as a reader saw it,
  // elapsed seconds included. Setting base to the clock then restarts the count from v.
  const uint16_t before = gread(n);
  g.value = v;
  g.base = clock_;
  record(static_cast<uint8_t>(n & 15), before, v);
}

void Machine::swrite(unsigned n, uint16_t v) {
  if (n >= 24)
    return;
  // Adding 0x80 keeps system registers apart from general ones, recorded as 0 to 15. This comes
  // before the store, while sprm_[n] still holds the old value.
  record(static_cast<uint8_t>(0x80 + n), sprm_[n], v);
  sprm_[n] = v;
}

uint16_t Machine::value(const Operand &o) const {
  switch (o.kind) {
  case Operand::gprm:
    return gread(o.value);
  case Operand::sprm:
    return o.value < kSprmCount ? sprm_[o.value] : 0;
  default:
    return o.value;
  }
}

uint16_t Machine::random(uint16_t limit) {
  // xorshift32: deterministic for a seed, part of the hashed state.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The result lies in 1 to limit. A limit of 0 would divide by zero, so set_gprm turns it away
  // first.
  return static_cast<uint16_t>(1 + rng_ % limit);
}

void Machine::set_system(const Decoded &d) {
  switch (d.sys) {
  case kSysSetStn:
    // An operand of kind none leaves its register as it was.
    for (int i = 0; i < 3; ++i)
      if (d.stn[i].kind != Operand::none)
        swrite(kSprmAudio + i, value(d.stn[i])); // audio, sub-picture, angle
    break;
  case kSysSetNvTmr: {
    const uint16_t seconds = value(d.sys_value);
    swrite(kSprmNavTimer, seconds);
    swrite(kSprmNavTimerPgc, d.sys_pgc);
    timer_left_ = seconds * kTicksPerSecond;
    break;
  }
  case kSysSetGprmMd: {
    // Read before the mode changes, so a source that is the target register itself is still read
    // in its old mode.
    const uint16_t v = value(d.sys_value);
    gprm_[d.sys_gprm & 15].counter = d.counter;
    gwrite(d.sys_gprm, v);
    break;
  }
  case kSysSetAmxMd:
    swrite(kSprmAudioMix, value(d.sys_value));
    break;
  case kSysSetHlBtnn:
    swrite(kSprmButton, value(d.sys_value));
    break;
  default:
    break;
  }
}

void Machine::set_gprm(const Decoded &d) {
  // Both operands are read before any write, which lets the swap below overwrite the source
  // register and still store v in the target.
  const uint16_t v = value(d.src);
  const uint16_t old = gread(d.dst);
  uint32_t r = old;
  switch (d.set) {
  case kSetMov:
    r = v;
    break;
  case kSetSwp:
    gwrite(d.src.value, old);
    r = v;
    break;
  case kSetAdd:
    r = old + v;
    break;
  case kSetSub:
    // The added 65536 keeps the difference from going below zero: 3 - 5 gives 65534.
    r = old + 65536u - v;
    break;
  case kSetMul:
    // Widened first, because two 16-bit values would multiply as signed int and 65535 * 65535
    // overflows it.
    r = uint32_t{old} * v;
    break;
  case kSetDiv:
  case kSetMod:
    // Returning here skips gwrite, so nothing is recorded and a running counter keeps its base.
    if (v == 0) {
      reason("division by zero: the register keeps its value");
      return;
    }
    r = d.set == kSetDiv ? old / v : old % v;
    break;
  case kSetRnd:
    if (v == 0) {
      reason("rnd(0): the register keeps its value");
      return;
    }
    r = random(v);
    break;
  case kSetAnd:
    r = old & v;
    break;
  case kSetOr:
    r = old | v;
    break;
  case kSetXor:
    r = old ^ v;
    break;
  default:
    return;
  }
  // Only the low 16 bits are kept: 65535 + 1 stores 0.
  gwrite(d.dst, static_cast<uint16_t>(r));
}

void Machine::set(const Decoded &d) {
  if (d.type == 2)
    set_system(d);
  else if (d.set != kSetNone)
    set_gprm(d);
}

bool Machine::compare(const Decoded &d) const {
  // No comparison counts as true, so an unconditional command passes.
  if (d.compare == kCmpNone)
    return true;
  const uint16_t a = value(d.op1), b = value(d.op2);
  switch (d.compare) {
  case kCmpAnd:
    return (a & b) != 0;
  case kCmpEq:
    return a == b;
  case kCmpNe:
    return a != b;
  case kCmpGe:
    return a >= b;
  case kCmpGt:
    return a > b;
  case kCmpLe:
    return a <= b;
  default: // kCmpLt
    return a < b;
  }
}

} // namespace zuru::vm::detail
