// SPDX-License-Identifier: MIT
// Directory trees of DVD discs for path-mode tests, built in a TempDir.
//
// Files get recognisable contents: block b of a file is filled by
// pattern_blocks(tag, b, 1), so a read shows which file and block it came
// from. The tag of a title part is part_tag(title, part).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace zuru_test {

enum class TreeLayout {
  upper, // <root>/VIDEO_TS/VTS_01_1.VOB (AUDIO_TS/ATS_01_1.AOB on DVD-Audio)
  lower, // <root>/video_ts/vts_01_1.vob: folder and file names in lower case
  root,  // <root>/VTS_01_1.VOB: the files straight in the root
};

// `blocks` blocks of the pattern of `tag`, starting at block `first`.
std::vector<uint8_t> pattern_blocks(uint32_t tag, size_t first, size_t blocks);
// Tag of part `part` of title set `title` (part 0: its menu objects).
uint32_t part_tag(int title, int part);

class DiscTree {
public:
  explicit DiscTree(TreeLayout layout = TreeLayout::upper, bool audio = false);

  // The directory to open the disc on.
  const std::string &root() const { return dir.path(); }
  // The folder that holds the disc's files ("" for the root layout).
  std::string folder() const;
  // Writes `name` (case set by the layout) into the disc's folder; returns
  // its full path.
  std::string add(const std::string &name, const std::vector<uint8_t> &bytes) const;
  // A file of `blocks` pattern blocks of `tag`, plus `extra` bytes of a
  // partial last block.
  std::string add_blocks(const std::string &name, uint32_t tag, size_t blocks,
                         size_t extra = 0) const;
  // Title set `title`: part k of `parts[k - 1]` blocks (tag part_tag);
  // a negative size leaves that part out, making a gap.
  void title_parts(int title, const std::vector<int> &parts) const;

  // Disc names: "VTS_01_0.IFO", "VTS_01_3.VOB", "VIDEO_TS.IFO" (title 0),
  // with 'A'/"AOB"/"AUDIO" on a DVD-Audio disc.
  std::string info_name(int title, bool backup = false) const;
  std::string part_name(int title, int part) const;
  // Name as the layout writes it.
  std::string on_disk(const std::string &name) const;

  TreeLayout layout;
  bool audio;
  TempDir dir;
};

} // namespace zuru_test
