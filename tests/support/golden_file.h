// For tests: reading the golden renderings kept beside the view tests.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

// The bytes of testdata/<name>; an empty string, and a test failure, if it cannot be read.
std::string ReadGolden(std::string_view name);

}  // namespace kestra
