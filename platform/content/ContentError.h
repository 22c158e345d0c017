#pragma once
// A fault in a content file: the file (relative to the content folder), the JSON pointer of
// the offending value and what is wrong. Shown as one line: "file: /pointer: message".
#include <stdexcept>
#include <string>

namespace sf {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string pointer, std::string message)
        : std::runtime_error(file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message),
          file_(std::move(file)), pointer_(std::move(pointer)), message_(std::move(message)) {}
    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }
    const std::string& message() const { return message_; }

private:
    std::string file_, pointer_, message_;
};

}  // namespace sf
