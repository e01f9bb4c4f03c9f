/* The BASIC dialect: declarations, Functions, Subs and actions, statements
   and expressions; the actions check types and emit the machine's cells. */
%require "3.0"
%define api.pure full
%define api.prefix {zobasic_yy}
%define parse.error simple
%parse-param {zobasic::BasicParser *parser}
%lex-param {zobasic::BasicParser *parser}

%code requires {
#include "script/basic/ZoBasicGrammar.h"
#define ZOBASIC_YYSTYPE zobasic::BasValue
/* The values are plain data, so the stacks grow by copying their bytes. */
#define ZOBASIC_YYSTYPE_IS_TRIVIAL 1
#include <type_traits>
static_assert(std::is_trivially_copyable_v<zobasic::BasValue>);
}

%code {
using namespace zobasic;
using namespace zobasic::grammar;
static int zobasic_yylex(ZOBASIC_YYSTYPE *value, BasicParser *parser) {
  const int token = parser->lexer->next(value);
  // The lexer's own messages are followed by a syntax error and recovery.
  parser->reported = reportedCount();
  return token;
}
static void zobasic_yyerror(BasicParser *parser, const char *message) {
  if (std::string(message) == "memory exhausted") parser->exhausted = true;
  report(160);
  parser->reported = reportedCount();
}
/* An action that reported a message ends this run of the parser; the
   driver starts it again on the rest of the text. */
#define GIVE_UP if (reportedCount() != parser->reported) { parser->reported = reportedCount(); YYABORT; }
/* The parser's stacks grow from their first size up to a bound; running
   them full is a compile error. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
/* The grown stacks are known to the parser object, which frees them when
   a run error leaves the parse by an exception. */
#define YYMALLOC(n) (parser->stack = std::malloc(n))
#define YYFREE(p) (parser->stack = parser->stack == (p) ? nullptr : parser->stack, std::free(p))
}

%token T_LEXERR T_NEWNAME
%token T_SLOT_BOOLEAN T_SLOT_NUMBER T_SLOT_STRING T_SLOT_COMMAND T_SLOT_DICTIONARY T_SLOT_OBJECT
%token T_PARAM_NAME T_LOCAL_NAME T_USERTYPE T_CONST
%token T_VAR_NUMBER T_VAR_STRING T_OLE_TEMP T_VAR_COMMAND T_VAR_DICTIONARY T_VAR_CHAR T_VAR_BOOLEAN
%token T_VAR_OLE T_VAR_OBJECT T_BLTIN T_FUNCTION T_SUB T_BLTIN_VOID T_PARAM T_LOCAL T_LOCAL_OLE
%token T_GT T_GE T_LT T_LE T_EQ T_NE
/* The bridge's markers: before the statements that prepare an ElseIf, Case
   or For line, and the For keyword of such a line. */
%token T_OLE_MARK T_OLE_FOR T_OLE_FOR_KEYWORD

%token KW_OPEN 500 KW_READ 501 KW_WRITE 502 KW_MSGBOX 503 KW_INPUT 504 KW_PRINT 505 KW_CLOSE 506
%token KW_ACCESS 507 KW_IF 508 KW_SELECT 509 KW_CASE 510 KW_ELSE 511 KW_ELSEIF 512 KW_WHILE 513
%token KW_UNTIL 514 KW_FOR 515 KW_THEN 516 KW_DO 517 KW_DICTIONARY 518 KW_COMMAND 519 KW_END 520
%token KW_EXIT 521 KW_LOOP 522 KW_UPDATE 523 KW_TO 524 KW_STEP 525 KW_NEXT 526 KW_NOT 527 KW_AND 528
%token KW_OR 529 KW_XOR 530 KW_MOD 531 KW_DIM 532 KW_AS 533 KW_FREEFILE 534 KW_OBJECT 535
%token KW_ACTION 536 KW_DECLARE 537 KW_GETDICTIONARY 538 KW_GETUSEROBJECT 539 KW_GETTYPE 540
%token KW_PUT 541 KW_CLEAR 542 KW_REMOVE 543 KW_LENGTH 544 KW_VTOA 545 KW_CREATEOBJECT 546
%token KW_GETOBJECT 547 KW_SET 548 KW_LBOUND 549 KW_UBOUND 550 KW_SLOT 551 KW_STRING 552
%token KW_CHAR 553 KW_BOOLEAN 554 KW_NUMBER 555 KW_SUB 556 KW_FUNCTION 557 KW_PROCEDURE 558
%token KW_NGETKEY 559 KW_GETNUMBER 560 KW_GETSTRING 561 KW_GETBOOLEAN 562

