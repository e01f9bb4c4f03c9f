/*
 * Turns a template's text into the statement tree hung behind root. The parser pulls tokens from
 * lex, which moves one shared position, column and line through the text, and the other methods
 * build heads, choices, texts and blocks from them. Errors are counted and written to the sink
 * while parsing goes on, so one pass can report several. A list under construction keeps its last
 * element in the first one's prev, which has to be cleared before the list is used as finished.
 * Nodes handed to a builder method belong to it from then on.
 */
#include "tools/docgen/DocTemplateParse.h"

#include "tools/docgen/template.tab.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>

int zofree_yyparse(FreeParser *parser);

namespace {

// Takes an int because peek gives a negative value at the end of the text, which must not pass as
// a character.
bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// A variable name holds at most this many characters.
constexpr std::size_t kNameLimit = 255;

}  // namespace

FreeParser::FreeParser(const char *text, std::size_t size, FreeStatement *root, FreeVariable *variables,
                       FreeSink *sink)
    : text_(text), size_(size), root_(root), variables_(variables), sink_(sink) {
  // The first record of a name wins.
  for (FreeVariable *v = variables_; v; v = v->next) {
    byName_.emplace(v->name, v);
    tail_ = v;
  }
}

// The result is the number of calls to error(), from the lexer as well as from the tree builders.
int FreeParser::parse() {
  zofree_yyparse(this);
  return errors_;
}

void FreeParser::error(const std::string &message) {
  ++errors_;
  // An error line holds at most 255 bytes, its line feed included.
  char line[256];
  // The size is one less than the buffer, so at most 254 characters and the terminator are stored.
  // That leaves room for the line feed: 255 characters and the terminator fill all 256 bytes.
  std::snprintf(line, sizeof line - 1, "%4d:Err:%s", line_, message.c_str());
  std::strcat(line, "\n");
  if (sink_) sink_->Write(line, 1);
}

// An unknown name gets its record once, so later uses find the same one. The error is not raised
// here but in checkName, each time a head is built with the name.
FreeVariable *FreeParser::variable(std::string_view name) {
  const std::string key(name);
  if (auto it = byName_.find(key); it != byName_.end()) return it->second;
  // A name no row has: a record without type, freed with the list.
  auto *v = new FreeVariable;
  v->name = key;
  v->context = variables_ ? variables_->context : nullptr;
  if (tail_) {
    tail_->next = v;
    v->prev = tail_;
  }
  tail_ = v;
  byName_.emplace(key, v);
  return v;
}

// Surplus digits are still read, so they don't turn into a second number. The sum stops growing
// once it is past INT_MAX, far inside 64 bits. The sign comes before the clamping, so -2147483648
// is kept exactly, while 2147483648 becomes 2147483647.
int FreeParser::number(int sign) {
  std::int64_t n = 0;
  while (isDigit(peek(pos_))) {
    // Beyond the 32-bit range the value stays at its end.
    if (n <= INT_MAX) n = n * 10 + (peek(pos_) - '0');
    ++pos_, ++column_;
  }
  n *= sign;
  if (n > INT_MAX) n = INT_MAX;
  if (n < INT_MIN) n = INT_MIN;
  return static_cast<int>(n);
}

