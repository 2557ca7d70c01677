// Texts written as JSON strings: the audit file's form, which any reader of JSON takes back, and
// the shown form, which also escapes what does not show as it is.
#pragma once

#include <string>
#include <string_view>

namespace Tallyrook {

// How a C0 control is escaped: always as \u00XX, as the audit file's readers expect, or where
// JSON has one as its short form (\n, \t), easier to read.
enum class ControlEscapes { Hex, Short };

// Appends the UTF-8 `text` as a JSON string: quotes and backslashes escaped with a backslash, C0
// controls escaped, everything else as it is, so that any text stays on one line.
void AppendJsonString(std::string_view text, std::string& json,
                      ControlEscapes controls = ControlEscapes::Hex);

// The UTF-8 text as a JSON string with the short escapes, in which every other character that does
// not show as it is is escaped (\u202e), and a byte that starts no UTF-8 character is \ufffd.
std::string ShownJson(std::string_view text);

}  // namespace Tallyrook