%expect 3
%right '='
%left KW_XOR
%left KW_OR
%left KW_AND
%precedence KW_NOT
%left T_GT T_GE T_LT T_LE T_EQ T_NE
%left '+' '-'
%left KW_MOD
%left '\\'
%left '*' '/'
%precedence UMINUS
%right '&'
%right '^'

%%

program
  : blank_lines
  | program function_definition
  | program action_definition
  | program initializer
  | program declaration
  | program error
  ;

newlines
  : '\n'
  | newlines '\n'
  ;

blank_lines
  : %empty
  | blank_lines '\n'
  ;

/* Declarations */

slot_word
  : KW_SLOT { $$ = BasValue{}; $$.storageClass = SC_SLOT; }
  ;

type_name
  : KW_NUMBER     { $$ = BasValue{}; $$.type = IT_NUMBER; }
  | KW_BOOLEAN    { $$ = BasValue{}; $$.type = IT_BOOLEAN; }
  | KW_CHAR       { $$ = BasValue{}; $$.type = IT_CHAR; }
  | KW_STRING     { $$ = BasValue{}; $$.type = IT_STRING; }
  | KW_OBJECT     { $$ = BasValue{}; $$.type = IT_OLE_OBJECT; }
  | KW_DICTIONARY { $$ = BasValue{}; $$.type = IT_DICTIONARY; }
  | T_USERTYPE    { $$ = BasValue{}; $$.type = IT_OBJECT; userType($1); }
  | KW_COMMAND    { $$ = BasValue{}; $$.type = IT_COMMAND; }
  ;

sub_type
  : KW_SUB { $$ = BasValue{}; $$.type = IT_VOID; }
  ;

slot_type
  : slot_word type_name { $$ = $2; $$.storageClass = SC_SLOT; }
  ;

declaration
  : declarator_list blank_lines
  | action_prototypes
  ;

declarator_list
  : slot_type declarator                                 { declare($1, $2); $$ = $1; GIVE_UP }
  | KW_DECLARE function_word prototype KW_AS type_name   { declare($5, $3); $$ = $5; GIVE_UP }
  | KW_DECLARE sub_type prototype                        { declare($2, $3); $$ = $2; GIVE_UP }
  | declarator_list ',' declarator                       { declare($1, $3); $$ = $1; GIVE_UP }
  | KW_DIM declarator KW_AS type_name                    { declare($4, $2); $$ = $4; GIVE_UP }
  | declarator_list ',' declarator KW_AS type_name       { declare($5, $3); $$ = $5; GIVE_UP }
  ;

declarator
  : function_name   { $$ = $1; $$.prototype = false; }
  | prototype
  | T_VAR_NUMBER     { report(67); $$ = BasValue{}; GIVE_UP }
  | T_VAR_STRING     { report(67); $$ = BasValue{}; GIVE_UP }
  | T_VAR_OLE        { report(67); $$ = BasValue{}; GIVE_UP }
  | T_VAR_BOOLEAN    { report(67); $$ = BasValue{}; GIVE_UP }
  | T_VAR_DICTIONARY { report(67); $$ = BasValue{}; GIVE_UP }
  | T_VAR_OBJECT     { report(67); $$ = BasValue{}; GIVE_UP }
  | T_VAR_COMMAND    { report(67); $$ = BasValue{}; GIVE_UP }
  | T_VAR_CHAR       { report(67); $$ = BasValue{}; GIVE_UP }
  | T_SLOT_NUMBER
  | T_SLOT_BOOLEAN
  | T_SLOT_STRING
  | T_SLOT_DICTIONARY
  | T_SLOT_OBJECT
  | T_SLOT_COMMAND
  ;

function_name
  : T_NEWNAME
  | T_FUNCTION
  | T_SUB
  ;

prototype
  : function_name '(' { paramsOpen($1); } parameter_list ')' { prototypeClose(); $$ = $1; $$.prototype = true; }
  ;

parameter_list
  : %empty
  | KW_DIM parameter_name KW_AS type_name                    { parameter($4, $2); GIVE_UP }
  | parameter_list ',' KW_DIM parameter_name KW_AS type_name { parameter($6, $4); GIVE_UP }
  ;

parameter_name
  : %empty       { $$ = BasValue{}; $$.local = unnamedParameter(); }
  | T_PARAM_NAME
  ;

