// Rich-text markup parsing and layout with real glyph metrics.
#include <gtest/gtest.h>

#include "engine/render/sprite_atlas.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text/rich_text_markup.h"
#include "engine/ui/text/text_layout.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

using test::DejaVu;

// Checks rich text in two stages: ParseRichText turns markup into styled elements and links, and
// LayoutText places those elements as characters and lines. The label tests run both through
// RichTextLabel, whose GetTextInfo must reflect the latest text, font, sprite sheet and rect.
// Indexes count characters of the plain text, with tags left out and an inline sprite as one. In a
// layout y grows upwards, and origin and xAdvance are pen positions before and after a character,
// not widths. Glyph sizes come from DejaVu Sans, so widths are compared with each other or with a
// limit.
struct MarkupCase {
  const char* text;
  const char* plain;  // U+FFFC stands for an inline sprite
  int links;
};

TEST(RichTextMarkup, TagsAreStrippedAndUnknownOrMalformedTagsStayAsText) {
  // A tag that is not understood stays in the text, while a known closing tag is dropped even with
  // nothing to close. Where two opening brackets follow each other, the first stays as text and
  // the bold tag after it is still read, which gives 'a <c'. Link ids may stand in double quotes,
  // single quotes or none, and \r\n gives a single break.
  const MarkupCase cases[] = {
      {"plain", "plain", 0},
      {"<b>bold</b> and <i>it</i>", "bold and it", 0},
      {"<B>Caps</B>", "Caps", 0},
      {"<color=#FF0000>red</color><color=#00FF0080>half</color>", "redhalf", 0},
      {"<size=20>big</size><size=50%>half</size><size=12px>px</size>", "bighalfpx", 0},
      {"go <link=\"home\">home</link> now", "go home now", 1},
      {"<link=a>x</link><link='b'>y</link>", "xy", 2},
      {"a<sprite=3>b<sprite name=\"smile\">c", "a\uFFFCb\uFFFCc", 0},
      {"one<br>two\nthree\r\nfour", "one\ntwo\nthree\nfour", 0},
      {"<unknown>x</unknown>", "<unknown>x</unknown>", 0},
      {"<color=red>x</color>", "<color=red>x", 0},  // not a hex colour; its closing tag is still consumed
      {"<size=abc>x", "<size=abc>x", 0},
      {"<sprite>", "<sprite>", 0},
      {"<b=1>x", "<b=1>x", 0},
      {"1 < 2 > 0", "1 < 2 > 0", 0},
      {"a <<b>c", "a <c", 0},
      {"unclosed <b", "unclosed <b", 0},
      {"</b>stray closing", "stray closing", 0},
  };
  for (const auto& c : cases) {
    ParsedText parsed = ParseRichText(c.text);
    EXPECT_EQ(parsed.PlainText(), c.plain) << c.text;
    EXPECT_EQ(static_cast<int>(parsed.links.size()), c.links) << c.text;
  }
  // With false as the second argument the markup is not read and passes through as text.
  EXPECT_EQ(ParseRichText("<b>x</b>", false).PlainText(), "<b>x</b>");
}

// The last input literal is split in two because \xffb would be read as one hex escape and swallow
// the b.
TEST(RichTextMarkup, StylesLinksAndSpritesAttachToTheirCharacters) {
  ParsedText parsed = ParseRichText("a<b><i>b</i></b><color=#00FF00>c</color><size=10>d</size> <link=\"x\">ef</link>g<sprite=2>");
  // The letter a, then b, c, d, the space, e, f, g and the sprite make nine. This is an assert
  // because the lines below index up to 8.
  ASSERT_EQ(parsed.elements.size(), 9u);
  EXPECT_FALSE(parsed.elements[0].style.bold);
  EXPECT_TRUE(parsed.elements[1].style.bold);
  EXPECT_TRUE(parsed.elements[1].style.italic);
  ASSERT_TRUE(parsed.elements[2].style.color.has_value());
  EXPECT_FLOAT_EQ(parsed.elements[2].style.color->g, 1.0f);
  // Colour is optional: after the closing tag it is unset again, not set to some default colour.
  EXPECT_FALSE(parsed.elements[3].style.color.has_value());
  EXPECT_FLOAT_EQ(parsed.elements[3].style.size, 10.0f);
  ASSERT_EQ(parsed.links.size(), 1u);
  EXPECT_EQ(parsed.links[0].id, "x");
  // Four letters and the space come before the link, so it starts at 5.
  EXPECT_EQ(parsed.links[0].firstCharacter, 5);
  EXPECT_EQ(parsed.links[0].characterCount, 2);
  // style.link is an index into links, with -1 for text outside a link.
  EXPECT_EQ(parsed.elements[5].style.link, 0);
  EXPECT_EQ(parsed.elements[7].style.link, -1);
  EXPECT_EQ(parsed.elements[8].kind, TextElementKind::Sprite);
  EXPECT_EQ(parsed.elements[8].spriteIndex, 2);
  // An unclosed link runs to the end.
  EXPECT_EQ(ParseRichText("<link=z>abc").links[0].characterCount, 3);
  // Invalid UTF-8 becomes one replacement character per bad byte.
  EXPECT_EQ(ParseRichText("a\xff" "b").PlainText(), "a\uFFFD" "b");
}

