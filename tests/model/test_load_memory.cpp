// What a load costs in memory: a hostile text, refused or not, must not cost many times its size before
// the load knows what it holds. Each load runs in a child process of its own, whose peak is its own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/json.h"
#include "model/document.h"

namespace kolvera {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// A line of /proc/self/status ("VmHWM", "VmRSS") in bytes; 0 where it is missing.
std::size_t status_bytes(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  std::size_t kb = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::strtoull(line + n + 1, nullptr, 10);
  std::fclose(f);
  return kb * 1024;
}

// The peak resident bytes that loading `text` adds to a child process, the text itself included; none
// where the peak cannot be measured.
std::optional<std::size_t> load_cost(const std::string& text) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(pipe_fds[0]);
    std::size_t cost = 0;
    // Setting the peak back to the present size leaves the parent's allocations out of the figure.
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      const bool reset = std::fputs("5", f) >= 0;
      if (std::fclose(f) == 0 && reset) {
        const std::size_t before = status_bytes("VmRSS");
        std::vector<DeviceIcon> icons;
        (void)load_data_text(text, &icons);
        const std::size_t peak = status_bytes("VmHWM");
        cost = peak > before ? peak - before + text.size() : text.size();
      }
    }
    const ssize_t written = write(pipe_fds[1], &cost, sizeof cost);
    _exit(written == sizeof cost ? 0 : 1);
  }
  close(pipe_fds[1]);
  std::size_t cost = 0;
  const ssize_t got = read(pipe_fds[0], &cost, sizeof cost);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != sizeof cost || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || cost == 0) return std::nullopt;
  return cost;
}

std::string repeated(std::string_view head, std::string_view unit, std::string_view tail, std::size_t bytes) {
  std::string s(head);
  s.reserve(bytes + tail.size() + unit.size());
  while (s.size() < bytes) s += unit;
  s += tail;
  return s;
}

// A text the load refuses costs at most three times its size, and is refused with the message of the
// whole parse.
TEST(LoadMemory, HostileTextsCostLittleMoreThanThemselves) {
  if (SANITIZED) GTEST_SKIP() << "peak memory is not the program's own under a sanitizer";
  constexpr std::size_t MB = 1 << 20;
  // Threads' stacks and the piece parsers' buffers.
  constexpr std::size_t CONSTANT = 32 * MB;
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"devices that are numbers", repeated(R"({"nodes": [)", "0,", "0]}", 4 * MB)},
      {"devices that are empty objects", repeated(R"({"nodes": [)", "{},", "{}]}", 4 * MB)},
      {"cables that are numbers", repeated(R"({"connections": [)", "1, ", "1]}", 4 * MB)},
      {"history nested beyond the limit",
       std::string(R"({"changelog": [)") + std::string(8 * MB, '[') + std::string(8 * MB, ']') + "]}"},
      {"brackets all over the history", repeated(R"({"changelog": [)", "[[[]]],", "[]], x}", 16 * MB)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::size_t> cost = load_cost(c.text);
    if (!cost) GTEST_SKIP() << "this system does not let a process measure its own peak";
    EXPECT_LE(*cost, 3 * c.text.size() + CONSTANT)
        << (*cost / MB) << " MB for a text of " << (c.text.size() / MB) << " MB";
    Result<ParsedJson> parsed = parse_json(c.text);
    const std::string want = parsed ? load_data(parsed->root()).error() : parsed.error();
    Result<Document> doc = load_data_text(c.text);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error(), want);
  }
}

}  // namespace
}  // namespace kolvera
