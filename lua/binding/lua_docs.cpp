// Markdown API list generated from the registrations.
#include "lua/binding/lua_docs.h"

namespace lua {
namespace {

std::string Usage(const ClassInfo& cls, const MemberDoc& m) {
  if (m.kind == "method") return "obj:" + m.name + m.signature;
  if (m.kind == "function") return cls.name + "." + m.name + m.signature;
  if (m.kind == "property") return "obj." + m.name + ": " + m.signature;
  return cls.name + "." + m.name + ": " + m.signature;
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '|') out += "\\|"; else out += c;
  }
  return out;
}

}  // namespace

void WriteApiMarkdown(const Bindings& bindings, std::ostream& out) {
  out << "# Lua API\n\nGenerated from the host's registrations.\n";
  for (const auto& cls : bindings.Classes()) {
    out << "\n## " << cls->qualified << "\n\n";
    if (cls->base) out << "Base class: `" << cls->base->qualified << "`.\n\n";
    if (cls->destroyable) out << "Destroyable: using a destroyed instance raises an error; test with `Engine.IsValid`.\n\n";
    if (cls->members.empty()) {
      out << "No members.\n";
      continue;
    }
    out << "| member | kind | usage |\n|---|---|---|\n";
    for (const MemberDoc& m : cls->members) {
      std::string kind = m.kind;
      if (m.kind.find("property") != std::string::npos) kind += m.writable ? " (read/write)" : " (read-only)";
      out << "| `" << m.name << "` | " << kind << " | `" << Escape(Usage(*cls, m)) << "` |\n";
    }
  }
  for (const EnumInfo& e : bindings.Enums()) {
    out << "\n## " << e.qualified << " (enumeration)\n\n| name | value |\n|---|---|\n";
    for (const auto& [name, value] : e.values) out << "| `" << name << "` | " << value << " |\n";
  }
}

}  // namespace lua