// Starts just behind the opening quote. A first walk over the raw text finds the end and counts
// the conversions, a second one copies with the escapes resolved. A text is returned even after an
// error, so that the parse can go on.
FreeText *FreeParser::literal() {
  // Scan: settle the conversions and find the end.
  int strings = 0, integers = 0, percents = 0;
  bool open = false, closed = false;
  std::size_t end = pos_;
  for (;;) {
    const int c = peek(end);
    if (c < 0) {
      error("illegal string(EOF)");
      break;
    }
    // The line feed is left unread, so lex still sees it and counts the line.
    if (c == '\n') {
      error("illegal string(CR)");
      break;
    }
    if (c == '"') {
      closed = true;
      break;
    }
    // The character after a backslash is skipped with it, so an escaped quote does not end the
    // literal.
    if (c == '\\') {
      if (peek(end + 1) < 0) {
        ++end;
        continue;
      }
      end += 2;
      continue;
    }
    // Flags and digits behind a percent sign leave the conversion open until a letter or a second
    // percent sign settles it: "%-8s" is counted at its s.
    if (open) {
      if (c == 's') ++strings, open = false;
      else if (c == 'd' || c == 'x' || c == 'X') ++integers, open = false;
      else if (c == '%') ++percents, open = false;
      else if (std::strchr("cefginopuEG", c)) {
        char message[40];
        std::snprintf(message, sizeof message, "Illegal convert charactor(%c)", c);
        error(message);
        open = false;
      }
    } else if (c == '%') {
      open = true;
    }
    ++end;
  }
  if (end > size_) end = size_;
  // Copy with the escapes.
  auto *t = new FreeText;
  std::string &s = t->text;
  s.reserve(end - pos_);
  bool stopped = false;
  for (std::size_t p = pos_; p < end; ++p) {
    const char c = text_[p];
    if (c == '\\' && p + 1 < end) {
      const char n = text_[p + 1];
      char put = 0;
      bool escape = true;
      switch (n) {
        case '"': put = '"'; break;
        case '\\': put = '\\'; break;
        case 'n': put = '\n'; break;
        case 't': put = '\t'; break;
        case 'f': put = '\f'; break;
        // A "\0" ends the stored text, but reading still goes on behind the closing quote.
        case '0': stopped = true; break;
        // An unknown escape keeps its backslash, so "\q" stays two characters.
        default: escape = false; break;
      }
      if (stopped) break;
      if (escape) {
        s += put;
        ++p;
        continue;
      }
    }
    s += c;
  }
  // The position moves by the length in the source, which escapes make longer than the stored
  // text.
  column_ += static_cast<int>(end - pos_);
  pos_ = end;
  if (closed) ++pos_, ++column_;
  // The formatter fills just one conversion, so "%s %d" is refused here. Percent pairs are not
  // counted.
  if (strings + integers > 1) error("too many arguments in string");
  // textOf chooses its way by this kind. "100%%" gets 3 so that the pair is reduced, while a text
  // without conversions gets 0 and is copied unchanged inside a block.
  t->kind = strings ? 1 : integers ? 2 : percents ? 3 : 0;
  return t;
}

// Gives the next token's code and puts its content into value; 0 means the end. Characters without
// a meaning of their own are returned as their own code.
int FreeParser::lex(ZOFREE_YYSTYPE *value) {
  for (;;) {
    const int c = peek(pos_);
    if (c < 0) return 0;
    // Taken before the column moves on, because "#" starts a comment only as the very first
    // character of a line.
    const bool first = column_ == 0;
    ++pos_, ++column_;
    if (isBlank(c)) {
      if (c == '\n') ++line_, column_ = 0;
      continue;
    }
    if (c == '#' && first) {
      while (peek(pos_) >= 0 && peek(pos_) != '\n') ++pos_, ++column_;
      continue;
    }
    switch (c) {
      case '%': {
        const std::size_t start = pos_;
        const int startColumn = column_;
        const std::size_t limit = std::min(size_, start + kNameLimit);
        std::size_t p = start;
        while (p < limit && text_[p] != '%' && text_[p] != '\n') ++p;
        // The name is what stands between the two percent signs, and reading goes on behind the
        // second.
        if (p < size_ && text_[p] == '%' && p - start < kNameLimit) {
          value->variable = variable(std::string_view(text_ + start, p - start));
          column_ += static_cast<int>(p + 1 - start);
          pos_ = p + 1;
          return VARIABLE;
        }
        if (p < size_ && text_[p] != '\n') {
          // Too long: every further character up to the line's end is
          // reported, each once however many names run into it.
          if (lineEnd_ < p) {
            const void *lf = std::memchr(text_ + p, '\n', size_ - p);
            lineEnd_ = lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - text_) : size_;
          }
          for (std::size_t q = std::max(p, reportedUntil_); q < lineEnd_; ++q) error("variable too long");
          reportedUntil_ = std::max(reportedUntil_, lineEnd_);
          p = lineEnd_;
        }
        error(p < size_ ? "illegal Variable(CR)" : "illegal Variable(EOF)");
        // The "%" becomes a token of its own; reading goes on after it.
        pos_ = start, column_ = startColumn;
        return '%';
      }
      case '"':
        value->text = literal();
        return STRING;
      case '+':
      case '-':
        // A sign without a digit behind it is still a NUMBER, with the value 0.
        value->number = isDigit(peek(pos_)) ? number(c == '-' ? -1 : 1) : 0;
        return NUMBER;
      // One letter makes the boolean, and only that letter is consumed.
      case 'T':
      case 't': value->number = 1; return BOOLEAN;
      case 'F':
      case 'f': value->number = 0; return BOOLEAN;
      case '=':
      case '!':
      case '<':
      case '>': {
        // The numbers set below are the op codes that holds and compare switch on. A lone "=" or
        // "!" is a token of its own.
        const bool twice = peek(pos_) == '=';
        if (twice) ++pos_, ++column_;
        if (c == '=') {
          if (!twice) return '=';
          value->number = 2;
        } else if (c == '!') {
          if (!twice) return '!';
          value->number = 3;
        } else if (c == '<') {
          value->number = twice ? 6 : 4;
        } else {
          value->number = twice ? 7 : 5;
        }
        return COMPARE;
      }
      default:
        if (isDigit(c)) {
          // Steps back so that number() reads the first digit too.
          --pos_, --column_;
          value->number = number(1);
          return NUMBER;
        }
        // A zero byte is a character like any other, not the end.
        return c == 0 ? ZOFREE_YYUNDEF : c;
    }
  }
}

