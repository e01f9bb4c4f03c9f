/* The procedure language: declarations, functions and actions, statements
   and expressions; the actions check types and emit the machine's cells. */
%require "3.0"
%define api.pure full
%define api.prefix {zoproc_yy}
%define parse.error simple
%parse-param {zoproc::ProcParser *parser}
%lex-param {zoproc::ProcParser *parser}

%code requires {
#include "script/procedure/ZoProcGrammar.h"
#define ZOPROC_YYSTYPE zoproc::ProcValue
/* The values are plain data, so the stacks grow by copying their bytes. */
#define ZOPROC_YYSTYPE_IS_TRIVIAL 1
#include <type_traits>
static_assert(std::is_trivially_copyable_v<zoproc::ProcValue>);
}

%code {
using namespace zoproc;
using namespace zoproc::grammar;
static int zoproc_yylex(ZOPROC_YYSTYPE *value, ProcParser *parser) { return parser->lexer->next(value); }
static void zoproc_yyerror(ProcParser *parser, const char *message) {
  if (std::string(message) == "memory exhausted") {
    parser->exhausted = true;
    report(103);
  } else {
    reportText(message);
  }
}
/* The parser's stacks grow from their first size up to a bound; running
   them full is a compile error. */
#define YYINITDEPTH 64
#define YYMAXDEPTH 501
/* The grown stacks are known to the parser object, which frees them when
   a run error leaves the parse by an exception. */
#define YYMALLOC(n) (parser->stack = std::malloc(n))
#define YYFREE(p) (parser->stack = parser->stack == (p) ? nullptr : parser->stack, std::free(p))
}

%token LEXERR 259
%token UNDEF 260
%token SLOT_BOOLEAN 261 SLOT_NUMBER 262 SLOT_STRING 263 SLOT_COMMAND 264 SLOT_DICTIONARY 265 SLOT_OBJECT 266
%token PARAM_NAME 267 LOCAL_NAME 268
%token WHILE 269 IF 270 ELSE 271 FOR 272 RETURN 273 CONTINUE 274 BREAK 275
%token NUMBER_T 276 BOOLEAN_T 277 CHAR_T 278 VOID_T 279 STRING_T 280 COMMAND_T 281 DICTIONARY_T 282 OBJECT_T 283
%token SLOT_KW 284 ACTION_KW 285
%token NGETKEY 286 GETNUMBER 287 GETSTRING 288 GETBOOLEAN 289 GETTYPE 290 GETDICTIONARY 291 GETOBJECT 292
%token PUT 293 CLEAR 294 REMOVE 295 LENGTH 296 VTOA 297 UPDATE 298
%token CONST 300
%token VAR_NUMBER 301 VAR_STRING 302 VAR_COMMAND 303 VAR_DICTIONARY 304 VAR_CHAR 305 VAR_BOOLEAN 306 VAR_OBJECT 307
%token BLTIN 310 FUNCTION 311 PROCEDURE 312 BLTIN_VOID 313 PARAM 314 LOCAL 315
%token OR 325 AND 326 GT 327 GE 328 LT 329 LE 330 EQ 331 NE 332 NOT 334

/* An error at the start of a body may belong to the locals or the statements. */
%expect 2
%precedence THEN
%precedence ELSE
%right '='
%left OR
%left AND
%left GT GE LT LE EQ NE
%left '+' '-'
%left '*' '/' '%'
%precedence UNARY NOT
%precedence '['

%%

program
  : %empty
  | program function_definition
  | program action_definition
  | program initializer ';'
  | program declaration
  | program error
  ;

storage
  : %empty  { $$ = ProcValue{}; $$.storageClass = 0; }
  | SLOT_KW { $$ = ProcValue{}; $$.storageClass = 2; }
  ;

type_name
  : NUMBER_T     { $$.type = IT_NUMBER; }
  | BOOLEAN_T    { $$.type = IT_BOOLEAN; }
  | CHAR_T       { $$.type = IT_CHAR; }
  | STRING_T     { $$.type = IT_STRING; }
  | VOID_T       { $$.type = IT_VOID; }
  | DICTIONARY_T { $$.type = IT_DICTIONARY; }
  | OBJECT_T     { $$.type = IT_OBJECT; }
  | COMMAND_T    { $$.type = IT_COMMAND; }
  ;

type_spec
  : storage type_name { $$ = typeSpec($1, $2.type); }
  ;

declaration
  : declarator_list ';'
  | action_prototypes ';'
  | error ';'
  ;

declarator_list
  : type_spec declarator                { declare($1, $2); $$ = $1; }
  | declarator_list ',' declarator      { declare($1, $3); $$ = $1; }
  ;

