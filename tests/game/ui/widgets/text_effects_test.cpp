// Typewriter and random-character effects checked frame by frame on their
// labels, and link taps on rich text through the event system.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/ui/rich_text_label.h"
#include "engine/ui/text_label.h"
#include "game/ui/widgets/random_char_animation.h"
#include "game/ui/widgets/typewriter_effect.h"
#include "tests/game/ui/widgets/widgets_fixture.h"

namespace Brackenly::UI::test {
namespace {

// Steps the world with fixed frame times and compares what the labels show afterwards, so timing
// and markup handling are checked together. MakeTypewriter puts a label and the effect on one
// object and keeps the label in a shared field; Frames drives the reveal and reads that field, so
// it has to come after MakeTypewriter. The random-character tests use a row of slot labels in the
// same way, reading them between steps. The last test sends clicks through the event system to a
// rich label and collects the ids it reports.
class TextEffectsTest : public WidgetsTest {
 protected:
  // A typewriter on a rich-text label (or a plain one).
  TypewriterEffect* MakeTypewriter(bool markup = true) {
    engine::SceneObject* o = MakeRect("Story", canvas->GetSceneObject(), 0, 0, 700, 400);
    engine::TextGraphic* text = nullptr;
    if (markup) {
      text = o->AddComponent<engine::RichTextLabel>();
    } else {
      text = o->AddComponent<engine::TextLabel>();
    }
    text->SetFont(engine::test::DejaVu());
    text->SetFontSize(20);
    label = text;
    return o->AddComponent<TypewriterEffect>();
  }
  // Steps frames of `dt` until the reveal ends (at most `limit` frames),
  // recording the label's text after each.
  std::vector<std::string> Frames(TypewriterEffect* typewriter, double dt, int limit = 200) {
    std::vector<std::string> texts;
    // The active check comes before the step, so the last recorded text belongs to the frame that
    // ended the reveal. Reaching the limit reports no failure here; callers notice it through the
    // texts or isActive().
    for (int i = 0; i < limit && typewriter->isActive(); ++i) {
      world.Step(dt);
      texts.push_back(label->GetText());
    }
    return texts;
  }

  // Points at the label of the latest MakeTypewriter call and is null before it. The label belongs
  // to its scene object, so destroying that object leaves this pointer stale until the next call.
  engine::TextGraphic* label = nullptr;
};

TEST_F(TextEffectsTest, ColourPairRevealsWithoutHalfTags) {
  auto* typewriter = MakeTypewriter();
  int done = 0;
  // At 4 characters per second a 0.25 s frame brings one character, so the six visible characters
  // take six frames. The text has no space, so the 1 s pause after spaces plays no part.
  typewriter->WordByWord("ab<color=#ff0000ff>cde</color>f", 4, 1.0f, [&] { ++done; });
  std::vector<std::string> texts = Frames(typewriter, 0.25);
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], "a");
  EXPECT_EQ(texts[1], "ab");
  // The closing tag arrives together with the first coloured character, which keeps the pair
  // balanced on each partial text.
  EXPECT_EQ(texts[2], "ab<color=#ff0000ff>c</color>");
  EXPECT_EQ(texts[3], "ab<color=#ff0000ff>cd</color>");
  EXPECT_EQ(texts[5], "ab<color=#ff0000ff>cde</color>f");
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(typewriter->IsComplete());
}

TEST_F(TextEffectsTest, VisibleCharactersFrameByFrameOnNestedMarkup) {
  // The inner pair <b>c</b> is the only complete pair: the colour tags stay
  // in the stepped sequence, the opening one skipped in one step.
  auto* typewriter = MakeTypewriter();
  // One step per frame: "a", then the 17-character opening tag together with "b", then "c" and
  // "d", the eight characters of the closing tag one by one, and "e". That makes 1 + 1 + 2 + 8 + 1
  // = 13 frames.
  typewriter->WordByWord("a<color=#112233ff>b<b>c</b>d</color>e", 4, 0.0f, nullptr);
  std::vector<int> visible;
  while (typewriter->isActive()) {
    world.Step(0.25);
    visible.push_back(label->CharacterCount());
  }
  // The written text has 37 characters; the tags of the inner pair, 3 + 4 = 7, are not part of the
  // stepped sequence, which leaves 30.
  EXPECT_EQ(typewriter->FullText().size(), 30u);
  // An unfinished closing tag counts as visible text, so the count climbs from 4 to 11 while
  // "</color" builds up. The ">" completes the tag, the label hides it and the count falls back to
  // 4 before "e" makes it 5.
  EXPECT_EQ(visible, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 4, 5}));
  EXPECT_EQ(label->GetText(), "a<color=#112233ff>b<b>c</b>d</color>e");
}

