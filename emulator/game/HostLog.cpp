/*
 * Keeps the "[level] message" part of each captured line shaped "[time] [ArkApi] [level] message"
 * that ends in a newline; every other line is dropped.
 */
#include "HostLog.h"

#include <regex>

std::vector<std::string> HostMessages(const std::vector<std::string>& lines) {
  // kHostLogPattern: "[time] [ArkApi] [level] message"
  static const std::regex host_line(R"(\[[^\]]*\] \[ArkApi\] (\[\w+\] [^\r\n]*)\r?\n)");
  std::vector<std::string> messages;
  std::smatch match;
  for (const auto& line : lines) {
    if (std::regex_match(line, match, host_line)) messages.push_back(match[1]);
  }
  return messages;
}
