// brk-pack: an asset folder -> packs and a version list; Ed25519 keys.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <CLI/CLI.hpp>

#include "apps/brk-pack/pack_builder.h"
#include "framework/resource/version_list.h"

namespace {

// Returns the file's bytes unchanged, for signing in "build" and for deriving the public key in
// "pubkey". A file that can not be opened throws, which main turns into a message and exit code 1.
std::string ReadKey(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Can not read the signing key '" + path + "'.");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"brk-pack: packs an asset folder and writes its version list (docs/formats/packs.md)."};
  // Exactly one of build, keygen and pubkey must be given; otherwise parsing fails and nothing
  // below runs.
  app.require_subcommand(1);

  // The options below write straight into these variables, so they must outlive the parse. Fields
  // whose option is not given keep the defaults of BuildOptions.
  brkpack::BuildOptions options;
  std::string manifest, keyFile;
  CLI::App* build = app.add_subcommand("build", "Pack an asset folder into an output folder.");
  build->add_option("--input", options.Input, "Asset folder")->required()->check(CLI::ExistingDirectory);
  build->add_option("--output", options.Output, "Output folder (created)")->required();
  build->add_option("--manifest", manifest, "Manifest JSON: packs, their groups and includes")->required()->check(CLI::ExistingFile);
  build->add_option("--key", keyFile, "Ed25519 private key (PEM) to sign the version list with")->check(CLI::ExistingFile);
  build->add_option("--game-version", options.GameVersion, "Application version the resources are for (e.g. 1.4.2)");
  build->add_option("--build", options.InternalGameVersion, "Internal game version (build number)");
  build->add_option("--resource-version", options.InternalResourceVersion, "Internal resource version");
  build->add_option("--update-url", options.GameUpdateUrl, "GameUpdateUrl written into version.json");
  bool quiet = false;
  build->add_flag("--quiet", quiet, "No progress lines");

  std::string privateOut;
  CLI::App* keygen = app.add_subcommand("keygen", "Make an Ed25519 key pair; prints the public key (hex).");
  keygen->add_option("--private", privateOut, "File for the private key (PEM, mode 0600)")->required();

  std::string pubIn;
  CLI::App* pubkey = app.add_subcommand("pubkey", "Print the public key (hex) of a private key file.");
  pubkey->add_option("--key", pubIn, "Private key (PEM)")->required()->check(CLI::ExistingFile);

  CLI11_PARSE(app, argc, argv);
  try {
    // A subcommand converts to true when it was the one given on the command line.
    if (*build) {
      options.Packs = brkpack::ReadManifest(manifest);
      // Without --key the PEM stays empty, which BuildPacks takes as a request for an unsigned
      // list.
      if (!keyFile.empty()) options.PrivateKeyPem = ReadKey(keyFile);
      // Progress goes to stderr. With --quiet the function stays empty, and BuildPacks tests for
      // that before calling it.
      if (!quiet) options.Progress = [](const std::string& line) { std::cerr << line << "\n"; };
      brkpack::BuildPacks(options);
    } else if (*keygen) {
      auto [pem, publicHex] = framework::GenerateSigningKey();
      // The mask counts at the moment a file is created, so it is set before the open: 0666
      // without the 077 bits leaves 0600. The old mask is put back straight after, since it
      // belongs to the whole process.
      const mode_t old = umask(077);  // the private key is readable by its owner only
      std::ofstream out(privateOut, std::ios::binary | std::ios::trunc);
      umask(old);
      out << pem;
      if (!out) throw std::runtime_error("Can not write '" + privateOut + "'.");
      std::cout << publicHex << "\n";
    } else if (*pubkey) {
      std::cout << framework::PublicKeyHexOfPrivatePem(ReadKey(pubIn)) << "\n";
    }
  } catch (const std::exception& error) {
    std::cerr << "brk-pack: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