action_word
  : KW_ACTION
  ;

action_variable
  : T_VAR_NUMBER     { $$ = BasValue{}; $$.entry = actionVariable($1); GIVE_UP }
  | T_VAR_BOOLEAN    { $$ = BasValue{}; $$.entry = actionVariable($1); GIVE_UP }
  | T_VAR_COMMAND    { $$ = BasValue{}; $$.entry = actionVariable($1); GIVE_UP }
  | T_VAR_STRING     { $$ = BasValue{}; $$.entry = actionVariable($1); GIVE_UP }
  | T_VAR_OLE        { $$ = BasValue{}; $$.entry = actionVariable($1); GIVE_UP }
  | T_VAR_DICTIONARY { $$ = BasValue{}; $$.entry = actionVariable($1); GIVE_UP }
  | T_VAR_OBJECT     { $$ = BasValue{}; $$.entry = actionVariable($1); GIVE_UP }
  ;

action_header
  : action_variable '(' ')' { actionHeader($1.entry); $$ = $1; $$.prototype = true; }
  ;

action_prototypes
  : action_word action_header                       { declareAction($2); }
  | action_prototypes ',' action_header             { declareAction($3); }
  ;

function_word
  : KW_FUNCTION
  ;

function_definition
  : function_word prototype KW_AS type_name '\n'
      { bodyOpen($2, $4, true); GIVE_UP }
    blank_lines local_declarations
      { bodyEnter(); }
    statement_list KW_END KW_FUNCTION blank_lines
      { functionEnd(true); GIVE_UP }
  | sub_type prototype '\n'
      { bodyOpen($2, $1, true); GIVE_UP }
    blank_lines local_declarations
      { bodyEnter(); }
    statement_list KW_END KW_SUB blank_lines
      { functionEnd(false); GIVE_UP }
  ;

action_definition
  : action_word action_header '\n'
      { BasValue sub; sub.type = IT_VOID; bodyOpen($2, sub, false); GIVE_UP }
    blank_lines local_declarations
      { bodyEnter(); }
    statement_list KW_END KW_ACTION blank_lines
      { functionEnd(false); GIVE_UP }
  ;

local_declarations
  : %empty                                                      { localsClosed(); }
  | local_declarations local_declaration '\n' { localsClosed(); } blank_lines
  | local_declarations error                                    { localsClosed(); }
  ;

dim_word
  : KW_DIM { dimWord(); }
  ;

local_declaration
  : dim_word T_LOCAL_NAME KW_AS type_name               { localDeclared($4, $2); GIVE_UP }
  | local_declaration ',' T_LOCAL_NAME KW_AS type_name  { localDeclared($5, $3); GIVE_UP }
  ;

/* Initializers */

initializer
  : init_value '=' init_value blank_lines     { initializer($1, $3, false); GIVE_UP }
  | init_value '=' '-' init_value blank_lines { initializer($1, $4, true); GIVE_UP }
  ;

init_value
  : T_CONST | T_VAR_NUMBER | T_VAR_CHAR | T_VAR_BOOLEAN | T_VAR_STRING | T_VAR_DICTIONARY | T_VAR_OBJECT
  | T_SLOT_NUMBER | T_SLOT_BOOLEAN | T_SLOT_STRING | T_SLOT_DICTIONARY | T_SLOT_OBJECT
  ;

/* Statements */

statement_list
  : %empty                  { statementListStart($$); }
  | statement_list statement
  | statement_list error
  ;

