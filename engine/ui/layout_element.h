// Layout elements: components that report the size they would like, read
// by content-size fitters.
#pragma once

namespace engine {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual float MinWidth() { return 0.0f; }
  virtual float MinHeight() { return 0.0f; }
  // Width the content takes without wrapping.
  virtual float PreferredWidth() = 0;
  // Height the content takes at the current width.
  virtual float PreferredHeight() = 0;
};

}  // namespace engine
