// Test support: a file holding given bytes, open through the platform seam, whose name is
// already gone, so that nothing is left behind whatever the test does with it.
#pragma once

#include <string_view>

#include "base/platform.h"

namespace kestra::testing {

// Open for reading and writing, positioned at the first byte. The caller owns the handle.
platform::FileHandle OpenUnnamedFileWith(std::string_view bytes);

}  // namespace kestra::testing
