// Reading and writing whole files, with failures that name the file and the reason.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kestra {

// The bytes of the file at path. Throws ViewError "cannot read 'PATH': REASON".
std::string ReadWholeFile(const std::string& path);

// Reads the file at path, or standard input when path is "-", in blocks of a few kilobytes,
// calling onBlock with each until the file ends or onBlock returns false. Throws ViewError
// "cannot read 'PATH': REASON" (or "cannot read standard input: REASON").
void ReadInBlocks(const std::string& path, const std::function<bool(std::string_view)>& onBlock);

// How messages name the file at path: 'PATH' in quotes, or "standard input" for "-".
std::string FileNameForMessages(const std::string& path);

// Creates or replaces the file at path with bytes. Throws ViewError
// "cannot write 'PATH': REASON".
void WriteWholeFile(const std::string& path, std::string_view bytes);

// Creates or replaces the file at path with the bytes fill gives the function it is passed,
// piece by piece. If writing or fill fails, the failure is thrown on and a file on a disk is
// removed: no partial file is left. Throws ViewError "cannot write 'PATH': REASON".
void WriteFileInPieces(
    const std::string& path,
    const std::function<void(const std::function<void(std::string_view)>&)>& fill);

// Writes bytes to the open file descriptor fd, named name in a failure. Throws ViewError
// "cannot write NAME: REASON".
void WriteAll(int fd, std::string_view bytes, std::string_view name);

}  // namespace kestra
