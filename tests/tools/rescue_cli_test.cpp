// SPDX-License-Identifier: MIT
// The inspector on discs as they come: ISO 9660-only images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_cli.hpp"
#include "support/iso_image.hpp"
#include "support/temp_dir.hpp"

namespace {

const std::string kIso = zuru_test::sample_path("sample.iso");

// The bundled sample's files in an ISO 9660-only image, as a mastering
// tool writes it without UDF (here in lower case, the title objects in two
// extents).
std::string iso_only_sample(const zuru_test::TempDir &dir) {
  zuru_test::IsoImage img;
  img.lower_case = true;
  for (const char *name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB", "VTS_01_0.IFO",
                           "VTS_01_0.BUP", "VTS_01_1.VOB"})
    img.add_file(std::string("/VIDEO_TS/") + name, zuru_test::read_file(zuru_test::sample_path(
                                                       std::string("sample/VIDEO_TS/") + name)))
        .extents = std::string(name) == "VTS_01_1.VOB" ? 2 : 1;
  img.add_dir("/AUDIO_TS");
  return dir.write("plain.iso", img.build());
}

TEST(IsoOnlyImage, InfoSaysWhichFileSystemServedAndShowsTheSameDisc) {
  zuru_test::TempDir dir;
  const std::string iso = iso_only_sample(dir);
  Result r = run({"info", iso});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("file system: ISO 9660 (the image has no UDF)\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("disc id: 3747869b4ab56124b14044430e6af1b6"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("title 1: 0:00:05.000, 3 chapters"), std::string::npos) << r.out;
  Result udf = run({"info", kIso});
  EXPECT_EQ(udf.out.find("file system:"), std::string::npos) << udf.out;

  for (const auto &[disc, fs] : {std::pair{iso, "iso9660"}, std::pair{kIso, "udf"}}) {
    r = run({"info", disc, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["file_system"], fs);
  }
}

TEST(IsoOnlyImage, CopyGivesTheBytesOfTheUdfImage) {
  zuru_test::TempDir dir;
  const std::string iso = iso_only_sample(dir);
  const std::string a = dir.at("a.vob"), b = dir.at("b.vob");
  Result r = run({"copy", iso, "--title", "1", "-o", a, "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = run({"copy", kIso, "--title", "1", "-o", b, "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> got = zuru_test::read_file(a);
  EXPECT_FALSE(got.empty());
  EXPECT_EQ(got, zuru_test::read_file(b));
}

} // namespace
