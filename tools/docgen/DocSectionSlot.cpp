// The slot section of the detail forms: each slot's name, type and value,
// dictionaries entry by entry, strings over several lines.
#include "kernel/Zokheart.h"
#include "tools/docgen/DocSectionText.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/ZoDocForm.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum class Kind { Command, String, Dictionary, Plain };

const char *orEmpty(const char *s) { return s ? s : ""; }

// The text of a dictionary entry's value (strings are written apart).
std::string entryValue(ZoDictionaryValue *e) {
  // The null test has to come first, as the number, boolean and object cases read through v, each
  // casting it to what get_type announces.
  void *v = e->get_value();
  if (!v) return "none";
  switch (e->get_type()) {
    case ZO_DICTIONARY: return "Dictionary";
    case ZO_NUMBER: {
      char num[64];
      // At most fifteen significant digits, without trailing zeros: 0.1 prints as 0.1 and 2.0 as
      // 2.
      std::snprintf(num, sizeof num, "%-.*g", 15, *static_cast<double *>(v));
      return num;
    }
    case ZO_BOOLEAN: return *static_cast<char *>(v) ? "true" : "false";
    case ZO_OBJECT: {
      ZoBasicObject *o = *static_cast<ZoBasicObject **>(v);
      if (!o) return "NULL OBJECT";
      std::string s;
      // print() hands over an array that has to be freed here, after it has been copied.
      if (char *p = o->print()) s = p, delete[] p;
      return s;
    }
    default: return "";
  }
}

// A string with every line break made CR LF, at most 1,000 bytes.
std::string crlfText(const char *s) {
  std::string t;
  for (std::size_t i = 0; s && s[i] && t.size() < 1000; ++i) {
    const char ch = s[i];
    // A CR LF or LF CR pair is copied as it stands and counts as one break, so it is not doubled;
    // only a lone CR or LF becomes CR LF. Reading s[i + 1] stays in bounds because at the last
    // character it finds the terminator.
    if ((ch == '\r' && s[i + 1] == '\n') || (ch == '\n' && s[i + 1] == '\r')) t += ch, t += s[++i];
    else if (ch == '\r' || ch == '\n') t += "\r\n";
    else t += ch;
  }
  if (t.size() > 1000) t.resize(1000);
  return t;
}

}  // namespace

// value points to a dictionary pointer; if either is null, nothing is written. Each level is
// indented by four more blanks: 4 at depth 0, 8 for a dictionary inside it. The result is 157 in
// every case, so callers learn of a null entry, code 152, from status_.
int ZoDocForm::WriteDictionary(void *value, int depth) {
  ZoDictionary *dict = value ? *static_cast<ZoDictionary **>(value) : nullptr;
  if (!dict) return 157;
  const int level = depth + 1;
  const std::string indent(static_cast<std::size_t>(4 * level), ' ');
  // Lines go straight out in the current layout and into the queue in the
  // older one; a failed write keeps the listing going.
  auto line = [&](const std::string &text, bool end) {
    if (current()) WriteText(text.c_str(), end ? 0 : 1);
    else EmitLine(text, 0);
  };
  for (unsigned i = 0; i < dict->length(); ++i) {
    ZoDictionaryValue *e = dict->at(i);
    if (!e) {
      status_ = 152;
      break;
    }
    std::string text = indent + "(\"" + orEmpty(e->get_key()) + "\",";
    if (e->get_type() == ZO_STRING && e->get_value()) {
      const std::string s = crlfText(*static_cast<char **>(e->get_value()));
      if (current()) {
        line(text, false), line("\"", false), line(s, false), line("\")", true);
      } else {
        line(text + "\"" + s + "\")", true);
      }
      continue;
    }
    // A nested dictionary shows as ("k",Dictionary) followed by its entries between braces at this
    // indent. A string entry without a value also comes here and reads none.
    line(text + entryValue(e) + ")", true);
    if (e->get_type() == ZO_DICTIONARY && e->get_value()) {
      line(indent + "{", true);
      WriteDictionary(e->get_value(), level);
      line(indent + "}", true);
    }
  }
  return 157;
}

