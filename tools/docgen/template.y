/* The other style's template language: texts, blocks with their heads,
   comparisons and choice lists. The actions build the statement tree; the
   ";" and ")" rules end the error state as soon as they are reduced. */
%require "3.0"
%define api.pure full
%define api.prefix {zofree_yy}
%define parse.error simple
%parse-param {FreeParser *parser}
%lex-param {FreeParser *parser}

%code requires {
#include "tools/docgen/DocTemplateParse.h"
}

%union {
  int number;
  FreeVariable *variable;
  FreeText *text;
  FreeStatement *statement;
  FreeCondition *condition;
  FreeChoice *choice;
}

%code {
static int zofree_yylex(ZOFREE_YYSTYPE *value, FreeParser *parser) { return parser->lex(value); }
static void zofree_yyerror(FreeParser *parser, const char *message) {
  parser->error(std::string(message) == "memory exhausted" ? "yacc stack overflow" : message);
}
/* Room for 150 states at first, doubled when full. */
#define YYINITDEPTH 150
#define YYMAXDEPTH 10000
}

%token <variable> VARIABLE
%token <text> STRING
%token <number> NUMBER BOOLEAN COMPARE

%type <statement> statements statement
%type <condition> head
%type <text> text
%type <choice> choices choice

%destructor { delete $$; } <text> <condition>
%destructor { FreeStatements($$); } <statement>
%destructor { FreeChoices($$); } <choice>

/* The grammar has no conflicts. */
%expect 0

%%

template
  : %empty
  | statements { parser->appendToRoot($1); }
  ;

statements
  : statement { $$ = $1; }
  | statements statement { $$ = FreeParser::append($1, $2); }
  | error { $$ = nullptr; }
  | statements error { $$ = $1; }
  ;

statement
  : text { $$ = parser->textStatement($1); }
  | semi { $$ = nullptr; }
  | head '{' statements '}' semi { $$ = parser->block($1, $3, nullptr, false); }
  | head '{' statements '}' choices semi { $$ = parser->block($1, $3, $5, true); }
  ;

semi
  : ';' { yyerrok; }
  ;

rparen
  : ')' { yyerrok; }
  ;

head
  : VARIABLE { $$ = parser->plainHead($1); }
  | '(' VARIABLE COMPARE STRING rparen { $$ = parser->compareString($2, $3, $4); }
  | '(' VARIABLE COMPARE NUMBER rparen { $$ = parser->compareNumber($2, $3, $4); }
  | '(' VARIABLE COMPARE BOOLEAN rparen { $$ = parser->compareBoolean($2, $3, $4); }
  ;

text
  : STRING { $$ = $1; }
  | STRING '[' NUMBER ']' { $$ = $1; $$->width = $3; }
  ;

choices
  : choice { $$ = $1; }
  | choices ':' choice { $$ = parser->appendChoice($1, $3); }
  | choices error { FreeChoices($1); $$ = nullptr; }
  | choices error choice { FreeChoices($1); FreeChoices($3); $$ = nullptr; yyerrok; }
  | choices ':' error { FreeChoices($1); $$ = nullptr; }
  ;

choice
  : STRING { $$ = FreeParser::choice($1, 0, 0, 0, 0); }
  | STRING '(' NUMBER rparen { $$ = FreeParser::choice($1, $3, $3, 1, 1); }
  | STRING '(' NUMBER ',' NUMBER rparen { $$ = FreeParser::choice($1, $3, $5, 1, 1); }
  | STRING '(' NUMBER ',' rparen { $$ = FreeParser::choice($1, $3, INT_MAX, 1, 0); }
  | STRING '(' ',' NUMBER rparen { $$ = FreeParser::choice($1, INT_MIN, $4, 0, 1); }
  ;

%%
