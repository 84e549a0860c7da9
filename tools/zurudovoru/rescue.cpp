// SPDX-License-Identifier: MIT
#include "rescue.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "output.hpp"
#include "title_reader.hpp"
#include "zurudovoru/reader.h"
#include "zurudovoru/version.h"

namespace inspector {

namespace {

// Held as 64 bits so that block numbers times block length are byte offsets that cannot wrap:
// block 2097152 already starts at 4 GiB, past the range of 32 bits.
constexpr uint64_t kBlock = DVD_BLOCK_LEN;
// A mapfile of a badly damaged disc runs to tens of thousands of lines;
// anything this large is no mapfile of a DVD.
constexpr std::streamsize kMaxMapfileBytes = std::streamsize{64} << 20;

// Lets BlockMap free the library's map on every way out, including when a Failure is thrown.
struct MapFree {
  void operator()(zurudovoru_block_map_t *m) const { zurudovoru_block_map_free(m); }
};
using BlockMap = std::unique_ptr<zurudovoru_block_map_t, MapFree>;

// The mapfile parsed; null when it does not exist and may be new.
BlockMap load(const std::string &file, bool may_be_new) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (may_be_new && errno == ENOENT)
      return nullptr;
    throw Failure{file + ": " + std::strerror(errno)};
  }
  std::string text;
  // One byte more than the limit is asked for, so a file of exactly 64 MiB passes and a longer one
  // shows itself without its size being looked up first.
  text.resize(static_cast<size_t>(kMaxMapfileBytes) + 1);
  in.read(text.data(), kMaxMapfileBytes + 1);
  // A file shorter than the buffer sets the stream's eof and fail bits, which is the normal case
  // here; only bad() means a real read error.
  if (in.bad())
    throw Failure{file + ": cannot be read"};
  if (in.gcount() > kMaxMapfileBytes)
    throw Failure{file + ": larger than 64 MiB, not a mapfile of a disc"};
  text.resize(static_cast<size_t>(in.gcount()));
  zurudovoru_block_map_t *raw = nullptr;
  int line = 0;
  const char *reason = nullptr;
  const int st = zurudovoru_block_map_parse(text.data(), text.size(), &raw, &line, &reason);
  // This status is the one for which the line number and reason go into the message; other
  // failures are named by zurudovoru_strerror alone.
  if (st == ZURUDOVORU_INVALID_ARGUMENT)
    throw Failure{file + ": line " + std::to_string(line) + " " + reason +
                  " (not a ddrescue mapfile)"};
  if (st != ZURUDOVORU_OK)
    throw Failure{file + ": " + zurudovoru_strerror(st)};
  return BlockMap(raw);
}

std::string objects_path(int title_set, bool audio) {
  return std::string(audio ? "/AUDIO_TS/" : "/VIDEO_TS/") + objects_name(title_set, audio);
}

// The chapters as ranges: "chapter 5", "chapters 5-6", "chapters 2, 5-6".
std::string chapter_list(const std::vector<int> &numbers) {
  std::string out;
  size_t i = 0;
  while (i < numbers.size()) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
      ++j;
    if (!out.empty())
      out += ", ";
    out += std::to_string(numbers[i]);
    if (j > i)
      out += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return (numbers.size() == 1 ? "chapter " : "chapters ") + out;
}

// The bytes of the image or drive at `path`.
uint64_t medium_bytes(const std::string &path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    return static_cast<uint64_t>(st.st_size);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  // A device node does not report its capacity in st_size, so the end is found by seeking to it.
  const off_t end = ::lseek(fd, 0, SEEK_END);
  ::close(fd);
  return end > 0 ? static_cast<uint64_t>(end) : 0;
}

// Eight digits is a minimum, not a limit: 2048 gives 0x00000800, while offsets from 4 GiB on
// simply grow wider.
std::string hex(uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%08llX", static_cast<unsigned long long>(v));
  return buf;
}

} // namespace

std::string &mapfile_option() {
  static std::string file;
  return file;
}

bool &mapfile_written() {
  static bool written = false;
  return written;
}

void apply_mapfile(const DiscSource &src, const std::string &file, bool may_be_new) {
  if (src.mode != "image")
    throw Failure{src.path + ": --mapfile is for images and drives, not directory trees"};
  const BlockMap map = load(file, may_be_new);
  // No file yet, which load accepts only if it may be new: the disc is left without a map.
  if (!map)
    return;
  int line = 0;
  const int st = zurudovoru_set_block_map(src.disc.get(), map.get(), &line);
  if (st == ZURUDOVORU_INVALID_ARGUMENT)
    throw Failure{file + ": line " + std::to_string(line) + " lies past the end of " + src.path};
  if (st != ZURUDOVORU_OK)
    throw Failure{file + ": " + zurudovoru_strerror(st)};
}

