#include "commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "inspect.hpp"
#include "progress.hpp"

namespace inspector {

namespace {

std::string opt_text(const std::optional<std::string> &s) { return s ? "\"" + *s + "\"" : "-"; }

std::string audio_text(const AudioStream &a) {
  std::string s = a.format + " " + std::to_string(a.channels) + "ch";
  if (!a.language.empty())
    s += " " + a.language;
  return s;
}

void print_text(const DiscReport &r) {
  std::printf("disc: %s\n", r.path.c_str());
  std::printf("opened as: %s, %s\n", r.mode == "tree" ? "directory tree" : "image",
              r.audio ? "DVD-Audio" : "DVD-Video");
  std::printf("ISO 9660 volume: %s, volume set: %s\n", opt_text(r.iso_volume_id).c_str(),
              opt_text(r.iso_volume_set_id).c_str());
  std::printf("UDF volume: %s, volume set: %s\n", opt_text(r.udf_volume_id).c_str(),
              opt_text(r.udf_volume_set_id).c_str());
  std::printf("disc id: %s\n", r.disc_id.empty() ? "-" : r.disc_id.c_str());
  std::printf("title sets: %d\n", r.title_sets);
  if (!r.audio) {
    std::printf("titles: %zu\n", r.titles.size());
    for (const Title &t : r.titles) {
      std::printf("  title %d: title set %d, %d chapter%s, %d angle%s, length %s", t.number,
                  t.title_set, t.chapters, t.chapters == 1 ? "" : "s", t.angles,
                  t.angles == 1 ? "" : "s", t.length.empty() ? "-" : t.length.c_str());
      if (t.frame_rate > 0)
        std::printf(" at %g fps", t.frame_rate);
      std::printf("\n    audio:");
      if (t.audio.empty())
        std::printf(" none");
      for (size_t i = 0; i < t.audio.size(); ++i)
        std::printf("%s %s", i ? "," : "", audio_text(t.audio[i]).c_str());
      std::printf("\n    subpictures:");
      if (t.subpictures.empty())
        std::printf(" none");
      for (size_t i = 0; i < t.subpictures.size(); ++i)
        std::printf("%s %s", i ? "," : "",
                    t.subpictures[i].empty() ? "(no language)" : t.subpictures[i].c_str());
      std::printf("\n");
    }
  } else {
    std::printf("audio titles: %zu\n", r.audio_titles.size());
    for (const AudioTitle &t : r.audio_titles) {
      std::printf("  title set %d title %d: %zu track%s, length %.2f s\n", t.title_set, t.number,
                  t.tracks.size(), t.tracks.size() == 1 ? "" : "s", t.length_seconds);
      for (const AudioTrack &k : t.tracks)
        std::printf("    track %d: starts at %.2f s, length %.2f s\n", k.number, k.start_seconds,
                    k.length_seconds);
    }
  }
}

nlohmann::ordered_json opt_json(const std::optional<std::string> &s) {
  return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr);
}

void print_json(const DiscReport &r) {
  using json = nlohmann::ordered_json;
  json doc;
  doc["schema"] = "zurudovoru-info/1";
  doc["path"] = r.path;
  doc["mode"] = r.mode;
  doc["kind"] = r.audio ? "dvd-audio" : "dvd-video";
  doc["iso9660"] = (r.iso_volume_id || r.iso_volume_set_id)
                       ? json{{"volume_id", opt_json(r.iso_volume_id)},
                              {"volume_set_id", opt_json(r.iso_volume_set_id)}}
                       : json(nullptr);
  doc["udf"] = (r.udf_volume_id || r.udf_volume_set_id)
                   ? json{{"volume_id", opt_json(r.udf_volume_id)},
                          {"volume_set_id", opt_json(r.udf_volume_set_id)}}
                   : json(nullptr);
  doc["disc_id"] = r.disc_id.empty() ? json(nullptr) : json(r.disc_id);
  doc["title_sets"] = r.title_sets;
  json titles = json::array();
  for (const Title &t : r.titles) {
    json audio = json::array();
    for (const AudioStream &a : t.audio)
      audio.push_back({{"format", a.format},
                       {"channels", a.channels},
                       {"language", a.language.empty() ? json(nullptr) : json(a.language)}});
    json subs = json::array();
    for (const std::string &s : t.subpictures)
      subs.push_back({{"language", s.empty() ? json(nullptr) : json(s)}});
    titles.push_back({{"number", t.number},
                      {"title_set", t.title_set},
                      {"title_in_set", t.title_in_set},
                      {"chapters", t.chapters},
                      {"angles", t.angles},
                      {"length", t.length.empty() ? json(nullptr) : json(t.length)},
                      {"length_seconds", t.length_seconds},
                      {"frame_rate", t.frame_rate},
                      {"audio", audio},
                      {"subpictures", subs}});
  }
  doc["titles"] = titles;
  json atitles = json::array();
  for (const AudioTitle &t : r.audio_titles) {
    json tracks = json::array();
    for (const AudioTrack &k : t.tracks)
      tracks.push_back({{"number", k.number},
                        {"start_seconds", k.start_seconds},
                        {"length_seconds", k.length_seconds}});
    atitles.push_back({{"title_set", t.title_set},
                       {"number", t.number},
                       {"length_seconds", t.length_seconds},
                       {"tracks", tracks}});
  }
  doc["audio_titles"] = atitles;
  std::printf("%s\n", doc.dump(2).c_str());
}

// A navigation pack: pack header (0x000001BA), system header (0x000001BB),
// then two private stream 2 packets (0x000001BF) whose first payload byte
// is 0 for the PCI and 1 for the DSI. Returns the offsets of both payloads
// after that byte, or false when the block is not a navigation pack.
bool find_nav_payloads(const unsigned char *b, size_t *pci, size_t *dsi) {
  auto code = [&](size_t at, unsigned char id) {
    return at + 4 <= DVD_BLOCK_LEN && b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 1 &&
           b[at + 3] == id;
  };
  if (!code(0, 0xBA) || (b[4] & 0xC0) != 0x40)
    return false;
  size_t at = 14 + (b[13] & 7); // MPEG-2 pack header and its stuffing
  if (!code(at, 0xBB))
    return false;
  at += 6 + ((size_t{b[at + 4]} << 8) | b[at + 5]);
  size_t found[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if (!code(at, 0xBF) || at + 7 > DVD_BLOCK_LEN)
      return false;
    size_t len = (size_t{b[at + 4]} << 8) | b[at + 5];
    if (b[at + 6] != i || at + 6 + len > DVD_BLOCK_LEN)
      return false;
    found[i] = at + 7;
    at += 6 + len;
  }
  *pci = found[0];
  *dsi = found[1];
  return true;
}

} // namespace

