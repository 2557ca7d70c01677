/*
 * Implements the JsonPlace readers and the errors they raise. Each reader checks the value's JSON
 * type and returns it, either by reference into the document or by value, or else throws a
 * ConfigError through Fail or FailValue. A member missing from an object, and any member of null,
 * refers to the one shared kAbsent, so a chain of missing keys reads as null all the way down.
 * Fail walks back through the parents to name the first absent key on the way.
 */
#include "JsonPlace.h"

#include "PlatformFiles.h"

namespace Tallyrook {

namespace {

// Absent compares addresses with this value, so a null written in the document is present, not
// absent.
const Json kAbsent;

}  // namespace

std::string JsonLibraryMessage(const std::exception& error) {
  const std::string text = error.what();
  const auto end = text.find("] ");
  // Only text that starts with the library's prefix is cut after its first "] ":
  // "[json.exception.type_error.302] type must be string, but is number" becomes "type must be
  // string, but is number". Any other text is returned whole.
  return text.rfind("[json.exception.", 0) == 0 && end != std::string::npos ? text.substr(end + 2)
                                                                            : text;
}

// The base is built before the fields, so `path` and `message` are still whole when it joins them:
// "ChannelGroups[0].Chat: ...", or just the message at the top, where the path is empty.
ConfigError::ConfigError(std::string path, std::string message, std::string expected,
                         std::string found, std::string missing_at)
    : std::runtime_error(path.empty() ? message : path + ": " + message),
      path_(std::move(path)),
      message_(std::move(message)),
      expected_(std::move(expected)),
      found_(std::move(found)),
      missing_at_(std::move(missing_at)) {}

JsonPlace JsonPlace::Member(const char* key) const {
  if (value_.is_null()) return JsonPlace(kAbsent, this, key, kNoIndex);
  if (value_.is_object()) {
    const auto found = value_.find(key);
    return JsonPlace(found == value_.end() ? kAbsent : *found, this, key, kNoIndex);
  }
  // Indexing a const non-object by key makes the library throw its type error, which names the
  // type actually found.
  try {
    (void)value_[key];  // not an object: the library's own type error, naming the type
  } catch (const Json::exception& error) {
    Fail(error, "object");
  }
  // Reached only if the lookup above did not throw.
  Fail(std::logic_error("a key looked up in a value that is not an object"), "object");
}

const std::string& JsonPlace::String() const {
  // The reference points into the document, so it stays valid only as long as the document does.
  if (value_.is_string()) return value_.get_ref<const std::string&>();
  try {
    (void)value_.get<std::string>();
  } catch (const Json::exception& error) {
    Fail(error, "string");
  }
  Fail(std::logic_error("a string that is not a string"), "string");
}

bool JsonPlace::Boolean() const {
  try {
    return value_.get<bool>();
  } catch (const Json::exception& error) {
    Fail(error, "boolean");
  }
}

const std::string& JsonPlace::NonEmptyString() const {
  const std::string& text = String();
  if (text.empty()) FailValue("must not be empty", "non-empty string");
  return text;
}

const std::string& JsonPlace::PathText() const {
  const std::string& text = NonEmptyString();
  if (const char* problem = Platform::PathTextProblem(text)) FailValue(problem, "path");
  return text;
}

std::int64_t JsonPlace::PositiveInteger() const {
  // JSON's non-negative whole numbers are the library's unsigned ones.
  if (value_.is_number_unsigned()) {
    // Worked cases: 5 returns 5. 0 and any value above INT64_MAX fail the range test. -3 is a
    // signed number and 2.5 a float, so both reach FailValue, which shows them. "5" is not a
    // number, so the library's type error is raised.
    const auto number = value_.get<std::uint64_t>();
    if (number >= 1 && number <= static_cast<std::uint64_t>(INT64_MAX)) {
      return static_cast<std::int64_t>(number);
    }
  }
  if (!value_.is_number()) {
    try {
      (void)value_.get<std::int64_t>();  // the library's own type error, naming the type
    } catch (const Json::exception& error) {
      Fail(error, "positive integer");
    }
  }
  FailValue("must be a whole number of at least 1", "positive integer");
}

std::string JsonPlace::Path() const {
  if (parent_ == nullptr) return {};
  std::string path = parent_->Path();
  // An element is named by its index after its list's path, as in ChannelGroups[1].
  if (index_ != kNoIndex) return path + "[" + std::to_string(index_) + "]";
  // A key directly under the top gets no leading dot.
  return path.empty() ? std::string(key_) : path + "." + std::string(key_);
}

bool JsonPlace::Absent() const noexcept {
  return &value_ == &kAbsent;
}

void JsonPlace::Fail(const std::exception& error, const char* expected) const {
  const JsonPlace* missing = nullptr;
  // Climbs while places are absent, so `missing` ends at the outermost one. Reading A.B.C where A
  // exists but lacks B marks B, and MissingAt is "A.B".
  for (const JsonPlace* place = this; place != nullptr && place->Absent(); place = place->parent_) {
    missing = place;
  }
  // For an absent value the found type is the library's name for null.
  throw ConfigError(Path(), JsonLibraryMessage(error), expected, value_.type_name(),
                    missing != nullptr ? missing->Path() : std::string());
}

void JsonPlace::FailValue(const char* message, const char* expected) const {
  // The found value is shown as JSON text, so an empty string appears with its quotes and a number
  // as written.
  throw ConfigError(Path(), message, expected, value_.dump());
}

}  // namespace Tallyrook
