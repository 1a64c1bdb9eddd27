// Recognising @-codes in display-file bytes.
#include "view/display_token.h"

#include <algorithm>
#include <array>
#include <optional>

namespace kestra {
namespace {

struct NamedCode {
  std::string_view text;
  DisplayTokenKind kind;
};

// The order of entries does not matter, as no code is the beginning of another. A name longer than
// "@NOSTOP@" would need kLongestDisplayCode raised with it.
constexpr std::array<NamedCode, 4> kNamedCodes = {{
    {"@CLS@", DisplayTokenKind::ClearScreen},
    {"@PAUSE@", DisplayTokenKind::Pause},
    {"@NOSTOP@", DisplayTokenKind::NoStop},
    {"@BBS@", DisplayTokenKind::BoardName},
}};

constexpr std::size_t kColourCodeLength = 4;  // "@" digit digit "@"

// An empty result means "not a digit", which keeps it apart from the valid value 0; 'c' and 'C'
// both give 12.
std::optional<int> HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// The code that starts at the front of rest (which starts with "@"), with its length.
std::optional<std::pair<DisplayToken, std::size_t>> CodeAt(std::string_view rest) {
  if (rest.size() >= kColourCodeLength && rest[3] == '@') {
    const auto background = HexValue(rest[1]);
    const auto foreground = HexValue(rest[2]);
    // Tests that both digits were found, not that they are nonzero, so "@00@" is a colour code
    // too.
    if (background && foreground) {
      DisplayToken token{DisplayTokenKind::Colour, {}, {}};
      token.colour = {static_cast<std::uint8_t>(*foreground),
                      static_cast<std::uint8_t>(*background)};
      return std::pair{token, kColourCodeLength};
    }
  }
  for (const NamedCode& code : kNamedCodes) {
    if (rest.starts_with(code.text)) {
      return std::pair{DisplayToken{code.kind, {}, {}}, code.text.size()};
    }
  }
  return std::nullopt;
}

}  // namespace

bool IsDisplayCodeStart(std::string_view text) {
  if (text.empty() || text[0] != '@') return false;
  // An unfinished colour code has at most three bytes. A lone "@" passes because there are no
  // digits left to check; "@0A" passes and "@0G" does not.
  if (text.size() < kColourCodeLength &&
      std::all_of(text.begin() + 1, text.end(), [](char c) { return HexValue(c).has_value(); })) {
    return true;
  }
  // The strict size comparison leaves out complete names: "@PAUSE" is a start, "@PAUSE@" is not.
  return std::any_of(kNamedCodes.begin(), kNamedCodes.end(), [&](const NamedCode& code) {
    return text.size() < code.text.size() && code.text.starts_with(text);
  });
}

// Text between textStart and at is pending until a code or the end of the input closes it. The
// tokens hold views, so the bytes behind file must outlive them.
std::vector<DisplayToken> ParseDisplayCodes(std::string_view file) {
  std::vector<DisplayToken> tokens;
  std::size_t textStart = 0;
  std::size_t at = file.find('@');
  while (at != std::string_view::npos) {
    const auto code = CodeAt(file.substr(at));
    if (!code) {
      // Moves on by one "@" only, since the one that closes an unknown word may open a code:
      // "@FOO@0C@" gives the text "@FOO" and then a colour. textStart stays put, so the rejected
      // "@" joins the pending text.
      at = file.find('@', at + 1);
      continue;
    }
    // Without this check, adjacent codes would have empty text tokens between them.
    if (at > textStart) {
      tokens.push_back({DisplayTokenKind::Text, file.substr(textStart, at - textStart), {}});
    }
    tokens.push_back(code->first);
    textStart = at + code->second;
    at = file.find('@', textStart);
  }
  if (textStart < file.size()) {
    tokens.push_back({DisplayTokenKind::Text, file.substr(textStart), {}});
  }
  return tokens;
}

}  // namespace kestra
