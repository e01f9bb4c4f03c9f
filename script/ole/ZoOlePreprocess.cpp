// The OLE statement preprocessor: a BASIC line that uses object expressions
// anywhere is rewritten into simple lines, each object expression used
// inside a larger statement evaluated first into an internal variable of its
// own, and single-line Ifs split into block form.
#include "script/ole/ZoOleStatement.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
bool lineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }

// The line begins (after blanks) with the word, followed by a blank, tab or
// line end.
bool beginsWith(const char *line, const char *word) {
  while (blank(*line)) ++line;
  const std::size_t n = std::strlen(word);
  return std::strncmp(line, word, n) == 0 && (blank(line[n]) || lineEnd(line[n]));
}

std::size_t skipLiteral(const std::string &s, std::size_t i) {
  ++i;
  while (i < s.size()) {
    if (s[i] == '"') {
      if (i + 1 < s.size() && s[i + 1] == '"') {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return i;
}

// Assignment signs outside literals, up to a comment; the "=" of "<=" and
// ">=" compares and is no assignment.
std::vector<std::size_t> assignSigns(const std::string &s) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < s.size() && s[i] != '\'';) {
    if (s[i] == '"') {
      i = skipLiteral(s, i);
      continue;
    }
    if (s[i] == '=' && !(i > 0 && (s[i - 1] == '<' || s[i - 1] == '>'))) at.push_back(i);
    ++i;
  }
  return at;
}

std::string varName(std::size_t n) { return "Var$" + std::to_string(n); }
constexpr std::size_t kNames = 254;  // Var$0 .. Var$253

struct Replacement {
  std::size_t start, end;  // the replaced text, end exclusive
  std::string name;
};

// The text with the replacements (sorted, disjoint) applied.
std::string replaced(const std::string &s, std::size_t from, std::size_t to, const std::vector<Replacement> &r) {
  std::string out;
  std::size_t at = from;
  for (const Replacement &x : r) {
    if (x.start < at || x.end > to) continue;
    out.append(s, at, x.start - at);
    out += x.name;
    at = x.end;
  }
  out.append(s, at, to - at);
  return out;
}

// Parses a statement in mode 2, keeping the record whatever the status.
std::unique_ptr<OleStatement> parsed(const std::string &text) {
  OleStatement *s = nullptr;
  ole_driver(text.c_str(), "", OLE_MODE_REWRITE, &s);
  return std::unique_ptr<OleStatement>(s);
}

// Rewrites one statement of the rewritten text: its BASIC expressions in
// argument places are hoisted into names counting up from counter + 1, and
// the main line gets its value computed first. False when the names run out.
bool hoist_arguments(std::string &stmt, std::size_t counter, bool last, int &flag) {
  const std::unique_ptr<OleStatement> r = parsed(stmt);
  if (!r) return true;
  const char *base = r->text;
  std::size_t n = counter + 1;
  const int kind = r->kind;
  const bool alone = r->members.empty() || (r->members.size() == 1 && !r->members[0].start && r->members[0].lists.empty());
  std::string assigns;
  std::vector<Replacement> reps;
  if (!alone && (kind == OLE_KIND_SET_OBJECT || kind == OLE_KIND_GET_VALUE || kind == OLE_KIND_SET_PROPERTY ||
                 (kind == OLE_KIND_PERFORM_METHOD && !last))) {
    for (const OleMember &m : r->members)
      for (const OleArgList &l : m.lists)
        for (const OleArg &a : l.items) {
          if (a.kind != OLE_ARG_EXPRESSION) continue;
          if (n >= kNames) return false;
          const std::string name = varName(n++);
          const std::size_t s0 = static_cast<std::size_t>(a.start - base), s1 = static_cast<std::size_t>(a.end - base) + 1;
          assigns += name + "=" + stmt.substr(s0, s1 - s0) + "\n";
          reps.push_back({s0, s1, name});
        }
  }
  const bool hoisted = !reps.empty();
  if (last && (kind == OLE_KIND_GET_VALUE || kind == OLE_KIND_SET_PROPERTY)) {
    const std::string body = replaced(stmt, 0, stmt.size(), reps);
    const std::vector<std::size_t> eq = assignSigns(body);
    if (!eq.empty()) {
      if (n >= kNames) return false;
      const std::string v = varName(n);
      stmt = assigns + v + body.substr(eq[0]) + "\n" + body.substr(0, eq[0] + 1) + v;
      flag = 3;
      return true;
    }
  }
  if (last && kind == OLE_KIND_PERFORM_METHOD && !r->members.empty() && !r->members[0].lists.empty()) {
    std::string calls, call;
    std::size_t at = 0;
    for (const OleMember &m : r->members) {
      if (m.lists.empty()) continue;
      const OleArgList &l = m.lists.front();
      if (l.items.empty() || l.items.front().kind == OLE_ARG_EMPTY_BRACKETS) continue;
      const std::size_t first = static_cast<std::size_t>(l.items.front().start - base);
      if (first < at) continue;
      call.append(stmt, at, first - at);
      bool firstName = true;
      for (const OleArg &a : l.items) {
        if (a.kind == OLE_ARG_MISSING) {
          call += firstName ? " ," : ",";
          firstName = false;
          continue;
        }
        if (n >= kNames) return false;
        const std::string name = varName(n++);
        const std::size_t s0 = static_cast<std::size_t>(a.start - base), s1 = static_cast<std::size_t>(a.end - base) + 1;
        calls += name + " = " + stmt.substr(s0, s1 - s0) + "\n";
        call += (firstName ? " " : ",") + name;
        firstName = false;
      }
      if (l.form == 1) call += ')';
      at = static_cast<std::size_t>(l.end - base) + 1;
    }
    call.append(stmt, at, std::string::npos);
    while (!call.empty() && (call.back() == '\n' || call.back() == '\r')) call.pop_back();
    stmt = calls + "\n" + call + "\n";
    flag = 3;
    return true;
  }
  if (hoisted) stmt = assigns + replaced(stmt, 0, stmt.size(), reps) + "\n";
  return true;
}

}  // namespace

