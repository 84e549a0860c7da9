// SPDX-License-Identifier: MIT
// Rescue maps: the text of a GNU ddrescue mapfile, parsed, and laid over a
// disc's record of unreadable blocks (blocks/bad_blocks.hpp).
//
// The format: '#' at the start of a line or after white space begins a
// comment; blank lines are skipped. The first other line is the status
// line (current position, a status character of "?*/-FG+", and an
// optional pass number from 1); every following one is a block of the map
// (position and size in bytes, in any C integer form, and a status of
// "?*/-+", '+' for read). Blocks follow one another without a gap or an
// overlap, each of a size above 0; "0 0 ?" alone is an empty map. A map
// that breaks a rule is refused with the line that broke it.
//
// Bounded: at most kMaxMapLines blocks, lines of at most kMaxLineBytes
// characters.
#include <cstring>

#include "base/alloc.hpp"
#include "blocks/bad_blocks.hpp"
#include "zurudovoru/catalog.h" // the status codes

namespace {

constexpr size_t kMaxMapLines = size_t{1} << 20;
constexpr size_t kMaxLineBytes = 1024;

struct MapEntry {
  uint64_t pos, size;
  char status;
  int line;
};

} // namespace

struct zurudovoru_block_map_s {
  MapEntry *entries;
  size_t count, capacity;
};

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The fields of a line, comments removed: at most 4 (one more than any
// line may have, to tell "too many").
struct Fields {
  const char *at[4];
  size_t len[4];
  int n = 0;
};

Fields split(const char *line, size_t len) {
  Fields f;
  size_t i = 0;
  while (i < len) {
    while (i < len && space(line[i]))
      ++i;
    if (i == len || line[i] == '#')
      break;
    const size_t start = i;
    while (i < len && !space(line[i]))
      ++i;
    if (f.n < 4) {
      f.at[f.n] = line + start;
      f.len[f.n] = i - start;
    }
    ++f.n;
  }
  return f;
}

// A C integer: decimal, 0x hexadecimal or leading-0 octal, no sign.
bool number(const char *s, size_t len, uint64_t *out) {
  if (len == 0)
    return false;
  unsigned base = 10;
  size_t i = 0;
  if (len > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    i = 2;
  } else if (len > 1 && s[0] == '0') {
    base = 8;
    i = 1;
  }
  uint64_t v = 0;
  for (; i < len; ++i) {
    const char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    if (d >= base || v > (UINT64_MAX - d) / base)
      return false;
    v = v * base + d;
  }
  *out = v;
  return true;
}

bool one_of(const char *s, size_t len, const char *allowed) {
  return len == 1 && s[0] != '\0' && std::strchr(allowed, s[0]) != nullptr;
}

void release(zurudovoru_block_map_t *map) {
  if (map == nullptr)
    return;
  zuru::mem_free(map->entries);
  zuru::mem_free(map);
}

bool append(zurudovoru_block_map_t *map, const MapEntry &e) {
  if (map->count == map->capacity) {
    const size_t grown = map->capacity == 0 ? 64 : map->capacity * 2;
    auto *p = static_cast<MapEntry *>(zuru::mem_realloc(map->entries, grown * sizeof(MapEntry)));
    if (p == nullptr)
      return false;
    map->entries = p;
    map->capacity = grown;
  }
  map->entries[map->count++] = e;
  return true;
}

// The parser's state between lines.
struct Parse {
  zurudovoru_block_map_t *map;
  bool status_seen = false;
  bool empty_map = false;
};

const char *status_line(const Fields &f) {
  uint64_t pos = 0, pass = 1;
  if (f.n < 2 || f.n > 3 || !number(f.at[0], f.len[0], &pos) ||
      !one_of(f.at[1], f.len[1], "?*/-FG+") ||
      (f.n == 3 && (!number(f.at[2], f.len[2], &pass) || pass < 1)))
    return "is not a status line (position, status, pass)";
  return nullptr;
}

// A block line: null when it is taken, else why not (kNoMemory when
// memory ran out).
constexpr const char *kNoMemory = "";
const char *block_line(Parse *p, const Fields &f, int line) {
  uint64_t pos = 0, bytes = 0;
  if (f.n != 3 || !number(f.at[0], f.len[0], &pos) || !number(f.at[1], f.len[1], &bytes))
    return "is not a block line (position, size, status)";
  if (!one_of(f.at[2], f.len[2], "?*/-+"))
    return "has a status other than ?, *, /, - or +";
  const char status = f.at[2][0];
  zurudovoru_block_map_t *map = p->map;
  if (p->empty_map)
    return "follows the line of an empty map";
  if (bytes == 0) {
    if (map->count > 0 || pos != 0 || status != '?')
      return "has a size of 0";
    p->empty_map = true;
    return nullptr;
  }
  if (bytes > UINT64_MAX - pos)
    return "ends past the largest position";
  if (map->count > 0) {
    const MapEntry &prev = map->entries[map->count - 1];
    const uint64_t end = prev.pos + prev.size;
    if (pos != end)
      return pos < end ? "overlaps the line before" : "leaves a gap after the line before";
    if (prev.status == status) {
      map->entries[map->count - 1].size += bytes; // the same status goes on
      return nullptr;
    }
  }
  if (map->count == kMaxMapLines)
    return "is one block line too many";
  return append(map, MapEntry{pos, bytes, status, line}) ? nullptr : kNoMemory;
}

// One line of the text, its comment and blanks aside: null when taken.
const char *take_line(Parse *p, const char *start, size_t len, int line) {
  if (std::memchr(start, '\0', len) != nullptr)
    return "holds a zero byte";
  if (len > kMaxLineBytes)
    return "is too long";
  const Fields f = split(start, len);
  if (f.n == 0)
    return nullptr;
  if (!p->status_seen) {
    p->status_seen = true;
    return status_line(f);
  }
  return block_line(p, f, line);
}

} // namespace