declarator
  : function_name { $$ = $1; $$.prototype = false; }
  | prototype
  | VAR_NUMBER      { report(67); $$ = ProcValue{}; }
  | VAR_STRING      { report(67); $$ = ProcValue{}; }
  | VAR_COMMAND     { report(67); $$ = ProcValue{}; }
  | VAR_DICTIONARY  { report(67); $$ = ProcValue{}; }
  | VAR_CHAR        { report(67); $$ = ProcValue{}; }
  | VAR_BOOLEAN     { report(67); $$ = ProcValue{}; }
  | VAR_OBJECT      { report(67); $$ = ProcValue{}; }
  | SLOT_NUMBER
  | SLOT_BOOLEAN
  | SLOT_STRING
  | SLOT_DICTIONARY
  | SLOT_OBJECT
  | SLOT_COMMAND
  ;

function_name
  : UNDEF
  | FUNCTION
  | PROCEDURE
  ;

params_open
  : %empty { paramsOpen($-1); }
  ;

prototype
  : function_name '(' params_open parameter_list ')' { prototypeClose(); $$ = $1; $$.prototype = true; }
  ;

parameter_list
  : %empty
  | type_spec parameter_name                    { parameter($1, $2); }
  | parameter_list ',' type_spec parameter_name { parameter($3, $4); }
  ;

parameter_name
  : %empty     { $$ = ProcValue{}; $$.local = addLocal(engine.compile->function, ""); }
  | PARAM_NAME
  ;

action_prototypes
  : action_keyword action_header
  | action_prototypes ',' action_header
  ;

function_definition
  : type_spec prototype '{'
      { if (!bodyOpen(engine.compile->function, specOf($1))) {} }
    local_declarations
      { bodyEnter(); }
    statement_list '}'
      { functionEnd(); }
  ;

local_declarations
  : %empty
  | local_declarations local_declaration ';' { localsClosed(); }
  | local_declarations error
  ;

local_declaration
  : type_spec local_name             { localDeclared($1, $2); $$ = $1; }
  | local_declaration ',' local_name { localDeclared($1, $3); $$ = $1; }
  ;

local_name
  : LOCAL_NAME
  ;

action_keyword
  : ACTION_KW
  ;

action_variable
  : VAR_NUMBER     { $$ = ProcValue{}; $$.entry = actionVariable($1); }
  | VAR_BOOLEAN    { $$ = ProcValue{}; $$.entry = actionVariable($1); }
  | VAR_COMMAND    { $$ = ProcValue{}; $$.entry = actionVariable($1); }
  | VAR_STRING     { $$ = ProcValue{}; $$.entry = actionVariable($1); }
  | VAR_DICTIONARY { $$ = ProcValue{}; $$.entry = actionVariable($1); }
  | VAR_OBJECT     { $$ = ProcValue{}; $$.entry = actionVariable($1); }
  ;

action_header
  : action_variable '(' ')' { actionHeader($1.entry); $$ = $1; }
  ;

action_definition
  : action_keyword action_header '{'
      { bodyOpen($2.entry, TypeSpec{0, IT_VOID}); }
    local_declarations
      { bodyEnter(); }
    statement_list '}'
      { functionEnd(); }
  ;

initializer
  : init_value '=' init_value     { initializer($1, $3, false); }
  | init_value '=' '-' init_value { initializer($1, $4, true); }
  ;

init_value
  : CONST | VAR_NUMBER | VAR_CHAR | VAR_BOOLEAN | VAR_STRING | VAR_DICTIONARY | VAR_OBJECT
  | SLOT_NUMBER | SLOT_BOOLEAN | SLOT_STRING | SLOT_DICTIONARY | SLOT_OBJECT
  ;

statement_list
  : %empty
  | statement_list statement
  | statement_list error
  ;

statement
  : expression ';' { statementExpression(); }
  | CONTINUE ';'   { breakOrContinue(false); }
  | BREAK ';'      { breakOrContinue(true); }
  | PROCEDURE call_open '(' argument_list ')' ';'  { procedureCall($1.entry); }
  | BLTIN_VOID call_open '(' argument_list ')' ';' { ProcValue r; builtinCall($1.entry, r); }
  | PUT '(' expression ',' expression ',' expression ')' ';' { dictStatement(TK_PUT, $3, &$5, &$7); }
  | CLEAR '(' expression ')' ';'                 { dictStatement(TK_CLEAR, $3, nullptr, nullptr); }
  | REMOVE '(' expression ',' expression ')' ';' { dictStatement(TK_REMOVE, $3, &$5, nullptr); }
  | RETURN ';'            { returnStatement(nullptr); }
  | RETURN expression ';' { returnStatement(&$2); }
  | UPDATE '(' primary ')' ';' { updateStatement($3); }
  | while_keyword condition statement end_mark { closeWhile($1, $2, $4.position); }
  | if_keyword condition statement end_mark ELSE statement end_mark { closeIf($1, $2, $4.position, $7.position); }
  | if_keyword condition statement end_mark %prec THEN { closeIf($1, $2, 0, $4.position); }
  | for_keyword '(' { forInit($1); } expression ';' { forCondition($1); } expression ';'
      { forStep($1, $7); } expression ')' { forBody($1); } statement end_mark
      { closeFor($1, $14.position); }
  | '{' statement_list '}'
  ;