TEST_F(TextEffectsTest, PlainLabelsAndTextsWithoutPairsStepThroughEveryCharacter) {
  for (bool markup : {false, true}) {
    SCOPED_TRACE(markup);
    // The lookup relies on the name given in MakeTypewriter. The object of the previous round is
    // removed at once, so a single Story exists at a time; the first round finds none.
    if (engine::SceneObject* old = world.FindObject("Canvas/Story")) world.DestroyImmediate(old);
    auto* typewriter = MakeTypewriter(markup);
    typewriter->WordByWord("x<b>y", 4, 0.0f, nullptr);
    std::vector<std::string> texts = Frames(typewriter, 0.25);
    EXPECT_EQ(texts, (std::vector<std::string>{"x", "x<", "x<b", "x<b>", "x<b>y"}));
  }
}

TEST_F(TextEffectsTest, BrokenMarkupEndsAsWrittenWithoutACrash) {
  struct Case {
    const char* text;
    int visibleAtEnd;  // characters the rich label finally shows
  };
  const Case cases[] = {
      {"<foo>odd</foo> tag", 18},         // unknown tags stay text
      {"open <b>bold", 9},                // unclosed: bold to the end
      {"<link=\"x\">no end", 6},          // a link without an end
      {"a < b > c", 9},                   // lone brackets
      {"ends in <color=#ff0000ff>", 8},   // a colour tag at the very end
      {"</color>x", 1},                   // a closing tag first
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (engine::SceneObject* old = world.FindObject("Canvas/Story")) world.DestroyImmediate(old);
    auto* typewriter = MakeTypewriter();
    int done = 0;
    // The longest text has 25 characters, so even one character per frame would end well within
    // the 200 frames that Frames allows. The empty text must also run its callback once.
    typewriter->WordByWord(c.text, 50, 0.0f, [&] { ++done; });
    Frames(typewriter, 0.1);
    EXPECT_FALSE(typewriter->isActive());
    EXPECT_EQ(done, 1);
    // The label ends with the source text unchanged, broken tags included; what the label makes of
    // them shows in the character count alone.
    EXPECT_EQ(label->GetText(), c.text);
    EXPECT_EQ(label->CharacterCount(), c.visibleAtEnd);
  }
}

TEST_F(TextEffectsTest, RateModeTiming) {
  auto* typewriter = MakeTypewriter(false);
  // Speed 0 counts as 1 character per second.
  typewriter->WordByWord("abc", 0, 0.0f, nullptr);
  // The first character comes on the first frame without a wait, and each later one a full second,
  // or two frames, after the one before: frames 1, 3 and 5.
  std::vector<std::string> texts = Frames(typewriter, 0.5);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "a", "ab", "ab", "abc"}));
  EXPECT_EQ(typewriter->CharsPerSecond(), 1);

  // 20 per second with 1 s after a space: the next character 1.05 s later.
  typewriter->WordByWord("a b", 20, 1.0f, nullptr);
  world.Step(0.01);
  // The clock is read after one step because that step already shows "a"; the later delays count
  // from there.
  const double start = world.GetTime().UnscaledTime();
  double shownB = 0;
  while (typewriter->isActive()) {
    world.Step(0.01);
    // The zero check keeps the first time "b" is seen, as the text stays the same on later frames.
    // The tolerance below is one 0.01 s frame plus rounding.
    if (shownB == 0 && label->GetText() == "a b") shownB = world.GetTime().UnscaledTime();
  }
  // "a" at start, " " at +0.05, "b" at +0.05 + 1.05.
  EXPECT_NEAR(shownB - start, 1.1, 0.011);
}

