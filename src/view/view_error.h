// The failures kestra-view reports: messages for the user, which name the file and the reason.
#pragma once

#include <stdexcept>

namespace kestra {

// A file could not be read or written, or a picture not drawn (exit status 1).
class ViewError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command line is wrong (exit status 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kestra
