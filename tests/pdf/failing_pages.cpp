#include "pdf/failing_pages.h"

#include <dlfcn.h>
#include <hpdf.h>
#include <hpdf_doc.h>

#include <cstdlib>

namespace {

int pages_left = -1;  // negative: every page is added

}  // namespace

namespace kolvera::testing {

FailingPages::FailingPages(int allowed) {
  pages_left = allowed;
}

FailingPages::~FailingPages() {
  pages_left = -1;
}

}  // namespace kolvera::testing

// Found before libharu's own by every caller in this program; hands on to libharu's unless a
// FailingPages says otherwise.
HPDF_Page HPDF_AddPage(HPDF_Doc pdf) {
  using AddPage = HPDF_Page (*)(HPDF_Doc);
  static const auto real = reinterpret_cast<AddPage>(dlsym(RTLD_NEXT, "HPDF_AddPage"));
  if (!real) std::abort();
  if (pages_left == 0) {
    HPDF_RaiseError(&pdf->error, HPDF_FAILD_TO_ALLOC_MEM, 0);
    return nullptr;
  }
  if (pages_left > 0) --pages_left;
  return real(pdf);
}
