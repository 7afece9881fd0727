// Checks of the runner's command-line values, each with a message that says
// what is wrong and what would be right.
#pragma once

#include <initializer_list>
#include <string>

#include <CLI/CLI.hpp>

namespace runner {

CLI::Validator ExistingFolder();
CLI::Validator ExistingRegularFile();
// A folder, or a path where one can be created.
CLI::Validator FolderOrMissing();
// A whole number of at least `minimum`.
CLI::Validator WholeNumberFrom(long long minimum);
// A frame time in seconds: above 0, at most 10.
CLI::Validator FrameTime();
// A picture size "WIDTHxHEIGHT", each 1..8192.
CLI::Validator PictureSize();
// Reads a size that PictureSize accepted.
bool ParsePictureSize(const std::string& value, int& width, int& height);
// A name of the language enumeration, exact case.
CLI::Validator LanguageName();
CLI::Validator OneOf(std::initializer_list<const char*> values);
// "run, new" for the subcommands of `app`.
std::string SubcommandList(const CLI::App& app);
bool HasSubcommand(const CLI::App& app, const std::string& name);

}  // namespace runner