condition
  : '(' expression ')' { condition($2, $$, 54); }
  ;

while_keyword
  : WHILE { loopKeyword(op_while, 2, $$); }
  ;

if_keyword
  : IF { ifKeyword($$); }
  ;

for_keyword
  : FOR { loopKeyword(op_for, 5, $$); }
  ;

end_mark
  : %empty { $$ = ProcValue{}; $$.position = endMark(); }
  ;

call_open
  : %empty
  ;

expression
  : primary
  | expression '[' expression ']'  { index($1, $3, $$); }
  | '-' expression %prec UNARY     { negate($2, $$); }
  | NOT expression                 { notOperator($2, $$); }
  | expression '=' expression      { assign($1, $3, $$); }
  | expression '+' expression      { arithmetic('+', $1, $3, $$); }
  | expression '-' expression      { arithmetic('-', $1, $3, $$); }
  | expression '*' expression      { arithmetic('*', $1, $3, $$); }
  | expression '/' expression      { arithmetic('/', $1, $3, $$); }
  | expression '%' expression      { arithmetic('%', $1, $3, $$); }
  | expression GT expression       { comparison(GT, $1, $3, $$); }
  | expression GE expression       { comparison(GE, $1, $3, $$); }
  | expression LT expression       { comparison(LT, $1, $3, $$); }
  | expression LE expression       { comparison(LE, $1, $3, $$); }
  | expression EQ expression       { comparison(EQ, $1, $3, $$); }
  | expression NE expression       { comparison(NE, $1, $3, $$); }
  | expression AND expression      { logic(AND, $1, $3, $$); }
  | expression OR expression       { logic(OR, $1, $3, $$); }
  ;

primary
  : UNDEF           { undefinedName($$); }
  | CONST           { pushEntry($$, false); }
  | VAR_NUMBER      { pushEntry($$, true); }
  | VAR_STRING      { pushEntry($$, true); }
  | VAR_COMMAND     { pushEntry($$, false); }
  | VAR_DICTIONARY  { pushEntry($$, true); }
  | VAR_CHAR        { pushEntry($$, true); }
  | VAR_BOOLEAN     { pushEntry($$, true); }
  | VAR_OBJECT      { pushEntry($$, true); }
  | SLOT_NUMBER     { pushEntry($$, true); }
  | SLOT_BOOLEAN    { pushEntry($$, true); }
  | SLOT_STRING     { pushEntry($$, true); }
  | SLOT_DICTIONARY { pushEntry($$, true); }
  | SLOT_OBJECT     { pushEntry($$, true); }
  | SLOT_COMMAND    { pushEntry($$, false); }
  | PARAM           { pushLocal($$); }
  | LOCAL           { pushLocal($$); }
  | FUNCTION call_open '(' argument_list ')' { functionCall($1.entry, $$); }
  | BLTIN call_open '(' argument_list ')'    { builtinCall($1.entry, $$); }
  | '(' expression ')' { $$ = $2; }
  | NGETKEY '(' expression ',' expression ')'       { dictGet(TK_NGETKEY, $3, $5, $$); }
  | GETNUMBER '(' expression ',' expression ')'     { dictGet(TK_GETNUMBER, $3, $5, $$); }
  | GETSTRING '(' expression ',' expression ')'     { dictGet(TK_GETSTRING, $3, $5, $$); }
  | GETBOOLEAN '(' expression ',' expression ')'    { dictGet(TK_GETBOOLEAN, $3, $5, $$); }
  | GETOBJECT '(' expression ',' expression ')'     { dictGet(TK_GETOBJECT, $3, $5, $$); }
  | GETDICTIONARY '(' expression ',' expression ')' { dictGet(TK_GETDICTIONARY, $3, $5, $$); }
  | GETTYPE '(' expression ',' expression ')'       { dictGet(TK_GETTYPE, $3, $5, $$); }
  | LENGTH '(' expression ')' { dictLength($3, $$); }
  | VTOA '(' expression ')'   { toText($3, $$); }
  ;

argument_list
  : %empty                      { argumentsStart(); }
  | expression                  { argument($1, true); }
  | argument_list ',' expression { argument($3, false); }
  ;

%%

namespace zoproc {
int procParse(ProcParser *parser) { return zoproc_yyparse(parser); }
}  // namespace zoproc
