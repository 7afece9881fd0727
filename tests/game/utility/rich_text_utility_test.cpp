// UIUtility's rich-text corner and line functions on real labels laid out
// with DejaVu Sans.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/scene/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "game/utility/ui_utility.h"
#include "tests/engine/ui/ui_test_support.h"

namespace Brackenly {
namespace {

using Ends = std::optional<std::vector<std::int32_t>>;

// Builds one canvas holding a panel with two children: Title, which carries the label under test,
// and Picture, which carries an image. Paths start below the canvas object, so the label is
// reached as "Panel/Title" from the root. The label is set up again for each test, so text and
// size changes in one test do not reach the next.
class RichTextUtilityTest : public engine::test::UiFixture {
 protected:
  RichTextUtilityTest() {
    engine::Canvas* canvas = MakeCanvas();
    root = canvas->GetSceneObject();
    engine::SceneObject* panel = MakeRect("Panel", root, 0, 0, 800, 600);
    engine::SceneObject* title = MakeRect("Title", panel, 100, 100, 400, 300);
    label = title->AddComponent<engine::RichTextLabel>();
    label->SetFont(engine::test::DejaVu());
    label->SetFontSize(20);
    // The line break counts as a character: 'H' is 1, 'o' is 5, the break is 6, 'W' is 7 and 'd'
    // is 11. The indexes used in the tests rely on this numbering.
    label->SetText("Hello\nWorld");
    // Picture gives the lookups a path that resolves to an object without a label, which is a
    // different case from a path that resolves to nothing.
    MakeRect("Picture", panel, 0, 0, 50, 50)->AddComponent<engine::Image>();
  }

  engine::Transform* Root() const { return root->GetTransform(); }

  engine::SceneObject* root = nullptr;
  engine::RichTextLabel* label = nullptr;
};

TEST_F(RichTextUtilityTest, CornersOfTheNthCharacterCountedFromOne) {
  const engine::TextLayout& layout = label->GetTextInfo();
  ASSERT_EQ(layout.CharacterCount(), 11);
  struct Case {
    int orientation;
    // A pointer to member lets the table name the expected corner; it is read below as
    // c.*(k.corner).
    glm::vec2 engine::CharacterInfo::*corner;
  };
  // Orientations 1 to 4 pick top left, top right, bottom left and bottom right. Other values, here
  // 0, 5 and -2, fall back to the top left corner.
  const Case cases[] = {
      {1, &engine::CharacterInfo::topLeft},     {2, &engine::CharacterInfo::topRight},
      {3, &engine::CharacterInfo::bottomLeft},  {4, &engine::CharacterInfo::bottomRight},
      {0, &engine::CharacterInfo::topLeft},     {5, &engine::CharacterInfo::topLeft},
      {-2, &engine::CharacterInfo::topLeft},
  };
  // Covers both ends of the text (1 and 11), a character inside the first line (2) and the first
  // one after the break (7). The layout array counts from zero, hence the index - 1 below.
  for (int index : {1, 2, 7, 11}) {
    const engine::CharacterInfo& c = layout.characters[static_cast<std::size_t>(index - 1)];
    for (const Case& k : cases) {
      const glm::vec3 byPath = UIUtility::GetLocalPositionAtRichText(Root(), "Panel/Title", index, k.orientation);
      EXPECT_EQ(byPath, glm::vec3(c.*(k.corner), 0.0f)) << index << " / " << k.orientation;
      // The overload that takes the label directly must agree with the one that searches by path.
      EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(label, index, k.orientation), byPath);
    }
  }
  // The corners really are the character's box: 'H' is wider than tall-zero and above its bottom.
  const glm::vec3 topLeft = UIUtility::GetLocalPositionAtRichText(label, 1, 1);
  const glm::vec3 topRight = UIUtility::GetLocalPositionAtRichText(label, 1, 2);
  const glm::vec3 bottomLeft = UIUtility::GetLocalPositionAtRichText(label, 1, 3);
  // Strict comparisons show that the box has a real width and height; corners that were all zero
  // could satisfy the equality checks above but not these.
  EXPECT_GT(topRight.x, topLeft.x);
  EXPECT_GT(topLeft.y, bottomLeft.y);
  // 'W' starts the second line, below and left of 'o' at the end of the first.
  EXPECT_LT(UIUtility::GetLocalPositionAtRichText(label, 7, 1).y, UIUtility::GetLocalPositionAtRichText(label, 5, 3).y);
  EXPECT_LT(UIUtility::GetLocalPositionAtRichText(label, 7, 1).x, UIUtility::GetLocalPositionAtRichText(label, 5, 1).x);
}

// A zero vector is the answer for every failed lookup. With 11 characters counted from one, 0 is
// the last index before the text and 12 the first one after it.
TEST_F(RichTextUtilityTest, CornersAreZeroWithoutALabelOrOutsideTheCharacters) {
  const glm::vec3 zero(0.0f);
  EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(label, 0, 1), zero);
  EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(label, 12, 1), zero);
  EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(label, -1, 2), zero);
  EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(nullptr, 1, 1), zero);
  EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(nullptr, "Panel/Title", 1, 1), zero);
  EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(Root(), "Panel/Missing", 1, 1), zero);
  EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(Root(), "Panel/Picture", 1, 1), zero) << "no label there";
  EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(Root(), "", 1, 1), zero);
}

