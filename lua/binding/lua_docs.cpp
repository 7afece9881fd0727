// Markdown reference, editor annotations and the description check, all
// read from the registrations' records.
#include "lua/binding/lua_docs.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace lua {
namespace {

std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  std::string item;
  int depth = 0;
  for (char c : s) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(item);
      item.clear();
      continue;
    }
    if (c == ' ' && item.empty()) continue;
    item += c;
  }
  if (!item.empty()) out.push_back(item);
  return out;
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsLuaName(const std::string& s) {
  static const std::set<std::string> kKeywords = {
      "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
      "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};
  if (s.empty() || !IsIdentStart(s[0])) return false;
  if (!std::all_of(s.begin(), s.end(), IsIdentChar)) return false;
  return !kKeywords.count(s);
}

bool IsCallable(const MemberDoc& m) { return m.kind == "method" || m.kind == "function"; }

// A parameter as written in Doc(): "name" or "name: fun(...)".
struct Param {
  std::string name;
  std::string callback;  // "fun(a: integer)", or empty
};
Param SplitParam(const std::string& spec) {
  const size_t colon = spec.find(':');
  if (colon == std::string::npos) return Param{spec, ""};
  std::string name = spec.substr(0, colon);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string type = spec.substr(colon + 1);
  while (!type.empty() && type.front() == ' ') type.erase(type.begin());
  return Param{name, type};
}

bool IsFunctionType(const std::string& t) { return t == "function" || t == "function?"; }

// A property's type; one holding a script function is its "fun(...)" text.
std::string FieldType(const MemberDoc& m) {
  if (IsFunctionType(m.signature) && m.params.size() == 1 && m.params[0].rfind("fun(", 0) == 0) {
    return m.params[0] + (m.signature.back() == '?' ? "?" : "");
  }
  return m.signature;
}

// "game/ui/lua/wrap_x.cpp" from however the compiler spelled the path.
std::string ShortPath(const char* file) {
  if (!file) return "?";
  std::string path(file);
  size_t best = std::string::npos;
  for (const char* root : {"/game/", "/engine/", "/framework/", "/lua/", "/tests/", "/bench/", "/apps/", "/fuzz/"}) {
    best = std::min(best, path.find(root));
  }
  if (best != std::string::npos) return path.substr(best + 1);
  while (path.rfind("../", 0) == 0) path.erase(0, 3);
  return path;
}

std::string Where(const SourcePlace& p, const SourcePlace& fallback) {
  const SourcePlace& use = p.file ? p : fallback;
  return ShortPath(use.file) + ":" + std::to_string(use.line);
}

// An optional of an optional is still just "may be nil".
std::string CleanType(std::string t) {
  for (size_t at = t.find("??"); at != std::string::npos; at = t.find("??")) t.erase(at, 1);
  return t;
}

// Class names by their simple and qualified spellings.
class Names {
 public:
  explicit Names(const Bindings& b) {
    for (const auto& cls : b.Classes()) {
      m_Qualified.emplace(cls->name, cls->qualified);
      m_Qualified.emplace(cls->qualified, cls->qualified);
    }
  }
  const std::string* Qualified(const std::string& name) const {
    auto it = m_Qualified.find(name);
    return it == m_Qualified.end() ? nullptr : &it->second;
  }

  // Rewrites every class name in a type text: `link` gets the qualified name.
  template <class F>
  std::string MapNames(const std::string& text, F link) const {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      if (!IsIdentStart(text[i])) {
        out += text[i++];
        continue;
      }
      size_t j = i;
      while (j < text.size() &&
             (IsIdentChar(text[j]) || (text[j] == '.' && j + 1 < text.size() && IsIdentStart(text[j + 1]))))
        ++j;
      const std::string word = text.substr(i, j - i);
      const std::string* q = Qualified(word);
      out += q ? link(word, *q) : word;
      i = j;
    }
    return out;
  }

 private:
  std::map<std::string, std::string> m_Qualified;
};

// Engine.IsValid comes with every environment (lua_env.cpp).
constexpr const char* kIsValidSummary =
    "False for nil and for a destroyed host object, true for any other value; never raises.";

