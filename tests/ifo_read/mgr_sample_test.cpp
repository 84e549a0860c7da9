// SPDX-License-Identifier: MIT
// The manager tables and the time maps of the bundled sample disc, a disc
// authored by tools outside this project: its title set attribute table
// repeats the title set's own management table, and every time map entry
// is the start of a VOBU listed in the title set's VOBU address map.
#include <algorithm>
#include <cstring>

#include "ifo_read/mgr_fixture.hpp"

namespace {

using zuru_core_test::DiscPtr;
using zuru_core_test::IfoPtr;

class MgrSample : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    disc.reset(DVDOpen2(log.priv(), log.cb(), zuru_test::sample_path(GetParam()).c_str()));
    ASSERT_NE(disc, nullptr) << log.dump();
  }
  zuru_test::CaptureLog log;
  DiscPtr disc;
};

template <typename T> bool same(const T &a, const T &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_P(MgrSample, TitleSetAttributesRepeatTheTitleSetsManagementTable) {
  IfoPtr vmg(ifoOpenVMGI(disc.get()));
  ASSERT_NE(vmg, nullptr) << log.dump();
  ASSERT_EQ(ifoRead_VTS_ATRT(vmg.get()), 1) << log.dump();
  const vts_atrt_t *atrt = vmg->vts_atrt;
  ASSERT_EQ(atrt->nr_of_vtss, 1);
  EXPECT_EQ(atrt->nr_of_vtss, vmg->vmgi_mat->vmg_nr_of_title_sets);

  IfoPtr vts(ifoOpenVTSI(disc.get(), 1));
  ASSERT_NE(vts, nullptr) << log.dump();
  const vtsi_mat_t *m = vts->vtsi_mat;
  const vts_attributes_t &a = atrt->vts[0];
  EXPECT_EQ(a.vts_category, m->vts_category);
  EXPECT_TRUE(same(a.vtsm_video_attr, m->vtsm_video_attr));
  EXPECT_EQ(a.nr_of_vtsm_audio_streams, m->nr_of_vtsm_audio_streams);
  EXPECT_TRUE(same(a.vtsm_audio_attr, m->vtsm_audio_attr));
  EXPECT_EQ(a.nr_of_vtsm_subp_streams, m->nr_of_vtsm_subp_streams);
  EXPECT_TRUE(same(a.vtsm_subp_attr, m->vtsm_subp_attr));
  EXPECT_TRUE(same(a.vtstt_video_attr, m->vts_video_attr));
  EXPECT_EQ(a.nr_of_vtstt_audio_streams, m->nr_of_vts_audio_streams);
  for (int k = 0; k < 8; ++k)
    EXPECT_TRUE(same(a.vtstt_audio_attr[k], m->vts_audio_attr[k])) << "audio " << k;
  EXPECT_EQ(a.nr_of_vtstt_subp_streams, m->nr_of_vts_subp_streams);
  // The record codes only as many sub-picture records as its length holds.
  const uint32_t coded = std::min<uint32_t>((a.last_byte + 1 - VTS_ATTRIBUTES_MIN_SIZE) / 6, 32);
  for (uint32_t k = 0; k < coded; ++k)
    EXPECT_TRUE(same(a.vtstt_subp_attr[k], m->vts_subp_attr[k])) << "sub-picture " << k;
  // The facts: PAL MPEG-2 4:3 titles, one AC-3 stream in English, one
  // English sub-picture stream.
  EXPECT_EQ(a.vtstt_video_attr.mpeg_version, 1u);
  EXPECT_EQ(a.vtstt_video_attr.video_format, 1u);
  EXPECT_EQ(a.vtstt_video_attr.display_aspect_ratio, 0u);
  EXPECT_EQ(a.nr_of_vtstt_audio_streams, 1);
  EXPECT_EQ(a.vtstt_audio_attr[0].audio_format, 0u);
  EXPECT_EQ(a.vtstt_audio_attr[0].lang_code, zuru_test::lang_code("en"));
  EXPECT_EQ(a.nr_of_vtstt_subp_streams, 1);
  EXPECT_EQ(a.vtstt_subp_attr[0].lang_code, zuru_test::lang_code("en"));

  // The other manager tables read cleanly, present or not.
  EXPECT_EQ(ifoRead_PTL_MAIT(vmg.get()), 1);
  EXPECT_EQ(ifoRead_TXTDT_MGI(vmg.get()), 1);
  EXPECT_TRUE(log.lines.empty()) << log.dump();
}

TEST_P(MgrSample, TimeMapsPointOnlyAtVobuStarts) {
  IfoPtr vts(ifoOpenVTSI(disc.get(), 1));
  ASSERT_NE(vts, nullptr) << log.dump();
  ASSERT_EQ(ifoRead_VTS_TMAPT(vts.get()), 1) << log.dump();
  ASSERT_EQ(ifoRead_TITLE_VOBU_ADMAP(vts.get()), 1) << log.dump();
  EXPECT_TRUE(log.lines.empty()) << log.dump();
  if (vts->vts_tmapt == nullptr)
    return; // the title set has no time maps: nothing to point anywhere
  const vobu_admap_t *admap = vts->vts_vobu_admap;
  ASSERT_NE(admap, nullptr);
  const uint32_t *first = admap->vobu_first_sectors;
  const uint32_t *last = first + (admap->last_byte + 1 - 4) / 4;
  ASSERT_TRUE(std::is_sorted(first, last));
  const vts_tmapt_t *t = vts->vts_tmapt;
  for (uint16_t i = 0; i < t->nr_of_tmaps; ++i)
    for (uint16_t k = 0; k < t->tmap[i].nr_of_entries; ++k) {
      const uint32_t sector = t->tmap[i].map_ent[k] & 0x7fffffffu;
      EXPECT_TRUE(std::binary_search(first, last, sector))
          << "map " << i << " entry " << k << " sector " << sector;
    }
}

// ifoOpen reads these tables in their places: the required attribute table
// and the tolerated ones of the manager, the time maps of the title set.
TEST_P(MgrSample, IfoOpenHoldsTheTables) {
  IfoPtr vmg(ifoOpen(disc.get(), 0));
  ASSERT_NE(vmg, nullptr) << log.dump();
  EXPECT_NE(vmg->vts_atrt, nullptr);
  EXPECT_EQ(vmg->ptl_mait == nullptr, vmg->vmgi_mat->ptl_mait == 0);
  EXPECT_EQ(vmg->txtdt_mgi == nullptr, vmg->vmgi_mat->txtdt_mgi == 0);
  IfoPtr vts(ifoOpen(disc.get(), 1));
  ASSERT_NE(vts, nullptr) << log.dump();
  ASSERT_NE(vts->vts_tmapt, nullptr);
  EXPECT_EQ(vts->vts_tmapt->nr_of_tmaps, vts->vts_pgcit->nr_of_pgci_srp);
  EXPECT_TRUE(log.lines.empty()) << log.dump();
}

INSTANTIATE_TEST_SUITE_P(ImageAndTree, MgrSample, ::testing::Values("sample.iso", "sample"),
                         [](const auto &p) {
                           return std::string(p.param) == "sample" ? "tree" : "image";
                         });

} // namespace
