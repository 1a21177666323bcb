#pragma once
// A PDF library that runs out of memory for pages: while one lives, libharu adds the first `allowed`
// pages and fails every later one as it does when an allocation fails (failing_pages.cpp stands in for
// its HPDF_AddPage in this test program).
namespace kolvera::testing {

class FailingPages {
 public:
  explicit FailingPages(int allowed);
  ~FailingPages();
  FailingPages(const FailingPages&) = delete;
  FailingPages& operator=(const FailingPages&) = delete;
};

}  // namespace kolvera::testing