int cmd_info(const std::string &path, bool json) {
  DiscReport r = inspect(path);
  if (json)
    print_json(r);
  else
    print_text(r);
  return 0;
}

int cmd_id(const std::string &path) {
  zurudovoru::Disc disc = open_disc(path);
  std::string id = disc_id_hex(disc);
  if (id.empty())
    throw Failure{path + ": the disc identifier cannot be computed (no readable IFO)"};
  std::printf("%s\n", id.c_str());
  return 0;
}

int cmd_dump(const std::string &path, int title) {
  bool audio = false;
  zurudovoru::Disc disc = open_disc(path, &audio);
  int sets = 0;
  {
    zurudovoru::Ifo mgr = zurudovoru::Ifo::open_vmgi(disc);
    if (!mgr)
      throw Failure{path + (audio ? ": AUDIO_TS.IFO" : ": VIDEO_TS.IFO") +
                    " and its backup are damaged or unreadable"};
    sets = audio ? (mgr->amgi_mat ? mgr->amgi_mat->amg_nr_of_title_sets : 0)
                 : (mgr->vmgi_mat ? mgr->vmgi_mat->vmg_nr_of_title_sets : 0);
  }
  if (title > sets)
    throw Failure{"title set " + std::to_string(title) + " is out of range (the disc has " +
                  std::to_string(sets) + ")"};
  std::fflush(stdout);
  if (title >= 0) {
    ifo_print(disc, title);
  } else {
    for (int t = 0; t <= sets; ++t)
      ifo_print(disc, t);
  }
  std::fflush(stdout);
  return 0;
}

