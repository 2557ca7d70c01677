#include "LiteralSearch.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TALLYROOK_SSE2 1
#endif

namespace Tallyrook {

namespace {

constexpr bool IsLetter(unsigned char c) noexcept {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// How often a byte (its letters small) is in an audit line: counted in lines as the plugin
// writes them, so that the bytes every line holds (the keys, the punctuation, the digits of the
// time) are never the ones tested.
int Commonness(unsigned char c) noexcept {
  static constexpr char kTypicalLines[] =
      "{\"time\":\"2026-12-01t10:00:00.000z\",\"kind\":\"console\",\"steamid\":"
      "\"76561198000000011\",\"steamname\":\"player\",\"groups\":[\"default\"],\"admin\":false,"
      "\"command\":\"admincheat giveitemnum 121 1 0 0\",\"word\":\"giveitemnum\",\"group\":"
      "\"admins\",\"channel\":\"log\",\"relayed\":true}\n"
      "{\"time\":\"2026-12-01t10:00:01.000z\",\"kind\":\"chat\",\"steamid\":null,"
      "\"steamname\":null,\"groups\":null,\"command\":\"/tp home\",\"word\":\"/tp\",\"group\":"
      "\"players\",\"channel\":\"chat-log\",\"relayed\":true}\n";
  if (IsLetter(c)) c |= 0x20;
  int count = 0;
  for (const char typical : kTypicalLines) count += static_cast<unsigned char>(typical) == c;
  return count;
}

}  // namespace

LiteralSearch::LiteralSearch(std::string literal, bool any_letter_case)
    : literal_(std::move(literal)), any_letter_case_(any_letter_case), first_(0), second_(0) {
  if (any_letter_case_) {
    for (char& c : literal_) {
      if (IsLetter(static_cast<unsigned char>(c))) c = static_cast<char>(c | 0x20);
    }
  }
  // The rarest byte, then the rarest other one, the farthest from it of those as rare: two
  // bytes apart are less often both where they are tested than two side by side.
  const auto rank = [this](std::size_t i) {
    return Commonness(static_cast<unsigned char>(literal_[i]));
  };
  for (std::size_t i = 1; i < literal_.size(); ++i) {
    if (rank(i) < rank(first_)) first_ = i;
  }
  const auto distance = [this](std::size_t i) { return i > first_ ? i - first_ : first_ - i; };
  second_ = first_ == 0 ? literal_.size() - 1 : 0;
  for (std::size_t i = 0; i < literal_.size(); ++i) {
    if (i == first_) continue;
    if (rank(i) < rank(second_) || (rank(i) == rank(second_) && distance(i) > distance(second_)))
      second_ = i;
  }
}

bool LiteralSearch::MatchesAt(const char* at) const noexcept {
  if (!any_letter_case_) return std::memcmp(at, literal_.data(), literal_.size()) == 0;
  for (std::size_t i = 0; i < literal_.size(); ++i) {
    const auto c = static_cast<unsigned char>(at[i]);
    if ((IsLetter(c) ? (c | 0x20) : c) != static_cast<unsigned char>(literal_[i])) return false;
  }
  return true;
}

const char* LiteralSearch::Find(const char* begin, const char* end) const noexcept {
  const std::size_t size = literal_.size();
  if (static_cast<std::size_t>(end - begin) < size) return end;
  const char* const last = end - size;  // the last place the literal can start
  const auto fold = [this](std::size_t i) {
    return any_letter_case_ && IsLetter(static_cast<unsigned char>(literal_[i])) ? 0x20 : 0;
  };
  const char* at = begin;
#ifdef TALLYROOK_SSE2
  const __m128i first = _mm_set1_epi8(literal_[first_]);
  const __m128i second = _mm_set1_epi8(literal_[second_]);
  const __m128i first_fold = _mm_set1_epi8(static_cast<char>(fold(first_)));
  const __m128i second_fold = _mm_set1_epi8(static_cast<char>(fold(second_)));
  for (; at + 16 <= last + 1; at += 16) {
    const __m128i a =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + first_)), first_fold);
    const __m128i b =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + second_)), second_fold);
    auto candidates = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    for (; candidates != 0; candidates &= candidates - 1) {
      const char* const place = at + __builtin_ctz(candidates);
      if (MatchesAt(place)) return place;
    }
  }
#endif
  for (; at <= last; ++at) {
    if (MatchesAt(at)) return at;
  }
  return end;
}

}  // namespace Tallyrook
