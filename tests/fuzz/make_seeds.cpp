// SPDX-License-Identifier: MIT
// Writes the seed inputs of the fuzz targets from our builders:
//
//   fuzz_make_seeds <corpus dir>
//
// fills <corpus dir>/image, /ifo, /nav, /catalog, /vm, /lpcm and /spu (the checked-in fuzz/corpus
// is made this way; run it again after a builder learns a new table). Seeds are small, valid discs,
// files and packs, so that the fuzzers start from inputs that reach every reader and printer
// instead of being stopped at the first identifier.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/audio_disc.hpp"
#include "support/catalog_disc.hpp"
#include "support/command_disc.hpp"
#include "support/ifo_builder.hpp"
#include "support/ifo_chains_builder.hpp"
#include "support/ifo_mgr_builder.hpp"
#include "support/iso_image.hpp"
#include "support/lpcm_stream.hpp"
#include "support/nav_packet.hpp"
#include "support/pes_pack.hpp"
#include "support/spu_disc.hpp"
#include "support/temp_dir.hpp"
#include "support/title_disc.hpp"
#include "support/udf_image.hpp"

using namespace zuru_test;

namespace {

std::string g_dir;

void write(const std::string &rel, const std::vector<uint8_t> &bytes) {
  const std::string path = g_dir + "/" + rel;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr ||
      (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fclose(f);
  std::printf("%-40s %8zu bytes\n", rel.c_str(), bytes.size());
}

uint32_t get_be32(const IfoCanvas &c, size_t at) {
  return uint32_t{c.data[at]} << 24 | uint32_t{c.data[at + 1]} << 16 |
         uint32_t{c.data[at + 2]} << 8 | c.data[at + 3];
}

// Appends `table` in the sectors after the file's end, points the 32-bit
// sector field at `field` to it and moves the information area's last
// sector (at 0x1C) along.
void append_table(IfoCanvas &c, size_t field, const std::vector<uint8_t> &table) {
  const uint32_t sector = static_cast<uint32_t>(c.size() / kBlock);
  c.put_table(sector, table);
  c.resize((c.size() + kBlock - 1) / kBlock * kBlock);
  c.put_u32(field, sector);
  const uint32_t last = static_cast<uint32_t>(c.size() / kBlock) - 1;
  c.put_u32(0x1c, last);
  if (get_be32(c, 0x0c) < 2 * last + 2)
    c.put_u32(0x0c, 2 * last + 2);
}

Pgc menu_chain() {
  Pgc p = Pgc::simple(2);
  p.has_cmd_tbl = true;
  p.pre_cmds = {Command{0x71, 0x00, 0x00, 0x0f, 0x00, 0x01, 0x00, 0x00}};
  p.post_cmds = {Command{0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}};
  p.cell_cmds = {Command{0x20, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
  p.palette = {0x108080, 0xeb8080, 0x2d8080, 0x515a5a};
  p.cells = {CellPlayback::span(0, 0, 0), CellPlayback::span(1, 1, 1)};
  p.cells[0].cell_cmd_nr = 1;
  p.cells[1].still_time = 0xff;
  p.next_pgc_nr = 1;
  p.goup_pgc_nr = 1;
  return p;
}

// A video manager with every table the library reads.
IfoCanvas manager_ifo() {
  ManagerTables m;
  Pgc fp;
  fp.has_cmd_tbl = true;
  fp.pre_cmds = {Command{0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}}; // jump to title 1
  m.first_play = fp;
  TtSrpt tt;
  tt.titles[0].title_set_sector = 0;
  m.tt_srpt = tt;
  PgciUt ut;
  ut.pgcits[0].chains = {menu_chain()};
  ut.pgcits[0].srp[0].entry_id = 0x82; // title menu
  m.menu_pgci_ut = ut;
  CAdt c_adt;
  c_adt.cells = {CellAdr{1, 1, 0, 0, 1}, CellAdr{1, 2, 0, 2, 3}};
  m.menu_c_adt = c_adt;
  VobuAdmap admap;
  admap.sectors = {0, 1};
  m.menu_vobu_admap = admap;
  IfoCanvas c = m.file();
  c.put_u32(0xc0, 0); // menu objects: none recorded in sectors
  append_table(c, 0xd0, VtsAtrt{}.bytes());
  PtlMait ptl;
  ptl.countries = {PtlCountry{}};
  append_table(c, 0xcc, ptl.bytes());
  append_table(c, 0xd4, std::vector<uint8_t>(20, 0x11));
  return c;
}

// A title set with two menus, one title chain, time maps and both address
// tables.
IfoCanvas title_set_ifo() {
  TitleSetTables t;
  t.pgcit->chains = {Pgc::simple(3), menu_chain()};
  t.pgcit->srp = {PgciSrp{}, PgciSrp{}};
  t.pgcit->srp[1].chain = 1;
  t.pgcit->srp[1].entry_id = 0x01;
  PgciUt ut;
  ut.pgcits[0].chains = {menu_chain()};
  ut.pgcits[0].srp[0].entry_id = 0x83; // root menu
  t.menu_pgci_ut = ut;
  t.menu_c_adt = CAdt{};
  t.menu_vobu_admap = VobuAdmap{};
  t.mat.vtsm_vobs = 0;
  IfoCanvas c = t.file();
  Tmapt tmapt;
  tmapt.maps = {TimeMap{1, 0, {0x80000001, 2, 3}}, TimeMap{2, 0, {}}};
  append_table(c, 0xd4, tmapt.bytes());
  // The title objects start after the information area.
  const uint32_t last = get_be32(c, 0x1c);
  c.put_u32(0xc4, last + 1);
  c.put_u32(0x0c, 2 * last + 8);
  return c;
}

pci_t menu_pci(uint8_t groups, uint8_t buttons) {
  pci_t p;
  std::memset(&p, 0, sizeof p);
  p.pci_gi.nv_pck_lbn = 7;
  p.pci_gi.vobu_s_ptm = 90000;
  p.pci_gi.vobu_e_ptm = 135000;
  p.pci_gi.e_eltm = dtime_t{0x00, 0x00, 0x01, 0xc0};
  p.nsml_agli.nsml_agl_dsta[0] = 0x20;
  p.hli.hl_gi.hli_ss = 1;
  p.hli.hl_gi.hli_s_ptm = 90000;
  p.hli.hl_gi.hli_e_ptm = 0xffffffff;
  p.hli.hl_gi.btn_se_e_ptm = 0xffffffff;
  p.hli.hl_gi.btngr_ns = groups;
  p.hli.hl_gi.btngr1_dsp_ty = 1;
  p.hli.hl_gi.btngr2_dsp_ty = 2;
  p.hli.hl_gi.btngr3_dsp_ty = 4;
  p.hli.hl_gi.btn_ns = buttons;
  p.hli.hl_gi.nsl_btn_ns = buttons;
  p.hli.hl_gi.fosl_btnn = 1;
  p.hli.btn_colit.btn_coli[0][0] = 0x00ff0000;
  p.hli.btn_colit.btn_coli[0][1] = 0x0000ff00;
  const int per_group = groups == 0 ? 0 : PCI_BUTTON_COUNT / groups;
  for (int g = 0; g < groups; ++g)
    for (int i = 0; i < buttons && i < per_group; ++i) {
      btni_t &b = p.hli.btnit[g * per_group + i];
      b.btn_coln = 1;
      b.x_start = static_cast<uint16_t>(100 + 40 * i);
      b.x_end = static_cast<uint16_t>(b.x_start + 30);
      b.y_start = static_cast<uint16_t>(100 + 60 * g);
      b.y_end = static_cast<uint16_t>(b.y_start + 40);
      b.auto_action_mode = i == 0 ? 1 : 0;
      b.up = b.down = static_cast<uint8_t>(i + 1);
      b.left = static_cast<uint8_t>(i == 0 ? buttons : i);
      b.right = static_cast<uint8_t>(i + 1 == buttons ? 1 : i + 2);
      const uint8_t cmd[8] = {0x30, 0x02, 0x00, 0x00, 0x00, static_cast<uint8_t>(i + 1),
                              0x00, 0x00};
      std::memcpy(b.cmd.bytes, cmd, sizeof cmd);
    }
  return p;
}

dsi_t playback_dsi(bool angles) {
  dsi_t d;
  std::memset(&d, 0, sizeof d);
  d.dsi_gi.nv_pck_scr = 0x1234;
  d.dsi_gi.nv_pck_lbn = 7;
  d.dsi_gi.vobu_ea = 12;
  d.dsi_gi.vobu_1stref_ea = 3;
  d.dsi_gi.vobu_vob_idn = 1;
  d.dsi_gi.vobu_c_idn = 1;
  d.dsi_gi.c_eltm = dtime_t{0x00, 0x00, 0x02, 0x40};
  d.sml_pbi.vob_v_s_s_ptm = 90000;
  d.sml_pbi.vob_v_e_e_ptm = 540000;
  d.vobu_sri.next_vobu = 0x80000010;
  d.vobu_sri.prev_vobu = 0xbfffffff;
  d.vobu_sri.fwd_vobu[18] = 0x80000010;
  d.synci.audio_sync[0] = 0x0004;
  if (angles) {
    d.sml_pbi.category = DSI_CATEGORY_ILVU | DSI_CATEGORY_UNIT_START;
    d.sml_pbi.ilvu_ea = 40;
    d.sml_pbi.nxt_ilvu_sa = 80;
    d.sml_pbi.nxt_ilvu_size = 40;
    d.sml_agli.angle[0] = {0x80, 40};
    d.sml_agli.angle[1] = {0xc0, 40};
    d.sml_pbi.audio_gap[0] = {1000, 2000, 300, 400};
  }
  return d;
}

std::vector<uint8_t> nav_blocks(int n) {
  std::vector<uint8_t> out;
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> b =
        nav_pack(menu_pci(1, static_cast<uint8_t>(2 + i)), playback_dsi(i % 2 == 1));
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

std::vector<uint8_t> sample_file(const char *name, size_t max_bytes = SIZE_MAX) {
  std::vector<uint8_t> b = read_file(sample_path(std::string("sample/VIDEO_TS/") + name));
  if (b.empty()) {
    std::fprintf(stderr, "cannot read the sample's %s\n", name);
    std::exit(1);
  }
  if (b.size() > max_bytes)
    b.resize(max_bytes);
  return b;
}

bool zero_block(const std::vector<uint8_t> &image, size_t block) {
  for (size_t i = block * kBlock; i < (block + 1) * kBlock; ++i)
    if (image[i] != 0)
      return false;
  return true;
}

// The image as the image target's circular form (see fuzz_image.cpp): cut
// to the blocks in use below the anchor, with the anchor moved to block
// 256 modulo the new length (a block the image leaves empty).
std::vector<uint8_t> circular(const std::vector<uint8_t> &image) {
  const size_t blocks = image.size() / kBlock;
  for (size_t b = 257; b < blocks; ++b)
    if (!zero_block(image, b)) {
      std::fprintf(stderr, "circular: block %zu in use past the anchor\n", b);
      std::exit(1);
    }
  size_t used = 0;
  for (size_t b = 0; b < 256; ++b)
    if (!zero_block(image, b))
      used = b + 1;
  size_t n = used;
  while (256 % n < used && !zero_block(image, 256 % n))
    ++n;
  std::vector<uint8_t> out(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n * kBlock));
  out.resize(n * kBlock, 0);
  std::memcpy(out.data() + 256 % n * kBlock, image.data() + 256 * kBlock, kBlock);
  return out;
}

// A UDF image laid out to fold: the partition right after the integrity
// sequence, everything below the anchor.
UdfImage compact_image() {
  UdfImage img;
  img.partition_start_block = 66;
  return img;
}

std::vector<uint8_t> with_kind(uint8_t kind, const std::vector<uint8_t> &body) {
  std::vector<uint8_t> out(body.size() + 1);
  out[0] = kind;
  if (!body.empty())
    std::memcpy(out.data() + 1, body.data(), body.size());
  return out;
}

void make_dir(const std::string &d) { ::mkdir(d.c_str(), 0755); }

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  g_dir = argv[1];
  make_dir(g_dir);
  for (const char *t : {"image", "ifo", "nav", "catalog", "lpcm"})
    make_dir(g_dir + "/" + t);

  const IfoCanvas vmg = manager_ifo(), vts = title_set_ifo();
  const AudioDisc audio = AudioDisc::small();

  // ---- image: whole discs through the stream opener
  {
    UdfImage img = compact_image();
    img.volume_id = "ZURU_SEED";
    add_info(img, 0, InfoPair(vmg));
    img.add_file("/VIDEO_TS/VIDEO_TS.VOB", nav_blocks(2));
    add_info(img, 1, InfoPair(vts));
    img.add_file("/VIDEO_TS/VTS_01_0.VOB", nav_blocks(1));
    img.add_file("/VIDEO_TS/VTS_01_1.VOB", nav_blocks(2));
    img.add_file("/VIDEO_TS/VTS_01_2.VOB", nav_blocks(1));
    img.add_dir("/AUDIO_TS");
    write("image/video-synthetic.img", circular(img.build()));
  }
  {
    // The same disc in other encodings the reader must follow: 16-bit
    // names, long and extended allocation descriptors, the partition only
    // in the reserve volume descriptor sequence, and a VIDEO_TS directory
    // of several blocks (the uncached walk slides its window over it).
    UdfImage img = compact_image();
    img.main.descriptors = {Vd::primary, Vd::logical_volume, Vd::terminator};
    for (int i = 0; i < 24; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/VIDEO_TS/PADDING_ENTRY_NUMBER_%02d.BIN", i);
      img.add_file(name).name_form = i % 2 == 0 ? 16 : 8;
    }
    img.add_file("/VIDEO_TS/VIDEO_TS.IFO", vmg.data); // no backups: the image stays small
    img.add_file("/VIDEO_TS/VTS_01_0.IFO", vts.data);
    img.add_file("/VIDEO_TS/VTS_01_1.VOB", nav_blocks(1)).ad = AdForm::extended_ad;
    img.node("/VIDEO_TS").name_form = 16;
    img.node("/VIDEO_TS/VIDEO_TS.IFO").ad = AdForm::long_ad;
    img.node("/VIDEO_TS/VIDEO_TS.IFO").name_form = 16;
    img.node("/VIDEO_TS/VTS_01_0.IFO").ad = AdForm::extended_ad;
    img.add_dir("/AUDIO_TS");
    write("image/video-udf-forms.img", circular(img.build()));
  }
  {
    // The sample disc's own information files, re-mastered with a few
    // blocks of its video: real tables in a small plain (not circular)
    // image.
    UdfImage img;
    img.volume_id = "ZURU_SAMPLE";
    img.add_file("/VIDEO_TS/VIDEO_TS.IFO", sample_file("VIDEO_TS.IFO"));
    img.add_file("/VIDEO_TS/VIDEO_TS.VOB", sample_file("VIDEO_TS.VOB", 2 * kBlock));
    img.add_file("/VIDEO_TS/VIDEO_TS.BUP", sample_file("VIDEO_TS.BUP"));
    img.add_file("/VIDEO_TS/VTS_01_0.IFO", sample_file("VTS_01_0.IFO"));
    img.add_file("/VIDEO_TS/VTS_01_1.VOB", sample_file("VTS_01_1.VOB", 2 * kBlock));
    img.add_file("/VIDEO_TS/VTS_01_0.BUP", sample_file("VTS_01_0.BUP"));
    img.add_dir("/AUDIO_TS");
    write("image/video-sample-ifos.img", img.build());
  }
  {
    UdfImage img = compact_image();
    audio.add_to(img);
    write("image/audio-small.img", circular(img.build()));
  }
  {
    // A title with a three-angle interleaved block between plain cells:
    // navigation packs with unit and angle addresses for the title reader.
    TitleDisc t;
    t.layout.add_cell(1, 1, 1, 2);
    t.layout.add_angle_block(1, 2, 3, 2, 1, 2);
    t.layout.add_cell(1, 5, 1, 2);
    t.pgcs = {PgcSpec{{0, 1, 2, 3, 4}, {1, 2, 5}}};
    t.titles = {TitleSpec{3, {Ptt{1, 1}, Ptt{1, 2}, Ptt{1, 3}}}};
    UdfImage img = compact_image();
    t.add_to(img);
    write("image/video-angles.img", circular(img.build()));
  }
  {
    // An ISO 9660-only image (no UDF): lower-case names without versions,
    // the title objects in three extents, a directory below VIDEO_TS.
    TitleDisc t;
    t.layout.add_cell(1, 1, 2);
    t.layout.add_cell(1, 2, 1);
    t.pgcs = {PgcSpec{{0, 1}, {1, 2}}};
    t.titles = {TitleSpec{1, {Ptt{1, 1}, Ptt{1, 2}}}};
    IsoImage img;
    img.lower_case = true;
    t.add_to(img);
    img.add_file("/VIDEO_TS/VTS_01_1.VOB", t.layout.bytes()).extents = 3;
    img.add_file("/VIDEO_TS/EXTRA/NOTE.TXT", std::vector<uint8_t>(100, 'x')).version = false;
    write("image/video-iso9660.img", img.build());
  }

  // ---- ifo: the first byte picks the file (see fuzz_ifo.cpp)
  write("ifo/synthetic-VIDEO_TS.IFO", with_kind(0, vmg.data));
  write("ifo/synthetic-VTS_01_0.IFO", with_kind(1, vts.data));
  {
    std::vector<uint8_t> amg, samg, ats1, ats2;
    for (const DiscFile &f : audio.files()) {
      if (f.name == "AUDIO_TS.IFO")
        amg = f.bytes;
      else if (f.name == "AUDIO_PP.IFO")
        samg = f.bytes;
      else if (f.name == "ATS_01_0.IFO")
        ats1 = f.bytes;
      else if (f.name == "ATS_02_0.IFO")
        ats2 = f.bytes;
    }
    // The manager followed by the simple audio manager: the target splits
    // the body where AUDIO_PP.IFO's identifier starts.
    std::vector<uint8_t> pair = amg;
    pair.insert(pair.end(), samg.begin(), samg.end());
    write("ifo/audio-AUDIO_TS.IFO+AUDIO_PP.IFO", with_kind(2, pair));
    write("ifo/audio-AUDIO_TS.IFO", with_kind(2, amg));
    write("ifo/audio-ATS_01_0.IFO", with_kind(3, ats1));
    write("ifo/audio-ATS_02_0.IFO", with_kind(3, ats2));
  }

  // ---- nav: menu packs with buttons, playback packs
  struct Pack {
    const char *name;
    uint8_t groups, buttons;
    bool angles;
  } packs[] = {
      {"nav/menu-1group-3buttons", 1, 3, false},
      {"nav/menu-2groups-18buttons", 2, 18, false},
      {"nav/menu-3groups-12buttons-angles", 3, 12, true},
      {"nav/playback-angles", 0, 0, true},
  };
  for (const Pack &p : packs) {
    pci_t pci = menu_pci(p.groups, p.buttons);
    if (p.groups == 0)
      std::memset(&pci.hli, 0, sizeof pci.hli);
    write(p.name, nav_pack(pci, playback_dsi(p.angles)));
  }
  // ---- lpcm: one stream's packets (see fuzz_lpcm.cpp): a kind byte, then
  // each payload after its BE16 length, blocks cut at packet ends
  {
    struct Stream {
      const char *name;
      bool dvd_audio;
      int rate, b1, c1, b2, c2, assignment;
    } streams[] = {
        {"lpcm/video-16-stereo", false, 48000, 16, 2, 16, 0, 1},
        {"lpcm/video-20-stereo-96k", false, 96000, 20, 2, 16, 0, 1},
        {"lpcm/video-24-6ch", false, 48000, 24, 6, 16, 0, 1},
        {"lpcm/audio-16-stereo-44k", true, 44100, 16, 2, 16, 0, 1},
        {"lpcm/audio-24-16-assignment-17", true, 48000, 24, 3, 16, 3, 17},
        {"lpcm/audio-24-assignment-18", true, 96000, 24, 4, 24, 1, 18},
    };
    for (const Stream &st : streams) {
      LpcmFormat fmt;
      fmt.dvd_audio = st.dvd_audio;
      fmt.rate = st.rate;
      fmt.g1 = {st.b1, st.c1};
      fmt.g2 = {st.b2, st.c2};
      fmt.assignment = st.assignment;
      const auto payloads = lpcm_payloads(fmt, pack_lpcm(fmt, sine_tones(fmt, 240)), 331);
      std::vector<uint8_t> in{static_cast<uint8_t>(st.dvd_audio ? 1 : 0)};
      for (const auto &p : payloads) {
        in.push_back(static_cast<uint8_t>(p.size() >> 8));
        in.push_back(static_cast<uint8_t>(p.size()));
        in.insert(in.end(), p.begin(), p.end());
      }
      write(st.name, in);
    }
  }
  // ---- nav: data packs (video with PTS and DTS; audio and sub-pictures in
  // private stream 1, one of them scrambled; padding)
  {
    PesSpec video;
    video.payload.assign(1200, 0x00);
    video.pts = 48600;
    video.dts = 45000;
    PesSpec ac3 = private1(0x80, {0x03, 0x00, 0x01, 0x0B, 0x77}, 48120);
    PesSpec spu = private1(0x21, std::vector<uint8_t>(300, 0x55), 90000);
    spu.scrambling = 1;
    write("nav/data-video-audio-subpicture", data_pack(146, {video, ac3, spu}));
    PesSpec lpcm = private1(0xA0, std::vector<uint8_t>(2000, 0x12), 3003);
    lpcm.header_stuffing = 2;
    write("nav/data-lpcm", data_pack(0x1'0000'0000, {lpcm}));
  }
  // ---- catalog: whole discs whose titles span chains, angle blocks,
  // decoys, menus, both sides of a hybrid, title sets without a manager
  {
    std::vector<CellPlayback> cells;
    for (uint32_t i = 0; i < 4; ++i) {
      cells.push_back(cell(100 * i, 100 * i + 99, hmsf(0, 1, static_cast<int>(i))));
      if (i == 1 || i == 2) {
        cells.back().block_type = 1;
        cells.back().block_mode = i;
      }
    }
    VideoTitleSet one = VideoTitleSet::of(
        {chain(cells, {1, 2, 4}), chain({cells[3], cells[0], cells[0]}),
         chain({cell(400, 499, hmsf(0, 2, 0, 1, 0xC0))})},
        {{Ptt{1, 1}, Ptt{1, 2}, Ptt{3, 1}}, {Ptt{2, 1}}, {Ptt{3, 1}, Ptt{1, 3}}}, 600);
    one.tables.menu_pgci_ut = PgciUt{};
    VideoDisc d = VideoDisc::of({one, VideoDisc::simple(2, 2, 5).sets[0]});
    d.manager.menu_pgci_ut = PgciUt{};
    UdfImage img = compact_image();
    d.add_to(img);
    write("catalog/video-chains-decoys.img", circular(img.build()));
    d.with_manager = false;
    UdfImage sets = compact_image();
    d.add_to(sets);
    write("catalog/title-sets-only.img", circular(sets.build()));
  }
  {
    UdfImage img = compact_image();
    audio.add_to(img);
    VideoDisc::simple(2, 2, 30).add_to(img);
    write("catalog/hybrid.img", circular(img.build()));
  }
  {
    // A title playing a cell twice after one whose PTS jump, every VOBU
    // timed and its other blocks data packs: for the demultiplexer.
    TitleDisc t;
    t.layout.add_cell(1, 1, 2, 3);
    t.layout.add_cell(2, 1, 2, 3);
    const uint32_t starts[] = {90000, 4000000};
    for (size_t c = 0; c < 2; ++c) {
      t.layout.time_cell(c, starts[c], 18000);
      for (uint32_t b : t.layout.cells()[c].blocks) {
        const std::vector<uint32_t> v = t.layout.cell_vobus(c);
        if (std::find(v.begin(), v.end(), b) != v.end())
          continue;
        PesSpec video;
        video.payload.assign(64, 0);
        video.pts = starts[c] + 3003 * b;
        t.layout.put_block(
            b, data_pack(b, {video, private1(0x20, std::vector<uint8_t>(32, 1), starts[c] + b),
                             private1(0xA0, std::vector<uint8_t>(16, 2))}));
      }
    }
    t.pgcs = {PgcSpec{{1, 0, 0}, {1, 2}}};
    t.titles = {TitleSpec{1, {Ptt{1, 1}, Ptt{1, 2}}}};
    UdfImage img = compact_image();
    t.add_to(img);
    write("catalog/video-timed-packs.img", circular(img.build()));
  }

  // ---- vm: a command table, then the manager, the title set and menu
  // objects of a disc with menus and buttons (see fuzz/fuzz_vm.cpp)
  make_dir(g_dir + "/vm");
  auto vm_seed = [](const CommandDisc &d, const std::vector<Command> &table) {
    std::vector<uint8_t> seed{static_cast<uint8_t>(table.size())};
    for (const Command &c : table)
      seed.insert(seed.end(), c.begin(), c.end());
    std::vector<uint8_t> manager, title_set, vob;
    for (const auto &[name, bytes] : d.files()) {
      if (name == "VIDEO_TS.IFO")
        manager = bytes;
      else if (name == "VTS_01_0.IFO")
        title_set = bytes;
      else if (name == "VTS_01_0.VOB" || name == "VIDEO_TS.VOB")
        vob.insert(vob.end(), bytes.begin(), bytes.end());
    }
    seed.insert(seed.end(), manager.begin(), manager.end());
    seed.insert(seed.end(), title_set.begin(), title_set.end());
    seed.insert(seed.end(), vob.begin(), vob.end());
    return seed;
  };
  CommandDisc menus;
  menus.first_play->pre = {cmd("61 00 00 00 00 94 00 00"), cmd("00 A1 00 00 00 00 00 03"),
                           cmd("30 06 00 01 01 83 00 00"), cmd("30 06 00 00 00 42 00 00")};
  ChainPlan title_menu;
  title_menu.entry_id = 0x82;
  CellPlan still;
  still.still_time = 255;
  still.menu = MenuPlan{{cmd("30 02 00 00 00 02 00 00"), cmd("71 01 00 04 00 02 00 0D")}};
  title_menu.cells = {still};
  title_menu.post = {cmd("00 A1 00 04 00 02 00 03"), cmd("30 02 00 00 00 01 00 00"),
                     cmd("30 06 00 01 01 83 00 00")};
  menus.vmg_menus = {title_menu};
  TitleSetPlan set = TitleSetPlan::plain(3, 2);
  ChainPlan root;
  root.entry_id = 0x83;
  root.cells = {still};
  root.cells[0].menu = MenuPlan{{cmd("30 03 00 00 00 02 00 00"), cmd("20 01 00 00 00 00 00 10")}};
  root.pre = {cmd("53 00 00 00 00 85 00 00"), cmd("56 00 00 00 08 00 00 00")};
  set.menus = {root};
  set.chains[0].post = {cmd("30 08 00 00 01 83 00 00")};
  set.chains[1].cells = {CellPlan::of(1), CellPlan::of(1)};
  set.chains[1].cells[0].cell_cmd_nr = 1;
  set.chains[1].cell_cmds = {cmd("30 08 00 01 00 C0 00 00")};
  menus.title_sets = {set};
  write("vm/menus-buttons-calls", vm_seed(menus, {}));
  write("vm/menus-command-table",
        vm_seed(menus, {cmd("71 00 00 01 00 05 00 00"), cmd("93 D1 00 01 00 0A 00 0D"),
                        cmd("A1 A5 02 01 00 03 00 06"), cmd("51 00 00 81 C1 00 00 00"),
                        cmd("52 00 00 3C 00 02 00 00"), cmd("78 00 00 07 00 06 00 00"),
                        cmd("00 B1 00 01 00 00 00 01"), cmd("30 06 00 00 00 42 00 00")}));

  // ---- spu: sub-picture units, sound and forced, of every code length
  make_dir(g_dir + "/spu");
  {
    SpuSpec s;
    write("spu/unit-16x6", spu_unit(s));
    s.forced = true;
    s.width = 300;
    s.height = 7;
    s.stop_delay = -1;
    write("spu/unit-forced-300x7-open", spu_unit(s));
    // A disc of units in three streams, split and interleaved.
    write("catalog/video-subpictures", spu_sample_disc().image());
  }
  return 0;
}