// ---- Markdown ----

std::string Anchor(const std::string& heading) {
  std::string a;
  for (char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
      a += static_cast<char>(std::tolower(c));
    else if (c == ' ')
      a += '-';
  }
  return a;
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '|') out += "\\|"; else out += c;
  }
  return out;
}

std::string MdType(const Names& names, const std::string& type) {
  if (type.empty()) return "";
  std::string t = type.rfind("fun(", 0) == 0 ? "function" + type.substr(3) : CleanType(type);
  return Escape(names.MapNames(
      t, [](const std::string& word, const std::string& q) { return "[" + word + "](#" + Anchor(q) + ")"; }));
}

std::string Usage(const ClassInfo& cls, const MemberDoc& m, const std::vector<std::string>& types) {
  std::string args;
  for (size_t i = 0; i < types.size(); ++i) {
    if (i) args += ", ";
    args += i < m.params.size() ? SplitParam(m.params[i]).name : "arg" + std::to_string(i + 1);
  }
  if (m.kind == "method") return "obj:" + m.name + "(" + args + ")";
  if (m.kind == "function") return cls.name + "." + m.name + "(" + args + ")";
  if (m.kind == "property") return "obj." + m.name;
  return cls.name + "." + m.name;
}

std::string Summary(const std::string& s) { return s.empty() ? "(no description)" : Escape(s); }

void WriteClassMarkdown(const Names& names, const ClassInfo& cls, std::ostream& out) {
  out << "\n## " << cls.qualified << "\n\n" << Summary(cls.summary) << "\n\n";
  if (cls.base) out << "Base class: [" << cls.base->qualified << "](#" << Anchor(cls.base->qualified) << ").\n\n";
  if (cls.destroyable)
    out << "Destroyable: using a destroyed instance raises an error; test with `Engine.IsValid`.\n\n";
  if (cls.members.empty()) {
    out << "No members of its own.\n";
    return;
  }
  bool any = false;
  for (const MemberDoc& m : cls.members) {
    if (IsCallable(m)) continue;
    if (!any) out << "| property | type | access | description |\n|---|---|---|---|\n";
    any = true;
    std::string access = m.kind == "value" ? "constant" : m.writable ? "read/write" : "read-only";
    if (m.kind == "static property") access += ", static";
    out << "| `" << Usage(cls, m, {}) << "` | " << MdType(names, FieldType(m)) << " | " << access << " | "
        << Summary(m.summary) << " |\n";
  }
  const bool properties = any;
  any = false;
  for (const MemberDoc& m : cls.members) {
    if (!IsCallable(m)) continue;
    if (!any) out << (properties ? "\n" : "") << "| call | parameters | returns | description |\n|---|---|---|---|\n";
    any = true;
    const SignatureTypes sig = ParseSignature(m.signature);
    std::string params;
    for (size_t i = 0; i < sig.params.size(); ++i) {
      const Param p = i < m.params.size() ? SplitParam(m.params[i]) : Param{"arg" + std::to_string(i + 1), ""};
      if (i) params += ", ";
      params += "`" + p.name + "`: " + MdType(names, p.callback.empty() ? sig.params[i] : p.callback);
      if (!p.callback.empty() && sig.params[i].back() == '?') params += " (optional)";
    }
    std::string results;
    for (size_t i = 0; i < sig.results.size(); ++i) results += (i ? ", " : "") + MdType(names, sig.results[i]);
    out << "| `" << Escape(Usage(cls, m, sig.params)) << "` | " << (params.empty() ? "none" : params) << " | "
        << (results.empty() ? "nothing" : results) << " | " << Summary(m.summary) << " |\n";
  }
}

// ---- Annotations ----

// A type text as the language server reads it: qualified class names, a
// row class table as "table", a union in parentheses before "[]" or "?".
std::string LsType(const Names& names, const std::string& type) {
  if (type.empty() || type == "?") return "any";
  std::string t = CleanType(type);
  for (size_t at = t.find("row class"); at != std::string::npos; at = t.find("row class")) t.replace(at, 9, "table");
  const size_t bar = t.find('|');
  if (bar != std::string::npos && t.rfind("fun(", 0) != 0) {
    size_t end = t.find_first_of("[?", bar);
    if (end != std::string::npos) t = "(" + t.substr(0, end) + ")" + t.substr(end);
  }
  return names.MapNames(t, [](const std::string&, const std::string& q) { return q; });
}

