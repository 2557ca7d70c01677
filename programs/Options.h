// The one reading of a command line for both programs: options by name, each with its value when
// it takes one, and the other words in order.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tallyrook {

// A command line the program cannot take; main prints it with the usage and exits with 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct KnownOption {
  const char* name;  // "--format"
  bool takes_value;
};

class Options {
 public:
  // Reads words[first...]. A word of two characters or more that starts with '-' is an option;
  // one that is not in `known`, is given twice, or has no value to take, throws UsageError
  // starting with `from` ("audit: ", or "" for the program itself).
  Options(const std::vector<std::string>& words, std::size_t first,
          const std::vector<KnownOption>& known, const std::string& from);

  bool Has(const std::string& name) const { return values_.count(name) != 0; }
  // The value given, or none.
  std::optional<std::string> Value(const std::string& name) const;
  // --format text|jsonl: whether it asks for JSON Lines.
  bool JsonLines() const;

  std::vector<std::string> positional;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace Tallyrook
