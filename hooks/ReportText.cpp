#include "ReportText.h"

#include <algorithm>
#include <numeric>

#include "CommandWords.h"
#include "CutMarker.h"
#include "Decision.h"
#include "ShownCharacters.h"
#include "Utf8.h"

namespace Tallyrook {

namespace {

constexpr FChar kZeroWidthSpace = 0x200B;
constexpr std::string_view kCutUnit = "characters";

// Whether no unit needs changing: printable ASCII without a backtick, as most commands are.
// Tested a block at a time, without branches, so that the compiler can take several at once.
bool IsPlain(FStringView text) {
  constexpr std::size_t kBlock = 16;
  const auto special = [](FChar c) {
    return static_cast<unsigned>(static_cast<FChar>(c - 0x20) >= 0x5F) |
           static_cast<unsigned>(c == FChar{'`'});
  };
  std::size_t i = 0;
  for (; i + kBlock <= text.size(); i += kBlock) {
    unsigned found = 0;
    for (std::size_t k = 0; k < kBlock; ++k) found |= special(text[i + k]);
    if (found != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if (special(text[i]) != 0) return false;
  }
  return true;
}

// The characters of the original value that the inert units from `from` up to `to` stand for: a
// pair is one, and the zero-width space after a backtick was never the player's.
std::size_t OriginalCharacters(const ReportValue& inert, std::size_t from, std::size_t to) {
  std::size_t characters = 0;
  for (std::size_t i = from; i < to; ++i) {
    const bool added = inert[i] == kZeroWidthSpace && i > 0 && inert[i - 1] == FChar{'`'};
    const bool pair_end = IsLowSurrogate(inert[i]) && i > 0 && IsHighSurrogate(inert[i - 1]);
    if (!added && !pair_end) ++characters;
  }
  return characters;
}

ReportValue CutMarkerOf(std::size_t cut) {
  return Utf16(CutMarker(cut, kCutUnit));
}

std::size_t CutMarkerLength(std::size_t cut) {
  return CutMarkerCharacters(cut, kCutUnit);
}

// Where a kept part may end: never inside a pair, nor between a backtick and its space.
bool CanEndAt(const ReportValue& value, std::size_t end) {
  if (end == 0 || end >= value.size()) return true;
  const bool inside_pair = IsHighSurrogate(value[end - 1]) && IsLowSurrogate(value[end]);
  const bool after_backtick = value[end - 1] == FChar{'`'};  // its zero-width space follows
  return !inside_pair && !after_backtick;
}

// Cuts inert `value` to at most `room` units if that makes it shorter, keeping as much as fits
// beside the marker; the units it saves.
std::size_t Shorten(ReportValue& value, std::size_t room) {
  const std::size_t length = value.size();
  const std::size_t marker = CutMarkerLength(length);  // the longest marker this value can need
  std::size_t kept = room > marker ? room - marker : 0;
  while (!CanEndAt(value, kept)) --kept;
  std::size_t cut = OriginalCharacters(value, kept, length);
  // The marker counts what is cut: a count of fewer digits leaves room for a little more.
  for (std::size_t next = kept + 1; next < length; ++next) {
    if (!CanEndAt(value, next)) continue;
    const std::size_t next_cut = cut - OriginalCharacters(value, kept, next);
    if (next + CutMarkerLength(next_cut) > room) break;
    kept = next;
    cut = next_cut;
  }
  const std::size_t shortened = kept + CutMarkerLength(cut);
  if (shortened >= length) return 0;
  value.replace(kept, ReportValue::npos, CutMarkerOf(cut));
  return length - shortened;
}

}  // namespace

ReportValue InertText(FStringView text) {
  if (IsPlain(text)) return ReportValue(text);
  const auto backticks = static_cast<std::size_t>(std::count(text.begin(), text.end(), FChar{'`'}));
  ReportValue inert(text.size() + backticks, FChar{});
  FChar* out = inert.data();
  for (const FChar c : text) {
    *out++ = static_cast<FChar>(DisplayedAs(c));
    if (c == FChar{'`'}) *out++ = kZeroWidthSpace;  // no run of backticks can make a fence
  }
  return inert;
}

void FitInOneMessage(std::size_t used, std::initializer_list<ReportValue*> values) {
  std::size_t total = std::accumulate(
      values.begin(), values.end(), used,
      [](std::size_t sum, const ReportValue* value) { return sum + value->size(); });
  for (ReportValue* value : values) {
    if (total <= kDiscordMessageLimit) return;
    const std::size_t excess = total - kDiscordMessageLimit;
    total -= Shorten(*value, value->size() > excess ? value->size() - excess : 0);
  }
}

}  // namespace Tallyrook