TEST_F(TextEffectsTest, TimedModeSpreadsTheTextAndHoldsTheEnd) {
  auto* typewriter = MakeTypewriter();
  double finishedAt = 0;
  // Ten characters over 5 s give 0.5 s per character. Frame times of 0.25 s are exact in binary
  // and add up without rounding, which is why the end time can be compared so strictly.
  typewriter->WordByWordToTime("0123456789", 5.0f, 2.0f, [&] { finishedAt = world.GetTime().UnscaledTime(); });
  std::vector<std::string> texts = Frames(typewriter, 0.25, 100);
  // One character every 0.5 s: on frames 1, 3, 5, ... (0.25 s each).
  for (std::size_t f = 0; f < 19; ++f) EXPECT_EQ(texts[f].size(), f / 2 + 1) << "frame " << f;
  // The last character at 4.75 s, the end 2 s later.
  EXPECT_DOUBLE_EQ(finishedAt, 6.75);
}

TEST_F(TextEffectsTest, AStartDuringARevealFinishesTheOldOneFirst) {
  auto* typewriter = MakeTypewriter();
  int first = 0, second = 0, finished = 0;
  // Listeners on this event stay for later reveals, while the callback passed to WordByWord is
  // replaced by the next start. Hence finished counts both reveals and first stays 0.
  typewriter->OnFinished().AddListener([&] { ++finished; });
  typewriter->WordByWord("old text", 4, 0.0f, [&] { ++first; });
  world.Step(0.25);
  typewriter->WordByWord("new", 4, 0.0f, [&] { ++second; });
  EXPECT_EQ(label->GetText(), "old text");  // shown whole
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);  // the stored callback was already the new one
  Frames(typewriter, 0.25);
  EXPECT_EQ(label->GetText(), "new");
  // The new callback has run twice: once when the second start completed the old text, and once at
  // the end of its own reveal.
  EXPECT_EQ(second, 2);
  EXPECT_EQ(finished, 2);
}

TEST_F(TextEffectsTest, QuickShowShowByWordClearAndDisable) {
  auto* typewriter = MakeTypewriter();
  int done = 0;
  typewriter->WordByWord("<color=#ff0000ff>red</color> and more", 4, 0.0f, [&] { ++done; });
  world.Step(0.25);
  // Ending early counts as a normal end: the whole text appears and the callback runs within this
  // call, without another frame.
  typewriter->QuickShow();
  EXPECT_EQ(label->GetText(), "<color=#ff0000ff>red</color> and more");
  EXPECT_EQ(done, 1);
  typewriter->QuickShow();  // nothing runs: nothing happens
  EXPECT_EQ(done, 1);

  typewriter->ShowByWord("at once");
  EXPECT_EQ(label->GetText(), "at once");
  EXPECT_EQ(done, 1);  // no callback

  typewriter->WordByWord("cleared", 4, 0.0f, [&] { ++done; });
  world.Step(0.25);
  typewriter->ClearContent();
  // Twelve frames would be enough to reveal all seven letters, so an empty label proves that the
  // reveal was dropped and not merely paused.
  RunFor(3, 0.25);
  EXPECT_EQ(label->GetText(), "");
  EXPECT_FALSE(typewriter->isActive());
  EXPECT_EQ(done, 1);

  typewriter->WordByWord("stopped", 4, 0.0f, [&] { ++done; });
  world.Step(0.25);
  typewriter->SetEnabled(false);  // stops silently and forgets the callback
  typewriter->SetEnabled(true);
  RunFor(3, 0.25);
  // Disabling keeps the partial text, unlike ClearContent, and enabling again does not resume the
  // reveal.
  EXPECT_EQ(label->GetText(), "s");
  EXPECT_EQ(done, 1);
}