namespace {
// Clears the first statement's link to the last one that append keeps.
FreeStatement *finished(FreeStatement *list) {
  if (list) list->prev = nullptr;
  return list;
}
}  // namespace

// Adds behind what the root already holds; a null list changes nothing.
void FreeParser::appendToRoot(FreeStatement *list) {
  list = finished(list);
  FreeStatement *last = root_;
  while (last->next) last = last->next;
  last->next = list;
  if (list) list->prev = last;
}

FreeStatement *FreeParser::append(FreeStatement *list, FreeStatement *statement) {
  // A block that was refused comes as null and is left out, so the statements around it stay in
  // the list.
  if (!statement) return list;
  if (!list) return statement;
  // The list's first statement keeps its last in prev, so that appending
  // stays constant-time; the link is cleared when the list is finished.
  FreeStatement *last = list->prev ? list->prev : list;
  // A list of one has no prev yet and is its own last element.
  last->next = statement;
  statement->prev = last;
  list->prev = statement;
  return list;
}

FreeStatement *FreeParser::textStatement(FreeText *text) {
  auto *s = new FreeStatement;
  s->text = text;
  return s;
}

// Takes over head, body and choices. A refusal frees all three and returns null, so the caller
// must not touch them afterwards.
FreeStatement *FreeParser::block(FreeCondition *head, FreeStatement *body, FreeChoice *choices, bool withChoices) {
  body = finished(body);
  if (withChoices) {
    const char *refusal = nullptr;
    // Choices need a number to pick by, so a list head and the ordering comparisons are refused,
    // as are string and section variables.
    if (head->op != 1 && head->op != 2) refusal = "illegal variable used";
    else if (head->variable && (head->variable->type == 0 || head->variable->type == 3))
      refusal = "illegal variable type used";
    if (refusal) {
      error(refusal);
      delete head;
      FreeStatements(body);
      FreeChoices(choices);
      return nullptr;
    }
  }
  if (choices) choices->prev = nullptr;
  auto *s = new FreeStatement;
  s->condition = head;
  s->body = body;
  s->choices = choices;
  s->ownsChoices = choices != nullptr;
  // Texts directly in the block learn their variable from a copy of the head. It has to be a copy,
  // because each statement deletes its own condition. Texts of inner blocks were served when those
  // were built.
  for (FreeStatement *c = body; c; c = c->next) {
    if (!c->text || c->condition) continue;
    c->condition = new FreeCondition(*head);
    // The choices are lent: ownsChoices stays false in the text, so only the block frees them.
    if (c->text->kind == 1 && !c->choices) c->choices = choices;
  }
  return s;
}

void FreeParser::checkName(FreeVariable *v) {
  if (v && v->type == -1) error("illegal variable name(" + v->name + ")");
}

FreeCondition *FreeParser::plainHead(FreeVariable *v) {
  checkName(v);
  auto *c = new FreeCondition;
  c->variable = v;
  // A list variable makes the block a loop, which runList recognises by op 8.
  c->op = v && v->type == 4 ? 8 : 1;
  return c;
}

