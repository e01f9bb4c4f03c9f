#pragma once
// The BASIC lexer: characters with line counting, comments and continued
// lines; tokens with names resolved through the symbol lists; the first
// "=" of a statement assigning; object statements handed to the OLE bridge.
#include "script/basic/ZoBasicDefs.h"

#include <cstdint>
#include <deque>
#include <string>

namespace ZO_SCRIPT_NS {

// A grammar value: for an expression its type, the storage class of the
// entry it reads, whether it may be assigned and its first cell; for a type
// word the type and storage class; for a name its entry or local; for an
// argument or print list the count of items.
struct BasValue {
  std::int16_t type = 0;
  std::int16_t storage = 0;
  bool variable = false;
  bool prototype = false;
  bool ole = false;  // an object expression, still to be sent to the bridge
  std::uint32_t position = 0;
  Symtab *entry = nullptr;
  SymLocal *local = nullptr;
  int count = 0;
  int storageClass = 0;
};

// Lexer state the grammar's actions set.
struct BasicLexState {
  bool condition = false;    // in an If, ElseIf, While or Until condition
  bool assignSeen = false;   // the statement's assigning "=" was read
  bool declaring = false;    // a type word was read in a body
  bool oleRequest = false;   // hand the rest of the line to the bridge
  bool setStatement = false; // the statement began with Set
  bool oleLines = false;     // inside a body: lines are checked by the bridge
  bool noCopy = false;       // the arguments of Input are its targets
};

class BasicLexer {
 public:
  BasicLexer(const char *text, std::size_t length);
  int next(BasValue *value);
  bool atEnd() const { return !inRewrite_ && pos_ >= text_.size() && pending_.empty(); }
  // Grows with every token returned: a parse that gives up without it
  // growing made no progress.
  std::size_t position() const { return tokens_; }
  BasicLexState state;

 private:
  int peekRaw() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : 0; }
  int getRaw() { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : 0; }
  int getc();
  void skipLine();
  void setToken(const char *s, std::size_t n);
  void setToken(const std::string &s) { setToken(s.data(), s.size()); }
  int scan(BasValue *value);
  int number(int first, BasValue *value);
  int name(int first, BasValue *value);
  int doubleByteName(int first, BasValue *value);
  int stringLiteral(BasValue *value);
  int resolve(const std::string &name, BasValue *value);
  void oleStatement();
  int checkLine();
  void leaveRewrite();

  std::string text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool lineStart_ = true;
  int inputDollar_ = 0;  // 1 after Input$, 2 once its comma was read
  std::size_t nameStart_ = 0, previousNameStart_ = 0;
  // Tokens of a rewritten object statement still to be returned.
  struct Pending {
    int token;
    Symtab *entry;
    std::string name;
  };
  std::deque<Pending> pending_;
  std::size_t tokens_ = 0;
  // A line the bridge rewrote is read from its rewritten text, which stands
  // in text_ meanwhile; the program text waits in program_. Its lines do not
  // count as program lines.
  bool inRewrite_ = false;
  bool recheck_ = false;          // its lines go to the bridge again
  std::size_t noCheckUntil_ = 0;  // lines starting before this are not
  std::string program_;
  std::size_t resume_ = 0;        // the program goes on here
  bool forKeyword_ = false;       // the marked line's For is the loop's keyword
};

// The process's keyword list: keywords, type words, named constants.
void buildBasicKeywords();
void freeBasicKeywords();
// The grammar token of a symbol as the lexer returns it.
int tokenOfSymbol(const Symtab *s, bool inBody);

// The OLE driver is opened by the first compilation after it was closed.
void closeBasicOleDriver();
bool basicOleDriverOpen();

}  // namespace ZO_SCRIPT_NS