namespace {

// A dictionary is expanded only with the value and dictionary options on and a text that does not
// mark it as absent; otherwise it counts as Plain and that text is printed. In the older layout,
// asking for all information also keeps it Plain. type must not be null.
Kind kindOf(ZoDocEnv *env, const char *type, const char *value, bool v30) {
  if (std::strcmp(type, "COMMAND") == 0) return Kind::Command;
  if (std::strcmp(type, "STRING") == 0) return Kind::String;
  if (std::strcmp(type, "DICTIONARY") == 0 && env->GetItem(kSlotValue) && env->GetItem(kSlotDictionary) &&
      value && std::strcmp(value, "(none)") != 0 && std::strcmp(value, "NULL DICTIONARY") != 0 &&
      !(v30 && env->GetInformationAll()))
    return Kind::Dictionary;
  return Kind::Plain;
}

}  // namespace

int ZoDocForm::WriteSlotInfo(int n) {
  if (!on(kSlot)) return 157;
  if (!env_->GetItem(kSlotName) && !env_->GetItem(kSlotType) && !env_->GetItem(kSlotValue)) return 157;
  if (!WriteText(DocSectionText(DocText::SlotTitle).c_str(), 0)) return status_;
  const int count = info_->Slot_Size(n);
  if (count == -1) return status_ = 150;
  const char *out = info_->Output_Slot_Name(n);
  const bool named = env_->GetItem(kSlotName), typed = env_->GetItem(kSlotType);
  for (int i = 0; i < count; ++i) {
    const char *name = info_->Slot_Name(n, i);
    if (!name) return status_ = 150;
    if (named) {
      const bool output = out && std::strcmp(out, name) == 0;
      if (!WriteText(output ? DocSectionText(DocText::OutputMark).c_str() : "  ", 1) || !WriteText(name, 1))
        return status_;
    }
    const char *type = info_->Slot_Type(n, i);
    if (!type) return status_ = 151;
    if (on(kSlotType) && !WriteText(("(" + std::string(type) + ")").c_str(), 1)) return status_;
    // The value text is read only for the kinds that need it.
    const bool isDict = std::strcmp(type, "DICTIONARY") == 0;
    // Read before kindOf, which compares it, and kept for the plain case at the end.
    const char *shown = isDict ? info_->Slot_Value(n, i) : nullptr;
    const Kind kind = kindOf(env_, type, shown, false);
    if (kind == Kind::Command || !env_->GetItem(kSlotValue)) {
      if (!WriteText("", 0)) return status_;
      continue;
    }
    if ((named || typed) && !WriteText(" = ", 1)) return status_;
    if (kind == Kind::Dictionary) {
      // Ends the open "name = " line so that the entries start below it; with neither name nor
      // type written, no line is open.
      if ((named || typed) && !WriteText("", 0)) return status_;
      void *value = info_->Slot_ZoValue(n, i);
      if (!value) return status_ = 152;
      WriteDictionary(value, 0);
      if (status_ != 157) return status_;
      continue;
    }
    if (kind == Kind::String) {
      void *value = info_->Slot_ZoValue(n, i);
      const char *s = value ? *static_cast<char **>(value) : nullptr;
      bool ok = true;
      if (!s) {
        ok = WriteText("", 0);
      } else if (!*s) {
        ok = WriteText("\"\"", 0);
      } else {
        const char *lf = std::strchr(s, '\n');
        if (lf && lf[1] && env_->GetLimitStringLength() && env_->GetLimitStringLengthNumber() != 1) {
          // WriteTextLines signals success with 0, WriteText with true, hence the mixed tests.
          ok = WriteText("\"", 0) && WriteTextLines(s, 0) == 0 && WriteText("\"", 0);
        } else {
          // Cuts the string at FindBreak's result with no width limit, then strips the line feed
          // before the carriage return, since in a CR LF pair the line feed comes last: "ab\r\n"
          // leaves "ab".
          std::string first(s, FindBreak(s, ~0u, 1));
          if (!first.empty() && first.back() == '\n') first.pop_back();
          if (!first.empty() && first.back() == '\r') first.pop_back();
          ok = WriteText("\"", 1) && WriteText(first.c_str(), 1) && WriteText("\"", 0);
        }
      }
      if (!ok) return status_;
      continue;
    }
    const char *value = isDict ? shown : info_->Slot_Value(n, i);
    if (!WriteText(orEmpty(value), 0)) return status_;
  }
  return 157;
}

