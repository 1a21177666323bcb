// Every input that once made a fuzz harness crash, hang or bloat, replayed on each test run with the
// harness's own check (fuzz/checks.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../fuzz/checks.h"
#include "common/files.h"

namespace kolvera {
namespace {

template <class Check>
void replay_folder(const char* name, Check check) {
  const std::filesystem::path dir = std::filesystem::path(KOLVERA_TEST_DATA) / "fuzz" / name;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    auto bytes = read_file(entry.path().string());
    ASSERT_TRUE(bytes) << entry.path() << ": " << bytes.error();
    EXPECT_EQ(check(*bytes), "") << entry.path().filename();
  }
}

TEST(FuzzRegressions, Projects) {
  replay_folder("project", fuzz::check_project);
}
TEST(FuzzRegressions, Configurations) {
  replay_folder("config", fuzz::check_config);
}
TEST(FuzzRegressions, Pictures) {
  replay_folder("picture", fuzz::check_picture);
}

}  // namespace
}  // namespace kolvera