statement
  : simple_statement newlines
  | KW_DO while_word condition newlines statement_list KW_LOOP end_mark newlines
      { closeLoop($2, $3, $7, true); }
  | if_word condition KW_THEN newlines statement_list end_mark KW_ELSE newlines statement_list KW_END KW_IF end_mark newlines
      { closeIf($1, $2, 0, $6.position, $12.position); }
  | if_word condition KW_THEN then_open single_statement end_mark KW_ELSE then_open single_statement end_mark newlines
      { closeIf($1, $2, 0, $6.position, $10.position); }
  | if_word condition KW_THEN newlines statement_list KW_END KW_IF end_mark newlines
      { closeIf($1, $2, 0, 0, $8.position); }
  | if_word condition KW_THEN then_open single_statement end_mark newlines
      { closeIf($1, $2, 0, 0, $6.position); }
  | if_word condition KW_THEN newlines statement_list end_mark elseif_list KW_ELSE newlines statement_list KW_END KW_IF end_mark newlines
      { closeIf($1, $2, $6.position, $10.position, $13.position); }
  | if_word condition KW_THEN newlines statement_list end_mark elseif_list KW_END KW_IF end_mark newlines
      { closeIf($1, $2, $6.position, 0, $10.position); }
  | if_word condition KW_THEN newlines statement_list ole_mark statement_list elseif_list KW_ELSE newlines statement_list KW_END KW_IF end_mark newlines
      { closeIf($1, $2, $6.position, $11.position, $14.position); }
  | if_word condition KW_THEN newlines statement_list ole_mark statement_list elseif_list KW_END KW_IF end_mark newlines
      { closeIf($1, $2, $6.position, 0, $11.position); }
  | select_word expression newlines end_mark case_list KW_END KW_SELECT end_mark newlines
      { closeSelect($1, $2, $4.position, 0, $8.position); }
  | select_word expression newlines end_mark case_list KW_CASE KW_ELSE newlines statement_list KW_END KW_SELECT end_mark newlines
      { closeSelect($1, $2, $4.position, $9.position, $12.position); }
  | select_word expression newlines ole_mark statement_list case_list KW_END KW_SELECT end_mark newlines
      { closeSelect($1, $2, $4.position, 0, $9.position); }
  | select_word expression newlines ole_mark statement_list case_list KW_CASE KW_ELSE newlines statement_list KW_END KW_SELECT end_mark newlines
      { closeSelect($1, $2, $4.position, $10.position, $13.position); }
  | for_word for_init expression KW_TO for_limit expression for_step step_part statement_list KW_NEXT end_mark newlines
      { closeFor($1, $3, $6, $11.position); }
  | ole_for_word statement_list prelude_end ole_for_keyword for_init expression KW_TO for_limit expression for_step step_part statement_list KW_NEXT end_mark newlines
      { closeFor($1, $6, $9, $14.position); }
  | set_word set_object primary ole_values newlines
      { oleSet(); }
  ;

simple_statement
  : expression                   { expressionStatement($1); }
  | exit_loop
  | KW_EXIT KW_FUNCTION          { exitFunction(true); }
  | KW_EXIT KW_SUB               { exitFunction(false); }
  | KW_EXIT KW_ACTION            { exitFunction(false); }
  | KW_OPEN expression KW_ACCESS KW_READ KW_AS expression              { openStatement(opb_open_read, $2, $6); }
  | KW_OPEN expression KW_ACCESS KW_READ KW_AS '#' expression          { openStatement(opb_open_read, $2, $7); }
  | KW_OPEN expression KW_ACCESS KW_READ KW_WRITE KW_AS expression     { openStatement(opb_open_rw, $2, $7); }
  | KW_OPEN expression KW_ACCESS KW_READ KW_WRITE KW_AS '#' expression { openStatement(opb_open_rw, $2, $8); }
  | KW_OPEN expression KW_ACCESS KW_WRITE KW_AS expression             { openStatement(opb_open_write, $2, $6); }
  | KW_OPEN expression KW_ACCESS KW_WRITE KW_AS '#' expression         { openStatement(opb_open_write, $2, $7); }
  | KW_MSGBOX expression ',' expression ',' expression                 { msgboxStatement($2, $4, $6); }
  | KW_WRITE '#' argument_list                                         { fileRecord(opb_write_file, $3); }
  | KW_PRINT '#' expression ',' print_list                             { fileRecord(opb_print_file, $5); }
  | KW_INPUT '#' { inputOpen(); } argument_list                        { inputClose(); fileRecord(opb_input_file, $4); }
  | KW_CLOSE expression                                                { closeStatement($2); }
  | KW_CLOSE '#' expression                                            { closeStatement($3); }
  | T_SUB call_open argument_list                                      { subCall($1.entry); GIVE_UP }
  | T_BLTIN_VOID call_open '(' argument_list ')'                       { BasValue r; builtinCall($1.entry, r); GIVE_UP }
  | KW_PUT '(' expression ',' expression ',' expression ')'            { dictStatement(KW_PUT, $3, &$5); GIVE_UP }
  | KW_CLEAR '(' expression ')'                                        { dictStatement(KW_CLEAR, $3, nullptr); GIVE_UP }
  | KW_REMOVE '(' expression ',' expression ')'                        { dictStatement(KW_REMOVE, $3, &$5); GIVE_UP }
  | KW_UPDATE '(' primary ')'                                          { updateStatement($3); GIVE_UP }
  ;

