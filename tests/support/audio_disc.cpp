// SPDX-License-Identifier: MIT
#include "support/audio_disc.hpp"

#include <algorithm>
#include <cstdio>

#include "support/lpcm_stream.hpp"

namespace zuru_test {

namespace {

// A field writer that walks the canvas in disc order from `offset`.
class Writer {
public:
  // Field calls chain and each moves the position on by the width it writes, so the order of calls
  // is the layout: a field dropped or widened shifts all that follow it.
  Writer(IfoCanvas &c, size_t offset) : c_(c), at_(offset) {}
  Writer &u8(uint8_t v) {
    c_.put_u8(at_, v);
    at_ += 1;
    return *this;
  }
  Writer &u16(uint16_t v) {
    c_.put_u16(at_, v);
    at_ += 2;
    return *this;
  }
  Writer &u32(uint32_t v) {
    c_.put_u32(at_, v);
    at_ += 4;
    return *this;
  }
  // The width comes from the array's type, so resizing a reserved field in the header moves the
  // fields after it.
  template <size_t N> Writer &bytes(const std::array<uint8_t, N> &b) {
    c_.put_bytes(at_, b);
    at_ += N;
    return *this;
  }
  // Advances by the field's width whatever the length of the string, so a short identifier does
  // not pull later fields forward.
  Writer &text(const std::string &t, size_t width) {
    c_.put_text(at_, t, width);
    at_ += width;
    return *this;
  }
  size_t at() const { return at_; }

private:
  IfoCanvas &c_;
  size_t at_;
};

// A negative value means "derive it"; zero or more is written as given, even when it contradicts
// the contents, which lets a test lie about a count. With three entries, -1 writes 3 and 0 writes
// 0. The result keeps only the low 16 bits.
uint16_t count_or(int value, size_t derived) {
  return static_cast<uint16_t>(value >= 0 ? static_cast<size_t>(value) : derived);
}

// Part 0 serves the IFO, its BUP and the menu AOB; audio parts count from 1. Title set 1, part 2
// gives ATS_01_2.AOB.
std::string ats_name(int title, int part, const char *ext) {
  char name[32];
  std::snprintf(name, sizeof name, "ATS_%02d_%d.%s", title, part, ext);
  return name;
}

} // namespace

// ---- Audio manager --------------------------------------------------------

void AmgiMat::write(IfoCanvas &c) const {
  Writer w(c, 0);
  w.text(amg_identifier, 12).u32(amg_start_sector).bytes(zero_1).u32(amgi_last_sector);
  w.u16(specification_version).bytes(zero_2).u16(amg_nr_of_volumes).u16(amg_this_volume_nr);
  w.u8(disc_side).bytes(zero_3).u8(unknown1).u32(audio_sv_ifo_pointer).bytes(unknown2);
  w.bytes(zero_4).u8(vmg_nr_of_title_sets).u8(amg_nr_of_title_sets).bytes(unknown3);
  w.bytes(zero_5).u32(amgi_last_byte).bytes(unknown4).bytes(zero_6).bytes(unknown5);
  w.bytes(zero_7).u16(amg_nr_of_zones).bytes(zero_8).bytes(unknown6).bytes(zero_9);
  w.u8(audio_space_last_sector).bytes(zero_10).u8(unknown7);
}

// The fields below take 4 bytes of header and 14 per entry; kHeaderSize and kEntrySize must agree
// with them, since the derived last byte and the trailer in amg_ifo() rest on those constants.
void TracksInfoTable::write(IfoCanvas &c, uint32_t sector) const {
  const size_t n = tracks_info.size();
  Writer w(c, size_t{sector} * kBlock);
  w.u16(count_or(nr_of_titles, n));
  // The last byte is inclusive and counted from the table's own start, not the file's: two entries
  // give 4 + 2 * 14 - 1 = 31.
  w.u16(count_or(last_byte_in_table, kHeaderSize + n * kEntrySize - 1));
  for (const TrackInfo &t : tracks_info) {
    w.u8(t.type_and_rank).u8(t.nr_chapters).u8(t.unknown1).u8(t.zero_1);
    w.u32(t.audio_zone_length_pts).u8(t.group_or_vts_nr).u8(t.title_nr).u32(t.title_set_sector);
  }
}

// ---- Simple audio manager -------------------------------------------------

IfoCanvas Samg::file() const {
  IfoCanvas c(1);
  Writer w(c, 0);
  w.text(samg_identifier, 12).u16(count_or(nr_of_entries, entries.size())).u16(unknown1);
  for (const SamgEntry &e : entries) {
    w.bytes(e.zero_1).bytes(e.unknown1).u32(e.value_1).u32(e.value_2).bytes(e.zero_2);
    w.bytes(e.unknown2).bytes(e.zero_3).u32(e.value_3).u32(e.value_4).u32(e.value_5);
  }
  return c;
}

// ---- Audio title set ------------------------------------------------------

void AtsiMat::write(IfoCanvas &c) const {
  Writer w(c, 0);
  w.text(ats_identifier, 12).u32(ats_last_sector).bytes(zero_1).u32(atsi_last_sector);
  w.u16(specification_version).bytes(unknown1).bytes(zero_2).u32(atsi_last_byte).bytes(zero_3);
  w.u32(atsm_vobs).u32(atst_aobs).u32(vts_ptt_srpt).u32(ats_pgci_ut).u32(vtsm_pgci_ut);
  w.u32(vts_tmapt).u32(vtsm_c_adt).u32(vtsm_vobu_admap).u32(vts_c_adt).u32(vts_vobu_admap);
  w.bytes(zero_4);
  for (const AtsAudioFormat &f : audio_formats)
    w.u8(f.encoding_format)
        .u8(f.unknown1)
        .u8(f.bitrate)
        .u8(f.sampling_frequency)
        .u8(f.nr_of_channels)
        .u8(f.unknown2)
        .bytes(f.unknown3);
  // Coefficients go out as left and right pairs, channel by channel, not as all lefts and then all
  // rights.
  for (const DownmixCoefficients &d : downmix_coefficients)
    w.bytes(d.zero_1)
        .u8(d.Lf_left)
        .u8(d.Lf_right)
        .u8(d.Rf_left)
        .u8(d.Rf_right)
        .u8(d.C_left)
        .u8(d.C_right)
        .u8(d.LFE_left)
        .u8(d.LFE_right)
        .u8(d.Ls_left)
        .u8(d.Ls_right)
        .u8(d.Rs_left)
        .u8(d.Rs_right)
        .bytes(d.zero_2);
}

// Where the pointer rows really lie. pointer_rows_at wins and moves the rows without touching the
// header field; start_sector_pointers_table moves both together; with neither, the rows follow the
// timestamps directly.
size_t AudioTitle::rows_at() const {
  if (pointer_rows_at >= 0)
    return static_cast<size_t>(pointer_rows_at);
  if (start_sector_pointers_table >= 0)
    return static_cast<size_t>(start_sector_pointers_table);
  return kFixedSize + tracks.size() * kTimestampSize;
}

// The larger of the two ends, because moved rows may lie before the end of the timestamps, and the
// record must still hold both.
size_t AudioTitle::span() const {
  const size_t stamps_end = kFixedSize + tracks.size() * kTimestampSize;
  return std::max(stamps_end, rows_at() + pointers.size() * kPointerSize);
}

std::vector<uint8_t> AudioTitle::bytes() const {
  IfoCanvas c(1);
  const size_t stamps_end = kFixedSize + tracks.size() * kTimestampSize;
  Writer w(c, 0);
  // Both counts are narrowed to a byte here, so 256 tracks would be written as 0.
  w.u8(unknown1).u8(unknown2).u8(static_cast<uint8_t>(count_or(nr_tracks, tracks.size())));
  w.u8(static_cast<uint8_t>(count_or(nr_pointer_rows, pointers.size())));
  w.u32(length_pts).bytes(unknown3).u16(count_or(start_sector_pointers_table, stamps_end));
  w.bytes(unknown4);
  for (const TrackTimestamp &t : tracks)
    w.bytes(t.unknown1)
        .u8(t.track_nr)
        .u8(t.unknown2)
        .u32(t.start_pts)
        .u32(t.length_pts)
        .bytes(t.zero);
  // The rows need a writer of their own, as rows_at() may leave a gap after the timestamps or fall
  // inside them. Where the two overlap, the rows win because they are written last.
  Writer p(c, rows_at());
  for (const TrackPointer &t : pointers)
    p.bytes(t.unknown1).u32(t.start_sector).u32(t.length_pts);
  // Trims the canvas block to the record's length, so that the record ends where record_offsets()
  // puts the next one.
  c.resize(span());
  return c.data;
}

// Offsets count from the table's start, not the file's, and records are packed without gaps: if
// the first title spans 100 bytes, the second lies 100 after it. The space reserved for entries is
// that of titles.size(), whatever nr_of_titles says.
std::vector<uint32_t> AudioTitleTable::record_offsets() const {
  std::vector<uint32_t> out;
  size_t at = kHeaderSize + titles.size() * kEntrySize;
  for (const AudioTitle &t : titles) {
    out.push_back(static_cast<uint32_t>(at));
    at += t.span();
  }
  return out;
}

void AudioTitleTable::write(IfoCanvas &c) const {
  const std::vector<uint32_t> at = record_offsets();
  // Starting from the end of the entries keeps the last byte meaningful for a table without
  // titles.
  size_t end = kHeaderSize + at.size() * kEntrySize;
  for (size_t i = 0; i < titles.size(); ++i)
    end = std::max(end, size_t{at[i]} + titles[i].span());
  Writer w(c, kStart);
  w.u16(count_or(nr_of_titles, titles.size())).bytes(unknown1);
  w.u32(static_cast<uint32_t>(last_byte >= 0 ? static_cast<uint64_t>(last_byte) : end - 1));
  // Given offsets replace the whole list, but the records below stay at the derived places, so an
  // entry can point away from its record.
  for (uint32_t offset : entry_offsets.empty() ? at : entry_offsets)
    w.bytes(entry_unknown1).u32(offset);
  for (size_t i = 0; i < titles.size(); ++i)
    c.put_bytes(kStart + at[i], titles[i].bytes());
}

IfoCanvas AudioTitleSet::ifo() const {
  IfoCanvas c(2);
  // The table goes in before the canvas is measured, so that the block count below is taken with
  // it in place.
  tt.write(c);
  // The derived sectors go into a copy; the set itself keeps its zeros, and a later call derives
  // them afresh after a change. Zero therefore stands for "derive" in these three fields.
  AtsiMat m = mat;
  const size_t ifo_blocks = c.size() / kBlock;
  if (m.atsi_last_sector == 0)
    m.atsi_last_sector = static_cast<uint32_t>(ifo_blocks - 1);
  size_t aob_blocks = 0;
  // A negative part stands for a file left out by files() and takes no sectors.
  for (int b : aob_parts)
    aob_blocks += static_cast<size_t>(std::max(b, 0));
  if (m.atst_aobs == 0 && !aob_parts.empty())
    m.atst_aobs = static_cast<uint32_t>(ifo_blocks + static_cast<size_t>(menu_blocks));
  // The IFO counts twice, for itself and for the BUP after the audio. With a 2-block IFO, 1 menu
  // block and parts of 3 and 2, the audio starts at sector 3 and the last sector is 2 * 2 + 1 + 5
  // - 1 = 9.
  if (m.ats_last_sector == 0)
    m.ats_last_sector =
        static_cast<uint32_t>(2 * ifo_blocks + static_cast<size_t>(menu_blocks) + aob_blocks - 1);
  m.write(c);
  return c;
}

// ---- The whole disc ---------------------------------------------------

namespace {

// Times are in ticks of 90 kHz: 0x0002bf20 is 180000, or two seconds.
TrackTimestamp stamp(uint8_t nr, uint32_t start, uint32_t length) {
  TrackTimestamp t;
  t.track_nr = nr;
  t.start_pts = start;
  t.length_pts = length;
  return t;
}

// The sector counts from the first audio block of the title set and runs on across its AOB parts.
TrackPointer pointer(uint32_t sector, uint32_t length) {
  TrackPointer p;
  p.start_sector = sector;
  p.length_pts = length;
  return p;
}

AudioTitle title(uint32_t length, std::vector<TrackTimestamp> tracks,
                 std::vector<TrackPointer> pointers) {
  AudioTitle t;
  t.length_pts = length;
  t.tracks = std::move(tracks);
  t.pointers = std::move(pointers);
  return t;
}

} // namespace

AudioDisc AudioDisc::small() {
  AudioDisc d;

  AudioTitleSet one;
  one.aob_parts = {3, 2};
  one.menu_blocks = 1;
  one.tt.titles.push_back(title(0x00057e40,
                                {stamp(1, 0, 0x0002bf20), stamp(2, 0x0002bf20, 0x0002bf20)},
                                {pointer(0, 0x0002bf20), pointer(2, 0x0002bf20)}));
  // Sector 4 is the last block of the second part: part 1 holds sectors 0-2, part 2 holds 3 and 4.
  one.tt.titles.push_back(title(0x00015f90, {stamp(1, 0, 0x00015f90)}, {pointer(4, 0x00015f90)}));
  one.mat.audio_formats[0].encoding_format = 0x00;
  one.mat.audio_formats[0].bitrate = 0x01;
  one.mat.audio_formats[0].sampling_frequency = 0x11;
  one.mat.audio_formats[0].nr_of_channels = 0x01;
  one.mat.audio_formats[1].encoding_format = 0x01;
  one.mat.downmix_coefficients[0].Lf_left = 0x10;
  one.mat.downmix_coefficients[0].Rf_right = 0x10;
  one.mat.downmix_coefficients[0].C_left = 0x1c;
  one.mat.downmix_coefficients[0].C_right = 0x1c;

  AudioTitleSet two;
  two.aob_parts = {4};
  two.tt.titles.push_back(title(
      0x00083d60,
      {stamp(1, 0, 0x0002bf20), stamp(2, 0x0002bf20, 0x0002bf20), stamp(3, 0x00057e40, 0x0002bf20)},
      {pointer(0, 0x0002bf20), pointer(1, 0x0002bf20), pointer(3, 0x0002bf20)}));
  two.mat.audio_formats[0].encoding_format = 0x05;
  two.mat.specification_version = 0x0013;

  d.title_sets = {one, two};
  // This count is not derived from title_sets, so it must be changed along with the list.
  d.amgi.amg_nr_of_title_sets = 2;

  // Sector 1: every track, by title set and title.
  uint8_t rank = 1;
  for (size_t s = 0; s < d.title_sets.size(); ++s)
    for (size_t t = 0; t < d.title_sets[s].tt.titles.size(); ++t) {
      const AudioTitle &at = d.title_sets[s].tt.titles[t];
      for (size_t k = 0; k < at.tracks.size(); ++k) {
        TrackInfo i;
        i.type_and_rank = rank++;
        i.nr_chapters = static_cast<uint8_t>(at.tracks.size());
        // One entry per track, with the length of that track and not of its title.
        i.audio_zone_length_pts = at.tracks[k].length_pts;
        i.group_or_vts_nr = static_cast<uint8_t>(s + 1);
        i.title_nr = static_cast<uint8_t>(t + 1);
        // Needs a pointer row for every track; a title with fewer rows than tracks would be read
        // out of bounds here.
        i.title_set_sector = at.pointers[k].start_sector;
        d.tif1.tracks_info.push_back(i);
      }
    }
  // Sector 2: two entries, the type-0 end, and an entry after the end that
  // must never be looked at (its reserved byte is set).
  d.tif2.tracks_info = {d.tif1.tracks_info[0], d.tif1.tracks_info[3]};
  TrackInfo end{};
  end.type_and_rank = 0;
  TrackInfo after = d.tif1.tracks_info[1];
  after.zero_1 = 0xee;
  d.tif2.tracks_info.push_back(end);
  d.tif2.tracks_info.push_back(after);

  for (uint32_t i = 0; i < 3; ++i) {
    // The values tell field and entry apart: 0x402 can only be value_4 of entry 2, so a reader
    // that mixes up either is caught.
    SamgEntry e;
    e.value_1 = 0x100 + i;
    e.value_2 = 0x200 + i;
    e.value_3 = 0x300 + i;
    e.value_4 = 0x400 + i;
    e.value_5 = 0x500 + i;
    d.samg.entries.push_back(e);
  }
  return d;
}

AudioDisc AudioDisc::tones(const LpcmFormat &fmt, const std::vector<size_t> &track_periods,
                           size_t room, std::vector<std::vector<int32_t>> *samples) {
  // Only the title sets and the track tables are replaced below; the rest, such as the simple
  // manager's entries, stays as small() made it.
  AudioDisc d = small();
  AudioTitleSet set;
  set.mat.audio_formats[0].encoding_format = 0x00; // LPCM
  std::vector<uint8_t> aob;
  std::vector<TrackTimestamp> stamps;
  std::vector<TrackPointer> pointers;
  size_t first = 0;
  for (size_t k = 0; k < track_periods.size(); ++k) {
    const Samples tones = sine_tones(fmt, track_periods[k], first);
    // Start and end both come from the running period count, so rounding does not pile up. At
    // 44100 Hz, two tracks of 1000 periods end at ticks 2040 and 4081, giving lengths 2040 and
    // 2041 with no gap. The 64-bit product matters: 32 bits overflow past 47721 periods.
    const uint64_t start = uint64_t{first} * 90000 / static_cast<uint64_t>(fmt.rate);
    const uint64_t end =
        uint64_t{first + track_periods[k]} * 90000 / static_cast<uint64_t>(fmt.rate);
    stamps.push_back(stamp(static_cast<uint8_t>(k + 1), static_cast<uint32_t>(start),
                           static_cast<uint32_t>(end - start)));
    // Must come before the track's packs are appended, while the size of aob still marks the
    // track's first block. The division is exact only if the packs fill whole blocks.
    pointers.push_back(
        pointer(static_cast<uint32_t>(aob.size() / kBlock), static_cast<uint32_t>(end - start)));
    const std::vector<uint8_t> packs =
        join_packs(lpcm_packs(fmt, pack_lpcm(fmt, tones), room, start));
    aob.insert(aob.end(), packs.begin(), packs.end());
    if (samples != nullptr)
      samples->push_back(tones);
    first += track_periods[k];
  }
  const uint64_t total = uint64_t{first} * 90000 / static_cast<uint64_t>(fmt.rate);
  set.tt.titles.push_back(title(static_cast<uint32_t>(total), stamps, pointers));
  // ifo() works out sectors from aob_parts while files() writes aob_bytes, so the two must
  // describe the same length.
  set.aob_parts = {static_cast<int>(aob.size() / kBlock)};
  set.aob_bytes = {aob};
  d.title_sets = {set};
  d.amgi.amg_nr_of_title_sets = 1;
  d.tif1.tracks_info.clear();
  for (size_t k = 0; k < stamps.size(); ++k) {
    TrackInfo i;
    i.type_and_rank = static_cast<uint8_t>(k + 1);
    i.nr_chapters = static_cast<uint8_t>(stamps.size());
    i.audio_zone_length_pts = stamps[k].length_pts;
    i.title_set_sector = pointers[k].start_sector;
    d.tif1.tracks_info.push_back(i);
  }
  // Takes the first track, so track_periods must not be empty.
  d.tif2.tracks_info = {d.tif1.tracks_info[0]};
  return d;
}

IfoCanvas AudioDisc::amg_ifo() const {
  IfoCanvas c(3);
  amgi.write(c);
  tif1.write(c, 1);
  tif2.write(c, 2);
  // The trailer follows the last entry of sector 2 directly and is not reckoned into that table's
  // derived count or last byte.
  if (!tif2_trailer.empty())
    c.put_bytes(2 * kBlock + TracksInfoTable::kHeaderSize +
                    tif2.tracks_info.size() * TracksInfoTable::kEntrySize,
                tif2_trailer);
  return c;
}

// Within a title set the order is IFO, menu, audio parts, BUP, the same order that ifo() assumes
// for its sectors.
std::vector<DiscFile> AudioDisc::files() const {
  std::vector<DiscFile> out;
  const IfoCanvas amg = amg_ifo();
  out.push_back({"AUDIO_TS.IFO", amg.data});
  if (menu_blocks > 0)
    out.push_back(
        {"AUDIO_TS.VOB", pattern_blocks(part_tag(0, 0), 0, static_cast<size_t>(menu_blocks))});
  if (with_amg_backup)
    out.push_back({"AUDIO_TS.BUP", amg.data});
  if (with_samg)
    out.push_back({"AUDIO_PP.IFO", samg.file().data});
  for (size_t s = 0; s < title_sets.size(); ++s) {
    const int n = static_cast<int>(s + 1);
    const AudioTitleSet &ts = title_sets[s];
    const IfoCanvas ifo = ts.ifo();
    out.push_back({ats_name(n, 0, "IFO"), ifo.data});
    if (ts.menu_blocks > 0)
      out.push_back({ats_name(n, 0, "AOB"),
                     pattern_blocks(part_tag(n, 0), 0, static_cast<size_t>(ts.menu_blocks))});
    // Given bytes win over the block count, even a negative one. Otherwise a count of 0 makes an
    // empty file and a negative count none, without renumbering: {3, -1, 2} gives parts 1 and 3.
    for (size_t k = 0; k < ts.aob_parts.size(); ++k)
      if (k < ts.aob_bytes.size() && !ts.aob_bytes[k].empty())
        out.push_back({ats_name(n, static_cast<int>(k + 1), "AOB"), ts.aob_bytes[k]});
      else if (ts.aob_parts[k] >= 0)
        out.push_back({ats_name(n, static_cast<int>(k + 1), "AOB"),
                       pattern_blocks(part_tag(n, static_cast<int>(k + 1)), 0,
                                      static_cast<size_t>(ts.aob_parts[k]))});
    out.push_back({ats_name(n, 0, "BUP"), ifo.data});
  }
  return out;
}

void AudioDisc::write_tree(const DiscTree &tree) const {
  for (const DiscFile &f : files())
    tree.add(f.name, f.bytes);
}

// Adds to an image the caller owns, so that other files can share it; image() is the case of a
// disc with these files alone.
void AudioDisc::add_to(UdfImage &image) const {
  for (const DiscFile &f : files())
    image.add_file("/AUDIO_TS/" + f.name, f.bytes);
}

std::vector<uint8_t> AudioDisc::image() const {
  UdfImage image;
  add_to(image);
  return image.build();
}

} // namespace zuru_test
