// UIUtility's rich-text functions: character corners and the line table of
// a laid-out RichTextLabel.
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rich_text_label.h"
#include "game/utility/ui_utility.h"

namespace Brackenly {
namespace {

// Left unscoped so that the values can serve as case labels for the plain integer orientation.
enum Corner : std::int32_t { kTopRight = 2, kBottomLeft = 3, kBottomRight = 4 };  // anything else: top-left

}  // namespace

// Checks the transform, the child found at the path and its scene object in turn, so a failure at
// any stage gives null. The overloads that take a path rely on this and leave the null case to
// their label versions.
engine::RichTextLabel* UIUtility::FindRichText(engine::Transform* transform, std::string_view path) {
  if (transform == nullptr || !transform->IsAlive()) return nullptr;
  engine::Transform* child = transform->Find(path);
  if (child == nullptr || child->GetSceneObject() == nullptr) return nullptr;
  return child->GetSceneObject()->GetComponent<engine::RichTextLabel>();
}

glm::vec3 UIUtility::GetLocalPositionAtRichText(engine::Transform* transform, std::string_view textPath,
                                                std::int32_t charIndex, std::int32_t orientation) {
  return GetLocalPositionAtRichText(FindRichText(transform, textPath), charIndex, orientation);
}

glm::vec3 UIUtility::GetLocalPositionAtRichText(engine::RichTextLabel* label, std::int32_t charIndex,
                                                std::int32_t orientation) {
  if (label == nullptr || !label->IsAlive()) return glm::vec3(0.0f);
  const engine::TextLayout& layout = label->GetTextInfo();
  // Positions count from 1, so 0 and count + 1 both give the zero vector. The check must precede
  // the subtraction and cast below, because charIndex 0 would otherwise become a huge index.
  if (charIndex < 1 || charIndex > layout.CharacterCount()) return glm::vec3(0.0f);
  const engine::CharacterInfo& c = layout.characters[static_cast<std::size_t>(charIndex - 1)];
  // Starting with the top-left corner lets the default case leave it as it is for any other
  // orientation.
  glm::vec2 corner = c.topLeft;
  switch (orientation) {
    case kTopRight: corner = c.topRight; break;
    case kBottomLeft: corner = c.bottomLeft; break;
    case kBottomRight: corner = c.bottomRight; break;
    default: break;
  }
  // The layout corners are two-dimensional, so z is 0.
  return glm::vec3(corner, 0.0f);
}

void UIUtility::GetRichTextLineInfo(engine::Transform* transform, std::string_view textPath,
                                    std::optional<std::vector<std::int32_t>>& endIndex) {
  GetRichTextLineInfo(FindRichText(transform, textPath), endIndex);
}

void UIUtility::GetRichTextLineInfo(engine::RichTextLabel* label, std::optional<std::vector<std::int32_t>>& endIndex) {
  // Cleared before any check, so an early return never leaves the caller with the ends from a
  // previous call.
  endIndex.reset();
  if (label == nullptr || !label->IsAlive()) return;
  const engine::TextLayout& layout = label->GetTextInfo();
  // A layout without lines also leaves endIndex empty; when it holds a vector, that vector has at
  // least one entry.
  if (layout.lines.empty()) return;
  // This refers to the vector inside endIndex, so the ends are written straight into the caller's
  // result.
  std::vector<std::int32_t>& ends = endIndex.emplace();
  // Two lines of 5 and 3 characters starting at 0 and 5 give the ends 5 and 8.
  ends.reserve(layout.lines.size());
  // Index of the line's last character + 1, i.e. the characters up to its end.
  for (const engine::LineInfo& line : layout.lines) ends.push_back(line.firstCharacterIndex + line.characterCount);
}

std::int32_t UIUtility::GetRichTextLineNumber(engine::Transform* trans, std::string_view textPath) {
  if (trans == nullptr || textPath.empty()) return 1;
  engine::RichTextLabel* label = FindRichText(trans, textPath);
  // Missing labels and empty texts count as one line, answered without asking for the layout.
  if (label == nullptr || label->GetText().empty()) return 1;
  return static_cast<std::int32_t>(label->GetTextInfo().lines.size());
}

}  // namespace Brackenly