// Chapter counts and the title's count are made differently. A chapter adds up its cells as they
// come, so a cell listed in two chapters counts in both, and the chapters may sum to more than the
// title's blocks.
TitleDamage title_damage(dvd_disc_t *disc, const zurudovoru_title_t *t) {
  TitleDamage d;
  uint32_t size = 0;
  const int set = zurudovoru_title_title_set(t);
  const uint32_t start = zurudovoru_find_file(disc, objects_path(set, false).c_str(), &size);
  const int cells = zurudovoru_title_cell_count(t);
  std::vector<std::pair<uint64_t, uint64_t>> spans; // every cell of angle 1, absolute
  for (int i = 0; i < zurudovoru_title_chapter_count(t); ++i) {
    const zurudovoru_chapter_t *c = zurudovoru_title_chapter(t, i);
    uint64_t n = 0;
    // Cells by index into the title's cells; -1 for a chapter with none.
    const int last_cell = zurudovoru_chapter_last_cell(c);
    // When the objects file is not found, start is 0 and no cell is visited, so every count stays
    // 0.
    for (int k = zurudovoru_chapter_first_cell(c);
         start != 0 && k >= 0 && k < cells && k <= last_cell; ++k) {
      const zurudovoru_cell_t *cell = zurudovoru_title_cell(t, k);
      if (cell == nullptr || !zurudovoru_cell_is_angle_1(cell))
        continue;
      // Cell sectors count from the start of the title set's objects, so the file's first block is
      // added to get disc blocks.
      const uint64_t first = uint64_t{start} + zurudovoru_cell_first_sector(cell);
      const uint64_t last = uint64_t{start} + zurudovoru_cell_last_sector(cell);
      if (last < first)
        continue;
      n += zurudovoru_unreadable_blocks(disc, first, last - first + 1);
      spans.emplace_back(first, last);
    }
    // Pushed even when 0, because damage_line uses the index in this list as the chapter's index
    // in the title.
    d.chapters.push_back(n);
  }
  // Each block of the title once, however often it is played.
  std::sort(spans.begin(), spans.end());
  uint64_t from = 0, to = 0;
  bool open = false;
  for (const auto &[a, b] : spans) {
    if (open && a <= to + 1) {
      to = std::max(to, b);
      continue;
    }
    if (open)
      d.blocks += zurudovoru_unreadable_blocks(disc, from, to - from + 1);
    from = a;
    to = b;
    open = true;
  }
  if (open)
    d.blocks += zurudovoru_unreadable_blocks(disc, from, to - from + 1);
  return d;
}

std::string damage_line(const zurudovoru_title_t *t, const TitleDamage &d) {
  std::vector<int> numbers;
  for (size_t i = 0; i < d.chapters.size(); ++i)
    if (d.chapters[i] > 0)
      numbers.push_back(
          zurudovoru_chapter_number(zurudovoru_title_chapter(t, static_cast<int>(i))));
  std::string line = "title " + std::to_string(zurudovoru_title_number(t)) + ": " +
                     std::to_string(d.blocks) + " unreadable block" + (d.blocks == 1 ? "" : "s");
  if (!numbers.empty())
    line += ", " + chapter_list(numbers);
  return line;
}

void refuse_scrambled(dvd_disc_t *disc, const zurudovoru_catalog_t *cat, int title, bool allowed) {
  if (allowed)
    return;
  // Only a sample result of exactly 1 refuses; an unknown title or any other result returns
  // normally.
  const zurudovoru_title_t *t = find_title(cat, title);
  if (t != nullptr && zurudovoru_title_scrambled(disc, t) == 1)
    throw Failure{"title " + std::to_string(title) +
                  " is scrambled; this tool reads it but does not descramble it"};
}

// Keeps a reference to src, which must outlive this object. Areas are held as start and end, so
// each mapfile entry's size is turned into an end here.
RescueMap::RescueMap(const DiscSource &src, const std::string &file) : src_(src), file_(file) {
  disc_bytes_ = medium_bytes(src.path);
  if (const BlockMap old = load(file, true)) {
    for (int i = 0; i < zurudovoru_block_map_count(old.get()); ++i) {
      uint64_t pos = 0, size = 0;
      char status = '?';
      zurudovoru_block_map_entry(old.get(), i, &pos, &size, &status);
      areas_[pos] = {pos + size, status};
    }
  }
  // With no earlier areas the whole medium starts as '?'. If the old map stops short of the
  // medium's end, the rest is added as '?'. An unknown size of 0 adds nothing.
  if (areas_.empty() && disc_bytes_ > 0)
    areas_[0] = {disc_bytes_, '?'};
  else if (!areas_.empty() && std::prev(areas_.end())->second.first < disc_bytes_)
    paint(std::prev(areas_.end())->second.first, disc_bytes_, '?');
}

