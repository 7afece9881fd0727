/*
 * Holds the checked faces and defaults of a font and picks the face to draw a style with, flagging
 * what has to be synthesised. FromFile reads and opens the files first and then runs the
 * constructor's checks. Those guarantee a regular face, which Face relies on as its last resort.
 */
#include "engine/ui/text/font_asset.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {

FontAsset::FontAsset(std::string name, Faces faces, float defaultSize, float lineSpacing)
    : Asset(std::move(name)), m_Faces(std::move(faces)), m_DefaultSize(defaultSize), m_LineSpacing(lineSpacing) {
  // The messages use GetName() because `name` has already been moved into the base class.
  if (!m_Faces.regular) throw EngineException(fmt::format("Font asset '{}' has no regular face.", GetName()));
  // Written as !(x > 0) so that NaN, for which x > 0 is false, is refused as well.
  if (!(defaultSize > 0) || !std::isfinite(defaultSize) || defaultSize > FontFace::MaxPixelSize()) {
    throw EngineException(fmt::format("Invalid size {} of font asset '{}'; expected 0 < size <= {}.", defaultSize,
                                      GetName(), FontFace::MaxPixelSize()));
  }
  if (!(lineSpacing > 0) || !std::isfinite(lineSpacing) || lineSpacing > 100) {
    throw EngineException(
        fmt::format("Invalid lineSpacing {} of font asset '{}'; expected 0 < lineSpacing <= 100.", lineSpacing, GetName()));
  }
}

std::shared_ptr<FontAsset> FontAsset::FromFile(std::string name, const std::string& regularPath,
                                               const std::string& boldPath, float defaultSize, float lineSpacing) {
  Faces faces;
  faces.regular = FontFace::FromBytes(regularPath, ReadFontFile(regularPath));
  // The italic slots stay empty here, so Face returns an upright face marked synthetic italic for
  // those styles.
  if (!boldPath.empty()) faces.bold = FontFace::FromBytes(boldPath, ReadFontFile(boldPath));
  return std::make_shared<FontAsset>(std::move(name), std::move(faces), defaultSize, lineSpacing);
}

StyledFace FontAsset::Face(FontStyle style) const {
  switch (style) {
    case FontStyle::Regular:
      return {m_Faces.regular.get(), false, false};
    case FontStyle::Bold:
      if (m_Faces.bold) return {m_Faces.bold.get(), false, false};
      return {m_Faces.regular.get(), true, false};
    case FontStyle::Italic:
      if (m_Faces.italic) return {m_Faces.italic.get(), false, false};
      return {m_Faces.regular.get(), false, true};
    case FontStyle::BoldItalic:
      // One real trait is kept where possible, bold before italic; with only a regular face both
      // flags are set.
      if (m_Faces.boldItalic) return {m_Faces.boldItalic.get(), false, false};
      if (m_Faces.bold) return {m_Faces.bold.get(), false, true};
      if (m_Faces.italic) return {m_Faces.italic.get(), true, false};
      return {m_Faces.regular.get(), true, true};
  }
  return {m_Faces.regular.get(), false, false};
}

std::shared_ptr<const std::string> ReadFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EngineException(fmt::format("Failed to read font file '{}': cannot open it.", path));
  std::ostringstream buffer;
  // An empty file is no error at this point: it gives an empty string.
  buffer << in.rdbuf();
  if (in.bad()) throw EngineException(fmt::format("Failed to read font file '{}': read error.", path));
  return std::make_shared<const std::string>(buffer.str());
}

}  // namespace engine
