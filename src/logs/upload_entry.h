// One reported upload, and where the scanner hands each one it finds.
#pragma once

#include <string_view>

namespace kestra {

// The record of one reported upload; any field may be empty. The views are valid only during
// the call that receives them.
struct UploadEntry {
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
