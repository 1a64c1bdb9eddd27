// Fault tests: the account "nobody", which tests run as root give files to and run processes as.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace kestra::faults {

struct Account {
  uid_t uid;
  gid_t gid;
};

inline std::optional<Account> Nobody() {
  const passwd* entry = getpwnam("nobody");
  if (entry == nullptr) return std::nullopt;
  return Account{entry->pw_uid, entry->pw_gid};
}

// Why a test that gives files to another account cannot run here, or "".
inline std::string WhyNoOtherAccount() {
  if (geteuid() != 0) return "giving files to another account needs root";
  if (!Nobody()) return "there is no account nobody to give files to";
  return {};
}

}  // namespace kestra::faults
