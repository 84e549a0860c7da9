// SPDX-License-Identifier: MIT
// Text data manager header (TXTDT_MGI): 20 bytes loaded as they stand, the
// absent header, and headers the file cannot hold.
#include <cstring>

#include "ifo_read/mgr_fixture.hpp"

using zuru_mgr_test::IfoDisc;
using zuru_test::IfoCanvas;

namespace {

TEST(MgrTxtdt, HeaderIsLoadedAsRead) {
  std::vector<uint8_t> header(20, 0xff);
  IfoDisc d;
  ifo_info_t *ifo = d.open_file(0, zuru_test::manager_file({}, std::nullopt, header));
  ASSERT_NE(ifo, nullptr);
  ASSERT_NE(ifo->vmgi_mat->txtdt_mgi, 0u);
  ASSERT_EQ(ifoRead_TXTDT_MGI(ifo), 1);
  ASSERT_NE(ifo->txtdt_mgi, nullptr);
  EXPECT_EQ(std::memcmp(ifo->txtdt_mgi->bytes, header.data(), 20), 0);
  EXPECT_TRUE(d.log.lines.empty()) << d.log.dump();

  // Absent (sector 0): nothing is read and the member stays as it was.
  txtdt_mgi_t *held = ifo->txtdt_mgi;
  ifo->vmgi_mat->txtdt_mgi = 0;
  EXPECT_EQ(ifoRead_TXTDT_MGI(ifo), 1);
  EXPECT_EQ(ifo->txtdt_mgi, held);
  ifoFree_TXTDT_MGI(ifo);
  EXPECT_EQ(ifo->txtdt_mgi, nullptr);
  ifoFree_TXTDT_MGI(nullptr);
  EXPECT_EQ(ifoRead_TXTDT_MGI(nullptr), 0);
}

// Sectors the file does not reach: an offset beyond it fails silently, a
// header cut by the file's end fails with the message.
TEST(MgrTxtdt, AbsurdOffsetsFailCleanly) {
  struct Case {
    uint32_t sector;
    const char *message;
  } cases[] = {
      {0xffffffff, nullptr},
      {0x00100000, nullptr},
      // Byte 2^32 + 2048: a 32-bit product would land on block 1.
      {0x00200001, nullptr},
      {3, "Unable to read TXTDT_MGI."}, // the file's end: nothing after it
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sector);
    IfoCanvas file = zuru_test::manager_file({}, std::nullopt, std::vector<uint8_t>(20, 1));
    ASSERT_EQ(file.size(), 3 * zuru_test::kBlock);
    file.put_u32(0xd4, c.sector); // vmgi_mat->txtdt_mgi
    IfoDisc d;
    ifo_info_t *ifo = d.open_file(0, file);
    ASSERT_NE(ifo, nullptr);
    d.log.clear();
    const int64_t live = zuru::testing::live_allocations();
    EXPECT_EQ(ifoRead_TXTDT_MGI(ifo), 0);
    EXPECT_EQ(ifo->txtdt_mgi, nullptr);
    EXPECT_EQ(zuru::testing::live_allocations(), live);
    if (c.message != nullptr) {
      EXPECT_TRUE(d.log.has(c.message, DVD_LOGGER_LEVEL_ERROR)) << d.log.dump();
      EXPECT_EQ(d.log.lines.size(), 1u) << d.log.dump();
    } else {
      EXPECT_TRUE(d.log.lines.empty()) << d.log.dump();
    }
  }
}

} // namespace
