// One reported upload, and where the scanner hands each one it finds.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestra {

// The record of one reported upload; any field may be empty. The views are valid only during
// the call that receives them.
struct UploadEntry {
  // The call the upload was read in, numbered from 1 in the order of the logs: the uploads of
  // one call have the same number and the same names.
  uint64_t call = 0;
  std::string_view fileName;
  std::string_view fullName;
  std::string_view firstName;
};

class UploadSink {
 public:
  virtual ~UploadSink() = default;
  // Takes one upload, in the order of the logs. May throw RunFailure.
  virtual void TakeUpload(const UploadEntry& entry) = 0;
};

}  // namespace kestra