extern "C" {

ZURU_API int zurudovoru_block_map_parse(const char *text, size_t size, zurudovoru_block_map_t **out,
                                        int *line_out, const char **reason) {
  if (line_out != nullptr)
    *line_out = 0;
  if (reason != nullptr)
    *reason = nullptr;
  if (out == nullptr || (text == nullptr && size > 0))
    return ZURUDOVORU_INVALID_ARGUMENT;
  *out = nullptr;
  Parse p{zuru::alloc_zeroed<zurudovoru_block_map_t>()};
  if (p.map == nullptr)
    return ZURUDOVORU_NO_MEMORY;
  int line = 0;
  const char *why = nullptr;
  for (size_t at = 0; at < size && why == nullptr;) {
    ++line;
    const char *start = text + at;
    const void *nl = std::memchr(start, '\n', size - at);
    const size_t len =
        nl != nullptr ? static_cast<size_t>(static_cast<const char *>(nl) - start) : size - at;
    at += len + (nl != nullptr ? 1 : 0);
    why = take_line(&p, start, len, line);
  }
  if (why == nullptr && !p.status_seen)
    why = "ends before the status line";
  if (why != nullptr) {
    release(p.map);
    if (why == kNoMemory)
      return ZURUDOVORU_NO_MEMORY;
    if (line_out != nullptr)
      *line_out = line;
    if (reason != nullptr)
      *reason = why;
    return ZURUDOVORU_INVALID_ARGUMENT;
  }
  *out = p.map;
  return ZURUDOVORU_OK;
}

ZURU_API void zurudovoru_block_map_free(zurudovoru_block_map_t *map) { release(map); }

ZURU_API int zurudovoru_block_map_count(const zurudovoru_block_map_t *map) {
  return map == nullptr ? 0 : static_cast<int>(map->count);
}

ZURU_API int zurudovoru_block_map_entry(const zurudovoru_block_map_t *map, int i, uint64_t *pos,
                                        uint64_t *size, char *status) {
  if (map == nullptr || i < 0 || static_cast<size_t>(i) >= map->count)
    return ZURUDOVORU_INVALID_ARGUMENT;
  const MapEntry &e = map->entries[i];
  if (pos != nullptr)
    *pos = e.pos;
  if (size != nullptr)
    *size = e.size;
  if (status != nullptr)
    *status = e.status;
  return ZURUDOVORU_OK;
}

ZURU_API int zurudovoru_set_block_map(dvd_disc_t *disc, const zurudovoru_block_map_t *map,
                                      int *line_out) {
  if (line_out != nullptr)
    *line_out = 0;
  if (disc == nullptr || disc->device == nullptr || disc->device->input == nullptr)
    return ZURUDOVORU_INVALID_ARGUMENT;
  const uint64_t disc_bytes = zuru::image_bytes_from(disc, 0); // UINT64_MAX: not known
  if (map != nullptr)
    for (size_t i = 0; i < map->count; ++i) {
      const MapEntry &e = map->entries[i];
      if (e.pos + e.size > disc_bytes) {
        if (line_out != nullptr)
          *line_out = e.line;
        return ZURUDOVORU_INVALID_ARGUMENT;
      }
    }
  zuru::bad_blocks_reset(disc);
  if (map == nullptr)
    return ZURUDOVORU_OK;
  // What the map does not hold as read is unreadable, a block that it holds
  // only in part included; so is everything before and after the map.
  constexpr uint64_t kBlock = DVD_BLOCK_LEN;
  const uint64_t last_block =
      disc_bytes == UINT64_MAX ? UINT32_MAX : (disc_bytes + kBlock - 1) / kBlock - 1;
  uint64_t read_from = 0;                          // bytes [read_from, ...) not yet laid
  auto missing = [&](uint64_t from, uint64_t to) { // bytes [from, to)
    if (to <= from)
      return true;
    const uint64_t first = from / kBlock, last = (to - 1) / kBlock;
    return zuru::bad_blocks_set(disc, first, last > last_block ? last_block : last,
                                zuru::BadState::missing);
  };
  bool ok = true;
  for (size_t i = 0; i < map->count && ok; ++i) {
    const MapEntry &e = map->entries[i];
    if (i == 0)
      ok = missing(0, e.pos);
    if (e.status != '+')
      ok = ok && missing(e.pos, e.pos + e.size);
    read_from = e.pos + e.size;
  }
  if (ok && disc_bytes != 0 && read_from / kBlock <= last_block)
    ok = zuru::bad_blocks_set(disc, read_from / kBlock, last_block, zuru::BadState::missing);
  if (!ok) {
    zuru::bad_blocks_reset(disc);
    return ZURUDOVORU_NO_MEMORY;
  }
  return ZURUDOVORU_OK;
}

ZURU_API uint64_t zurudovoru_unreadable_blocks(dvd_disc_t *disc, uint64_t first, uint64_t count) {
  return zuru::bad_blocks_count(disc, first, count);
}

ZURU_API int zurudovoru_unreadable_range_count(dvd_disc_t *disc) {
  return static_cast<int>(zuru::bad_blocks_ranges(disc));
}

ZURU_API int zurudovoru_unreadable_range(dvd_disc_t *disc, int i, uint64_t *first, uint64_t *last,
                                         int *tried) {
  uint64_t f = 0, l = 0;
  zuru::BadState state = zuru::BadState::none;
  if (i < 0 || !zuru::bad_blocks_range(disc, static_cast<size_t>(i), &f, &l, &state))
    return ZURUDOVORU_INVALID_ARGUMENT;
  if (first != nullptr)
    *first = f;
  if (last != nullptr)
    *last = l;
  if (tried != nullptr)
    *tried = state == zuru::BadState::failed;
  return ZURUDOVORU_OK;
}

} // extern "C"