TEST_F(RichTextUtilityTest, MarkupIsNotCountedAndTheLayoutIsFreshEachCall) {
  // The tags are dropped from the layout: nine characters of source give two laid out ones, so
  // index 2 is 'B' and index 3 is already outside.
  label->SetText("<b>A</b>B");
  const engine::TextLayout& layout = label->GetTextInfo();
  ASSERT_EQ(layout.CharacterCount(), 2);
  EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(label, 2, 1), glm::vec3(layout.characters[1].topLeft, 0.0f));
  EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(label, 3, 1), glm::vec3(0.0f));
  // A text change is picked up without any explicit layout call.
  label->SetText("A\nB\nC");
  EXPECT_EQ(UIUtility::GetRichTextLineNumber(Root(), "Panel/Title"), 3);
  // 'C' is character 5 once both breaks are counted. Against the former two-character layout this
  // index would give zero, so a non-zero corner proves the layout was rebuilt.
  EXPECT_NE(UIUtility::GetLocalPositionAtRichText(label, 5, 1), glm::vec3(0.0f));
}

TEST_F(RichTextUtilityTest, LineInfoGivesTheEndOfEachLine) {
  Ends ends;
  // The table comes back through the optional argument, which the call overwrites.
  UIUtility::GetRichTextLineInfo(Root(), "Panel/Title", ends);
  EXPECT_EQ(ends, (std::vector<std::int32_t>{6, 11}));  // "Hello\n" then "World"
  EXPECT_EQ(UIUtility::GetRichTextLineNumber(Root(), "Panel/Title"), 2);
  Ends direct;
  UIUtility::GetRichTextLineInfo(label, direct);
  EXPECT_EQ(direct, ends);

  label->SetText("a\n\nb");
  // The table from the first text is passed in again, so this also shows that old entries are
  // replaced and not appended to.
  UIUtility::GetRichTextLineInfo(label, ends);
  EXPECT_EQ(ends, (std::vector<std::int32_t>{2, 3, 4}));  // an empty middle line ends one later

  // Wrapping: the last entry is the character count, entries never go down.
  label->SetText("The quick brown fox jumps over the lazy dog again and again");
  // Narrowing the rectangle forces the sentence to wrap, so these line ends come from the width
  // and not from break characters.
  label->GetRectTransform()->SetSizeDelta({120, 300});
  UIUtility::GetRichTextLineInfo(label, ends);
  ASSERT_TRUE(ends.has_value());
  const int lines = UIUtility::GetRichTextLineNumber(Root(), "Panel/Title");
  EXPECT_GE(lines, 4);
  // The table may hold more entries than there are lines, so the last line's end is read at lines
  // - 1 and not from the back of the vector. The assertion keeps that index in range.
  ASSERT_GE(static_cast<int>(ends->size()), lines);
  EXPECT_EQ(ends->at(static_cast<std::size_t>(lines) - 1), label->CharacterCount());
  for (std::size_t i = 1; i < ends->size(); ++i) EXPECT_GT((*ends)[i], (*ends)[i - 1]);
}

TEST_F(RichTextUtilityTest, NoLabelGivesNoLineTableAndOneLine) {
  // Starts with a filled table, so a call that returned early without touching the argument would
  // fail the check.
  Ends ends = std::vector<std::int32_t>{99};
  UIUtility::GetRichTextLineInfo(Root(), "Panel/Missing", ends);
  EXPECT_EQ(ends, std::nullopt) << "a stale table is not left behind";
  UIUtility::GetRichTextLineInfo(nullptr, ends);
  EXPECT_EQ(ends, std::nullopt);

  // The line count falls back to 1, not 0, for a null root, a path that finds nothing and an
  // object without a label. Empty text on a real label gives 1 as well.
  EXPECT_EQ(UIUtility::GetRichTextLineNumber(nullptr, "Panel/Title"), 1);
  EXPECT_EQ(UIUtility::GetRichTextLineNumber(Root(), ""), 1);
  EXPECT_EQ(UIUtility::GetRichTextLineNumber(Root(), "Panel/Picture"), 1);
  EXPECT_EQ(UIUtility::GetRichTextLineNumber(Root(), "Nowhere"), 1);
  label->SetText("");
  EXPECT_EQ(UIUtility::GetRichTextLineNumber(Root(), "Panel/Title"), 1);
}

TEST_F(RichTextUtilityTest, ADestroyedLabelCountsAsNone) {
  engine::Transform* panel = Root()->Find("Panel");
  // This removes the component while the Title object stays, so the path still resolves. The
  // fixture's label pointer must not be used after this point, which is why both checks go by
  // path.
  world.DestroyImmediate(label);
  EXPECT_EQ(UIUtility::GetRichTextLineNumber(Root(), "Panel/Title"), 1);
  // The path is relative to the transform passed in, so from the panel the same object is plain
  // "Title".
  EXPECT_EQ(UIUtility::GetLocalPositionAtRichText(panel, "Title", 1, 1), glm::vec3(0.0f));
}

}  // namespace
}  // namespace Brackenly
