// Test support: readers over memory, through a file whose name is already gone.
#include "support/memory_reader.h"

#include <string>

#include "support/unnamed_file.h"
#include "textio/channel_table.h"

namespace kestra::testing {

std::unique_ptr<FieldReader> ReaderOver(std::string_view bytes, std::string_view name) {
  return std::make_unique<FieldReader>(OpenUnnamedFileWith(bytes), std::string(name),
                                       kInputChannel);
}

}  // namespace kestra::testing
