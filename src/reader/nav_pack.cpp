// SPDX-License-Identifier: MIT
#include "reader/nav_pack.hpp"

#include "nav_read/nav_records.hpp"

namespace zuru::reader {

bool read_nav_pack(const uint8_t *block, NavInfo *out) {
  nav::NavPackets packets;
  if (!nav::split_nav_pack(block, &packets))
    return false;
  const nav::on_disc::Pci *pci = nav::on_disc::pci_of(packets);
  const nav::on_disc::Dsi *dsi = nav::on_disc::dsi_of(packets);
  if (pci == nullptr || dsi == nullptr)
    return false;
  NavInfo n;
  for (size_t a = 0; a < 9; ++a)
    n.nsml_agl_dsta[a] = pci->nsml_agl_dsta[a].value();
  n.vobu_ea = dsi->gi.vobu_ea.value();
  n.vob_idn = dsi->gi.vobu_vob_idn.value();
  n.c_idn = dsi->gi.vobu_c_idn;
  const nav::on_disc::SmlPbi &pb = dsi->sml_pbi;
  n.category = pb.category.value();
  n.ilvu_ea = pb.ilvu_ea.value();
  n.nxt_ilvu_sa = pb.nxt_ilvu_sa.value();
  n.nxt_ilvu_size = pb.nxt_ilvu_size.value();
  for (size_t a = 0; a < 9; ++a) {
    n.sml_agl_address[a] = dsi->sml_agli[a].address.value();
    n.sml_agl_size[a] = dsi->sml_agli[a].size.value();
  }
  *out = n;
  return true;
}

} // namespace zuru::reader
