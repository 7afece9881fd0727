// Dropdowns: a list of options (text and optional sprite), one selected,
// shown through a caption label and caption image.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

struct DropdownOption {
  std::string text;
  std::shared_ptr<Sprite> image;
};

class RichTextDropdown : public Selectable {
 public:
  const char* TypeName() const override { return "RichTextDropdown"; }
  static ComponentTypeInfo TypeInfo();

  const std::vector<DropdownOption>& Options() const { return m_Options; }
  // Appends options in order; the selection stays, the caption refreshes.
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<DropdownOption>& options);
  // Removes every option; the value becomes 0 and the caption empties.
  void ClearOptions();

  // Index of the selected option (0 with no options).
  int Value() const { return m_Value; }
  // Clamped to the options; refreshes the caption and notifies
  // onValueChanged when the index changed. Nothing with no options.
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }
  // Shows the selected option in the caption label and image (image
  // disabled when the option has no sprite; both cleared with no options).
  void RefreshShownValue();

  void SetCaptionText(RichTextLabel* label) { m_CaptionText = WeakFrom(label); RefreshShownValue(); }
  void SetCaptionImage(Image* image) { m_CaptionImage = WeakFrom(image); RefreshShownValue(); }

  UiEvent<int>& OnValueChanged() { return m_OnValueChanged; }

 protected:
  void Awake() override;

 private:
  void Set(int value, bool notify);

  std::vector<DropdownOption> m_Options;
  int m_Value = 0;
  std::weak_ptr<RichTextLabel> m_CaptionText;
  std::weak_ptr<Image> m_CaptionImage;
  UiEvent<int> m_OnValueChanged;
};

}  // namespace engine
