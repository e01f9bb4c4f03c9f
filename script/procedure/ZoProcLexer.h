#pragma once
// The procedure-language lexer: characters with line counting and comments,
// tokens with names resolved through the symbol lists.
#include "script/engine/ZoMachine.h"

#include <cstdint>
#include <string>

namespace ZO_SCRIPT_NS {

// A grammar value: for an expression its type and the storage class of the
// entry it reads, the assignable flag and its first cell; for a declared
// type its type and storage class; for a symbol token its entry or local.
struct ProcValue {
  std::int16_t type = 0;
  std::int16_t storage = 0;
  bool variable = false;
  bool prototype = false;
  std::uint32_t position = 0;
  Symtab *entry = nullptr;
  SymLocal *local = nullptr;
  int token = 0;
  int storageClass = 0;  // of a declared type
};

enum ProcTokenCode : int {
  TOK_LEXERR = 259,
  TOK_OR = 325,
  TOK_AND = 326,
  TOK_GT = 327,
  TOK_GE = 328,
  TOK_LT = 329,
  TOK_LE = 330,
  TOK_EQ = 331,
  TOK_NE = 332,
  TOK_NOT = 334,
};

class ProcLexer {
 public:
  ProcLexer(const char *text, std::size_t length) : text_(text), length_(length) {}
  int next(ProcValue *value);
  bool atEnd() const { return pos_ >= length_; }
  std::size_t position() const { return pos_; }

 private:
  int peekRaw() const { return pos_ < length_ ? static_cast<unsigned char>(text_[pos_]) : 0; }
  int getRaw() { return pos_ < length_ ? static_cast<unsigned char>(text_[pos_++]) : 0; }
  int getc();
  void endText() { pos_ = length_; }
  void setToken(const char *s, std::size_t n);
  int number(int first, ProcValue *value);
  int name(int first, ProcValue *value);
  int doubleByteName(int first, ProcValue *value);
  int stringLiteral(ProcValue *value);
  int charLiteral(ProcValue *value);
  int resolve(const std::string &name, ProcValue *value);
  int escape(int c);

  const char *text_;
  std::size_t length_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// The process's keyword list: named constants, truth constants, keywords.
void buildKeywords();
void freeKeywords();

}  // namespace ZO_SCRIPT_NS
