/*
 * Builds and extends the game's text in game-allocated arrays, keeping one NUL after the
 * characters whenever the array has elements, and converts it to and from UTF-8 or ASCII.
 * Appending is the one path that grows the array: both constructors go through it, and it copies
 * text lying inside its own block before growing can move that block.
 */
#include "FString.h"

#include <stdexcept>

#include "PlatformText.h"
#include "Utf8.h"

namespace {

// Returned by operator* when there is no block, so callers always get a NUL-terminated pointer.
constexpr FChar kEmpty[1] = {0};
}  // namespace

FString::FString(std::string_view narrow) {
  std::basic_string<FChar> text(narrow.size(), FChar{});
  for (std::size_t i = 0; i < narrow.size(); ++i) {
    const auto byte = static_cast<unsigned char>(narrow[i]);
    text[i] = byte <= 0x7F ? static_cast<FChar>(byte) : FChar{'?'};
  }
  *this += text;
}

FString::FString(FStringView text) {
  *this += text;
}

std::basic_string<FChar> Utf16(std::string_view utf8) {
  std::basic_string<FChar> text;
  // A UTF-16 text never has more units than its UTF-8 has bytes, so one reservation is enough.
  text.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    Tallyrook::AppendUtf16(text, Tallyrook::ReadUtf8Character(utf8, i));
  }
  return text;
}

FString FString::FromUtf8(std::string_view utf8) {
  return FString(FStringView(Utf16(utf8)));
}

FStringView FString::View() const noexcept {
  return data_.Num() > 0 ? FStringView(data_.GetData(), static_cast<std::size_t>(Len()))
                         : FStringView();
}

const FChar* FString::operator*() const noexcept {
  return data_.Num() > 0 ? data_.GetData() : kEmpty;
}

FString& FString::operator+=(FStringView text) {
  if (text.empty()) return *this;
  const FChar* block = data_.GetData();
  if (block != nullptr && text.data() >= block && text.data() < block + data_.Num()) {
    return *this += std::basic_string<FChar>(text);  // growing would move the text away
  }
  // The game's count is 32-bit and also holds the NUL.
  if (text.size() >= INT32_MAX) throw std::length_error("game text too long");
  const std::int32_t length = Len();
  // Summed in 64 bits so that length plus text plus NUL cannot overflow.
  data_.Reserve(std::int64_t{length} + static_cast<std::int64_t>(text.size()) + 1);
  data_.Truncate(length);  // drop the NUL; it is written again after the new text
  data_.Append(text.data(), static_cast<std::int32_t>(text.size()));
  data_.Add(FChar{0});
  return *this;
}

void FString::LeftChopInline(std::int32_t count) noexcept {
  if (count <= 0 || data_.Num() == 0) return;
  // A count at or above the length leaves no characters, but one NUL remains.
  const std::int32_t kept = count >= Len() ? 0 : Len() - count;
  data_.Truncate(kept);
  data_.Add(FChar{0});  // never grows: a slot was just freed
}

std::string FString::ToUtf8() const {
  return ::ToUtf8(View());
}

std::string ToUtf8(FStringView text) {
  return Tallyrook::Platform::ToUtf8(text.data(), text.size());
}

bool EqualsIgnoringCase(FStringView a, FStringView b) noexcept {
  // As the C runtime compares texts: each ends at its first NUL.
  a = a.substr(0, a.find(FChar{0}));
  b = b.substr(0, b.find(FChar{0}));
  // Only A-Z are folded, so other letters must match exactly.
  return a.size() == b.size() &&
         Tallyrook::Platform::EqualIgnoringCaseAZ(a.data(), b.data(), a.size());
}
