// SPDX-License-Identifier: MIT
// The dumps of a disc whose every text field holds terminal controls:
// every section is printed, no control byte reaches the output, and the
// hostile bytes are there as escapes.
#include <string>

#include <gtest/gtest.h>

#include "support/capture_stdout.hpp"
#include "support/hostile_disc.hpp"
#include "support/memory_stream.hpp"
#include "zurudovoru/dump.h"

namespace {

using zuru_test::capture_stdout;
using zuru_test::terminal_control_in;

TEST(HostileText, IfoDumpsPrintNoTerminalControl) {
  zuru_test::MemoryStream stream(zuru_test::hostile_text_image());
  dvd_disc_t *disc = DVDOpenStream2(stream.priv(), stream.log_cb(), stream.cb());
  ASSERT_NE(disc, nullptr);
  const std::string manager = capture_stdout([&] { ifo_print(disc, 0); });
  const std::string title_set = capture_stdout([&] { ifo_print(disc, 1); });
  DVDClose(disc);

  // Every section that carries disc text was printed.
  for (const char *section :
       {"Provider ID: ", "VMGM Number of Audio attributes: 1",
        "Menu Language Code: ", "Country code: ", "Video Title Set Attribute Table"})
    EXPECT_NE(manager.find(section), std::string::npos) << section;
  for (const char *section : {"VTS Number of Audio attributes: 8",
                              "VTS Number of Subpicture attributes: 32", "Menu Language Code: "})
    EXPECT_NE(title_set.find(section), std::string::npos) << section;

  EXPECT_EQ(terminal_control_in(manager), "");
  EXPECT_EQ(terminal_control_in(title_set), "");
  // The provider identifier ends at its zero byte, as it always has.
  EXPECT_NE(manager.find("Provider ID: \\x1b]0;owned\\x07\n"), std::string::npos);
  EXPECT_NE(manager.find("Country code: \\x1b]\n"), std::string::npos);
  EXPECT_NE(manager.find("Country code: \\x00\\x7f\n"), std::string::npos);
}

} // namespace