int cmd_nav(const std::string &path, int title, long limit, bool summary) {
  zurudovoru::Disc disc = open_disc(path);
  TitleCells tc = title_cells(disc, title);
  zurudovoru::File vob = zurudovoru::File::open(disc, tc.title_set, DVD_DOMAIN_TITLE_VOBS);
  char name[32];
  std::snprintf(name, sizeof name, "VTS_%02d_1.VOB", tc.title_set);
  if (!vob)
    throw Failure{std::string(name) + ": the title's video objects cannot be opened"};
  long shown = 0;
  unsigned char block[DVD_BLOCK_LEN];
  for (size_t c = 0; c < tc.cells.size() && (limit < 0 || shown < limit); ++c) {
    uint32_t lbn = tc.cells[c].first;
    while (lbn <= tc.cells[c].second && (limit < 0 || shown < limit)) {
      if (lbn > INT32_MAX || QuillonBlocks(vob, static_cast<int32_t>(lbn), 1, block) != 1)
        throw Failure{std::string(name) + ": read error at block " + std::to_string(lbn)};
      size_t pci_at, dsi_at;
      if (!find_nav_payloads(block, &pci_at, &dsi_at))
        throw Failure{std::string(name) + ": block " + std::to_string(lbn) +
                      " is not a navigation pack"};
      pci_t pci;
      dsi_t dsi;
      navRead_PCI(&pci, block + pci_at);
      navRead_DSI(&dsi, block + dsi_at);
      if (summary) {
        double secs = 0;
        std::string eltm = format_time(dsi.dsi_gi.c_eltm, &secs, nullptr);
        std::printf("vobu %ld: block %u, vob %u, cell %u, s_ptm %u, e_ptm %u, cell time %s\n",
                    shown + 1, static_cast<unsigned>(lbn), dsi.dsi_gi.vobu_vob_idn,
                    dsi.dsi_gi.vobu_c_idn, pci.pci_gi.vobu_s_ptm, pci.pci_gi.vobu_e_ptm,
                    eltm.c_str());
      } else {
        std::printf("vobu %ld at block %u\n", shown + 1, static_cast<unsigned>(lbn));
        std::fflush(stdout);
        navPrint_PCI(&pci);
        navPrint_DSI(&dsi);
        std::fflush(stdout);
      }
      ++shown;
      uint32_t ea = dsi.dsi_gi.vobu_ea;
      if (ea == 0 || lbn + static_cast<uint64_t>(ea) + 1 > UINT32_MAX)
        break; // a VOBU that claims no length ends the walk of this cell
      lbn += ea + 1;
    }
  }
  return 0;
}

int cmd_copy(const std::string &path, int title, const std::string &out, ProgressStyle style) {
  zurudovoru::Disc disc = open_disc(path);
  TitleCells tc = title_cells(disc, title);
  zurudovoru::File vob = zurudovoru::File::open(disc, tc.title_set, DVD_DOMAIN_TITLE_VOBS);
  char name[32];
  std::snprintf(name, sizeof name, "VTS_%02d_1.VOB", tc.title_set);
  if (!vob)
    throw Failure{std::string(name) + ": the title's video objects cannot be opened"};
  uint64_t total = 0;
  for (const auto &cell : tc.cells)
    if (cell.second >= cell.first)
      total += uint64_t{cell.second} - cell.first + 1;

  // Written under a temporary name and renamed only when complete, so that
  // a failed copy never leaves a file that looks whole.
  std::string part = out + ".part";
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    throw Failure{part + ": " + std::strerror(errno)};
  auto fail = [&](const std::string &why) {
    ::close(fd);
    ::unlink(part.c_str());
    throw Failure{why};
  };
  Progress progress(stderr, style, total);
  constexpr int32_t kChunk = 512;
  std::vector<unsigned char> buf(static_cast<size_t>(kChunk) * DVD_BLOCK_LEN);
  uint64_t done = 0;
  progress.update(0);
  for (const auto &cell : tc.cells) {
    for (uint64_t b = cell.first; b <= cell.second;) {
      int32_t n = static_cast<int32_t>(std::min<uint64_t>(kChunk, uint64_t{cell.second} - b + 1));
      int32_t got = b > INT32_MAX ? -1 : QuillonBlocks(vob, static_cast<int32_t>(b), n, buf.data());
      if (got != n) {
        progress.finish(false);
        fail(std::string(name) + ": read error at block " +
             std::to_string(b + (got > 0 ? static_cast<uint64_t>(got) : 0)) + " (copy of title " +
             std::to_string(title) + " stopped; nothing written to " + out + ")");
      }
      size_t len = static_cast<size_t>(n) * DVD_BLOCK_LEN;
      for (size_t w = 0; w < len;) {
        ssize_t k = ::write(fd, buf.data() + w, len - w);
        if (k < 0 && errno == EINTR)
          continue;
        if (k <= 0) {
          progress.finish(false);
          fail(part + ": " + std::strerror(errno));
        }
        w += static_cast<size_t>(k);
      }
      b += static_cast<uint64_t>(n);
      done += static_cast<uint64_t>(n);
      progress.update(done);
    }
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(part.c_str());
    throw Failure{part + ": " + std::strerror(errno)};
  }
  if (::rename(part.c_str(), out.c_str()) != 0) {
    int e = errno;
    ::unlink(part.c_str());
    throw Failure{out + ": " + std::strerror(e)};
  }
  progress.finish(true);
  return 0;
}

} // namespace inspector
