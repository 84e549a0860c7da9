// SPDX-License-Identifier: MIT
#include "support/disc_tree.hpp"

#include <cctype>
#include <cstdio>

namespace zuru_test {

// Builds the folder and files of a DVD in a temporary directory, with contents that a test can
// compute again from a tag and a block number. The constructor fixes the layout and the disc kind
// and makes the folder. After that, file names come from info_name and part_name, and add joins
// folder and name and writes the bytes. title_parts and add_blocks sit on top of add and take
// their bytes from this generator.
std::vector<uint8_t> pattern_blocks(uint32_t tag, size_t first, size_t blocks) {
  std::vector<uint8_t> out(blocks * 2048);
  for (size_t b = 0; b < blocks; ++b) {
    uint8_t *p = out.data() + b * 2048;
    uint32_t block = static_cast<uint32_t>(first + b);
    // Tag and block number big-endian up front, then a running fill.
    for (int i = 0; i < 4; ++i) {
      p[i] = static_cast<uint8_t>(tag >> (24 - 8 * i));
      p[4 + i] = static_cast<uint8_t>(block >> (24 - 8 * i));
    }
    // The sum is cut to its low byte, so the fill repeats every 256 bytes but shifts with tag and
    // block: tag 18, block 1 gives 126 + 13 + 8 = 147 at byte 8.
    for (size_t i = 8; i < 2048; ++i)
      p[i] = static_cast<uint8_t>(tag * 7 + block * 13 + i);
  }
  return out;
}

// Sixteen tags per title keep parts 0 to 15 apart, and the + 1 keeps title 0, part 0 off tag zero.
// Title 1, part 1 gives 18.
uint32_t part_tag(int title, int part) { return static_cast<uint32_t>(title * 16 + part + 1); }

// folder() reads layout and audio, so both are set in the initializer list before the body runs.
DiscTree::DiscTree(TreeLayout l, bool a) : layout(l), audio(a) {
  if (layout != TreeLayout::root)
    dir.mkdir(folder());
}

std::string DiscTree::folder() const {
  switch (layout) {
  case TreeLayout::upper:
    return audio ? "AUDIO_TS" : "VIDEO_TS";
  case TreeLayout::lower:
    return audio ? "audio_ts" : "video_ts";
  case TreeLayout::root:
    break;
  }
  return "";
}

std::string DiscTree::on_disk(const std::string &name) const {
  std::string s = name;
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  if (layout == TreeLayout::lower)
    for (char &c : s)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string DiscTree::add(const std::string &name, const std::vector<uint8_t> &bytes) const {
  std::string f = folder();
  return dir.write(f.empty() ? on_disk(name) : f + "/" + on_disk(name), bytes);
}

std::string DiscTree::add_blocks(const std::string &name, uint32_t tag, size_t blocks,
                                 size_t extra) const {
  std::vector<uint8_t> bytes = pattern_blocks(tag, 0, blocks);
  // The 0xEE tail makes the size no multiple of 2048 unless `extra` is one itself.
  bytes.resize(bytes.size() + extra, 0xEE);
  return add(name, bytes);
}

void DiscTree::title_parts(int title, const std::vector<int> &parts) const {
  // Sizes {2, -1, 0} write part 1 with two blocks, skip part 2 and write part 3 as an empty file.
  for (size_t k = 1; k <= parts.size(); ++k)
    if (parts[k - 1] >= 0)
      add_blocks(part_name(title, static_cast<int>(k)), part_tag(title, static_cast<int>(k)),
                 static_cast<size_t>(parts[k - 1]));
}

std::string DiscTree::info_name(int title, bool backup) const {
  char buf[64];
  const char *ext = backup ? "BUP" : "IFO";
  if (title == 0)
    std::snprintf(buf, sizeof buf, "%s_TS.%s", audio ? "AUDIO" : "VIDEO", ext);
  else
    std::snprintf(buf, sizeof buf, "%cTS_%02d_0.%s", audio ? 'A' : 'V', title, ext);
  return buf;
}

std::string DiscTree::part_name(int title, int part) const {
  char buf[64];
  if (title == 0)
    std::snprintf(buf, sizeof buf, "%s_TS.VOB", audio ? "AUDIO" : "VIDEO");
  else
    std::snprintf(buf, sizeof buf, "%cTS_%02d_%d.%cOB", audio ? 'A' : 'V', title, part,
                  audio ? 'A' : 'V');
  return buf;
}

} // namespace zuru_test
