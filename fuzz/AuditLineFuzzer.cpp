// The audit reader's two ways of reading a line: the scan of the plugin's own bytes must take
// only lines that the full parse takes, with the same fields, so that every filter gives the
// same answer whichever way a line was read. A record shown as text must be one line that none
// of its characters can break, reverse or turn into a terminal's escape; and the server
// command's arguments read from the same bytes either give a lookup or one line of usage.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <stdexcept>

#include "AuditLineAgreement.h"
#include "AuditLookup.h"
#include "AuditQuery.h"
#include "AuditText.h"

namespace {

// Whether a code point may stand as it is in a shown line: no C0 or C1 control, no DEL, nothing
// that ends a line (U+2028, U+2029) or changes the direction of what follows (the marks and
// embeddings U+061C, U+200E, U+200F, U+202A to U+202E, the isolates U+2066 to U+2069).
bool Showable(char32_t code) {
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
  for (const char32_t format : {0x061Cu, 0x200Eu, 0x200Fu, 0x2028u, 0x2029u, 0x202Au, 0x202Bu,
                                0x202Cu, 0x202Du, 0x202Eu, 0x2066u, 0x2067u, 0x2068u, 0x2069u}) {
    if (code == format) return false;
  }
  return true;
}

void CheckShown(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > text.size()) std::abort();
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (!Showable(code)) std::abort();
    i += length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  try {
    const Tallyrook::AuditLookup lookup = Tallyrook::ReadLookupArguments(line, 0);
    if (lookup.last < 1 || lookup.last > Tallyrook::kMostRecords) std::abort();
  } catch (const std::invalid_argument& usage) {
    CheckShown(usage.what());
  }
  if (const auto entry = Tallyrook::ReadAuditLine(line))
    CheckShown(Tallyrook::AuditTextLine(*entry));
  if (!audit_check::Disagreement(line).empty()) std::abort();
  return 0;
}
