// Golden renderings for the view tests.
#include "support/golden_file.h"

#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "view/view_error.h"
#include "view/whole_file.h"

namespace kestra {

std::string ReadGolden(std::string_view name) {
  try {
    return ReadWholeFile(std::string(kViewTestdataDir) + "/" + std::string(name));
  } catch (const ViewError& error) {
    // ADD_FAILURE is non-fatal and, unlike FAIL, works in a function returning a value, so the
    // caller continues with the empty string.
    ADD_FAILURE() << error.what();
    return {};
  }
}

}  // namespace kestra
