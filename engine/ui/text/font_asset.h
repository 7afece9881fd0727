// Font assets: the faces a text label draws with (regular, optional bold
// and italic files) and the label defaults of the font.
#pragma once

#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/ui/text/font_face.h"

namespace engine {

enum class FontStyle { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

// A face chosen for a style; what the face lacks is synthesised by layout
// (wider advance for bold, sheared quads for italic).
struct StyledFace {
  FontFace* face = nullptr;
  bool syntheticBold = false;
  bool syntheticItalic = false;
};

class FontAsset : public Asset {
 public:
  struct Faces {
    std::shared_ptr<FontFace> regular;  // required
    std::shared_ptr<FontFace> bold;
    std::shared_ptr<FontFace> italic;
    std::shared_ptr<FontFace> boldItalic;
  };
  // Throws EngineException naming the asset without a regular face, or when
  // defaultSize or lineSpacing is not > 0.
  FontAsset(std::string name, Faces faces, float defaultSize = 36.0f, float lineSpacing = 1.0f);
  const char* TypeName() const override { return "FontAsset"; }

  // Opens a font file from disk (tests, tools); throws EngineException.
  static std::shared_ptr<FontAsset> FromFile(std::string name, const std::string& regularPath,
                                             const std::string& boldPath = {}, float defaultSize = 36.0f,
                                             float lineSpacing = 1.0f);

  // The best face for a style: the exact one, else a regular or bold face
  // with the missing parts marked synthetic.
  StyledFace Face(FontStyle style) const;
  const Faces& AllFaces() const { return m_Faces; }
  // Font size used by labels whose own size is 0.
  float DefaultSize() const { return m_DefaultSize; }
  // Factor on the faces' line height.
  float LineSpacing() const { return m_LineSpacing; }

 private:
  Faces m_Faces;
  float m_DefaultSize;
  float m_LineSpacing;
};

// Reads a whole file; throws EngineException naming the path.
std::shared_ptr<const std::string> ReadFontFile(const std::string& path);

}  // namespace engine
