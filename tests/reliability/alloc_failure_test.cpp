// SPDX-License-Identifier: MIT
// Allocation failure over whole discs: the sample disc (image file,
// directory tree, stream) and the synthetic DVD-Audio disc (tree, stream
// over its image). For each operation a player makes (opening the disc,
// ifoOpen of each information file, DVDDiscID) allocation k fails, for
// every k the operation reaches, and each run must end as a failure of that
// allocation ends: nothing leaks, and the result is a null disc, a handle
// read from the backup, a handle with one tolerated table left out, or an
// identifier that fails or leaves out a file that could not be opened.
//
// Only one allocation fails per run, so an IFO whose first attempt fails
// always has its intact backup to fall back on: ifoOpen never returns null
// here, and a handle from the backup holds every table.
#include <algorithm>
#include <map>
#include <set>

#include "ifo_read/ifo_readers.hpp"
#include "reliability/reliability_fixture.hpp"
#include "support/audio_disc.hpp"
#include "support/disc_tree.hpp"
#include "support/udf_image.hpp"

namespace {

using namespace zuru_rel;
using zuru_test::CaptureLog;
using zuru_test::MemoryStream;

enum class Form { image_file, tree, stream };

const char *form_name(Form f) {
  return f == Form::image_file ? "image file" : f == Form::tree ? "tree" : "stream";
}

// A disc to open again and again, with the log its messages reach.
class Disc {
public:
  virtual ~Disc() = default;
  virtual dvd_disc_t *open() = 0;
  virtual CaptureLog &log() = 0;
  // The first block of an information file on the image (0 in path mode).
  virtual uint32_t block_of(const std::string &name) const = 0;
  virtual bool audio() const = 0;
};

// The sample disc in one of its forms.
class SampleDisc : public Disc {
public:
  explicit SampleDisc(Form f) : form_(f) {
    if (f == Form::stream)
      stream_ = std::make_unique<MemoryStream>(sample_image());
  }
  dvd_disc_t *open() override {
    switch (form_) {
    case Form::image_file:
      return DVDOpen2(log_.priv(), log_.cb(), zuru_test::sample_path("sample.iso").c_str());
    case Form::tree:
      return DVDOpen2(log_.priv(), log_.cb(), zuru_test::sample_path("sample").c_str());
    case Form::stream:
      stream_->pos = 0;
      return DVDOpenStream2(stream_->priv(), stream_->log_cb(), stream_->cb());
    }
    return nullptr;
  }
  CaptureLog &log() override { return form_ == Form::stream ? stream_->log : log_; }
  uint32_t block_of(const std::string &name) const override {
    if (form_ == Form::tree)
      return 0;
    static const std::map<std::string, uint32_t> blocks = {{"VIDEO_TS.IFO", sample::kVmgIfo},
                                                           {"VIDEO_TS.BUP", sample::kVmgBup},
                                                           {"VTS_01_0.IFO", sample::kVtsIfo},
                                                           {"VTS_01_0.BUP", sample::kVtsBup}};
    return blocks.at(name);
  }
  bool audio() const override { return false; }

private:
  Form form_;
  CaptureLog log_;
  std::unique_ptr<MemoryStream> stream_;
};

// The synthetic DVD-Audio disc as a tree or as a stream over its image.
class AudioDiscForm : public Disc {
public:
  explicit AudioDiscForm(Form f) : form_(f) {
    const zuru_test::AudioDisc disc = zuru_test::AudioDisc::small();
    if (f == Form::tree) {
      disc.write_tree(tree_);
    } else {
      disc.add_to(image_);
      stream_ = std::make_unique<MemoryStream>(image_.build());
    }
  }
  dvd_disc_t *open() override {
    if (form_ == Form::tree)
      return DVDOpenAudio(log_.priv(), log_.cb(), tree_.root().c_str());
    stream_->pos = 0;
    return DVDOpenStreamAudio(stream_->priv(), stream_->log_cb(), stream_->cb());
  }
  CaptureLog &log() override { return form_ == Form::tree ? log_ : stream_->log; }
  uint32_t block_of(const std::string &name) const override {
    return form_ == Form::tree ? 0 : image_.file_block("/AUDIO_TS/" + name);
  }
  bool audio() const override { return true; }

private:
  Form form_;
  CaptureLog log_;
  zuru_test::DiscTree tree_{zuru_test::TreeLayout::upper, true};
  zuru_test::UdfImage image_;
  std::unique_ptr<MemoryStream> stream_;
};

std::unique_ptr<Disc> make_disc(bool audio, Form f) {
  if (audio)
    return std::make_unique<AudioDiscForm>(f);
  return std::make_unique<SampleDisc>(f);
}

// Messages that only a failed allocation explains; anything else in the log
// of a failing run (a check message in particular) is a fault.
bool allocation_message(const std::string &text) {
  static const char *const fragments[] = {"Could not allocate memory.",
                                          "with the device layer.",
                                          "Can't open ",
                                          "Could not open ",
                                          "DVDOpenFileUDF:",
                                          "DVDOpenFilePath:",
                                          "Can't allocate memory",
                                          "Invalid IFO for title ",
                                          "DVDDiscId",
                                          "Unable to read",
                                          "Can't read",
                                          "Unable to allocate",
                                          "Can't stat",
                                          "malloc failed"};
  for (const char *f : fragments)
    if (text.find(f) != std::string::npos)
      return true;
  return false;
}

void expect_only_allocation_messages(const CaptureLog &log, uint64_t k) {
  for (const auto &l : log.lines)
    EXPECT_TRUE(allocation_message(l.text))
        << "allocation " << k << " failing logged: " << l.text << "\n"
        << log.dump();
}

// ---- Opening the disc ------------------------------------------------------

struct OpenCase {
  bool audio;
  Form form;
};

std::ostream &operator<<(std::ostream &os, const OpenCase &c) {
  return os << (c.audio ? "audio " : "sample ") << form_name(c.form);
}

class OpenSweep : public testing::TestWithParam<OpenCase> {};

// Every allocation of an open is part of the disc: each failure gives a null
// disc (with the messages of the step that failed) and nothing open.
TEST_P(OpenSweep, EveryFailureGivesNoDisc) {
  const OpenCase c = GetParam();
  auto disc = make_disc(c.audio, c.form);
  const std::string label =
      std::string(c.audio ? "audio " : "sample ") + form_name(c.form) + ": open";
  const uint64_t made = sweep(label.c_str(), [&](uint64_t k) {
    disc->log().clear();
    FailAt fail(k);
    DiscPtr d(disc->open());
    const uint64_t n = fail.stop();
    if (k <= n) {
      EXPECT_EQ(d, nullptr) << "allocation " << k << " of " << n;
      expect_only_allocation_messages(disc->log(), k);
    } else {
      EXPECT_NE(d, nullptr);
      EXPECT_TRUE(disc->log().lines.empty()) << disc->log().dump();
    }
    return n;
  });
  EXPECT_GE(made, 3u);
}

INSTANTIATE_TEST_SUITE_P(Discs, OpenSweep,
                         testing::Values(OpenCase{false, Form::image_file},
                                         OpenCase{false, Form::tree}, OpenCase{false, Form::stream},
                                         OpenCase{true, Form::tree}, OpenCase{true, Form::stream}));

// ---- ifoOpen ---------------------------------------------------------------

struct IfoCase {
  bool audio;
  Form form;
  int title;
};

std::ostream &operator<<(std::ostream &os, const IfoCase &c) {
  return os << (c.audio ? "audio " : "sample ") << form_name(c.form) << " title " << c.title;
}

std::string info_name(bool audio, int title, bool backup) {
  char name[16];
  if (title == 0)
    std::snprintf(name, sizeof name, "%s_TS.%s", audio ? "AUDIO" : "VIDEO", backup ? "BUP" : "IFO");
  else
    std::snprintf(name, sizeof name, "%cTS_%02d_0.%s", audio ? 'A' : 'V', title,
                  backup ? "BUP" : "IFO");
  return name;
}

class IfoOpenSweep : public testing::TestWithParam<IfoCase> {};

TEST_P(IfoOpenSweep, EachFailureFallsBackOrLosesOneToleratedTable) {
  const IfoCase c = GetParam();
  auto disc = make_disc(c.audio, c.form);
  const References ref = references([&] { return disc->open(); }, c.title);
  ASSERT_FALSE(ref.full.empty());
  // The file a handle should hold: the IFO, its backup, or on a DVD-Audio
  // manager the simple audio manager file that replaces either.
  const bool samg = c.audio && c.title == 0;
  const uint32_t ifo_block =
      disc->block_of(samg ? "AUDIO_PP.IFO" : info_name(c.audio, c.title, false));
  const uint32_t bup_block =
      disc->block_of(samg ? "AUDIO_PP.IFO" : info_name(c.audio, c.title, true));
  size_t from_backup = 0, partial = 0;
  std::set<std::string> lost;

  const std::string label = std::string(c.audio ? "audio " : "sample ") + form_name(c.form) +
                            ": ifoOpen(" + std::to_string(c.title) + ")";
  sweep(label.c_str(), [&](uint64_t k) {
    DiscPtr d(disc->open());
    EXPECT_NE(d, nullptr);
    if (d == nullptr)
      return uint64_t{0};
    disc->log().clear();
    FailAt fail(k);
    IfoPtr ifo(ifoOpen(d.get(), c.title));
    const uint64_t n = fail.stop();
    EXPECT_NE(ifo, nullptr) << "allocation " << k << "\n" << disc->log().dump();
    if (ifo == nullptr)
      return n;
    expect_only_allocation_messages(disc->log(), k);
    const std::string got = tables_of(ifo.get());
    if (zuru::backup_first(d.get(), c.title)) {
      // The first attempt failed: the backup is read whole.
      ++from_backup;
      EXPECT_EQ(got, ref.full) << "allocation " << k;
      if (bup_block != 0) {
        EXPECT_EQ(ifo->file->start_block, bup_block);
      }
    } else {
      if (ifo_block != 0) {
        EXPECT_EQ(ifo->file->start_block, ifo_block);
      }
      if (got != ref.full) {
        auto it = std::find_if(ref.without.begin(), ref.without.end(),
                               [&](const auto &w) { return w.second == got; });
        EXPECT_NE(it, ref.without.end())
            << "allocation " << k << ": a handle from the IFO that lost more than one "
            << "tolerated table, or a fatal one\n"
            << first_difference(ref.full, got);
        if (it != ref.without.end()) {
          ++partial;
          lost.insert(it->first);
          if (it->first.rfind("chain ", 0) == 0) {
            EXPECT_TRUE(disc->log().has("Unable to read invalid PCG", DVD_LOGGER_LEVEL_ERROR))
                << disc->log().dump();
          }
        }
      }
    }
    return n;
  });
  // The sweep went through both outcomes: failures that send the open to
  // the backup, and (on video files) tolerated tables lost.
  EXPECT_GT(from_backup, 0u);
  if (!c.audio) {
    EXPECT_GT(partial, 0u);
  }
  std::string names;
  for (const auto &l : lost)
    names += " [" + l + "]";
  std::printf("[ sweep    ]   %zu runs from the backup, %zu with a lost table:%s\n", from_backup,
              partial, names.c_str());
}

std::vector<IfoCase> ifo_cases() {
  std::vector<IfoCase> out;
  for (Form f : {Form::image_file, Form::tree, Form::stream})
    for (int t : {0, 1})
      out.push_back({false, f, t});
  for (Form f : {Form::tree, Form::stream})
    for (int t : {0, 1, 2})
      out.push_back({true, f, t});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Files, IfoOpenSweep, testing::ValuesIn(ifo_cases()));

// ---- DVDDiscID --------------------------------------------------------------

struct IdCase {
  bool audio;
  Form form;
};

std::ostream &operator<<(std::ostream &os, const IdCase &c) {
  return os << (c.audio ? "audio " : "sample ") << form_name(c.form);
}

class DiscIdSweep : public testing::TestWithParam<IdCase> {};

// The identifier fails with its message, or is the real one, or (when an
// information file could not be opened for want of memory) leaves that file
// out as it leaves out a missing one.
TEST_P(DiscIdSweep, EachFailureFailsOrSkipsAFile) {
  const IdCase c = GetParam();
  auto disc = make_disc(c.audio, c.form);
  std::vector<std::vector<uint8_t>> files;
  {
    DiscPtr d(disc->open());
    for (int t = 0;; ++t) {
      FilePtr f(DVDOpenFile(d.get(), t, DVD_DOMAIN_INFO));
      if (f == nullptr)
        break;
      std::vector<uint8_t> bytes(static_cast<size_t>(DVDFileSize(f.get())) * DVD_BLOCK_LEN);
      ASSERT_EQ(QuillonBytes(f.get(), bytes.data(), static_cast<int64_t>(bytes.size())),
                static_cast<int64_t>(bytes.size()));
      files.push_back(bytes);
    }
  }
  ASSERT_GE(files.size(), 2u);
  const std::string real = md5_of(files);
  if (!c.audio) {
    EXPECT_EQ(real, sample::kDiscId);
  }
  std::set<std::string> skipping; // the identifiers without one file
  for (size_t i = 0; i < files.size(); ++i) {
    auto rest = files;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
    skipping.insert(md5_of(rest));
  }

  size_t failed = 0, skipped = 0;
  const std::string label =
      std::string(c.audio ? "audio " : "sample ") + form_name(c.form) + ": DVDDiscID";
  sweep(label.c_str(), [&](uint64_t k) {
    DiscPtr d(disc->open());
    EXPECT_NE(d, nullptr);
    if (d == nullptr)
      return uint64_t{0};
    disc->log().clear();
    unsigned char id[16] = {};
    FailAt fail(k);
    const int r = DVDDiscID(d.get(), id);
    const uint64_t n = fail.stop();
    const CaptureLog &log = disc->log();
    expect_only_allocation_messages(log, k);
    if (r == -1) {
      ++failed;
      const size_t messages = log.count("DVDDiscId, failed to allocate memory for file read") +
                              log.count("DVDDiscId read returned 0 bytes, wanted ") +
                              log.count("DVDDiscId, failed to open VMG IFO");
      EXPECT_EQ(messages, 1u) << "allocation " << k << "\n" << log.dump();
    } else {
      EXPECT_EQ(r, 0);
      const std::string got = hex(id, 16);
      if (got != real) {
        ++skipped;
        EXPECT_EQ(skipping.count(got), 1u) << "allocation " << k << ": " << got;
        EXPECT_FALSE(log.lines.empty()) << "a file left out without a message";
      }
    }
    return n;
  });
  EXPECT_GT(failed, 0u);
  std::printf("[ sweep    ]   %zu runs failed, %zu left a file out\n", failed, skipped);
}

INSTANTIATE_TEST_SUITE_P(Discs, DiscIdSweep,
                         testing::Values(IdCase{false, Form::image_file}, IdCase{false, Form::tree},
                                         IdCase{false, Form::stream}, IdCase{true, Form::tree},
                                         IdCase{true, Form::stream}));

} // namespace