single_statement
  : simple_statement
  | error
  ;

then_open
  : %empty { thenOpen(); }
  ;

condition
  : expression { condition($1, $$); GIVE_UP }
  ;

end_mark
  : %empty { $$ = BasValue{}; $$.position = endMark(); }
  ;

while_word
  : KW_WHILE { loopWord(opb_while, $$); }
  | KW_UNTIL { loopWord(opb_until, $$); }
  ;

if_word
  : KW_IF { ifWord($$); }
  ;

elseif_word
  : KW_ELSEIF { elseifWord($$); }
  ;

elseif_clause
  : elseif_word condition KW_THEN newlines statement_list end_mark { closeElseif($1, $2, $6.position); }
  ;

elseif_list
  : elseif_clause
  | elseif_list elseif_clause
  | elseif_list ole_else_mark statement_list elseif_clause
  ;

ole_mark
  : T_OLE_MARK { $$ = BasValue{}; $$.position = endMark(); }
  ;

ole_else_mark
  : T_OLE_MARK { $$ = BasValue{}; $$.position = elseMark(); }
  ;

select_word
  : KW_SELECT KW_CASE { selectWord($$); }
  ;

case_word
  : KW_CASE { caseWord($$); }
  ;

case_value
  : expression newlines { $$ = $1; $$.position = endMark(); }
  ;

case_clause
  : case_word case_value statement_list end_mark { closeCase($1, $2, $4.position); }
  ;

case_list
  : case_clause
  | case_list case_clause
  ;

for_word
  : KW_FOR { forWord($$); }
  ;

for_init
  : %empty { forInit(); }
  ;

ole_for_word
  : T_OLE_FOR { forPreludeWord($$); }
  ;

prelude_end
  : %empty { preludeEnd(); }
  ;

ole_for_keyword
  : T_OLE_FOR_KEYWORD { forKeyword(); }
  ;

for_limit
  : %empty { forLimit(); }
  ;

for_step
  : %empty { forStep(); }
  ;

step_part
  : newlines                     { endMark(); }
  | KW_STEP expression newlines  { stepExpression($2); }
  ;

exit_loop
  : KW_EXIT KW_FOR { exitLoop(true); GIVE_UP }
  | KW_EXIT KW_DO  { exitLoop(false); GIVE_UP }
  ;

set_word
  : KW_SET { setWord(); }
  ;

object_ref
  : T_VAR_OLE   { objectRef($1); }
  | T_LOCAL_OLE { objectRef($1); }
  ;

/* An object temporary is the object of Set only: elsewhere it is a value. */
set_object
  : object_ref
  | T_OLE_TEMP  { objectRef($1); }
  ;

ole_values
  : %empty
  | ole_values primary
  ;

call_open
  : %empty
  ;

/* Expressions */

expression
  : primary
  | KW_LBOUND '(' primary dimension ')'  { boundExpression(false, $3, $4, $$); }
  | KW_UBOUND '(' primary dimension ')'  { boundExpression(true, $3, $4, $$); }
  | object_ref primary ole_values        { $$ = $2; $$.type = IT_OLE_TEMP; $$.ole = true; $$.variable = false; }
  | '-' expression %prec UMINUS          { negate($2, $$); GIVE_UP }
  | expression '=' expression            { assign($1, $3, $$); GIVE_UP }
  | T_FUNCTION '=' expression            { resultAssign($3, $$); GIVE_UP }
  | expression '=' KW_MSGBOX '(' expression ',' expression ',' expression ')' { msgboxAssign($1, $5, $7, $9, $$); GIVE_UP }
  | expression '=' KW_FREEFILE           { freefileAssign($1, $$); GIVE_UP }
  | expression '+' expression            { arithmetic('+', $1, $3, $$); GIVE_UP }
  | expression '&' expression            { arithmetic('&', $1, $3, $$); GIVE_UP }
  | expression '-' expression            { arithmetic('-', $1, $3, $$); GIVE_UP }
  | expression '*' expression            { arithmetic('*', $1, $3, $$); GIVE_UP }
  | expression '/' expression            { arithmetic('/', $1, $3, $$); GIVE_UP }
  | expression '^' expression            { arithmetic('^', $1, $3, $$); GIVE_UP }
  | expression '\\' expression           { arithmetic('\\', $1, $3, $$); GIVE_UP }
  | expression KW_MOD expression         { arithmetic('%', $1, $3, $$); GIVE_UP }
  | expression T_GT expression           { comparison(T_GT, $1, $3, $$); GIVE_UP }
  | expression T_GE expression           { comparison(T_GE, $1, $3, $$); GIVE_UP }
  | expression T_LT expression           { comparison(T_LT, $1, $3, $$); GIVE_UP }
  | expression T_LE expression           { comparison(T_LE, $1, $3, $$); GIVE_UP }
  | expression T_EQ expression           { comparison(T_EQ, $1, $3, $$); GIVE_UP }
  | expression T_NE expression           { comparison(T_NE, $1, $3, $$); GIVE_UP }
  | expression KW_AND expression         { logic(KW_AND, $1, $3, $$); GIVE_UP }
  | expression KW_OR expression          { logic(KW_OR, $1, $3, $$); GIVE_UP }
  | expression KW_XOR expression         { logic(KW_XOR, $1, $3, $$); GIVE_UP }
  | KW_NOT expression                    { notOperator($2, $$); GIVE_UP }
  ;