TEST_F(TextEffectsTest, MultiByteCharactersAreStepsOfTheirOwn) {
  auto* typewriter = MakeTypewriter();
  typewriter->WordByWord("家<color=#ff0000ff>庭</color>", 4, 0.0f, nullptr);
  std::vector<std::string> texts = Frames(typewriter, 0.25);
  // Steps follow code points, not bytes: each of these characters takes three bytes in UTF-8, and
  // a step per byte would put broken sequences on the label. The second frame adds the whole
  // colour pair at once.
  EXPECT_EQ(texts, (std::vector<std::string>{"家", "家<color=#ff0000ff>庭</color>"}));
}

TEST_F(TextEffectsTest, HexDigitsAndColourTagSkipping) {
  EXPECT_EQ(TypewriterEffect::HexToDecimal(U'7'), 7);
  EXPECT_EQ(TypewriterEffect::HexToDecimal(U'b'), 11);
  EXPECT_EQ(TypewriterEffect::HexToDecimal(U'F'), 15);
  // A character that is no hex digit gives 15, the same as F, so the result cannot be used to
  // detect bad input.
  EXPECT_EQ(TypewriterEffect::HexToDecimal(U'z'), 15);
  std::u32string text = U"x<color=#00ff00ff>y</color>";
  std::int32_t offset = 1;
  EXPECT_TRUE(TypewriterEffect::ParseSymbol(text, offset));
  // The tag starts at index 1 and is 17 characters long, so the offset lands on the "y" at 18.
  EXPECT_EQ(offset, 18);
  offset = 19;  // "</color>": a closing tag is not skipped
  EXPECT_FALSE(TypewriterEffect::ParseSymbol(text, offset));
  std::u32string shortTag = U"<color=#fff>abcdef";  // not 17 characters
  offset = 0;
  // The text itself is long enough, with 18 characters, but index 16 holds "e" where the tag would
  // need its ">". A failed match leaves the offset where it was.
  EXPECT_FALSE(TypewriterEffect::ParseSymbol(shortTag, offset));
  EXPECT_EQ(offset, 0);
}

// Random characters.

class RandomCharTest : public WidgetsTest {
 protected:
  RandomCharAnimation* MakeAnimation(int slotCount) {
    engine::SceneObject* row = MakeRect("Row", canvas->GetSceneObject(), 0, 0, 500, 50);
    auto* animation = row->AddComponent<RandomCharAnimation>();
    for (int i = 0; i < slotCount; ++i) {
      engine::SceneObject* slot = MakeRect("Slot" + std::to_string(i), row, i * 50.0f, 0, 50, 50);
      slots.push_back(slot->AddComponent<engine::RichTextLabel>());
      // The animation gets weak references in the same order as slots, so slots[i] shows character
      // i of the result. Calling this twice in a test would mix the slots of two rows.
      animation->richTextUGUIs.push_back(engine::WeakFrom(slots.back()));
    }
    return animation;
  }
  std::vector<engine::RichTextLabel*> slots;
};

TEST_F(RandomCharTest, OneSlotRunsThroughTheWholePoolBeforeRepeating) {
  auto* animation = MakeAnimation(1);
  animation->StartPlay("Z", 0.0f, nullptr);
  // The text present right after StartPlay counts as the first of the 62, so 61 steps follow. A
  // set of the same size means that no text came twice.
  std::vector<std::string> shown{slots[0]->GetText()};
  while (shown.size() < 62) {
    world.Step(0.01);  // interval 0: a change every frame
    shown.push_back(slots[0]->GetText());
  }
  std::set<std::string> distinct(shown.begin(), shown.end());
  EXPECT_EQ(distinct.size(), 62u);
}

TEST_F(RandomCharTest, ChangesComeOnTheFirstFrameAtTheInterval) {
  auto* animation = MakeAnimation(2);
  animation->StartPlay("ok", 0.25f, nullptr);
  int changes = 0;
  // Joining both labels counts a frame as one change, whichever slots changed in it. The 0.125 s
  // steps are exact in binary, so two of them meet the 0.25 s interval without rounding.
  std::string before = slots[0]->GetText() + slots[1]->GetText();
  for (int f = 0; f < 12; ++f) {
    world.Step(0.125);
    std::string now = slots[0]->GetText() + slots[1]->GetText();
    if (now != before) ++changes;
    before = now;
  }
  // Two frames count 0.25 s, the third changes (and does not count): every third frame.
  EXPECT_EQ(changes, 4);
}

