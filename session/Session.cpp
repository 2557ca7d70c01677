/*
 * Reads the devserver's two inputs into Players and SessionEvent values. Each raw text first goes
 * through CarrySurrogateEscapes, so that lone surrogate escapes survive nlohmann::json parsing.
 * Each string value then goes through FromSession, which turns the carried forms back into UTF-16
 * units. ReadEvent checks the keys and types of one session line and the rules between keys.
 * ReadSession and ReadPlayers turn each failure into an InputError naming the file and line.
 */
#include "Session.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "FString.h"
#include "JsonPlace.h"
#include "JsonSource.h"

namespace Tallyrook {

namespace {

using Json = nlohmann::json;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The code unit of the escape "\uXXXX" at `at`, or -1 when there is none.
long EscapedUnit(const std::string& json, std::size_t at) {
  // Six characters are needed from `at`: a backslash, 'u' and four hex digits. Fewer, or a non-hex
  // digit, gives -1, which matches none of the ranges the caller tests.
  if (at + 6 > json.size() || json.compare(at, 2, "\\u") != 0) return -1;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    if (!IsHexDigit(json[k])) return -1;
  }
  return std::stol(json.substr(at + 2, 4), nullptr, 16);
}

// The JSON parser refuses an escaped surrogate that is not half of a pair. Such an escape is
// carried through it as U+0000 followed by its four hex digits, and an escaped U+0000 as two of
// them, so that FromSession can tell each back apart.
std::string CarrySurrogateEscapes(const std::string& json) {
  std::string carried;
  bool in_string = false;
  // Outside strings, and for anything but a backslash inside one, the character is copied as is. A
  // quote toggles in_string, and escaped quotes never reach this test because the last branch
  // consumes them with their backslash.
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (!in_string || json[i] != '\\') {
      if (json[i] == '"') in_string = !in_string;
      carried += json[i];
      continue;
    }
    const long unit = EscapedUnit(json, i);
    // `next` only decides whether a high surrogate has its low half right after it. Near the end
    // of the text, EscapedUnit returns -1.
    const long next = EscapedUnit(json, i + 6);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && next >= 0xDC00 && next <= 0xDFFF) {
      carried += json.substr(i, 12);
      i += 11;
    } else if (high || low) {
      carried += "\\u0000" + json.substr(i + 2, 4);
      i += 5;
    } else if (unit == 0) {
      // An escaped U+0000 is doubled, so a zero unit followed by a zero can never be mistaken for
      // the start of a carried surrogate.
      carried += "\\u0000\\u0000";
      i += 5;
    } else {
      // Copying the backslash with the character after it keeps "\\" and "\"" from being read
      // again, either as the start of an escape or as the end of the string.
      carried += json.substr(i, 2);  // any other escape, or the start of one
      ++i;
    }
  }
  return carried;
}

// A string of a parsed session or players file as the game's text.
GameText FromSession(const std::string& utf8) {
  const GameText units = Utf16(utf8);
  GameText text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] != 0 || i + 1 >= units.size()) {
      text += units[i];
    } else if (units[i + 1] == 0) {
      text += FChar{0};
      ++i;
    } else {
      const std::string digits(units.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                               units.begin() + static_cast<std::ptrdiff_t>(i) + 5);
      text += static_cast<FChar>(std::stoul(digits, nullptr, 16));
      i += 4;
    }
  }
  return text;
}

// A Steam ID written in decimal, as a string or a non-negative whole number.
bool ParseSteamId(const Json& value, std::uint64_t& id) {
  // Accepted forms are unsigned JSON numbers, non-negative signed ones, and strings of 1 to 20
  // decimal digits. Fractional numbers and signs are refused.
  if (value.is_number_unsigned()) {
    id = value.get<std::uint64_t>();
    return true;
  }
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    id = static_cast<std::uint64_t>(value.get<std::int64_t>());
    return true;
  }
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  // Twenty characters is the length of the largest uint64 value, 18446744073709551615. Leading
  // zeros count toward this limit.
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t parsed = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // This tests parsed * 10 + digit against the maximum without overflowing. For
    // "18446744073709551616", the last step has parsed 1844674407370955161 and digit 6, and (max -
    // 6) / 10 is 1844674407370955160, so the string is refused. With digit 5 the two sides are
    // equal and the maximum is accepted.
    if (parsed > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    parsed = parsed * 10 + digit;
  }
  id = parsed;
  return true;
}

