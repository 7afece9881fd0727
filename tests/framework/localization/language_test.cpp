/*
 * Pins the numbers and names of the Language enum and the conversions between them, then checks
 * the supported subset against a fixed list of numbers.
 */
#include "framework/core/language.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace framework {
namespace {

// The numbers are written out, so inserting or reordering enum values fails here even if names
// still round-trip.
TEST(Language, NamesAndNumbers) {
  struct Case {
    int number;
    const char* name;
  } cases[] = {
      {0, "Unspecified"},       {1, "Afrikaans"},          {8, "ChineseSimplified"}, {9, "ChineseTraditional"},
      {14, "English"},          {16, "Faroese"},           {32, "Malayalam"},        {36, "PortugueseBrazil"},
      {37, "PortuguesePortugal"}, {39, "Russian"},         {40, "SerboCroatian"},    {41, "SerbianCyrillic"},
      {42, "SerbianLatin"},     {49, "Ukrainian"},         {50, "Vietnamese"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LanguageName(static_cast<Language>(c.number)), c.name);
    ASSERT_TRUE(LanguageFromName(c.name).has_value());
    EXPECT_EQ(static_cast<int>(*LanguageFromName(c.name)), c.number);
  }
}

TEST(Language, EveryValueHasAUniqueNameThatRoundTrips) {
  std::set<std::string> names;
  // Numbers must run without gaps from 0 up to the count; a hole would make LanguageFromNumber
  // return nothing.
  for (int n = 0; n < kLanguageCount; ++n) {
    auto language = LanguageFromNumber(n);
    ASSERT_TRUE(language.has_value());
    std::string name(LanguageName(*language));
    EXPECT_FALSE(name.empty()) << n;
    // insert reports false in second when the name is already in the set, which exposes two
    // languages sharing one name.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(LanguageFromName(name), language);
  }
  EXPECT_EQ(sizeof(Language), 1u);
}

TEST(Language, UnknownNamesAndNumbers) {
  // Matching is exact: case counts and a leading space is not trimmed.
  for (const char* name : {"english", "ENGLISH", "", " English", "Klingon"}) {
    EXPECT_FALSE(LanguageFromName(name).has_value()) << name;
  }
  EXPECT_FALSE(LanguageFromNumber(-1).has_value());
  EXPECT_FALSE(LanguageFromNumber(51).has_value());
  // A value outside the range yields an empty name, not an error.
  EXPECT_EQ(LanguageName(static_cast<Language>(51)), "");
}

TEST(Language, SupportedSet) {
  std::set<int> expected = {8, 9, 14, 18, 20, 25, 26, 27, 28, 35, 36, 39, 45, 47, 48, 50};
  std::set<int> supported;
  for (Language l : SupportedLanguages()) supported.insert(static_cast<int>(l));
  EXPECT_EQ(supported, expected);
  // Checks the predicate for unsupported languages too, so it has to agree with the list in both
  // directions.
  for (int n = 0; n < kLanguageCount; ++n) {
    EXPECT_EQ(IsSupportedLanguage(static_cast<Language>(n)), expected.count(n) == 1) << n;
  }
}

}  // namespace
}  // namespace framework