dimension
  : %empty          { $$ = BasValue{}; $$.count = 0; }
  | ',' primary     { $$ = $2; $$.count = 1; }
  ;

primary
  : T_NEWNAME         { undefinedName($$); GIVE_UP }
  | T_CONST           { pushEntry($$, false); }
  | T_VAR_COMMAND     { pushEntry($$, false); }
  | T_VAR_NUMBER      { pushEntry($$, true); }
  | T_VAR_CHAR        { pushEntry($$, true); }
  | T_VAR_BOOLEAN     { pushEntry($$, true); }
  | T_SLOT_NUMBER     { pushEntry($$, true); }
  | T_SLOT_BOOLEAN    { pushEntry($$, true); }
  | T_SLOT_STRING     { pushEntry($$, true); }
  | T_SLOT_OBJECT     { pushEntry($$, true); }
  | T_SLOT_DICTIONARY { pushEntry($$, true); }
  | T_VAR_STRING      { pushEntry($$, true); }
  | T_OLE_TEMP        { pushEntry($$, true); }
  | T_VAR_DICTIONARY  { pushEntry($$, true); }
  | T_VAR_OBJECT      { pushEntry($$, true); }
  | T_PARAM           { pushLocal($$); }
  | T_LOCAL           { pushLocal($$); }
  | T_FUNCTION call_open '(' argument_list ')' { functionCall($1.entry, $$); GIVE_UP }
  | T_BLTIN call_open '(' argument_list ')'    { builtinCall($1.entry, $$); GIVE_UP }
  | '(' expression ')' { $$ = $2; }
  | KW_NGETKEY '(' expression ',' expression ')'       { dictGet(KW_NGETKEY, $3, $5, $$); GIVE_UP }
  | KW_GETNUMBER '(' expression ',' expression ')'     { dictGet(KW_GETNUMBER, $3, $5, $$); GIVE_UP }
  | KW_GETSTRING '(' expression ',' expression ')'     { dictGet(KW_GETSTRING, $3, $5, $$); GIVE_UP }
  | KW_GETBOOLEAN '(' expression ',' expression ')'    { dictGet(KW_GETBOOLEAN, $3, $5, $$); GIVE_UP }
  | KW_GETUSEROBJECT '(' expression ',' expression ')' { dictGet(KW_GETUSEROBJECT, $3, $5, $$); GIVE_UP }
  | KW_GETDICTIONARY '(' expression ',' expression ')' { dictGet(KW_GETDICTIONARY, $3, $5, $$); GIVE_UP }
  | KW_GETTYPE '(' expression ',' expression ')'       { dictGet(KW_GETTYPE, $3, $5, $$); GIVE_UP }
  | KW_LENGTH '(' expression ')' { lengthOf($3, $$); GIVE_UP }
  | KW_VTOA '(' expression ')'   { toText($3, $$); GIVE_UP }
  ;

argument_list
  : %empty                      { argumentsStart($$); }
  | expression                  { argument($1, true, false, $$); }
  | argument_list ',' expression { argument($3, false, false, $$); $$.count = $1.count + 1; }
  ;

print_list
  : expression                   { argument($1, true, false, $$); }
  | print_list ',' expression    { argument($3, false, false, $$); $$.count = $1.count + 1; }
  | print_list ';' expression    { argument($3, false, true, $$); $$.count = $1.count + 1; }
  ;

%%

namespace zobasic {
int basicParse(BasicParser *parser) { return zobasic_yyparse(parser); }
}  // namespace zobasic