class RichTextLayoutTest : public test::UiFixture {
 protected:
  // The label sits at (100, 100) on a canvas of its own, so its local coordinates differ from
  // screen ones and point lookups have to convert.
  RichTextLabel* MakeLabel(const std::string& text, float width, float height = 400) {
    Canvas* canvas = MakeCanvas();
    SceneObject* object = MakeRect("Label", canvas->GetSceneObject(), 100, 100, width, height);
    auto* label = object->AddComponent<RichTextLabel>();
    label->SetFont(DejaVu());
    label->SetFontSize(20);
    label->SetText(text);
    return label;
  }

  static TextLayoutSettings Settings(float width) {
    TextLayoutSettings s;
    // A bare pointer is enough, as the static in DejaVu() holds the font until the program ends.
    s.font = DejaVu().get();
    s.fontSize = 20;
    // Starting at 0 lets pen positions be compared with the width directly: right-aligned text
    // ends at width, and centred text lies around y = 250.
    s.rect = Rect{0, 0, width, 500};
    return s;
  }
};

TEST_F(RichTextLayoutTest, UsesTheFontsRealAdvances) {
  TextLayout narrow = LayoutText(ParseRichText("iiii"), Settings(0));
  TextLayout wide = LayoutText(ParseRichText("WWWW"), Settings(0));
  EXPECT_GT(narrow.width, 0.0f);
  EXPECT_GT(wide.width, 2.0f * narrow.width) << "W is much wider than i in DejaVu Sans";
  // Twice the size, twice the width (unhinted metrics scale linearly).
  TextLayoutSettings big = Settings(0);
  big.fontSize = 40;
  // Allows 2/64 px for each of the four glyphs, 0.125 px in all.
  EXPECT_NEAR(LayoutText(ParseRichText("WWWW"), big).width, 2.0f * wide.width, 4 * 2 / 64.0f);  // advances are whole 1/64 pixels
  // Bold uses the bold face, which is wider.
  EXPECT_GT(LayoutText(ParseRichText("<b>WWWW</b>"), Settings(0)).width, wide.width);
}

TEST_F(RichTextLayoutTest, LongTextWrapsAtTheRectWidthAndFewerLinesWhenWider) {
  const std::string text = "The quick brown fox jumps over the lazy dog again and again until dusk";
  RichTextLabel* label = MakeLabel(text, 150);
  const TextLayout& narrow = label->GetTextInfo();
  // Taken as a plain number before the resize, because narrow may refer to the label's own layout,
  // which a later GetTextInfo can replace.
  int narrowLines = static_cast<int>(narrow.lines.size());
  EXPECT_GE(narrowLines, 4);
  for (const LineInfo& line : narrow.lines) EXPECT_LE(line.width, 150.0f + 0.01f);
  // Breaks fall between words: each line but the first starts a word.
  for (std::size_t l = 1; l < narrow.lines.size(); ++l) {
    int first = narrow.lines[l].firstCharacterIndex;
    EXPECT_EQ(text[static_cast<std::size_t>(first) - 1], ' ') << "line " << l;
  }
  // Line baselines go down by the line height.
  EXPECT_LT(narrow.lines[1].baseline, narrow.lines[0].baseline);
  label->GetRectTransform()->SetSizeDelta({400, 400});
  const TextLayout& wide = label->GetTextInfo();  // the rect change is picked up
  EXPECT_LT(static_cast<int>(wide.lines.size()), narrowLines);
  // Spaces at the breaks still count as characters; wrapping drops nothing.
  EXPECT_EQ(wide.CharacterCount(), static_cast<int>(text.size()));
  // Without wrapping everything stays on one line.
  label->SetWordWrapping(false);
  EXPECT_EQ(label->GetTextInfo().lines.size(), 1u);
}