uint64_t RescueMap::objects_block(int title_set) {
  auto it = starts_.find(title_set);
  if (it != starts_.end())
    return it->second;
  uint32_t size = 0;
  const uint64_t b =
      zurudovoru_find_file(src_.disc.get(), objects_path(title_set, src_.audio).c_str(), &size);
  // A 0 for objects not found is remembered too, so the lookup is made once per title set.
  starts_[title_set] = b;
  return b;
}

// Keeps the areas free of overlaps and joins equal neighbours. With 0-8192 as '?', painting
// 2048-4096 as '+' leaves '?' 0-2048, '+' 2048-4096 and '?' 4096-8192.
void RescueMap::paint(uint64_t from, uint64_t to, char status) {
  if (to <= from)
    return;
  // Cut the areas that straddle `from` and `to`, drop those inside.
  auto cut = [&](uint64_t at) {
    auto it = areas_.upper_bound(at);
    if (it == areas_.begin())
      return;
    --it;
    // Strict on both sides: a position already on a boundary needs no cut, and cutting there would
    // make an empty area.
    if (it->first < at && it->second.first > at) {
      areas_[at] = it->second;
      it->second.first = at;
    }
  };
  // Both cuts must come before the erase, which drops areas by their start; an area reaching
  // beyond `to` would otherwise lose its tail as well.
  cut(from);
  cut(to);
  areas_.erase(areas_.lower_bound(from), areas_.lower_bound(to));
  auto it = areas_.emplace(from, std::make_pair(to, status)).first;
  // Join neighbours of the same status.
  auto next = std::next(it);
  if (next != areas_.end() && next->first == to && next->second.second == status) {
    it->second.first = next->second.first;
    areas_.erase(next);
  }
  if (it != areas_.begin()) {
    auto prev = std::prev(it);
    if (prev->second.first == from && prev->second.second == status) {
      prev->second.first = it->second.first;
      areas_.erase(it);
    }
  }
}

void RescueMap::read(int title_set, uint32_t first, uint32_t count) {
  const uint64_t start = objects_block(title_set);
  if (start == 0 || count == 0)
    return;
  paint((start + first) * kBlock, (start + first + count) * kBlock, '+');
}

void RescueMap::write() {
  dvd_disc_t *disc = src_.disc.get();
  // Failures are painted after the reads recorded so far, so a block in both ends as '-'. Ranges
  // not tried keep their status.
  for (int i = 0; i < zurudovoru_unreadable_range_count(disc); ++i) {
    uint64_t first = 0, last = 0;
    int tried = 0;
    if (zurudovoru_unreadable_range(disc, i, &first, &last, &tried) == ZURUDOVORU_OK && tried)
      paint(first * kBlock, std::min((last + 1) * kBlock, std::max(disc_bytes_, first * kBlock)),
            '-');
  }
  bool finished = true;
  for (const auto &[pos, area] : areas_)
    finished = finished && area.second == '+';
  std::ostringstream out;
  char now[64];
  const std::time_t t = std::time(nullptr);
  std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
  out << "# Mapfile. Created by zurudovoru " << zurudovoru_version() << "\n"
      << "# Command line: zurudovoru copy " << src_.path << " --mapfile " << file_ << "\n"
      << "# Current time: " << now << "\n"
      << "# current_pos  current_status  current_pass\n"
      << hex(0) << "     " << (finished ? '+' : '?') << "               1\n"
      << "#      pos        size  status\n";
  if (areas_.empty())
    out << hex(0) << "  " << hex(0) << "  ?\n";
  for (const auto &[pos, area] : areas_)
    out << hex(pos) << "  " << hex(area.first - pos) << "  " << area.second << "\n";
  write_output_text(file_, true, src_.path, out.str());
}

std::map<int, int> scrambled_sets(dvd_disc_t *disc, const zurudovoru_catalog_t *cat) {
  std::map<int, int> sets;
  for (int i = 0; i < zurudovoru_catalog_title_count(cat); ++i) {
    const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, i);
    const int set = zurudovoru_title_title_set(t);
    // The key is stored whatever the result, so a set whose sample gave -1 is not sampled again
    // through its later titles.
    if (sets.count(set) == 0)
      sets[set] = zurudovoru_title_scrambled(disc, t);
  }
  return sets;
}

} // namespace inspector
