// The run's failure exception: a failed step throws it and the run takes the armed exit.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kestra {

class RunFailure : public std::runtime_error {
 public:
  // channel: the channel whose file failed (0 when no channel is involved).
  RunFailure(int channel, std::string_view file, std::string_view reason)
      : std::runtime_error("'" + std::string(file) + "': " + std::string(reason)),
        channel_(channel) {}

  int channel() const { return channel_; }

 private:
  int channel_;
};

}  // namespace kestra