bool ends_with_then(const char *line) {
  std::size_t n = std::strlen(line);
  while (n > 0 && (blank(line[n - 1]) || line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
  return n >= 4 && std::strncmp(line + n - 4, "Then", 4) == 0;
}

int split_single_line_if(const char *line, std::string *buffer) {
  const std::string s = line;
  std::size_t thenAt = std::string::npos, elseAt = std::string::npos;
  for (std::size_t i = 0; i < s.size() && s[i] != '\'';) {
    if (blank(s[i]) || s[i] == '\n' || s[i] == '\r') {
      ++i;
      continue;
    }
    const std::size_t w = i;
    while (i < s.size() && !blank(s[i]) && s[i] != '\n' && s[i] != '\r') {
      if (s[i] == '"') {
        i = skipLiteral(s, i);
        continue;
      }
      ++i;
    }
    const std::string word = s.substr(w, i - w);
    if (word == "Then") thenAt = w;
    if (word == "Else") elseAt = w;
  }
  // Without its Then the line has no block form; an Else before it none
  // either.
  if (thenAt == std::string::npos || (elseAt != std::string::npos && elseAt < thenAt + 5)) return 10;
  std::vector<std::size_t> breaks{thenAt + 5};
  if (elseAt != std::string::npos) {
    breaks.push_back(elseAt);
    breaks.push_back(elseAt + 5);
  }
  std::string out;
  std::size_t at = 0;
  for (std::size_t b : breaks) {
    if (b > s.size()) b = s.size();
    if (b < at) continue;
    out.append(s, at, b - at);
    out += '\n';
    at = b;
  }
  out.append(s, at, std::string::npos);
  if (out.empty() || out.back() != '\n') out += '\n';
  out += "End If\n";
  if (out.size() > kOleRewriteMax) return 10;
  *buffer = out;
  return 2;
}

namespace {

// The condition of a "Do While" or "Do Until" line, without its comment.
bool doCondition(const std::string &line, std::string *condition, bool *until) {
  std::size_t i = 0;
  while (i < line.size() && blank(line[i])) ++i;
  i += 2;  // "Do"
  while (i < line.size() && blank(line[i])) ++i;
  std::size_t w = i;
  while (i < line.size() && !blank(line[i]) && !lineEnd(line[i])) ++i;
  const std::string word = line.substr(w, i - w);
  if (word != "While" && word != "Until") return false;
  *until = word == "Until";
  std::size_t end = i;
  while (end < line.size() && !lineEnd(line[end]) && line[end] != '\'') {
    if (line[end] == '"') {
      end = skipLiteral(line, end);
      continue;
    }
    ++end;
  }
  *condition = line.substr(i, end - i);
  while (!condition->empty() && blank(condition->back())) condition->pop_back();
  while (!condition->empty() && blank(condition->front())) condition->erase(0, 1);
  return !condition->empty();
}

}  // namespace

int ole_preprocess(const char *line, std::string *buffer) {
  OleStatement *rec = ole_current_statement();
  if (!rec || !line || rec->text != line) return 0;
  if (std::strlen(line) > kOleRewriteMax) {
    ole_statement_free();
    return 10;
  }
  if (beginsWith(line, "If") && !ends_with_then(line)) {
    const int r = split_single_line_if(line, buffer);
    ole_statement_free();
    return r;
  }
  const std::string text = line;
  const bool setLine = beginsWith(line, "Set");
  const bool conditionLine = beginsWith(line, "Do") || beginsWith(line, "If") || beginsWith(line, "ElseIf");
  std::vector<std::size_t> eq = assignSigns(text);
  if (conditionLine && eq.size() > 1) eq.resize(1);
  if (eq.size() > 1) {
    ole_statement_free();
    return 10;
  }
  const std::size_t assign = eq.empty() ? std::string::npos : eq[0];
  std::size_t firstNonBlank = 0;
  while (firstNonBlank < text.size() && blank(text[firstNonBlank])) ++firstNonBlank;

  struct Part {
    std::size_t start, end, nameStart, nameEnd;  // ends exclusive
    int parent = -1;
  };
  std::vector<Part> parts;
  for (const OleStatementPart &p : rec->parts) {
    Part q{static_cast<std::size_t>(p.exprStart - line), static_cast<std::size_t>(p.exprEnd - line) + 1,
           static_cast<std::size_t>(p.nameStart - line), static_cast<std::size_t>(p.nameEnd - line) + 1};
    if (q.end > text.size() || q.start >= q.end) {
      ole_statement_free();
      return 10;
    }
    for (int i = static_cast<int>(parts.size()) - 1; i >= 0; --i) {
      if (q.start >= parts[i].start && q.start < parts[i].end) {
        q.parent = i;
        break;
      }
    }
    parts.push_back(q);
  }
  ole_statement_free();
  if (parts.empty()) return 0;
  if (parts.size() > kNames) return 10;
  // A part nested in another must end inside it; anything else has no
  // rewriting that keeps one object expression per statement.
  for (const Part &p : parts)
    if (p.parent >= 0 && p.end > parts[p.parent].end) return 10;
  const bool ownLeft = (assign == std::string::npos || parts[0].start < assign) && parts[0].start == firstNonBlank;
  const bool keepFirst = setLine || ownLeft;

  // Which parts are hoisted, under which names.
  std::vector<std::string> names(parts.size());
  std::vector<bool> hoist(parts.size(), false);
  bool setValueNamed = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i == 0 && keepFirst) continue;
    if (setLine && parts[i].parent >= 0) continue;
    hoist[i] = true;
    if (setLine && !setValueNamed && assign != std::string::npos && parts[i].start > assign) {
      names[i] = "Set$_";
      setValueNamed = true;
    } else {
      names[i] = varName(i);
    }
  }
  // A hoisted part's statement has its hoisted children replaced by their
  // names; the main line has the hoisted top-level parts replaced.
  const auto childReps = [&](int parent) {
    std::vector<Replacement> r;
    for (std::size_t j = 0; j < parts.size(); ++j) {
      if (!hoist[j] || parts[j].parent != parent) continue;
      if (!r.empty() && parts[j].start < r.back().end) return std::vector<Replacement>{};
      r.push_back({parts[j].start, parts[j].end, names[j]});
    }
    return r;
  };
  std::vector<std::string> statements;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!hoist[i]) continue;
    statements.push_back(names[i] + "=" + replaced(text, parts[i].start, parts[i].end, childReps(static_cast<int>(i))) +
                         "\n");
  }
  std::vector<Replacement> mainReps = childReps(-1);
  // The children of a kept left side are replaced within it.
  if (keepFirst && !setLine) {
    std::vector<Replacement> inner = childReps(0);
    mainReps.insert(mainReps.end(), inner.begin(), inner.end());
    std::sort(mainReps.begin(), mainReps.end(), [](const Replacement &a, const Replacement &b) { return a.start < b.start; });
  }
  std::string mainLine = replaced(text, 0, text.size(), mainReps);

  // The object names as written are declared for the statement parses.
  std::vector<std::string> declaredHere;
  for (const Part &p : parts) {
    const std::string name = text.substr(p.nameStart, p.nameEnd - p.nameStart);
    if (AddOleObject(name.c_str()).code == 0) declaredHere.push_back(name);
  }
  int flag = 0;
  bool named = true;
  const std::size_t counter = statements.empty() ? 0 : statements.size() + 1;
  if (!statements.empty()) {
    for (std::string &s : statements) named = named && hoist_arguments(s, counter, false, flag);
    if (!conditionLine) named = named && hoist_arguments(mainLine, counter, true, flag);
  }
  if (parts.size() == 1 && !setLine && !conditionLine) named = named && hoist_arguments(mainLine, counter, true, flag);
  for (const std::string &name : declaredHere) RemoveOleObjects(name.c_str());
  if (!named) return 10;

  std::string out;
  std::string loopCondition;
  bool loopUntil = false;
  if (conditionLine && beginsWith(line, "Do") && !statements.empty() &&
      doCondition(mainLine, &loopCondition, &loopUntil)) {
    // The condition is read again on every pass: the loop runs on while
    // the statements before its test, inside it, give the values again.
    out = "Do While True\n";
    for (auto s = statements.rbegin(); s != statements.rend(); ++s) out += *s;
    out += "If " + loopCondition + (loopUntil ? " Then\nExit Do\nEnd If\n" : " Then\nElse\nExit Do\nEnd If\n");
  } else if (!statements.empty() || flag == 3) {
    for (auto s = statements.rbegin(); s != statements.rend(); ++s) out += *s;
    out += mainLine;
  } else if (!setLine && assign != std::string::npos) {
    const std::vector<std::size_t> m = assignSigns(mainLine);
    if (m.empty()) return 0;
    std::string right = mainLine.substr(m[0]);
    while (!right.empty() && (right.back() == '\n' || right.back() == '\r')) right.pop_back();
    out = "Var$0" + right + "\n" + mainLine.substr(0, m[0]) + "=Var$0\n";
  } else {
    return 0;
  }
  if (out.empty() || out.back() != '\n') out += '\n';
  if (out.size() > kOleRewriteMax) return 10;
  *buffer = out;
  return 1;
}