std::string OneLine(const std::string& s) {
  std::string out = s;
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

std::string ParamName(const MemberDoc& m, size_t i) {
  if (i < m.params.size()) {
    const std::string name = SplitParam(m.params[i]).name;
    if (IsLuaName(name)) return name;
  }
  return "arg" + std::to_string(i + 1);
}

std::string ParamType(const Names& names, const MemberDoc& m, size_t i, const std::string& fromSignature) {
  if (i < m.params.size()) {
    const Param p = SplitParam(m.params[i]);
    if (!p.callback.empty()) return LsType(names, p.callback) + (fromSignature.back() == '?' ? "?" : "");
  }
  return LsType(names, fromSignature);
}

// "fun(self: X, a: integer): R" for an extra overload.
std::string FunType(const Names& names, const ClassInfo& cls, const MemberDoc& m) {
  const SignatureTypes sig = ParseSignature(m.signature);
  std::string s = "fun(";
  if (m.kind == "method") s += "self: " + cls.qualified + (sig.params.empty() ? "" : ", ");
  for (size_t i = 0; i < sig.params.size(); ++i) {
    std::string type = ParamType(names, m, i, sig.params[i]);
    const bool optional = type.size() > 1 && type.back() == '?';
    if (optional) type.pop_back();
    s += (i ? ", " : "") + ParamName(m, i) + (optional ? "?: " : ": ") + type;
  }
  s += ")";
  for (size_t i = 0; i < sig.results.size(); ++i) s += (i ? ", " : ": ") + LsType(names, sig.results[i]);
  return s;
}

void WriteFunctionAnnotation(const Names& names, const ClassInfo& cls, const std::vector<const MemberDoc*>& overloads,
                             std::ostream& out) {
  const MemberDoc& m = *overloads.front();
  const SignatureTypes sig = ParseSignature(m.signature);
  out << "\n---" << OneLine(m.summary) << "\n";
  std::string args;
  for (size_t i = 0; i < sig.params.size(); ++i) {
    // An optional parameter is "name?" with the plain type.
    const std::string name = ParamName(m, i);
    std::string type = ParamType(names, m, i, sig.params[i]);
    const bool optional = type.size() > 1 && type.back() == '?';
    if (optional) type.pop_back();
    out << "---@param " << name << (optional ? "? " : " ") << type << "\n";
    args += (i ? ", " : "") + name;
  }
  for (const std::string& r : sig.results) out << "---@return " << LsType(names, r) << "\n";
  for (size_t k = 1; k < overloads.size(); ++k) {
    out << "---@overload " << FunType(names, cls, *overloads[k]) << "\n";
  }
  out << "function " << cls.qualified << (m.kind == "method" ? ":" : ".") << m.name << "(" << args << ") end\n";
}

void WriteClassAnnotation(const Names& names, const ClassInfo& cls, std::ostream& out) {
  out << "\n---" << OneLine(cls.summary) << "\n---@class " << cls.qualified;
  if (cls.base) out << " : " << cls.base->qualified;
  out << "\n";
  for (const MemberDoc& m : cls.members) {
    if (IsCallable(m)) continue;
    std::string note = m.kind == "value" ? "(constant) " : m.writable ? "" : "(read-only) ";
    if (m.kind == "static property") note = "(static" + std::string(m.writable ? ") " : ", read-only) ");
    out << "---@field " << m.name << " " << LsType(names, FieldType(m)) << " " << note << OneLine(m.summary) << "\n";
  }
  for (const MemberDoc& m : cls.members) {
    if (m.kind == "function" && m.name == "New") {
      std::string call = FunType(names, cls, m);
      call = call.substr(0, call.rfind(')') + 1) + ": " + cls.qualified;
      out << "---@overload " << call << "\n";
    }
  }
  out << cls.qualified << " = {}\n";
  // Overloads share one function; the others are listed with it.
  std::vector<std::pair<std::string, std::vector<const MemberDoc*>>> groups;
  for (const MemberDoc& m : cls.members) {
    if (!IsCallable(m)) continue;
    const std::string key = m.kind + " " + m.name;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
    if (it == groups.end())
      groups.emplace_back(key, std::vector<const MemberDoc*>{&m});
    else
      it->second.push_back(&m);
  }
  for (const auto& g : groups) WriteFunctionAnnotation(names, cls, g.second, out);
}

void WriteEnumAnnotation(const EnumInfo& e, std::ostream& out) {
  out << "\n---" << OneLine(e.summary) << "\n---@enum " << e.qualified << "\n" << e.qualified << " = {\n";
  for (size_t i = 0; i < e.values.size(); ++i) {
    if (i < e.valueSummaries.size() && !e.valueSummaries[i].empty())
      out << "  ---" << OneLine(e.valueSummaries[i]) << "\n";
    const std::string& name = e.values[i].first;
    out << "  " << (IsLuaName(name) ? name : "[\"" + name + "\"]") << " = " << e.values[i].second << ",\n";
  }
  out << "}\n";
}

std::string RootOf(const std::string& qualified) { return qualified.substr(0, qualified.find('.')); }

// ---- Description check ----

// The parameter list of the Doc() call to add, one placeholder per parameter.
std::string Placeholders(const std::vector<std::string>& types) {
  std::string s;
  for (size_t i = 0; i < types.size(); ++i) {
    s += std::string(i ? ", " : "") + "\"<name of the " + types[i] + " parameter" +
         (IsFunctionType(types[i]) ? ">: fun(<what it receives>)\"" : ">\"");
  }
  return s;
}

std::string Registration(const MemberDoc& m) {
  if (m.kind == "method") return ".Method(\"" + m.name + "\", ...)";
  if (m.kind == "function") return m.name == "New" ? ".Constructor<...>()" : ".Function(\"" + m.name + "\", ...)";
  if (m.kind == "property") return ".Property(\"" + m.name + "\", ...)";
  if (m.kind == "static property") return ".StaticProperty(\"" + m.name + "\", ...)";
  return ".Constant(\"" + m.name + "\", ...)";
}

void CheckMember(const ClassInfo& cls, const MemberDoc& m, std::vector<std::string>& problems) {
  const std::string label =
      m.kind + " " + cls.qualified + (m.kind == "method" ? ":" : ".") + m.name + " (" + Where(m.place, cls.place) + ")";
  const std::vector<std::string> types =
      IsCallable(m) ? ParseSignature(m.signature).params : std::vector<std::string>{};
  const std::string fix = "    .Doc(\"<what it does, one sentence>\"" +
                          (types.empty() ? std::string() : ", {" + Placeholders(types) + "}") +
                          ")\n  right after its " + Registration(m) + " call.";
  if (!m.documented || m.summary.empty()) {
    problems.push_back(label + " has no description. Add\n" + fix);
    return;
  }
  if (m.summary.find('\n') != std::string::npos || m.summary.back() != '.') {
    problems.push_back(label + ": the description must be one line ending with a full stop: \"" + m.summary + "\".");
  }
  if (!IsCallable(m)) {
    // A property that holds a script function names what it receives.
    if (IsFunctionType(m.signature)) {
      if (m.params.size() != 1 || m.params[0].rfind("fun(", 0) != 0) {
        problems.push_back(label + " holds a script function; say what it receives: .Doc(\"" + m.summary +
                           "\", {\"fun(<name>: <type>, ...)\"}) (\"fun()\" when it gets nothing).");
      }
    } else if (!m.params.empty()) {
      problems.push_back(label + ": a " + m.kind + " takes no parameter names.");
    }
    return;
  }
  if (m.params.size() != types.size()) {
    std::string list;
    for (const std::string& t : types) list += (list.empty() ? "" : ", ") + t;
    problems.push_back(label + " names " + std::to_string(m.params.size()) + " parameter(s) but takes " +
                       std::to_string(types.size()) + " (" + list + "): give one name per parameter, in order, e.g.\n" +
                       fix);
    return;
  }
  for (size_t i = 0; i < types.size(); ++i) {
    const Param p = SplitParam(m.params[i]);
    if (!IsLuaName(p.name)) {
      problems.push_back(label + ": parameter " + std::to_string(i + 1) + " name \"" + p.name +
                         "\" is not a Lua name.");
    }
    if (IsFunctionType(types[i]) && p.callback.rfind("fun(", 0) != 0) {
      problems.push_back(label + ": parameter '" + p.name + "' takes a script function; say what it receives: \"" +
                         p.name + ": fun(<name>: <type>, ...)\" (\"" + p.name + ": fun()\" when it gets nothing).");
    }
    if (!IsFunctionType(types[i]) && !p.callback.empty() && types[i] != "table" && types[i] != "table?") {
      problems.push_back(label + ": parameter '" + p.name + "' is a " + types[i] +
                         ", not a function; give its name only.");
    }
  }
}

}  // namespace

