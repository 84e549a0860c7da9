#include "inspect.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace inspector {

namespace {

bool g_verbose = false;

void log_to_stderr(void *, dvd_log_level_t, const char *format, va_list args) {
  if (!g_verbose)
    return;
  std::fputs("zurudovoru: library: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

const dvd_log_cb g_logger = {log_to_stderr};

int bcd(uint8_t v) { return (v >> 4) * 10 + (v & 15); }

std::string lang(uint16_t code) {
  char a = static_cast<char>(code >> 8), b = static_cast<char>(code & 0xff);
  auto printable = [](char c) { return c >= 0x20 && c < 0x7f; };
  if (code == 0 || !printable(a) || !printable(b))
    return "";
  return std::string{a, b};
}

std::string audio_format(unsigned f) {
  switch (f) {
  case 0: return "AC-3";
  case 2: return "MPEG-1";
  case 3: return "MPEG-2";
  case 4: return "LPCM";
  case 6: return "DTS";
  default: return "unknown (" + std::to_string(f) + ")";
  }
}

std::string trim(const char *s, size_t n) {
  std::string out(s, strnlen(s, n));
  while (!out.empty() && (out.back() == ' ' || out.back() == '\0'))
    out.pop_back();
  return out;
}

// The 128-byte volume set identifier shown as text: printable bytes, the
// rest as escapes, trailing blanks dropped.
std::string printable_id(const unsigned char *s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = s[i];
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  while (out.size() >= 4 && out.compare(out.size() - 4, 4, "\\x00") == 0)
    out.resize(out.size() - 4);
  return out;
}

// A UDF d-string of n bytes: a compression byte (8: one byte a character,
// 16: two, high byte first), the characters, and in the last byte the
// number of bytes used. Other forms are shown byte by byte.
std::string udf_dstring(const unsigned char *s, size_t n) {
  size_t used = s[n - 1];
  if ((s[0] != 8 && s[0] != 16) || used == 0 || used > n - 1)
    return printable_id(s, n);
  std::string out;
  const size_t step = s[0] == 8 ? 1 : 2;
  for (size_t i = 1; i + step <= used; i += step) {
    unsigned c = step == 1 ? s[i] : (unsigned{s[i]} << 8) | s[i + 1];
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, c > 0xff ? "\\u%04x" : "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

double pts_seconds(uint32_t pts) { return pts / 90000.0; }

} // namespace

const dvd_log_cb *library_logger() { return &g_logger; }
void set_verbose(bool verbose) { g_verbose = verbose; }

zurudovoru::Disc open_disc(const std::string &path, bool *audio_out, std::string *mode_out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    throw Failure{path + ": " + std::strerror(errno)};
  const bool tree = S_ISDIR(st.st_mode);
  if (mode_out != nullptr)
    *mode_out = tree ? "tree" : "image";
  zurudovoru::Disc disc = zurudovoru::Disc::open(path.c_str(), nullptr, library_logger());
  if (!disc)
    throw Failure{path + ": not a disc image, drive or disc directory that can be read"};
  dvd_file_stat_t fs;
  if (DVDFileStat(disc, 0, DVD_DOMAIN_INFO, &fs) == 0 ||
      DVDFileStat(disc, 0, DVD_DOMAIN_INFO_BACKUP, &fs) == 0) {
    if (audio_out != nullptr)
      *audio_out = false;
    return disc;
  }
  // No VIDEO_TS manager: perhaps a DVD-Audio disc.
  zurudovoru::Disc audio = zurudovoru::Disc::open_audio(path.c_str(), nullptr, library_logger());
  if (audio && (DVDFileStat(audio, 0, DVD_DOMAIN_INFO, &fs) == 0 ||
                DVDFileStat(audio, 0, DVD_DOMAIN_INFO_BACKUP, &fs) == 0)) {
    if (audio_out != nullptr)
      *audio_out = true;
    return audio;
  }
  throw Failure{path + ": no VIDEO_TS or AUDIO_TS manager information file (VIDEO_TS.IFO, "
                       "AUDIO_TS.IFO) on this disc"};
}

std::string format_time(const dtime_t &t, double *seconds, double *fps) {
  int rate_code = (t.frame_u >> 6) & 3;
  double rate = rate_code == 1 ? 25.0 : rate_code == 3 ? 29.97 : 0.0;
  int frames = bcd(static_cast<uint8_t>(t.frame_u & 0x3f));
  int h = bcd(t.hour), m = bcd(t.minute), s = bcd(t.second);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", h, m, s, frames);
  if (seconds != nullptr)
    *seconds = h * 3600.0 + m * 60.0 + s + (rate > 0 ? frames / rate : 0.0);
  if (fps != nullptr)
    *fps = rate;
  return buf;
}

std::string disc_id_hex(dvd_disc_t *disc) {
  unsigned char id[16];
  if (DVDDiscID(disc, id) != 0)
    return "";
  char hex[33];
  for (int i = 0; i < 16; ++i)
    std::snprintf(hex + 2 * i, 3, "%02x", id[i]);
  return hex;
}

namespace {

// The chain a title starts with: its first part's program chain.
const pgc_t *title_pgc(const ifo_info_t *vts, int title_in_set) {
  if (vts == nullptr || vts->vts_ptt_srpt == nullptr || vts->vts_pgcit == nullptr)
    return nullptr;
  if (title_in_set < 1 || title_in_set > vts->vts_ptt_srpt->nr_of_srpts)
    return nullptr;
  const ptt_title_t &t = vts->vts_ptt_srpt->title[title_in_set - 1];
  if (t.nr_of_ptts == 0 || t.ptt == nullptr)
    return nullptr;
  int pgcn = t.ptt[0].pgcn;
  if (pgcn < 1 || pgcn > vts->vts_pgcit->nr_of_pgci_srp || vts->vts_pgcit->pgci_srp == nullptr)
    return nullptr;
  return vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
}

void add_video_titles(dvd_disc_t *disc, DiscReport &r) {
  zurudovoru::Ifo vmg = zurudovoru::Ifo::open(disc, 0);
  if (!vmg)
    throw Failure{r.path + ": VIDEO_TS.IFO and VIDEO_TS.BUP are both damaged or unreadable"};
  if (vmg->vmgi_mat != nullptr)
    r.title_sets = vmg->vmgi_mat->vmg_nr_of_title_sets;
  if (vmg->tt_srpt == nullptr)
    return;
  std::vector<zurudovoru::Ifo> sets;
  for (int i = 0; i < vmg->tt_srpt->nr_of_srpts; ++i) {
    const title_info_t &ti = vmg->tt_srpt->title[i];
    Title t;
    t.number = i + 1;
    t.title_set = ti.title_set_nr;
    t.title_in_set = ti.vts_ttn;
    t.chapters = ti.nr_of_ptts;
    t.angles = ti.nr_of_angles;
    if (static_cast<size_t>(t.title_set) >= sets.size())
      sets.resize(static_cast<size_t>(t.title_set) + 1);
    zurudovoru::Ifo &vts = sets[static_cast<size_t>(t.title_set)];
    if (!vts && t.title_set > 0)
      vts = zurudovoru::Ifo::open(disc, t.title_set);
    if (vts && vts->vtsi_mat != nullptr) {
      const vtsi_mat_t *m = vts->vtsi_mat;
      int na = m->nr_of_vts_audio_streams > 8 ? 8 : m->nr_of_vts_audio_streams;
      for (int a = 0; a < na; ++a) {
        const audio_attr_t &aa = m->vts_audio_attr[a];
        t.audio.push_back({audio_format(aa.audio_format), static_cast<int>(aa.channels) + 1,
                           aa.lang_type == 1 ? lang(static_cast<uint16_t>(aa.lang_code)) : ""});
      }
      int ns = m->nr_of_vts_subp_streams > 32 ? 32 : m->nr_of_vts_subp_streams;
      for (int s = 0; s < ns; ++s) {
        const subp_attr_t &sa = m->vts_subp_attr[s];
        t.subpictures.push_back(sa.type == 1 ? lang(static_cast<uint16_t>(sa.lang_code)) : "");
      }
    }
    if (const pgc_t *pgc = title_pgc(vts.get(), t.title_in_set))
      t.length = format_time(pgc->playback_time, &t.length_seconds, &t.frame_rate);
    r.titles.push_back(std::move(t));
  }
}

void add_audio_titles(dvd_disc_t *disc, DiscReport &r) {
  zurudovoru::Ifo amg = zurudovoru::Ifo::open(disc, 0);
  if (!amg)
    throw Failure{r.path + ": AUDIO_TS.IFO and AUDIO_TS.BUP are both damaged or unreadable"};
  if (amg->amgi_mat != nullptr)
    r.title_sets = amg->amgi_mat->amg_nr_of_title_sets;
  for (int set = 1; set <= r.title_sets; ++set) {
    zurudovoru::Ifo ats = zurudovoru::Ifo::open(disc, set);
    if (!ats || ats->atsi_tt == nullptr)
      continue;
    const atsi_tt_t *tt = ats->atsi_tt;
    for (int i = 0; i < tt->nr_of_titles && tt->title_row_tables != nullptr; ++i) {
      const atsi_title_row_table_t &row = tt->title_row_tables[i];
      AudioTitle at;
      at.title_set = set;
      at.number = i + 1;
      at.length_seconds = pts_seconds(row.length_pts);
      for (int k = 0; k < row.nr_tracks && row.atsi_track_timestamp_rows != nullptr; ++k) {
        const atsi_track_timestamp_t &ts = row.atsi_track_timestamp_rows[k];
        at.tracks.push_back({ts.track_nr, pts_seconds(ts.start_pts), pts_seconds(ts.length_pts)});
      }
      r.audio_titles.push_back(std::move(at));
    }
  }
}

} // namespace

DiscReport inspect(const std::string &path) {
  DiscReport r;
  r.path = path;
  zurudovoru::Disc disc = open_disc(path, &r.audio, &r.mode);
  char volid[33];
  unsigned char volset[128];
  if (DVDISOVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset) == 0) {
    r.iso_volume_id = trim(volid, sizeof volid);
    r.iso_volume_set_id = trim(reinterpret_cast<char *>(volset), sizeof volset);
  }
  std::memset(volset, 0, sizeof volset);
  if (DVDUDFVolumeInfo(disc, volid, sizeof volid, volset, sizeof volset) == 0) {
    r.udf_volume_id = trim(volid, sizeof volid);
    r.udf_volume_set_id = udf_dstring(volset, sizeof volset);
  }
  r.disc_id = disc_id_hex(disc);
  if (r.audio)
    add_audio_titles(disc, r);
  else
    add_video_titles(disc, r);
  return r;
}

TitleCells title_cells(dvd_disc_t *disc, int number) {
  zurudovoru::Ifo vmg = zurudovoru::Ifo::open(disc, 0);
  if (!vmg || vmg->tt_srpt == nullptr)
    throw Failure{"VIDEO_TS.IFO: the title search table cannot be read"};
  if (number < 1 || number > vmg->tt_srpt->nr_of_srpts)
    throw Failure{"title " + std::to_string(number) + " is out of range (the disc has " +
                  std::to_string(vmg->tt_srpt->nr_of_srpts) + " titles)"};
  const title_info_t &ti = vmg->tt_srpt->title[number - 1];
  TitleCells tc;
  tc.title_set = ti.title_set_nr;
  zurudovoru::Ifo vts = zurudovoru::Ifo::open(disc, ti.title_set_nr);
  char name[32];
  std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", ti.title_set_nr);
  if (!vts)
    throw Failure{std::string(name) + ": damaged or unreadable (and so is its backup)"};
  const pgc_t *pgc = title_pgc(vts.get(), ti.vts_ttn);
  if (pgc == nullptr || pgc->cell_playback == nullptr)
    throw Failure{std::string(name) + ": title " + std::to_string(number) +
                  " has no readable program chain"};
  for (int c = 0; c < pgc->nr_of_cells; ++c) {
    const cell_playback_t &cell = pgc->cell_playback[c];
    // Of an angle block, only the first angle's cells are played.
    if (cell.block_type == 1 && cell.block_mode != 1)
      continue;
    tc.cells.emplace_back(cell.first_sector, cell.last_sector);
  }
  return tc;
}

} // namespace inspector
