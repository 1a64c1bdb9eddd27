// Test support: a FieldReader over bytes held in memory.
#pragma once

#include <memory>
#include <string_view>

#include "textio/field_reader.h"

namespace kestra::testing {

// A reader of exactly these bytes, named name in its failures, on the input channel.
std::unique_ptr<FieldReader> ReaderOver(std::string_view bytes, std::string_view name = "TEST");

}  // namespace kestra::testing
