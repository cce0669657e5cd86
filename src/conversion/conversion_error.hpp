// conversion_error, the one failure that leaves a conversion, and
// throw_as_conversion_error, which makes any failure one (running out of memory
// naming the table). A refused table's error also carries a line of help (help()),
// which the dialog boxes, the page and the command line show under its message.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace toolbridge {

// The one failure that leaves a conversion. Its message is always
// "Error during conversion: " followed by what went wrong, which may be empty.
// It may carry a line of help (refused_table_help), which every front end shows
// under the message: the message itself stays as it is.
class conversion_error : public std::runtime_error {
  public:
    explicit conversion_error(const std::string& detail, std::string help = {});
    const std::string& help() const noexcept { return help_; }

  private:
    std::string help_;
};

// Throws `failure` as a conversion_error: a conversion_error as it is, running out of
// memory and anything unexpected naming the table, any other exception with its
// own message. For the one catch around a conversion.
[[noreturn]] void throw_as_conversion_error(const std::exception_ptr& failure,
                                            std::string_view table_name);

}  // namespace toolbridge
