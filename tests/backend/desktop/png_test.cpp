// PNG files as written for screenshots: they decode (by an independent reader) to exactly the
// pixels given, whatever the size and alpha; bad input and unwritable paths are reported.
#include "backend/desktop/png.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace rd {
namespace {

std::vector<uint8_t> picture(int width, int height) {
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  uint32_t seed = 12345;
  for (size_t i = 0; i < rgba.size(); ++i) {
    // Flat runs, gradients and noise, so that every filter difference wraps around somewhere.
    seed = seed * 1103515245u + 12345u;
    size_t pixel = i / 4;
    rgba[i] = pixel % 7 == 0 ? uint8_t(seed >> 16) : uint8_t(pixel * 3 + i % 4 * 60);
  }
  return rgba;
}

TEST(Png, DecodesToTheSamePixels) {
  // Tall ones are deflated in stripes that join into one stream: three, and the most with uneven ones.
  for (auto [width, height] : {std::pair{1, 1}, {3, 2}, {257, 5}, {64, 64}, {5, 200}, {3, 1003}}) {
    std::string path = std::string(RD_BINARY_DIR) + "/png_test.png";
    std::vector<uint8_t> rgba = picture(width, height);
    std::string error;
    ASSERT_TRUE(writePng(path, width, height, rgba, error)) << error;
    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason() << " at " << width << "x" << height;
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + rgba.size()), rgba) << width << "x" << height;
    stbi_image_free(decoded);
    std::remove(path.c_str());
  }
}

TEST(Png, RefusesAWrongSizeAndReportsAnUnwritablePath) {
  std::string error;
  EXPECT_FALSE(writePng(std::string(RD_BINARY_DIR) + "/png_bad.png", 2, 2, std::vector<uint8_t>(15), error));
  EXPECT_NE(error.find("2x2"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(writePng("/nonexistent-folder/shot.png", 2, 2, picture(2, 2), error));
  EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

// A disk that fills up mid-write (a file size limit stands in for it) leaves no broken file behind.
TEST(Png, AWriteCutShortLeavesNoFile) {
  std::string path = std::string(RD_BINARY_DIR) + "/png_cut_short.png";
  std::remove(path.c_str());
  pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    bool ok = writePng(path, 64, 64, picture(64, 64), error);
    _exit(!ok && error.find("cannot write " + path) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed write was not reported";
  struct stat st;
  EXPECT_NE(::stat(path.c_str(), &st), 0) << "a cut-short file of " << st.st_size << " bytes was left";
}

}  // namespace
}  // namespace rd