SignatureTypes ParseSignature(const std::string& signature) {
  SignatureTypes t;
  if (signature.empty() || signature.front() != '(') return t;
  int depth = 0;
  size_t close = std::string::npos;
  for (size_t i = 0; i < signature.size(); ++i) {
    if (signature[i] == '(') ++depth;
    if (signature[i] == ')' && --depth == 0) {
      close = i;
      break;
    }
  }
  if (close == std::string::npos) return t;
  t.params = SplitList(signature.substr(1, close - 1));
  const size_t arrow = signature.find(" -> ", close);
  if (arrow != std::string::npos) t.results = SplitList(signature.substr(arrow + 4));
  return t;
}

void WriteApiMarkdown(const Bindings& bindings, std::ostream& out) {
  const Names names(bindings);
  out << "# Lua API\n\n"
         "Generated from the host's registrations: every class, member and enumeration\n"
         "below is described where it is registered. Properties read (and, where\n"
         "writable, assign) as fields: `obj.Name`; methods are called with `:`,\n"
         "functions with `.` (extension functions take the extended object first).\n"
         "`T?` may be nil; `T[]` is a sequence. A parameter shown as\n"
         "`function(a: T, ...)` takes a script function and says what it receives.\n"
         "Editors can load the same API as language-server annotations\n"
         "(docs/scripting.md, \"Editor support\").\n\n"
      << "`Engine.IsValid(obj)`: " << kIsValidSummary << "\n\n## Contents\n";
  // Grouped by root table, each in registration order.
  std::vector<std::string> roots;
  for (const auto& cls : bindings.Classes()) {
    if (std::find(roots.begin(), roots.end(), RootOf(cls->qualified)) == roots.end()) roots.push_back(RootOf(cls->qualified));
  }
  for (const std::string& root : roots) {
    out << "\n" << root << " classes:\n\n";
    for (const auto& cls : bindings.Classes()) {
      if (RootOf(cls->qualified) != root) continue;
      out << "- [" << cls->qualified << "](#" << Anchor(cls->qualified) << "): " << Summary(cls->summary) << "\n";
    }
  }
  if (!bindings.Enums().empty()) out << "\nEnumerations:\n\n";
  for (const EnumInfo& e : bindings.Enums()) {
    out << "- [" << e.qualified << "](#" << Anchor(e.qualified) << "): " << Summary(e.summary) << "\n";
  }
  for (const auto& cls : bindings.Classes()) WriteClassMarkdown(names, *cls, out);
  for (const EnumInfo& e : bindings.Enums()) {
    out << "\n## " << e.qualified << "\n\nEnumeration. " << Summary(e.summary)
        << "\n\n| name | value | description |\n|---|---|---|\n";
    for (size_t i = 0; i < e.values.size(); ++i) {
      const std::string desc = i < e.valueSummaries.size() ? Escape(e.valueSummaries[i]) : "";
      out << "| `" << e.values[i].first << "` | " << e.values[i].second << " | " << desc << " |\n";
    }
  }
}

