// Loaded assets: what the resource manager hands out for an asset name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace engine {

// Base of every loaded asset; the object's name is the asset name.
class Asset : public Object {
 public:
  using Object::Object;
  const char* TypeName() const override { return "Asset"; }
  // A named part of this asset (a sprite of an atlas), for references
  // written "asset name#part"; null when it has no such part.
  virtual std::shared_ptr<Asset> SubAsset(std::string_view /*name*/) const { return nullptr; }
};

// An asset kept as its raw bytes (text assets, scripts, tables, dictionaries).
class BytesAsset : public Asset {
 public:
  BytesAsset(std::string name, std::string bytes) : Asset(std::move(name)), m_Bytes(std::move(bytes)) {}
  const char* TypeName() const override { return "BytesAsset"; }

  const std::string& Bytes() const { return m_Bytes; }
  std::string_view Text() const { return m_Bytes; }
  std::size_t Size() const { return m_Bytes.size(); }

 private:
  std::string m_Bytes;
};

}  // namespace engine
