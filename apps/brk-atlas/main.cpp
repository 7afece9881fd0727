// brk-atlas: packs a folder of PNG images into one atlas texture and the
// sprite table naming each image's rectangle (sprite name = file name
// without ".png").
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "apps/brk-atlas/atlas_packer.h"
#include "engine/core/exception.h"
#include "engine/render/texture_decoders.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so the PNG bytes arrive unchanged. An empty file gives an empty string, which is
// left to the decoder to judge.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read '" + path.string() + "'");
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int Pack(const fs::path& folder, const fs::path& outDir, const std::string& name, const std::string& assetDir,
         int maxWidth, int padding, float pixelsPerUnit) {
  if (!fs::is_directory(folder)) throw std::runtime_error("'" + folder.string() + "' is not a folder");
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Only files directly in the folder count, and the extension match is case-sensitive: "ok.png"
    // is taken, "ok.PNG" is skipped.
    if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
  }
  // Directory iteration has no defined order, so sorting hands the images to the packer in the
  // same order on each run.
  std::sort(files.begin(), files.end());
  if (files.empty()) throw std::runtime_error("no .png images in '" + folder.string() + "'");
  std::vector<std::pair<std::string, std::shared_ptr<engine::Texture2D>>> images;
  for (const fs::path& file : files) {
    try {
      // The stem drops just the last extension, so "icons/a.b.png" becomes the sprite "a.b".
      images.emplace_back(file.stem().string(), engine::DecodePngTexture(file.string(), ReadAll(file)));
    } catch (const engine::EngineException& e) {
      throw std::runtime_error("bad image '" + file.string() + "': " + e.what());
    }
  }
  brk_atlas::PackedAtlas atlas = brk_atlas::Pack(images, maxWidth, padding);
  // Comes after decoding and packing, so a bad image or a failed pack throws before any output
  // folder exists.
  fs::create_directories(outDir);
  const fs::path png = outDir / (name + ".png");
  const fs::path table = outDir / (name + "_scriptable.asset");
  engine::SavePngTexture(*atlas.texture, png.string());
  std::ofstream out(table, std::ios::binary);
  // The table refers to the texture by its place in the asset tree, not by where it was just
  // written. With the default folder and the name "Icons" that is
  // "Assets/GameMain/Texture/UITextures/Atlas/Icons.png", whatever outDir is.
  out << brk_atlas::SpriteTableJson(atlas, assetDir + "/" + name + ".png", pixelsPerUnit);
  // A stream that failed to open stays failed through the insertion, so an open failure surfaces
  // here too.
  if (!out) throw std::runtime_error("cannot write '" + table.string() + "'");
  std::cout << "Packed " << atlas.sprites.size() << " images into " << png.string() << " ("
            << atlas.texture->Width() << "x" << atlas.texture->Height() << ") and " << table.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"brk-atlas: packs PNG images into a sprite atlas and its sprite table"};
  app.require_subcommand(1);
  auto* pack = app.add_subcommand("pack", "pack every .png of a folder");
  // The defaults must be set before the options are added, since capture_default_str copies the
  // current value into the help text.
  std::string folder, outDir, name, assetDir = "Assets/GameMain/Texture/UITextures/Atlas";
  int maxWidth = 2048, padding = 2;
  float ppu = 100.0f;
  pack->add_option("folder", folder, "folder of .png images")->required();
  pack->add_option("out", outDir, "folder for <name>.png and <name>_scriptable.asset")->required();
  pack->add_option("--name", name, "atlas name")->required();
  pack->add_option("--asset-dir", assetDir, "asset folder the texture will live in")->capture_default_str();
  pack->add_option("--max-width", maxWidth, "widest the atlas may be, in pixels")->capture_default_str()->check(CLI::Range(1, 16384));
  pack->add_option("--padding", padding, "transparent pixels between images")->capture_default_str()->check(CLI::Range(0, 64));
  pack->add_option("--pixels-per-unit", ppu, "pixels per unit of every sprite")->capture_default_str();
  // Returns from main on a parse error or a help request, so Pack sees only values that passed the
  // range checks.
  CLI11_PARSE(app, argc, argv);
  try {
    return Pack(folder, outDir, name, assetDir, maxWidth, padding, ppu);
  } catch (const std::exception& e) {
    std::cerr << "brk-atlas: " << e.what() << "\n";
    return 1;
  }
}
