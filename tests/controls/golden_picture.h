// Golden pictures of the controls' tests: a painted window compared pixel by pixel with a PNG under
// tests/golden/. With CORVANA_UPDATE_GOLDENS=1 the picture is rewritten instead and the test skipped;
// review rewritten pictures before committing them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <corvana/platform/pixel_buffer.h>
#include <corvana/platform/png_writer.h>
#include <corvana/render/picture.h>

namespace corvana::testing_support {

// `name` without folder and extension ("velaxp_hscrollbar_blue_hot"). Use through
// EXPECT_NO_FATAL_FAILURE so a missing picture stops the test.
inline void CompareWithGolden(const PixelBuffer& painted, const std::string& name) {
  const std::string path = std::string(CORVANA_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  const char* update = std::getenv("CORVANA_UPDATE_GOLDENS");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SavePng(painted, path);
    GTEST_SKIP() << "rewrote " << path;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; run with CORVANA_UPDATE_GOLDENS=1";
  const Picture golden = Picture::FromFile(path);
  ASSERT_EQ(golden.Width(), painted.width);
  ASSERT_EQ(golden.Height(), painted.height);
  int differing = 0;
  for (int y = 0; y < painted.height; ++y)
    for (int x = 0; x < painted.width; ++x)
      if ((golden.Pixels().At(x, y) & 0xFFFFFFu) != (painted.At(x, y) & 0xFFFFFFu)) ++differing;
  EXPECT_EQ(differing, 0) << "pixels differ from " << path;
}

}  // namespace corvana::testing_support
