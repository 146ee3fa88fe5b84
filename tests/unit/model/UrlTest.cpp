#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/Text.h"
#include "model/Url.h"

namespace wrenlight {
namespace {

TEST(Url, NormalisationKeepsOnlyExactHttpPrefixes) {
  const std::pair<const char*, const char*> cases[] = {
      {"example.org", "https://example.org"},
      {"http://example.org", "http://example.org"},
      {"https://example.org/a", "https://example.org/a"},
      {"HTTPS://example.org", "https://HTTPS://example.org"},
      {"ftp://example.org", "https://ftp://example.org"},
      {"  example.org", "https://  example.org"},
      {"", "https://"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(normalizedAddress(input), expected) << input;
  }
}

TEST(Url, ParsesAbsoluteURLsAndTheirHost) {
  struct Case {
    const char* text;
    bool parses;
    // Compared only when the text parses; empty for a URL without a host, such as "about:blank".
    const char* host;
  };
  const Case cases[] = {
      {"https://example.org/", true, "example.org"},
      {"https://user:pw@Example.org:8443/p?q=1#f", true, "Example.org"},
      {"http://[::1]:8080/x", true, "::1"},
      {"about:blank", true, ""},
      {"mailto:someone@example.org", true, ""},
      {"https://", true, ""},
      {"https://caf\xC3\xA9.example/men\xC3\xBC", true, "caf\xC3\xA9.example"},
      {"https://example.org/a%20b", true, "example.org"},
      {"https://exa mple.org", false, ""},
      {"https://  example.org", false, ""},
      {"https://example.org/%zz", false, ""},
      {"https://example.org/<script>", false, ""},
      {"https://example.org:80a/", false, ""},
      {"example.org", false, ""},
      {"://example.org", false, ""},
      {"1http://example.org", false, ""},
      {"https://example.org/#a#b", false, ""},
  };
  for (const Case& c : cases) {
    std::optional<ParsedURL> parsed = parseURL(c.text);
    EXPECT_EQ(parsed.has_value(), c.parses) << c.text;
    // A text that parses against expectation has already failed above, and its row holds no host
    // worth comparing.
    if (parsed && c.parses) {
      EXPECT_EQ(parsed->host, c.host) << c.text;
    }
  }
  // Unlike the host, the scheme comes back in lower case.
  EXPECT_EQ(parseURL("HTTPS://x")->scheme, "https");
}

TEST(Url, PagesMayOpenOnlyWebAddressesAndTheBlankPage) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/", true},
      {"http://127.0.0.1:8080/x?y", true},
      {"HTTPS://example.org/", true},
      {"about:blank", true},
      {"file:///etc/passwd", false},
      {"FILE:///etc/passwd", false},
      {"file://localhost/etc/passwd", false},
      {"about:config", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"blob:https://example.org/1234", false},
      {"ftp://example.org/", false},
      {"view-source:https://example.org/", false},
      {"https://", false},
      {"", false},
      {"not a url", false},
  };
  for (const auto& [url, openable] : cases) {
    EXPECT_EQ(isOpenableFromPage(url), openable) << url;
  }
}

TEST(Text, LowerCasesEveryScriptAndKeepsWhatIsNoText) {
  // The literal "A\x80" is split from "B" because a hex escape takes in every hex digit that
  // follows, and B is one.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {"Wrenlight HOME 42 ./?", "wrenlight home 42 ./?"},
      {"\xC3\x84RGER \xC3\x9C\xC3\x96", "\xC3\xA4rger \xC3\xBC\xC3\xB6"},  // ÄRGER ÜÖ
      {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91",
       "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},              // ΣΟΦΙΑ
      {"\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\xBC\xD0\xB8\xD1\x80"},  // МИР
      {"\xEF\xBC\xA1\xEF\xBC\xA2", "\xEF\xBD\x81\xEF\xBD\x82"},  // full-width ＡＢ
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                  // Deseret, beyond the first plane
      {"\xF0\x9F\x9A\x80 Rocket", "\xF0\x9F\x9A\x80 rocket"},    // an emoji has no case
      {"already lower", "already lower"},
      // Not UTF-8: a stray continuation byte, a cut-off character, an overlong "A", a
      // surrogate. Each byte stays, the text around them is lowered.
      {"A\x80"
       "B",
       "a\x80"
       "b"},
      {"X\xC3", "x\xC3"},
      {"\xC1\x81Z", "\xC1\x81z"},
      {"\xED\xA0\x80"
       "Q",
       "\xED\xA0\x80"
       "q"},
  };
  for (const auto& [text, lower] : cases) {
    EXPECT_EQ(lowercased(text), lower) << text;
  }
}

TEST(Text, TellsWellFormedUtf8FromStrayOverlongAndSurrogateBytes) {
  // The two bytes C1 81 would decode to 1 * 64 + 1 = 65, which is "A" and fits in one byte, so the
  // longer form is refused. F4 8F BF BF is the last code point allowed; F4 90 80 80 is the next
  // one and fails.
  const std::vector<std::pair<std::string, bool>> cases{
      {"", true},
      {"/usr/bin/wrenlight", true},
      {"Zaunk\xC3\xB6nig \xE2\x82\xAC \xF0\x9F\x9A\x80", true},  // ö, €, 🚀
      {"\xF4\x8F\xBF\xBF", true},                                // U+10FFFF, the last
      {"a\x80", false},                                          // stray continuation
      {"\xC3", false},                                           // cut off
      {"\xC1\x81", false},                                       // overlong "A"
      {"\xE0\x80\xAF", false},                                   // overlong "/"
      {"\xED\xA0\x80", false},                                   // a surrogate
      {"\xF4\x90\x80\x80", false},                               // above U+10FFFF
      {"\xFF", false},
  };
  for (const auto& [text, wellFormed] : cases) {
    EXPECT_EQ(isWellFormedUtf8(text), wellFormed) << text;
  }
}

TEST(Text, FormatsDecimalsWithAFraction) {
  // A whole number still gets one decimal place, and 0.1 shows its short form, not the digits of
  // the nearest binary value.
  EXPECT_EQ(formatDecimal(820), "820.0");
  EXPECT_EQ(formatDecimal(820.5), "820.5");
  EXPECT_EQ(formatDecimal(0.1), "0.1");
}

}  // namespace
}  // namespace wrenlight