// Builds each slot's line as a string and passes it to EmitLine, where WriteSlotInfo writes piece
// by piece. all stands in for the name, type and value options.
int ZoDocForm::WriteSlotInfoV30(int n) {
  if (!on(kSlot)) return 157;
  if (EmitLine(DocSectionText(DocText::SlotTitle), 0)) return status_;
  const int count = info_->Slot_Size(n);
  if (count == -1) return status_ = 150;
  if (count == 0) return 157;
  const char *out = info_->Output_Slot_Name(n);
  const bool all = env_->GetInformationAll() != 0;
  const bool joined = all || env_->GetItem(kSlotName) || env_->GetItem(kSlotType);
  const bool limited = env_->GetLimitStringLength() && env_->GetLimitStringLengthNumber() > 1;
  for (int i = 0; i < count; ++i) {
    const char *name = info_->Slot_Name(n, i);
    if (!name) return status_ = 150;
    const char *type = info_->Slot_Type(n, i);
    if (!type) return status_ = 151;
    const bool isDict = std::strcmp(type, "DICTIONARY") == 0;
    const char *dictText = isDict ? info_->Slot_Value(n, i) : nullptr;
    const Kind kind = kindOf(env_, type, dictText, true);
    const char *raw = nullptr;
    std::string value;
    if (kind == Kind::String) {
      void *p = info_->Slot_ZoValue(n, i);
      if (p) {
        // raw keeps pointing at the slot's own text, which the wrapping below needs in full; value
        // is only a cleaned piece cut for width_.
        raw = orEmpty(*static_cast<char **>(p));
        value = CleanText(std::string(raw, FindBreak(raw, width_, 0)).c_str(), 0);
      }
    } else if (kind == Kind::Plain) {
      value = orEmpty(isDict ? dictText : info_->Slot_Value(n, i));
    }
    std::string line = out && std::strcmp(out, name) == 0 ? DocSectionText(DocText::OutputMark) : "  ";
    if (all || env_->GetItem(kSlotName)) line += name;
    if (all || env_->GetItem(kSlotType)) line += "(" + std::string(type) + ")";
    if (kind == Kind::Command || (!all && !env_->GetItem(kSlotValue))) {
      if (EmitLine(line, 1)) return status_;
      continue;
    }
    if (joined) line += " = ";
    if (kind == Kind::Dictionary) {
      if (EmitLine(line, 1)) return status_;
      void *p = info_->Slot_ZoValue(n, i);
      if (!p) return status_ = 152;
      WriteDictionary(p, 0);
      if (status_ != 157) return status_;
      continue;
    }
    if (kind == Kind::String) {
      const std::string s = raw ? raw : "";
      const std::size_t br = s.find_first_of("\r\n");
      // With width_ 80 and a 20-byte prefix, 55 bytes of string still fit and 56 are wrapped, as
      // 20 + 56 + 5 is 81. A single break character at the very end does not count, but a closing
      // CR LF does, its line feed being text after the break.
      if (limited && ((br != std::string::npos && br + 1 < s.size()) || line.size() + s.size() + 5 > width_)) {
        if (EmitLine(line + "\"", 1)) return status_;
        // A null raw always comes with an empty value, so this test also keeps null from
        // EmitWrappedText.
        if (!value.empty() && EmitWrappedText(raw)) return status_;
        continue;
      }
      // A prefix that fills width_ raises the limit by width_ - 2 per full width: at 80, a 30-byte
      // prefix gives w = 80 and a 90-byte one 158.
      const std::size_t q = width_ ? line.size() / width_ : 0;
      const unsigned w = static_cast<unsigned>((q + 1) * width_ - q * 2);
      line += "\"" + value;
      const std::size_t reach = FindBreak(line.c_str(), w + 10, 0);
      const bool tooLong = reach >= w && reach < line.size();
      line.resize(FindBreak(line.c_str(), w, 0));
      if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.resize(line.size() - 2);
      else if (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      if (!line.empty() && line.back() == '\n') line.pop_back();
      line = CleanText(line.c_str(), 0);
      // The closing quote needs one free byte below w; a cut string gets three dots instead and no
      // quote.
      if (line.size() < w && !tooLong) {
        line += "\"";
      } else {
        line.resize(FindBreak(line.c_str(), w - 3, 0));
        line += "...";
      }
      if (EmitLine(line, 1)) return status_;
      continue;
    }
    if (EmitLine(line + value, 1)) return status_;
  }
  return 157;
}
