// SPDX-License-Identifier: MIT
// Where a navigation command sends playback, from its decoded record.
//
// Front ends that draw a disc's navigation (the inspector's graph) need a
// command's destination as numbers, not as the disassembler's words. These
// accessors read the same decoded record the machine runs, so a drawing
// and a run agree on every command; none of them looks at player state,
// which is why a chain's neighbours (LinkNextPGC ...) are named as such
// rather than resolved.
#include "vm/command.hpp"
#include "zurudovoru/vm.h"

namespace zuru::vm {

namespace {

int transfer(const Decoded &d) {
  if (d.invalid != nullptr)
    return ZURUDOVORU_XFER_NONE;
  switch (d.control) {
  case Control::link_subset:
    switch (d.subset) {
    case kLinkNextPGC:
      return ZURUDOVORU_XFER_LINK_NEXT_PGC;
    case kLinkPrevPGC:
      return ZURUDOVORU_XFER_LINK_PREV_PGC;
    case kLinkGoUpPGC:
      return ZURUDOVORU_XFER_LINK_GO_UP_PGC;
    default:
      return ZURUDOVORU_XFER_NONE; // a cell, a program, the chain's own top or tail
    }
  case Control::link_pgcn:
    return ZURUDOVORU_XFER_LINK_PGCN;
  case Control::exit:
    return ZURUDOVORU_XFER_EXIT;
  case Control::jump_tt:
    return ZURUDOVORU_XFER_JUMP_TT;
  case Control::jump_vts_tt:
    return ZURUDOVORU_XFER_JUMP_VTS_TT;
  case Control::jump_vts_ptt:
    return ZURUDOVORU_XFER_JUMP_VTS_PTT;
  case Control::jump_ss:
  case Control::call_ss:
    switch (d.ss_target) {
    case kSsFirstPlay:
      return ZURUDOVORU_XFER_FIRST_PLAY;
    case kSsVmgMenu:
      return ZURUDOVORU_XFER_VMG_MENU;
    case kSsVtsMenu:
      return ZURUDOVORU_XFER_VTS_MENU;
    default:
      return ZURUDOVORU_XFER_VMG_PGC;
    }
  default:
    return ZURUDOVORU_XFER_NONE; // Goto, Break, SetTmpPML, a link to a program or cell
  }
}

} // namespace

} // namespace zuru::vm

using namespace zuru::vm;

extern "C" {

ZURU_API int zurudovoru_cmd_transfer(const cmd_t *cmd) {
  return cmd == nullptr ? -1 : transfer(decode(*cmd));
}

ZURU_API int zurudovoru_cmd_target_pgc(const cmd_t *cmd) {
  if (cmd == nullptr)
    return 0;
  const Decoded d = decode(*cmd);
  const int t = transfer(d);
  return t == ZURUDOVORU_XFER_LINK_PGCN || t == ZURUDOVORU_XFER_VMG_PGC ? d.arg : 0;
}

ZURU_API int zurudovoru_cmd_target_title(const cmd_t *cmd) {
  if (cmd == nullptr)
    return 0;
  const Decoded d = decode(*cmd);
  const int t = transfer(d);
  if (t == ZURUDOVORU_XFER_JUMP_TT || t == ZURUDOVORU_XFER_JUMP_VTS_TT ||
      t == ZURUDOVORU_XFER_JUMP_VTS_PTT)
    return d.title;
  return t == ZURUDOVORU_XFER_VTS_MENU && d.control == Control::jump_ss ? d.title : 0;
}

ZURU_API int zurudovoru_cmd_target_chapter(const cmd_t *cmd) {
  if (cmd == nullptr)
    return 0;
  const Decoded d = decode(*cmd);
  return transfer(d) == ZURUDOVORU_XFER_JUMP_VTS_PTT ? d.arg : 0;
}

ZURU_API int zurudovoru_cmd_target_title_set(const cmd_t *cmd) {
  if (cmd == nullptr)
    return 0;
  const Decoded d = decode(*cmd);
  return transfer(d) == ZURUDOVORU_XFER_VTS_MENU && d.control == Control::jump_ss ? d.vts : 0;
}

ZURU_API int zurudovoru_cmd_target_menu(const cmd_t *cmd) {
  if (cmd == nullptr)
    return -1;
  const Decoded d = decode(*cmd);
  const int t = transfer(d);
  return t == ZURUDOVORU_XFER_VMG_MENU || t == ZURUDOVORU_XFER_VTS_MENU ? d.menu : -1;
}

ZURU_API int zurudovoru_cmd_is_call(const cmd_t *cmd) {
  if (cmd == nullptr)
    return 0;
  const Decoded d = decode(*cmd);
  return d.invalid == nullptr && d.control == Control::call_ss ? 1 : 0;
}

} // extern "C"
