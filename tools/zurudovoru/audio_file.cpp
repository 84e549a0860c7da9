// SPDX-License-Identifier: MIT
#include "audio_file.hpp"

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "inspect.hpp"
#include "output.hpp"

namespace inspector {

namespace {

// Turns interleaved PCM into a WAVE, FLAC or raw file and reads such a file back to check it. A
// writer takes begin once, then write for each block, then finish; it sends its bytes through a
// ByteSink while account keeps a running hash and period count of the PCM it was given.
// verify_audio_file later rebuilds the PCM bytes from the finished file and compares that count
// and hash. WAVE and FLAC go back at the end to fill in header fields, so the sink here keeps a
// position of its own, apart from the end of the output.
class OutputSink : public ByteSink {
public:
  explicit OutputSink(Output &out) : out_(out) {}
  void write(const void *data, size_t n) override {
    const auto *p = static_cast<const uint8_t *>(data);
    const uint64_t end = out_.written();
    // A write may straddle the end: at position 66 of 68 written bytes, 10 bytes become 2
    // rewritten and 8 appended. The rewritten part leaves pos_ at the old end, which is where the
    // append below lands.
    if (pos_ < end) { // over what is there, up to the end
      const size_t over = static_cast<size_t>(std::min<uint64_t>(n, end - pos_));
      if (!out_.rewrite(pos_, p, over))
        throw Failure{out_.name() + ": cannot be rewritten"};
      p += over;
      n -= over;
      pos_ += over;
    }
    if (n != 0) {
      out_.write(p, n);
      pos_ += n;
    }
  }
  // Refuses an offset past the end, so no gap can arise; the end itself is allowed, which is how a
  // writer returns to appending. A refused seek leaves pos_ as it was.
  bool seek(uint64_t offset) override {
    if (out_.in_place() || offset > out_.written())
      return false;
    pos_ = offset;
    return true;
  }
  uint64_t tell() const override { return pos_; }

private:
  Output &out_;
  uint64_t pos_ = 0;
};

// Low byte first whatever the host's order; bits above 16 are dropped, which put32 relies on for
// its upper half.
void put16(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t> &b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
uint32_t get16(const uint8_t *p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t get32(const uint8_t *p) { return get16(p) | get16(p + 2) << 16; }

// KSDATAFORMAT_SUBTYPE_PCM, 00000001-0000-0010-8000-00AA00389B71, as stored.
constexpr uint8_t kPcmGuid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                  0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// The format tag that says the real sample format is named by the GUID in the extension.
constexpr uint16_t kExtensible = 0xFFFE;
constexpr size_t kWavHeader = 68; // RIFF 12, fmt 8 + 40, data 8
// Where the two sizes stand.
constexpr uint64_t kRiffSizeAt = 4, kDataSizeAt = 64;

// data_bytes must not pass kMaxWavData, or the 32-bit sizes wrap. The RIFF size leaves out its own
// first 8 bytes but counts the pad byte after odd data, while the data size does not: 5 data bytes
// give 68 - 8 + 5 + 1 = 66 and 5.
std::vector<uint8_t> wav_header(const AudioFormat &f, uint64_t data_bytes) {
  const uint32_t align = static_cast<uint32_t>(f.period_bytes());
  const uint32_t data = static_cast<uint32_t>(data_bytes);
  const uint32_t riff = static_cast<uint32_t>(kWavHeader - 8 + data_bytes + (data_bytes & 1));
  std::vector<uint8_t> h;
  h.reserve(kWavHeader); // (and g++ 12 at -O3 no longer sees an empty vector grow)
  h.insert(h.end(), {'R', 'I', 'F', 'F'});
  put32(h, riff);
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // 16 bytes of basic format, 2 for cbSize and the 22 of the extension.
  put32(h, 40);
  put16(h, kExtensible);
  put16(h, static_cast<uint32_t>(f.channels));
  put32(h, f.rate);
  // Bytes per second: 48000 Hz in stereo with 3-byte samples is 48000 * 6 = 288000.
  put32(h, f.rate * align);
  put16(h, align);
  // The container size goes here and the valid bits after cbSize, so 20-bit sound is stored as 24
  // and then 20.
  put16(h, static_cast<uint32_t>(f.container_bits));
  put16(h, 22); // cbSize
  put16(h, static_cast<uint32_t>(f.bits));
  put32(h, f.mask);
  h.insert(h.end(), kPcmGuid, kPcmGuid + 16);
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  put32(h, data);
  return h;
}

// A RIFF file holds at most 4 GiB.
constexpr uint64_t kMaxWavData = 0xFFFFFFFFull - kWavHeader;

class WavWriter : public AudioWriter {
public:
  explicit WavWriter(ByteSink &sink) : sink_(sink) {}
  void begin(const AudioFormat &f) override {
    f_ = f;
    // Sizes unknown until the end: the largest, which readers of a pipe
    // take as "to the end of the stream"; a seekable file is mended.
    const std::vector<uint8_t> h = wav_header(f, kMaxWavData & ~uint64_t{1});
    sink_.write(h.data(), h.size());
  }
  void write(const uint8_t *pcm, size_t periods) override {
    const size_t bytes = periods * static_cast<size_t>(f_.period_bytes());
    // Tested before the block reaches the sink, so bytes_ always fits the 32-bit size fields that
    // finish fills in.
    if (bytes_ + bytes > kMaxWavData)
      throw Failure{"the samples pass the 4 GiB a WAVE file can hold; write FLAC instead"};
    sink_.write(pcm, bytes);
    bytes_ += bytes;
    account(pcm, bytes, periods);
  }
  void finish() override {
    // RIFF chunks are padded to an even length. The pad stays out of bytes_, so neither the data
    // size nor the hash includes it.
    if ((bytes_ & 1) != 0) {
      const uint8_t pad = 0;
      sink_.write(&pad, 1);
    }
    // Taken after the pad, so that the last seek puts the sink back at the true end of the file.
    const uint64_t end = sink_.tell();
    const std::vector<uint8_t> h = wav_header(f_, bytes_);
    // The same offsets serve the header in memory and the sink, so the header must be the first
    // thing the sink received. If the sink cannot seek, the sizes from begin stay.
    if (sink_.seek(kRiffSizeAt)) {
      sink_.write(h.data() + kRiffSizeAt, 4);
      sink_.seek(kDataSizeAt);
      sink_.write(h.data() + kDataSizeAt, 4);
      sink_.seek(end);
    }
  }

private:
  ByteSink &sink_;
  AudioFormat f_;
  uint64_t bytes_ = 0;
};

// Passes the PCM through unchanged; the format is kept only to turn periods into bytes.
class RawWriter : public AudioWriter {
public:
  explicit RawWriter(ByteSink &sink) : sink_(sink) {}
  void begin(const AudioFormat &f) override { f_ = f; }
  void write(const uint8_t *pcm, size_t periods) override {
    const size_t bytes = periods * static_cast<size_t>(f_.period_bytes());
    sink_.write(pcm, bytes);
    account(pcm, bytes, periods);
  }
  void finish() override {}

private:
  ByteSink &sink_;
  AudioFormat f_;
};

// One sample of the container bytes as a FLAC value of `bits` bits.
int32_t to_value(const uint8_t *p, const AudioFormat &f) {
  // The cast to a signed 16-bit type extends the sign: FF FF becomes -1.
  if (f.container_bits == 16)
    return static_cast<int16_t>(get16(p));
  // The three bytes fill the top of a 32-bit word, so the shift back down by 8 carries the sign:
  // 00 00 80 becomes -8388608.
  const int32_t v =
      static_cast<int32_t>((uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 24)) >>
      8;
  // 20-bit samples sit in the upper bits of their 3 bytes: 10 00 00 reads as 16 and becomes 1.
  return f.bits == 20 ? v >> 4 : v;
}
// The inverse of to_value. For 20-bit sound it gives back the same bytes only if their low four
// bits were zero.
void from_value(int32_t v, const AudioFormat &f, uint8_t *p) {
  if (f.container_bits == 16) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    return;
  }
  // Multiplies instead of shifting because v may be negative: -1 becomes -16, stored as F0 FF FF.
  const uint32_t w = static_cast<uint32_t>(f.bits == 20 ? v * 16 : v);
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
  p[2] = static_cast<uint8_t>(w >> 16);
}

// The speakers FLAC assumes for each channel count; another mask is stored
// in the WAVEFORMATEXTENSIBLE_CHANNEL_MASK comment.
constexpr uint32_t kFlacDefaultMask[9] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x70F, 0x63F};

// Feeds libFLAC, which calls back into this object with the encoded bytes. The object's address is
// the callbacks' client data, so it must stay in place from begin on.
class FlacWriter : public AudioWriter {
public:
  explicit FlacWriter(ByteSink &sink) : sink_(sink) {}
  // The encoder goes first, as it holds a pointer to comment_.
  ~FlacWriter() override {
    if (enc_ != nullptr)
      FLAC__stream_encoder_delete(enc_);
    if (comment_ != nullptr)
      FLAC__metadata_object_delete(comment_);
  }
  void begin(const AudioFormat &f) override {
    f_ = f;
    enc_ = FLAC__stream_encoder_new();
    if (enc_ == nullptr)
      throw Failure{"the FLAC encoder could not be created"};
    // These settings only count before the stream is initialised, and that call is where an
    // unsupported channel count, depth or rate is refused.
    FLAC__stream_encoder_set_channels(enc_, static_cast<uint32_t>(f.channels));
    FLAC__stream_encoder_set_bits_per_sample(enc_, static_cast<uint32_t>(f.bits));
    FLAC__stream_encoder_set_sample_rate(enc_, f.rate);
    FLAC__stream_encoder_set_compression_level(enc_, 5);
    // The channel test also keeps the table index in range. Six channels with mask 0x3F need no
    // comment; with 0x60F they get one reading 0x060F.
    if (f.channels >= 1 && f.channels <= 8 && f.mask != 0 &&
        f.mask != kFlacDefaultMask[f.channels]) {
      comment_ = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
      char text[64];
      std::snprintf(text, sizeof text, "WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x%04X", f.mask);
      FLAC__StreamMetadata_VorbisComment_Entry entry;
      entry.length = static_cast<FLAC__uint32>(std::strlen(text));
      entry.entry = reinterpret_cast<FLAC__byte *>(text);
      // The last argument makes libFLAC copy the entry, which points into the local text buffer.
      if (comment_ == nullptr ||
          !FLAC__metadata_object_vorbiscomment_append_comment(comment_, entry, true))
        throw Failure{"the FLAC channel mask comment could not be made"};
      // libFLAC keeps only the pointer, so the block must live until the encoder has finished;
      // hence it is a member.
      FLAC__stream_encoder_set_metadata(enc_, &comment_, 1);
    }
    // Initialising already writes the stream marker and metadata through on_write, so a sink
    // failure can surface here.
    if (FLAC__stream_encoder_init_stream(enc_, on_write, on_seek, on_tell, nullptr, this) !=
        FLAC__STREAM_ENCODER_INIT_STATUS_OK)
      fail("could not start");
  }
  void write(const uint8_t *pcm, size_t periods) override {
    const size_t per = static_cast<size_t>(f_.period_bytes());
    const size_t step = static_cast<size_t>(f_.container_bits / 8);
    values_.resize(periods * static_cast<size_t>(f_.channels));
    // i counts single samples, not periods: in 24-bit stereo, sample 4 starts at byte 12 and opens
    // the third period.
    for (size_t i = 0; i < values_.size(); ++i)
      values_[i] = to_value(pcm + i * step, f_);
    if (periods != 0 && !FLAC__stream_encoder_process_interleaved(enc_, values_.data(),
                                                                  static_cast<uint32_t>(periods)))
      fail("failed");
    // Hashes the bytes as they came in, not the converted values, so verification covers to_value
    // as well.
    account(pcm, periods * per, periods);
  }
  void finish() override {
    // Flushes the last partial block, then goes back through on_seek to complete STREAMINFO with
    // the sample count and MD5.
    if (!FLAC__stream_encoder_finish(enc_))
      fail("could not complete the file");
  }

private:
  // A message saved by on_write comes first, since it names the cause where the encoder state only
  // says that a callback failed.
  [[noreturn]] void fail(const char *what) {
    if (!error_.empty())
      throw Failure{error_};
    throw Failure{std::string("the FLAC encoder ") + what + " (" +
                  FLAC__stream_encoder_get_resolved_state_string(enc_) + ")"};
  }
  static FLAC__StreamEncoderWriteStatus on_write(const FLAC__StreamEncoder *,
                                                 const FLAC__byte buffer[], size_t bytes, uint32_t,
                                                 uint32_t, void *self) {
    auto *w = static_cast<FlacWriter *>(self);
    // An exception must not unwind through libFLAC's C frames, so the text is saved here and fail
    // throws it again once the library has returned.
    try {
      w->sink_.write(buffer, bytes);
    } catch (const Failure &f) {
      w->error_ = f.what;
      return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
  }
  // Answering UNSUPPORTED rather than an error lets the encoder finish on a pipe, with STREAMINFO
  // left as first written.
  static FLAC__StreamEncoderSeekStatus on_seek(const FLAC__StreamEncoder *, FLAC__uint64 at,
                                               void *self) {
    return static_cast<FlacWriter *>(self)->sink_.seek(at)
               ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
               : FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
  }
  static FLAC__StreamEncoderTellStatus on_tell(const FLAC__StreamEncoder *, FLAC__uint64 *at,
                                               void *self) {
    *at = static_cast<FlacWriter *>(self)->sink_.tell();
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
  }

  ByteSink &sink_;
  AudioFormat f_;
  FLAC__StreamEncoder *enc_ = nullptr;
  FLAC__StreamMetadata *comment_ = nullptr;
  std::vector<FLAC__int32> values_;
  std::string error_;
};

// ---- Verification --------------------------------------------------------

std::string format_text(const AudioFormat &f) {
  return std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits at " +
         std::to_string(f.rate) + " Hz";
}

// An empty result means agreement. The count is tested first, as a wrong length would also change
// the hash and says more.
std::string compare(const std::string &path, uint64_t periods, uint64_t hash, uint64_t got_periods,
                    uint64_t got_hash) {
  if (got_periods != periods)
    return path + " holds " + std::to_string(got_periods) + " sample periods, not the " +
           std::to_string(periods) + " written";
  if (got_hash != hash)
    return path + " reads back with other samples than were written";
  return "";
}

bool read_file(const std::string &path, std::vector<uint8_t> &out) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    out.insert(out.end(), buf, buf + n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

std::string verify_wav(const std::string &path, const AudioFormat &f, uint64_t periods,
                       uint64_t hash) {
  std::vector<uint8_t> b;
  if (!read_file(path, b))
    return path + ": cannot be read back (" + std::strerror(errno) + ")";
  // The whole expected header is rebuilt, sizes included, so a file whose sizes were never filled
  // in is reported here.
  const std::vector<uint8_t> want =
      wav_header(f, periods * static_cast<uint64_t>(f.period_bytes()));
  if (b.size() < kWavHeader || !std::equal(want.begin(), want.end(), b.begin()))
    return path + " does not begin with the WAVE header of " + format_text(f);
  const uint64_t data = get32(b.data() + kDataSizeAt);
  if (b.size() < kWavHeader + data)
    return path + " ends inside its samples";
  // Only the declared data is hashed, which leaves out a pad byte. The format must have at least
  // one channel, or the division is by zero.
  return compare(path, periods, hash, data / static_cast<uint64_t>(f.period_bytes()),
                 fnv1a(0xcbf29ce484222325ull, b.data() + kWavHeader, data));
}

std::string verify_raw(const std::string &path, const AudioFormat &f, uint64_t periods,
                       uint64_t hash) {
  std::vector<uint8_t> b;
  if (!read_file(path, b))
    return path + ": cannot be read back (" + std::strerror(errno) + ")";
  // A trailing part of a period drops out of the count but not out of the hash: 5 bytes with
  // 4-byte periods count as 1 period and fail on the hash.
  return compare(path, periods, hash, b.size() / static_cast<uint64_t>(f.period_bytes()),
                 fnv1a(0xcbf29ce484222325ull, b.data(), b.size()));
}

// What the decoder callbacks share with verify_flac. The hash must start from the same value as
// AudioWriter's, or equal samples would not compare equal.
struct FlacCheck {
  AudioFormat want;
  AudioFormat got;
  uint64_t periods = 0;
  uint64_t hash = 0xcbf29ce484222325ull;
  std::vector<uint8_t> bytes;
  bool md5_set = false;
};

FLAC__StreamDecoderWriteStatus on_frame(const FLAC__StreamDecoder *, const FLAC__Frame *frame,
                                        const FLAC__int32 *const buffer[], void *self) {
  auto *c = static_cast<FlacCheck *>(self);
  const AudioFormat &f = c->want;
  // The loop below lays samples out by the wanted format and reads that many channel buffers, so a
  // frame of another shape stops the decoding.
  if (static_cast<int>(frame->header.channels) != f.channels ||
      static_cast<int>(frame->header.bits_per_sample) != f.bits)
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  const size_t step = static_cast<size_t>(f.container_bits / 8);
  c->bytes.resize(frame->header.blocksize * static_cast<size_t>(f.period_bytes()));
  uint8_t *p = c->bytes.data();
  // libFLAC delivers one buffer per channel; this interleaves them again in the order the writer
  // received.
  for (uint32_t t = 0; t < frame->header.blocksize; ++t)
    for (int ch = 0; ch < f.channels; ++ch, p += step)
      from_value(buffer[ch][t], f, p);
  // The hash carries on from frame to frame, so FLAC's block size need not match the blocks given
  // to the writer.
  c->hash = fnv1a(c->hash, c->bytes.data(), c->bytes.size());
  c->periods += frame->header.blocksize;
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void on_metadata(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *m, void *self) {
  auto *c = static_cast<FlacCheck *>(self);
  if (m->type != FLAC__METADATA_TYPE_STREAMINFO)
    return;
  c->got.channels = static_cast<int>(m->data.stream_info.channels);
  c->got.bits = static_cast<int>(m->data.stream_info.bits_per_sample);
  c->got.rate = m->data.stream_info.sample_rate;
  // An MD5 of all zeros is FLAC's way of saying that none was computed.
  for (FLAC__byte b : m->data.stream_info.md5sum)
    c->md5_set = c->md5_set || b != 0;
}

// libFLAC demands an error callback. Damage is left to the checks that follow decoding.
void on_error(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *) {}

std::string verify_flac(const std::string &path, const AudioFormat &f, uint64_t periods,
                        uint64_t hash) {
  FlacCheck c;
  c.want = f;
  FLAC__StreamDecoder *dec = FLAC__stream_decoder_new();
  if (dec == nullptr)
    return "the FLAC decoder could not be created";
  // Must be set before initialising; the result of the comparison only comes from the finish call
  // below.
  FLAC__stream_decoder_set_md5_checking(dec, true);
  std::string problem;
  // The order matters: the format is known once metadata has been decoded, and finish can only
  // judge the MD5 after the last sample. finish also succeeds when STREAMINFO has no MD5, hence
  // the separate test of md5_set.
  if (FLAC__stream_decoder_init_file(dec, path.c_str(), on_frame, on_metadata, on_error, &c) !=
      FLAC__STREAM_DECODER_INIT_STATUS_OK)
    problem = path + ": cannot be read back";
  else if (!FLAC__stream_decoder_process_until_end_of_stream(dec))
    problem = path + " does not decode as FLAC (" +
              FLAC__stream_decoder_get_resolved_state_string(dec) + ")";
  else if (c.got.channels != f.channels || c.got.bits != f.bits || c.got.rate != f.rate)
    problem = path + " does not hold " + format_text(f);
  else if (!FLAC__stream_decoder_finish(dec))
    problem = path + " decodes to samples whose MD5 differs from its STREAMINFO";
  else if (!c.md5_set)
    problem = path + " carries no MD5 of its samples";
  else
    problem = compare(path, periods, hash, c.periods, c.hash);
  FLAC__stream_decoder_delete(dec);
  return problem;
}

} // namespace

// The product wraps modulo 2^64, as FNV intends. Hashing in pieces, each starting from the last
// result, equals hashing the whole; no bytes leave h unchanged.
uint64_t fnv1a(uint64_t h, const uint8_t *p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// The writers call this after the block has been handed on, so a block whose write throws is not
// counted.
void AudioWriter::account(const uint8_t *pcm, size_t bytes, size_t periods) {
  hash_ = fnv1a(hash_, pcm, bytes);
  periods_ += periods;
}

std::unique_ptr<ByteSink> output_sink(Output &out) { return std::make_unique<OutputSink>(out); }

// The writer keeps a reference to the sink, which must outlive it.
std::unique_ptr<AudioWriter> make_audio_writer(AudioKind kind, ByteSink &sink) {
  switch (kind) {
  case AudioKind::wav:
    return std::make_unique<WavWriter>(sink);
  case AudioKind::flac:
    return std::make_unique<FlacWriter>(sink);
  case AudioKind::raw:
    break;
  }
  return std::make_unique<RawWriter>(sink);
}

// Opens the file by its path, so the output must have been flushed first. The periods and hash are
// the writer's own, taken after its last block.
std::string verify_audio_file(AudioKind kind, const std::string &path, const AudioFormat &f,
                              uint64_t periods, uint64_t hash) {
  switch (kind) {
  case AudioKind::wav:
    return verify_wav(path, f, periods, hash);
  case AudioKind::flac:
    return verify_flac(path, f, periods, hash);
  case AudioKind::raw:
    break;
  }
  return verify_raw(path, f, periods, hash);
}

} // namespace inspector
