// Opening, positioning and closing the files behind the channels.
#include "textio/channel_table.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/run_failure.h"
#include "textio/dos_name.h"

namespace kestra {

namespace {

constexpr uint64_t kAppendSearchBytes = 128;
constexpr char kCtrlZ = 26;

}  // namespace

ChannelTable::ChannelTable(std::filesystem::path directory) : directory_(std::move(directory)) {}

ChannelTable::Channel& ChannelTable::At(int channel) {
  if (channel < 1 || channel > 255) {
    throw RunFailure(channel, "channel " + std::to_string(channel), "no such channel");
  }
  return channels_[static_cast<size_t>(channel)];
}

bool ChannelTable::IsOpen(int channel) const {
  if (channel < 1 || channel > 255) return false;
  const Channel& c = channels_[static_cast<size_t>(channel)];
  return c.reader || c.writer;
}

platform::FileHandle ChannelTable::OpenFile(int channel, std::string_view name,
                                            platform::OpenMode mode, FileAction action,
                                            std::string& hostName) {
  Channel& slot = At(channel);
  const std::string path(name);
  if (slot.reader || slot.writer) throw RunFailure(channel, path, "channel already open");
  std::filesystem::path resolved;
  try {
    resolved = ResolveDosName(directory_, name);
  } catch (const UnmappedDrive& drive) {
    throw RunFailure(channel, path, drive.what(), action);
  }
  hostName = HostFileName(resolved);
  platform::FileHandle file = platform::kNoFile;
  if (const int error = platform::OpenFile(resolved, mode, file)) {
    throw RunFailure(channel, path, platform::ErrorText(error), action, hostName);
  }
  platform::FileInfo info;
  std::optional<std::string> refusal;
  if (const int error = platform::FileInfoOf(file, info)) {
    refusal = platform::ErrorText(error);
  } else if (info.isDirectory) {
    refusal = platform::ErrorText(EISDIR);
  } else {
    for (const Channel& other : channels_) {
      if ((other.reader || other.writer) && other.identity == info.identity) {
        refusal = "file already open";
      }
    }
  }
  if (refusal) {
    platform::CloseFile(file);
    throw RunFailure(channel, path, *refusal, action, hostName);
  }
  slot.identity = info.identity;
  return file;
}

FieldReader& ChannelTable::OpenForInput(int channel, std::string_view name) {
  std::string path;
  const platform::FileHandle file =
      OpenFile(channel, name, platform::OpenMode::Read, FileAction::Open, path);
  Channel& slot = At(channel);
  slot.reader = std::make_unique<FieldReader>(file, path, channel);
  return *slot.reader;
}

LineWriter& ChannelTable::OpenForOutput(int channel, std::string_view name) {
  std::string path;
  const platform::FileHandle file =
      OpenFile(channel, name, platform::OpenMode::Write, FileAction::Create, path);
  // A character device such as /dev/null cannot be shortened and needs not be.
  platform::FileInfo info;
  if (platform::FileInfoOf(file, info) == 0 && info.isRegular) {
    if (const int error = platform::TruncateFile(file, 0)) {
      platform::CloseFile(file);
      throw RunFailure(channel, path, platform::ErrorText(error), FileAction::Create);
    }
  }
  Channel& slot = At(channel);
  slot.writer = std::make_unique<LineWriter>(file, path, channel);
  return *slot.writer;
}

LineWriter& ChannelTable::OpenForAppend(int channel, std::string_view name) {
  std::string path;
  const platform::FileHandle file =
      OpenFile(channel, name, platform::OpenMode::ReadWrite, FileAction::Open, path);
  auto fail = [&](int error) {
    platform::CloseFile(file);
    throw RunFailure(channel, path, platform::ErrorText(error), FileAction::Open);
  };
  platform::FileInfo info;
  if (const int error = platform::FileInfoOf(file, info)) fail(error);
  const uint64_t size = info.size;
  uint64_t start = size;
  if (size > 0) {
    const uint64_t from = size > kAppendSearchBytes ? size - kAppendSearchBytes : 0;
    char tail[kAppendSearchBytes];
    size_t got = 0;
    if (const int error = platform::ReadFileAt(file, from, tail, size - from, got)) fail(error);
    if (const void* mark = std::memchr(tail, kCtrlZ, got)) {
      start = from + static_cast<uint64_t>(static_cast<const char*>(mark) - tail);
    }
  }
  if (const int error = platform::SeekFile(file, start)) fail(error);
  Channel& slot = At(channel);
  slot.writer = std::make_unique<LineWriter>(file, path, channel);
  return *slot.writer;
}

FieldReader& ChannelTable::Reader(int channel) {
  Channel& slot = At(channel);
  if (!slot.reader) throw RunFailure(channel, "channel " + std::to_string(channel), "not open for input");
  return *slot.reader;
}

LineWriter& ChannelTable::Writer(int channel) {
  Channel& slot = At(channel);
  if (!slot.writer) throw RunFailure(channel, "channel " + std::to_string(channel), "not open for output");
  return *slot.writer;
}

void ChannelTable::CloseChannel(int channel) {
  Channel& slot = At(channel);
  std::unique_ptr<FieldReader> reader = std::move(slot.reader);
  std::unique_ptr<LineWriter> writer = std::move(slot.writer);
  if (reader) reader->Close();
  if (writer) writer->Close();
}

void ChannelTable::CloseAll() {
  std::optional<RunFailure> first;
  for (int channel = 1; channel <= 255; ++channel) {
    if (!IsOpen(channel)) continue;
    try {
      CloseChannel(channel);
    } catch (const RunFailure& failure) {
      if (!first) first = failure;
    }
  }
  if (first) throw *first;
}

}  // namespace kestra