TEST_F(RichTextLayoutTest, AWordWiderThanTheLineBreaksInsideIt) {
  // 26 letters without a space offer no word break, so the line has to split between letters, and
  // no line may come out empty.
  TextLayout layout = LayoutText(ParseRichText("abcdefghijklmnopqrstuvwxyz"), Settings(60));
  EXPECT_GT(layout.lines.size(), 2u);
  for (const LineInfo& line : layout.lines) {
    EXPECT_GT(line.characterCount, 0);
    EXPECT_LE(line.width, 60.01f);
  }
  // Splits into a with its break, a lone break, b with its break, and an empty last line. A break
  // belongs to the line it ends, and one at the end of the text opens a further line.
  TextLayout breaks = LayoutText(ParseRichText("a\n\nb\n"), Settings(0));
  EXPECT_EQ(breaks.lines.size(), 4u);
  EXPECT_EQ(breaks.lines[1].characterCount, 1);  // just the break
  EXPECT_EQ(breaks.lines[3].characterCount, 0);
}

TEST_F(RichTextLayoutTest, CharacterCornersIncreaseAlongALine) {
  RichTextLabel* label = MakeLabel("Hello, world", 600);
  const TextLayout& layout = label->GetTextInfo();
  ASSERT_EQ(layout.CharacterCount(), 12);
  float lastLeft = -1e9f;
  for (const CharacterInfo& c : layout.characters) {
    EXPECT_GE(c.xAdvance, c.origin);
    if (!c.isVisible) continue;  // the space has no ink
    EXPECT_GT(c.bottomLeft.x, lastLeft);
    lastLeft = c.bottomLeft.x;
    EXPECT_LT(c.bottomLeft.x, c.bottomRight.x);
    EXPECT_LT(c.bottomLeft.y, c.topLeft.y);
    EXPECT_FLOAT_EQ(c.topLeft.x, c.bottomLeft.x);  // upright: no shear
  }
  EXPECT_FALSE(layout.characters[6].isVisible);  // ' '
  // Top-left aligned in the label's local rect: the first pen is the rect's left edge.
  Rect rect = label->GetRectTransform()->GetRect();
  EXPECT_FLOAT_EQ(layout.characters[0].origin, rect.x);
  EXPECT_NEAR(layout.lines[0].ascender, rect.y + rect.height, 0.01f);
  // Synthetic italic shears the top corners to the right.
  FontAsset::Faces regularOnly;
  // With no italic face in the asset, the slant has to be made from the regular glyphs, which the
  // corner check below detects.
  regularOnly.regular = DejaVu()->AllFaces().regular;
  label->SetFont(std::make_shared<FontAsset>("Regular only", regularOnly));
  label->SetText("<i>H</i>");
  const CharacterInfo& h = label->GetTextInfo().characters[0];
  EXPECT_GT(h.topLeft.x, h.bottomLeft.x);
}

TEST_F(RichTextLayoutTest, AlignmentMovesLines) {
  TextLayoutSettings s = Settings(300);
  s.alignment = TextAlignment::TopRight;
  TextLayout right = LayoutText(ParseRichText("abc"), s);
  // The last pen position, not the edge of the glyph's ink, meets the right side of the rect.
  EXPECT_NEAR(right.characters.back().xAdvance, 300.0f, 0.01f);
  s.alignment = TextAlignment::Center;
  TextLayout center = LayoutText(ParseRichText("abc"), s);
  EXPECT_NEAR(center.characters.front().origin, (300.0f - center.width) / 2, 0.01f);
  // The rect is 500 high, so a line centred on 250 has edges that add up to 2 * 250 = 500,
  // whatever the line's height.
  EXPECT_NEAR(center.lines[0].ascender + center.lines[0].descender, 500.0f, 0.5f) << "vertically centred";
}

TEST_F(RichTextLayoutTest, LinkLookupUnderAPoint) {
  RichTextLabel* label = MakeLabel("Read the <link=\"rules\">rules</link> first", 600);
  const TextLayout& layout = label->GetTextInfo();
  Transform* t = label->GetTransform();
  // The lookup takes screen points while the layout is in label space; on this overlay canvas
  // world x and y serve as screen coordinates.
  auto screen = [t](float x, float y) { return glm::vec2(t->LocalToWorldPoint({x, y, 0})); };
  // 'Read the ' fills indexes 0 to 8, and the tag itself has no index.
  const CharacterInfo& r = layout.characters[9];  // 'r' of "rules"
  // Aims midway between the two pen positions and 5 px above the baseline, to land inside the
  // character and not on its border.
  glm::vec2 onLink = screen((r.origin + r.xAdvance) / 2, r.baseline + 5);
  EXPECT_EQ(label->FindIntersectingLink(onLink), 0);
  EXPECT_EQ(label->LinkIdAt(onLink), "rules");
  const CharacterInfo& first = layout.characters[0];
  glm::vec2 offLink = screen((first.origin + first.xAdvance) / 2, first.baseline + 5);
  EXPECT_EQ(label->FindIntersectingLink(offLink), -1);
  EXPECT_EQ(label->LinkIdAt(offLink), "");
  EXPECT_EQ(label->FindIntersectingLink({onLink.x, onLink.y - 200}), -1) << "below the line";
}