std::vector<std::pair<std::string, std::string>> LuaAnnotationFiles(const Bindings& bindings) {
  const Names names(bindings);
  std::vector<std::string> roots;
  std::set<std::string> defined;  // tables a file creates: classes, enums, namespaces
  for (const auto& cls : bindings.Classes()) defined.insert(cls->qualified);
  for (const EnumInfo& e : bindings.Enums()) defined.insert(e.qualified);
  auto addRoot = [&](const std::string& q) {
    if (std::find(roots.begin(), roots.end(), RootOf(q)) == roots.end()) roots.push_back(RootOf(q));
  };
  for (const auto& cls : bindings.Classes()) addRoot(cls->qualified);
  for (const EnumInfo& e : bindings.Enums()) addRoot(e.qualified);

  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& root : roots) {
    std::ostringstream out;
    out << "---@meta\n-- The host API under '" << root
        << "', generated from its registrations by brk-lua-api. Do not edit.\n\n"
        << root << " = " << root << " or {}\n";
    if (root == "Engine") {
      // Set by the environment itself, not by a class registration.
      out << "\n---" << kIsValidSummary
          << "\n---@param obj any\n---@return boolean\nfunction Engine.IsValid(obj) end\n";
    }
    // Namespace tables that are neither a class nor an enumeration.
    std::set<std::string> made{root};
    auto namespaces = [&](const std::string& q) {
      for (size_t dot = q.find('.'); dot != std::string::npos; dot = q.find('.', dot + 1)) {
        const std::string prefix = q.substr(0, dot);
        if (made.insert(prefix).second && !defined.count(prefix)) out << prefix << " = {}\n";
      }
    };
    std::vector<const ClassInfo*> classes;
    for (const auto& cls : bindings.Classes()) {
      if (RootOf(cls->qualified) == root) classes.push_back(cls.get());
    }
    // Parents before children: a class table may hold an enumeration or class.
    std::stable_sort(classes.begin(), classes.end(), [](const ClassInfo* a, const ClassInfo* b) {
      return std::count(a->qualified.begin(), a->qualified.end(), '.') <
             std::count(b->qualified.begin(), b->qualified.end(), '.');
    });
    for (const ClassInfo* cls : classes) {
      namespaces(cls->qualified);
      made.insert(cls->qualified);
      WriteClassAnnotation(names, *cls, out);
    }
    for (const EnumInfo& e : bindings.Enums()) {
      if (RootOf(e.qualified) != root) continue;
      namespaces(e.qualified);
      made.insert(e.qualified);
      WriteEnumAnnotation(e, out);
    }
    // Long names are also fields of the root by their simple names.
    bool header = false;
    for (const ClassInfo* cls : classes) {
      if (std::count(cls->qualified.begin(), cls->qualified.end(), '.') < 2) continue;
      if (!header) out << "\n-- Also reachable by simple name.\n";
      header = true;
      out << root << "." << cls->name << " = " << cls->qualified << "\n";
    }
    files.emplace_back(root + ".lua", out.str());
  }
  return files;
}

std::vector<std::string> FindUndescribed(const Bindings& bindings) {
  std::vector<std::string> problems;
  for (const auto& cls : bindings.Classes()) {
    if (cls->summary.empty()) {
      problems.push_back("class " + cls->qualified + " (" + Where(cls->place, cls->place) +
                         ") has no description. Add\n    .Doc(\"<what the class is for, one sentence>\")\n"
                         "  right after lua::ClassBuilder<...>(L, \"" +
                         cls->qualified + "\"), before its first member.");
    }
    for (const MemberDoc& m : cls->members) CheckMember(*cls, m, problems);
  }
  for (const EnumInfo& e : bindings.Enums()) {
    if (e.summary.empty()) {
      problems.push_back("enumeration " + e.qualified + " (" + Where(e.place, e.place) +
                         ") has no description. Add\n    .Doc(\"<what the values name, one sentence>\")\n"
                         "  right after lua::EnumBuilder<...>(L, \"" +
                         e.qualified + "\"), before its first .Value().");
    }
  }
  return problems;
}

}  // namespace lua