FreeCondition *FreeParser::compareString(FreeVariable *v, int op, FreeText *constant) {
  checkName(v);
  auto *c = new FreeCondition;
  c->variable = v, c->op = op, c->valueType = 0;
  // The constant is copied and then deleted here, so the caller must drop its pointer.
  c->stringValue = constant ? constant->text : std::string();
  delete constant;
  return c;
}

FreeCondition *FreeParser::compareNumber(FreeVariable *v, int op, int constant) {
  // Only the name is checked. A variable that is no number is not reported, and holds then gives
  // false for it.
  checkName(v);
  auto *c = new FreeCondition;
  c->variable = v, c->op = op, c->valueType = 1, c->numberValue = constant;
  return c;
}

FreeCondition *FreeParser::compareBoolean(FreeVariable *v, int op, int constant) {
  checkName(v);
  // The condition is built in spite of the error, so parsing continues; the count keeps the
  // template from being run.
  if (op != 2 && op != 3) error("illegal compare operator");
  auto *c = new FreeCondition;
  c->variable = v, c->op = op, c->valueType = 2, c->booleanValue = constant ? 1 : 0;
  return c;
}

FreeChoice *FreeParser::choice(FreeText *text, int low, int high, int lowGiven, int highGiven) {
  auto *c = new FreeChoice;
  c->text = text ? text->text : std::string();
  delete text;
  c->low = low, c->high = high, c->lowGiven = lowGiven, c->highGiven = highGiven;
  return c;
}

// Fills in missing bounds from the neighbours. Three texts without ranges get 0, 1 and 2, each one
// above the entry before. The new entry belongs to the list afterwards or is freed here.
FreeChoice *FreeParser::appendChoice(FreeChoice *list, FreeChoice *e) {
  if (!list) {
    FreeChoices(e);
    return nullptr;
  }
  FreeChoice *l = list->prev ? list->prev : list;  // the list keeps its last entry in prev
  // Only a first entry can still lack both bounds, since later ones are completed as they are
  // added; it stands for 0.
  if (!l->lowGiven && !l->highGiven) {
    l->low = l->high = 0;
    l->lowGiven = l->highGiven = 1;
  }
  const bool highWasOpen = !l->highGiven;
  // An open high end is kept as the largest value: nothing without a start
  // can follow it.
  if (!e->lowGiven) {
    // The test against INT_MAX also keeps the "+ 1" below from overflowing.
    const char *refusal = l->high == INT_MAX ? "range over" : highWasOpen ? "range is not decided" : nullptr;
    if (refusal) {
      error(refusal);
      FreeChoices(e);
      return list;
    }
  }
  if (!e->lowGiven) {
    const bool single = !e->highGiven;
    e->low = l->high + 1;
    e->lowGiven = 1;
    if (single) e->high = e->low, e->highGiven = 1;
    // An end below the computed start narrows the entry to that one value: after an entry ending
    // at 5, a lone end of 3 gives 3 to 3.
    if (e->low > e->high) e->low = e->high;
  }
  // An open end closes just before the new start: "from 5" followed by an entry starting at 10
  // becomes 5 to 9. It is never set below its own start.
  if (highWasOpen) {
    l->high = e->low - 1;
    l->highGiven = 1;
    if (l->high < l->low) l->high = l->low;
  }
  l->next = e;
  e->prev = l;
  list->prev = e;
  return list;
}

void FreeChoices(FreeChoice *first) {
  // The first entry's prev may point at the last while the list is built.
  while (first) {
    FreeChoice *next = first->next;
    delete first;
    first = next;
  }
}

// Goes along the list in a loop and recurses only into bodies, so the depth follows the nesting
// and not the length. Variables belong to their own list and stay.
void FreeStatements(FreeStatement *first) {
  while (first) {
    FreeStatement *next = first->next;
    FreeStatements(first->body);
    if (first->ownsChoices) FreeChoices(first->choices);
    delete first->condition;
    delete first->text;
    delete first;
    first = next;
  }
}

int ParseFreeTemplate(const char *text, std::size_t size, FreeStatement *root, FreeVariable *variables,
                      FreeSink *sink) {
  // The parser lives only for this call; the tree stays with root, and records of unknown names
  // stay in the variable list.
  FreeParser parser(text, size, root, variables, sink);
  return parser.parse();
}