bool ParseInt32(const Json& value, std::int32_t& out) {
  if (!value.is_number_integer()) return false;
  const auto wide = value.get<std::int64_t>();
  // The 64-bit value is range-checked before narrowing, so 2147483648 is refused rather than
  // wrapped.
  if (wide < std::numeric_limits<std::int32_t>::min() ||
      wide > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  out = static_cast<std::int32_t>(wide);
  return true;
}

// The line on which `needle` first appears in `text`, for errors found after parsing.
std::size_t LineOf(const std::string& text, const std::string& needle) {
  const auto at = text.find(needle);
  if (at == std::string::npos) return 1;
  return 1 + static_cast<std::size_t>(
                 std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The line a parse error names, from the JSON library's "at line N, column M".
std::size_t ParseErrorLine(const Json::parse_error& error) {
  const std::string text = error.what();
  const auto at = text.find("at line ");
  return at == std::string::npos ? 1 : std::stoul(text.substr(at + 8));
}

// A parse error without the library's tag and place: "syntax error while parsing value - ...".
std::string PlainParseError(const Json::parse_error& error) {
  const std::string text = Tallyrook::JsonLibraryMessage(error);
  const auto colon = text.find(": ");
  // Only a message that starts with "parse error" and contains ": " loses everything up to and
  // including its first ": ". Any other message is returned whole.
  return text.rfind("parse error", 0) == 0 && colon != std::string::npos ? text.substr(colon + 2)
                                                                         : text;
}

PlayerRecord ReadPlayer(const Json& value) {
  if (!value.is_object()) throw std::runtime_error("a player must be an object");
  PlayerRecord player;
  // Keys that are absent keep PlayerRecord's defaults: an empty name, no groups and admin false.
  for (const auto& [key, field] : value.items()) {
    if (key == "name") {
      if (!field.is_string()) throw std::runtime_error("\"name\" must be a string");
      player.name = FromSession(field.get<std::string>());
    } else if (key == "groups") {
      if (!field.is_array()) throw std::runtime_error("\"groups\" must be an array of strings");
      for (const auto& group : field) {
        if (!group.is_string()) throw std::runtime_error("\"groups\" must be an array of strings");
        player.groups.push_back(FromSession(group.get<std::string>()));
      }
    } else if (key == "admin") {
      if (!field.is_boolean()) throw std::runtime_error("\"admin\" must be true or false");
      player.admin = field.get<bool>();
    } else {
      throw std::runtime_error("unknown key \"" + key + "\"");
    }
  }
  return player;
}

HostAction ReadHostAction(const Json& value) {
  static const std::pair<const char*, HostVerb> kVerbs[] = {
      {"load", HostVerb::Load}, {"unload", HostVerb::Unload}, {"reload", HostVerb::Reload}};
  static const char* const kModules[] = {"Skyparley", "Permissions", kPluginModule};
  // A non-string value becomes empty text, which matches no verb and so gets the same error. The
  // text is split at the first space, so "reload Tallyrook" gives Reload and "Tallyrook". A second
  // space stays in the module name, and the name is then refused.
  const std::string text = value.is_string() ? value.get<std::string>() : std::string();
  const auto space = text.find(' ');
  const std::string verb = text.substr(0, space);
  const std::string module = space == std::string::npos ? "" : text.substr(space + 1);
  const auto found = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                  [&](const auto& known) { return verb == known.first; });
  if (found == std::end(kVerbs) ||
      std::find(std::begin(kModules), std::end(kModules), module) == std::end(kModules)) {
    throw std::runtime_error(
        R"("host" must be "load", "unload" or "reload", a space and "Skyparley", )"
        R"("Permissions" or "Tallyrook")");
  }
  return {found->second, module};
}

// A config.json given in a session: a string is the file's exact text; any other value is
// written as it stands in the line, so that the file says what the line says, a lone surrogate
// escape too.
std::string ConfigText(const Json& value, std::string_view as_written) {
  // A non-string value is taken as written on the line, with a line feed added. A string is
  // decoded, lone surrogates included, and converted to UTF-8 with nothing added.
  if (!value.is_string()) return std::string(as_written) + "\n";
  return ToUtf8(FromSession(value.get<std::string>()));
}

// `text` is the line as written, `line` what it parsed to.
SessionEvent ReadEvent(const Json& line, const std::string& text) {
  if (!line.is_object()) throw std::runtime_error("an event must be a JSON object");
  SessionEvent event;
  // Counts the "chat", "console", "rcon" and "host" keys; after the loop, exactly one is required.
  int kinds = 0;
  bool has_player = false;
  for (const auto& [key, value] : line.items()) {
    if (key == "chat" || key == "console" || key == "rcon") {
      ++kinds;
      event.kind = key == "chat"      ? EventKind::Chat
                   : key == "console" ? EventKind::Console
                                      : EventKind::Rcon;
      if (!value.is_string()) throw std::runtime_error("\"" + key + "\" must be a string");
      event.text = FromSession(value.get<std::string>());
    } else if (key == "host") {
      ++kinds;
      event.kind = EventKind::Host;
      event.host = ReadHostAction(value);
    } else if (key == "config") {
      // The written form comes from ScanJson's texts of the raw line, looked up by key, because
      // ConfigText needs a non-string value exactly as it was written.
      event.config = ConfigText(value, Tallyrook::ScanJson(text).texts.at(key));
    } else if (key == "player") {
      if (!ParseSteamId(value, event.player)) {
        throw std::runtime_error("\"player\" must be a Steam ID in decimal");
      }
      has_player = true;
    } else if (key == "mode") {
      if (!ParseInt32(value, event.mode))
        throw std::runtime_error("\"mode\" must be a 32-bit integer");
    } else if (key == "flag") {
      if (value.is_boolean()) {
        event.flag = value.get<bool>();
      } else if (value == 0 || value == 1) {
        event.flag = value == 1;
      } else {
        throw std::runtime_error("\"flag\" must be true, false, 0 or 1");
      }
    } else if (key == "type") {
      if (!ParseInt32(value, event.type))
        throw std::runtime_error("\"type\" must be a 32-bit integer");
    } else if (key == "gameTime") {
      if (!value.is_number() || !(value.get<double>() >= 0)) {
        throw std::runtime_error("\"gameTime\" must be a number of seconds, 0 or more");
      }
      event.game_time = value.get<double>();
    } else if (key == "authenticated") {
      if (!value.is_boolean()) throw std::runtime_error("\"authenticated\" must be true or false");
      event.authenticated = value.get<bool>();
    } else {
      throw std::runtime_error("unknown key \"" + key + "\"");
    }
  }
  if (kinds != 1) {
    throw std::runtime_error(R"(give exactly one of "chat", "console", "rcon", "host")");
  }
  const bool with_config = event.config.has_value();
  // line.size() counts keys, so a host event may have "host" alone or "host" with "config".
  if (event.kind == EventKind::Host && line.size() != (with_config ? 2u : 1u)) {
    throw std::runtime_error(R"(a "host" event takes no other key but "config")");
  }
  // "config" is allowed only where the plugin may then be loaded: a host action on kPluginModule,
  // or a console or RCON command. {"chat": "/x", "player": 1, "config": {}} is refused.
  const bool loads_tallyrook = event.kind == EventKind::Host ? event.host.module == kPluginModule
                                                             : event.kind != EventKind::Chat;
  if (with_config && !loads_tallyrook) {
    throw std::runtime_error(
        R"("config" belongs to a "host" event of Tallyrook, or to a console or RCON command)");
  }
  // Chat and console events need a sender. RCON does not require one.
  if ((event.kind == EventKind::Chat || event.kind == EventKind::Console) && !has_player) {
    throw std::runtime_error(std::string("a ") + KindName(event.kind) + " event needs \"player\"");
  }
  return event;
}

}  // namespace

const char* KindName(EventKind kind) {
  switch (kind) {
    case EventKind::Chat:
      return "chat";
    case EventKind::Console:
      return "console";
    case EventKind::Rcon:
      return "rcon";
    case EventKind::Host:
      return "host";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

Players ReadPlayers(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open the players file " + path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Json document;
  try {
    // A parse error keeps the library's own message and takes the line number it names.
    document = Json::parse(CarrySurrogateEscapes(text));
  } catch (const Json::parse_error& error) {
    throw InputError(path, ParseErrorLine(error), Tallyrook::JsonLibraryMessage(error));
  }
  if (!document.is_object()) throw InputError(path, 1, "the players file must be a JSON object");
  Players players;
  for (const auto& [key, value] : document.items()) {
    // The line is found before the ID check, so that both kinds of error can name it.
    const std::size_t line = LineOf(text, "\"" + key + "\"");
    std::uint64_t steam_id = 0;
    if (!ParseSteamId(Json(key), steam_id)) {
      throw InputError(path, line, "\"" + key + "\" is not a Steam ID in decimal");
    }
    try {
      // Two keys can give one ID, such as "1" and "01". The object iterates its keys in sorted
      // order, so the record for "1" comes later and replaces the one for "01".
      players[steam_id] = ReadPlayer(value);
    } catch (const std::runtime_error& error) {
      throw InputError(path, line, "player " + key + ": " + error.what());
    }
  }
  return players;
}

std::vector<SessionEvent> ReadSession(std::istream& in, const std::string& name) {
  std::vector<SessionEvent> events;
  std::string text;
  // `line` counts every line read, skipped ones included, so that errors name the file's own line
  // numbers.
  for (std::size_t line = 1; std::getline(in, text); ++line) {
    // Dropping the carriage return lets files with CRLF line ends read the same as files with LF.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    try {
      // ReadEvent gets both the parsed JSON and the raw text, because "config" needs the value as
      // it was written.
      events.push_back(ReadEvent(Json::parse(CarrySurrogateEscapes(text)), text));
    } catch (const Json::parse_error& error) {
      throw InputError(name, line, "not valid JSON: " + PlainParseError(error));
    } catch (const std::runtime_error& error) {  // ours, in plain words
      throw InputError(name, line, error.what());
    } catch (...) {
      throw InputError(name, line, "this line cannot be read as an event");
    }
  }
  return events;
}

}  // namespace Tallyrook
