// Content-size fitters: size the rect to what its layout elements (labels,
// images) would like, per axis.
#pragma once

#include "engine/scene/component_types.h"

namespace engine {

enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

class ContentSizeFitter : public Component {
 public:
  const char* TypeName() const override { return "ContentSizeFitter"; }
  static ComponentTypeInfo TypeInfo();

  FitMode HorizontalFit() const { return m_HorizontalFit; }
  void SetHorizontalFit(FitMode mode) { m_HorizontalFit = mode; }
  FitMode VerticalFit() const { return m_VerticalFit; }
  void SetVerticalFit(FitMode mode) { m_VerticalFit = mode; }

  // Apply the fit of one axis now: the largest min or preferred size among
  // the object's running layout elements becomes the rect's size along the
  // current anchors. Unconstrained leaves the axis alone.
  void SetLayoutHorizontal();
  void SetLayoutVertical();

  // Fitters run before the frame is drawn: after every update.
  int ExecutionOrder() const override { return 1000; }

 protected:
  void LateUpdate() override;

 private:
  void Fit(int axis);

  FitMode m_HorizontalFit = FitMode::Unconstrained;
  FitMode m_VerticalFit = FitMode::Unconstrained;
};

}  // namespace engine
