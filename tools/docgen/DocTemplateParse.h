#pragma once
// The template parser's state: the lexer over the template's text, the
// error lines, and the builders the grammar's actions call.
#include "tools/docgen/DocTemplate.h"

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

union ZOFREE_YYSTYPE;

class FreeParser {
 public:
  FreeParser(const char *text, std::size_t size, FreeStatement *root, FreeVariable *variables, FreeSink *sink);
  int parse();
  int errors() const { return errors_; }

  int lex(ZOFREE_YYSTYPE *value);
  void error(const std::string &message);

  void appendToRoot(FreeStatement *list);
  static FreeStatement *append(FreeStatement *list, FreeStatement *statement);
  FreeStatement *textStatement(FreeText *text);
  FreeStatement *block(FreeCondition *head, FreeStatement *body, FreeChoice *choices, bool withChoices);
  FreeCondition *plainHead(FreeVariable *v);
  FreeCondition *compareString(FreeVariable *v, int op, FreeText *constant);
  FreeCondition *compareNumber(FreeVariable *v, int op, int constant);
  FreeCondition *compareBoolean(FreeVariable *v, int op, int constant);
  FreeChoice *appendChoice(FreeChoice *list, FreeChoice *entry);
  static FreeChoice *choice(FreeText *text, int low, int high, int lowGiven, int highGiven);

 private:
  int peek(std::size_t at) const { return at < size_ ? static_cast<unsigned char>(text_[at]) : -1; }
  FreeVariable *variable(std::string_view name);
  FreeText *literal();
  int number(int sign);
  void checkName(FreeVariable *v);

  const char *text_;
  std::size_t size_, pos_ = 0;
  int line_ = 1, column_ = 0;
  // The end of the line an over-long name ran into, and how far its
  // characters have been reported.
  std::size_t lineEnd_ = 0, reportedUntil_ = 0;
  FreeStatement *root_;
  FreeVariable *variables_, *tail_ = nullptr;
  FreeSink *sink_;
  int errors_ = 0;
  std::unordered_map<std::string, FreeVariable *> byName_;
};