TEST_F(RichTextLayoutTest, InlineSpritesCountAsOneCharacterAndTakeRoom) {
  auto texture = std::make_shared<Texture2D>("emoji", 64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 255));
  auto sheet = std::make_shared<SpriteAtlas>("Emoji", texture);
  // The order of the Add calls gives the index: smile is 0 and wide is 1.
  sheet->Add(std::make_shared<Sprite>("smile", texture, Rect{0, 0, 32, 32}));
  sheet->Add(std::make_shared<Sprite>("wide", texture, Rect{0, 0, 64, 32}));
  RichTextLabel* label = MakeLabel("a<sprite=1>b<sprite name=\"smile\">c<sprite=9>", 600);
  // Set after the text, so tags already in the label must pick up a sheet that arrives later.
  label->SetSpriteAsset(sheet);
  const TextLayout& layout = label->GetTextInfo();
  // Three letters, two known sprites and the missing index 9. The unknown sprite keeps its place
  // in the count but takes no width.
  ASSERT_EQ(layout.CharacterCount(), 6);
  EXPECT_EQ(label->CharacterCount(), 6);
  const CharacterInfo& wide = layout.characters[1];
  const CharacterInfo& smile = layout.characters[3];
  ASSERT_EQ(wide.sprite, sheet->At(1).get());
  ASSERT_EQ(smile.sprite, sheet->At(0).get());
  float smileWidth = smile.xAdvance - smile.origin;
  EXPECT_GT(smileWidth, 10.0f);
  // wide is 64 x 32 and smile 32 x 32, so at equal height one is twice as broad as the other.
  EXPECT_NEAR(wide.xAdvance - wide.origin, 2 * smileWidth, 0.01f) << "keeps the sprite's aspect";
  EXPECT_FALSE(layout.characters[5].isVisible) << "index 9 is not in the sheet";
  EXPECT_EQ(layout.characters[5].xAdvance, layout.characters[5].origin);
}

TEST_F(RichTextLayoutTest, MaxVisibleCharactersHidesTheRestWithoutMovingIt) {
  RichTextLabel* label = MakeLabel("abcdef", 600);
  glm::vec2 before = label->GetTextInfo().characters[4].bottomLeft;
  // The limit is a count, so 3 shows indexes 0 to 2. The layout and CharacterCount still cover all
  // six, which keeps text that is revealed bit by bit from jumping.
  label->SetMaxVisibleCharacters(3);
  EXPECT_TRUE(label->IsCharacterVisible(2));
  EXPECT_FALSE(label->IsCharacterVisible(3));
  EXPECT_EQ(label->GetTextInfo().characters[4].bottomLeft, before);
  EXPECT_EQ(label->CharacterCount(), 6);
}

TEST_F(RichTextLayoutTest, GlyphsAreCachedPerSize) {
  // Opened apart from DejaVu(), whose face other tests use, because the counts below have to start
  // from zero.
  auto font = FontAsset::FromFile("Fresh", test::kDejaVuSans);
  FontFace* face = font->AllFaces().regular.get();
  TextLayoutSettings s = Settings(0);
  s.font = font.get();
  LayoutText(ParseRichText("hello hello"), s);
  int loads = face->GlyphLoads();
  EXPECT_EQ(loads, 5);  // h e l o and the space
  LayoutText(ParseRichText("hello"), s);
  EXPECT_EQ(face->GlyphLoads(), loads);
  s.fontSize = 30;
  LayoutText(ParseRichText("hello"), s);
  // Sizes 20 and 30 are kept side by side, hence 2.
  EXPECT_EQ(face->SizeCount(), 2);
}

TEST_F(RichTextLayoutTest, PreferredSizesFollowTheText) {
  RichTextLabel* label = MakeLabel("one two three four five six seven", 120);
  // Measured as if nothing wrapped, so it ignores the 120 px rect and stays the same after the
  // resize below.
  float unwrapped = label->PreferredWidth();
  EXPECT_GT(unwrapped, 120.0f);
  float tall = label->PreferredHeight();
  // One pixel more than the unwrapped width, so rounding cannot force a break. The text then needs
  // fewer lines and so less height.
  label->GetRectTransform()->SetSizeDelta({unwrapped + 1, 400});
  EXPECT_LT(label->PreferredHeight(), tall);
  EXPECT_FLOAT_EQ(label->PreferredWidth(), unwrapped);
}

}  // namespace
}  // namespace engine