TEST_F(RandomCharTest, FinishShowsTheResultAndCallsBackOnce) {
  auto* animation = MakeAnimation(5);
  int done = 0;
  animation->StartPlay("家ab", 0.1f, [&] { ++done; });
  RunFor(0.5);
  // Finish ends the roll at once. The second call finds nothing running and must not repeat the
  // callback.
  animation->Finish();
  animation->Finish();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(slots[0]->GetText(), "家");
  EXPECT_EQ(slots[2]->GetText(), "b");
  // The result has three characters for five slots; the slots left over are emptied instead of
  // keeping their last random character.
  EXPECT_EQ(slots[3]->GetText(), "");
  EXPECT_EQ(slots[4]->GetText(), "");
  EXPECT_FALSE(animation->IsActive());
  RunFor(0.5);
  EXPECT_EQ(slots[1]->GetText(), "a");  // stays
}

TEST_F(RandomCharTest, WithoutAPoolNothingStarts) {
  engine::SceneObject* row = MakeRect("Row", canvas->GetSceneObject(), 0, 0, 500, 50);
  row->SetActive(false);  // the pool is read when the component wakes
  auto* animation = row->AddComponent<RandomCharAnimation>();
  animation->randomCharPool.clear();
  row->SetActive(true);
  int done = 0;
  animation->StartPlay("x", 0.1f, [&] { ++done; });
  EXPECT_FALSE(animation->IsActive());
  // The refused start leaves nothing to finish, so its callback does not run here either.
  animation->Finish();
  EXPECT_EQ(done, 0);
}

TEST_F(RandomCharTest, SamplesArePermutations) {
  RandomFromListSample sample(10, 4);
  EXPECT_EQ(sample.SourceCount(), 10);
  EXPECT_EQ(sample.ResultCount(), 4);
  for (int i = 0; i < 5; ++i) {
    // The list holds all ten source indices and not just ResultCount of them. Ten distinct values
    // from 0 to 9 can only be a permutation, and asking the same sample again must give one each
    // time.
    std::vector<std::int32_t> items = sample.RandomItem();
    ASSERT_EQ(items.size(), 10u);
    std::set<std::int32_t> distinct(items.begin(), items.end());
    EXPECT_EQ(distinct.size(), 10u);
    EXPECT_EQ(*distinct.begin(), 0);
    EXPECT_EQ(*distinct.rbegin(), 9);
  }
}

// Link taps.

TEST_F(WidgetsTest, LinkTapsReportTheLinkIdAndTapsBesideReportNothing) {
  engine::SceneObject* o = MakeRect("Text", canvas->GetSceneObject(), 0, 0, 700, 100);
  auto* text = o->AddComponent<engine::RichTextLabel>();
  text->SetFont(engine::test::DejaVu());
  text->SetText("Go to <link=\"shop\">Shop</link> now");
  auto* links = o->AddComponent<OnClickRichText>();
  std::vector<std::string> ids;
  links->OnValueChanged().AddListener([&](const std::string& id) { ids.push_back(id); });
  const engine::TextLayout& layout = text->GetTextInfo();
  auto centreOf = [&](int index) {
    const engine::CharacterInfo& c = layout.characters[static_cast<std::size_t>(index)];
    // The middle of the glyph box in the label's local space; xAdvance is used as the position of
    // the right edge, not as a width.
    glm::vec3 local{(c.origin + c.xAdvance) / 2, (c.ascender + c.descender) / 2, 0};
    return glm::vec2(o->GetTransform()->LocalToWorldPoint(local));
  };
  // Indices count visible characters and leave out the link tags: "Go to " takes 0 to 5, so "S" is
  // 6 and "h" is 7.
  events->Click(centreOf(7));  // the "h" of Shop
  events->Click(centreOf(1));  // the "o" of Go
  events->Click({650, 50});    // past the text
  EXPECT_EQ(ids, (std::vector<std::string>{"shop"}));
}

}  // namespace
}  // namespace Brackenly::UI::test
