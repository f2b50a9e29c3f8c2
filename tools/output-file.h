// Files the tools read and write: input read with a bound and the system's reason for a
// failure, and output written beside its final name and put in place only when whole,
// so that a failed run leaves whatever was there before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tavix-types.h"

namespace tools {

// The system's words for the last failure ("No such file or directory").
std::string SystemReason();

// Up to `limit` bytes of the file from its start; the error names the reason. With
// `whole`, a file longer than the limit is an error too, told by its size before
// anything is read, and so is a device (which has no size and may have no end).
struct ReadResult {
    std::vector<u8> bytes;
    std::optional<std::string> error;
};
ReadResult ReadFileBounded(const std::string& path, std::int64_t limit, bool whole);

class OutputFile {
public:
    // Creates a temporary file beside `path` (or, for an existing path that is not a
    // regular file, such as a terminal or a pipe, writes straight to it). An existing
    // file that could not be written as it is (read-only) is refused.
    explicit OutputFile(std::string path);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Empty when all is well; otherwise why not.
    const std::optional<std::string>& Error() const { return error_; }
    bool Write(const u8* data, std::size_t size);
    // Puts the file in place under its final name, with the permissions of the file it
    // replaces (without set-id bits: the content is new), or those a file newly created
    // there would have.
    bool Commit();

private:
    bool Fail(const std::string& what);

    std::string path_;
    std::string temporary_;  // empty when writing straight to path_
    std::optional<mode_t> mode_;  // the permissions of the file replaced
    int fd_ = -1;
    bool committed_ = false;
    std::optional<std::string> error_;
};

}  // namespace tools
