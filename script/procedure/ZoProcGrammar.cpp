/*
 * Checks operand types as the parser hands over each construct and emits opcodes into
 * engine.program, reporting a numbered error when the types do not fit. Expression actions fill an
 * output ProcValue with a result type and start position, which the enclosing action checks in
 * turn. Control statements emit zero cells first and patch program positions into them as their
 * parts are completed. cs() carries the state the actions share: current function, declaration
 * phase, loop depth and the refused flag. A body goes through bodyOpen, bodyEnter, its statements
 * and then functionEnd.
 */
#include "script/procedure/ZoProcGrammar.h"

#include "script/engine/ZoGrammarSupport.h"
#include "script/procedure/procedure.tab.h"

namespace ZO_SCRIPT_NS {
namespace grammar {

namespace {

// IT_CHAR counts here but not in isPlainNumber, so a character can be added or compared like a
// number yet cannot stand alone as a condition.
bool isNumber(int t) { return t == IT_INTLIT || t == IT_REALLIT || t == IT_CHAR || t == IT_NUMBER; }
bool isPlainNumber(int t) { return t == IT_INTLIT || t == IT_REALLIT || t == IT_NUMBER; }
bool isString(int t) { return t == IT_STRLIT || t == IT_STRING; }

// Opcodes with a slot form are followed by ownerCell, so both the opcode and that call must hang
// on this same test.
bool isSlotVariable(const ProcValue &v) { return v.storage == SC_SLOT; }

}  // namespace

TypeSpec specOf(const ProcValue &v) { return TypeSpec{v.storageClass, v.type}; }

ProcValue typeSpec(const ProcValue &storage, int type) {
  ProcValue v;
  v.storageClass = storage.storageClass;
  v.type = static_cast<std::int16_t>(type);
  return v;
}

// The declarator's prototype flag, not the type, separates a function declaration from a variable.
void declare(const ProcValue &spec, const ProcValue &declarator) {
  if (!declarator.entry) return;  // already refused
  if (declarator.prototype)
    declarePrototype(declarator.entry, specOf(spec));
  else
    declareVariable(declarator.entry, specOf(spec));
}

void parameter(const ProcValue &spec, const ProcValue &name) {
  if (name.local) declareLocal(name.local, specOf(spec));
}

void localDeclared(const ProcValue &spec, const ProcValue &name) {
  if (!name.local) return;
  declareLocal(name.local, specOf(spec));
  // ProcLexer::resolve looks for this token, so later uses of the name return the declared local.
  name.local->token = TK_LOCAL;
}

// After this an unknown name in the body is looked up or installed as a global symbol instead of
// becoming a new local, until another type keyword reopens the list.
void localsClosed() { cs().localOpen = false; }

// A refused definition still becomes the current function and enters the body phase, so its text
// can be parsed with its names resolved. definitionRefused then keeps returnStatement from
// checking or emitting anything.
bool bodyOpen(Symtab *function, TypeSpec spec) {
  const bool ok = function && checkDefinition(function, spec);
  cs().definitionRefused = !ok;
  // The stop cell closes the code in front of the body. The position is read after it, so the
  // function starts at the cell behind the stop; a refused definition keeps the position it had.
  emit(OP_STOP);
  if (function && ok) function->position = engine.program->used;
  cs().function = function;
  cs().decl = DeclState::Body;
  cs().localOpen = false;
  return ok;
}

void bodyEnter() {
  cs().localOpen = false;
  if (!cs().function) return;
  emit(op_enter);
  emitSymbol(cs().function);
}

void functionEnd() {
  cs().decl = DeclState::TopLevel;
  cs().localOpen = false;
  // Covers a body that runs off its end without a return statement. nextBody is read afterwards,
  // so it marks the first cell behind this function.
  emit(op_return);
  cs().nextBody = engine.program->used;
  cs().function = nullptr;
}

Symtab *actionVariable(const ProcValue &variable) { return actionEntry(variable.entry); }

// While decl is DeclState::Params the lexer adds names to the current function as parameters, so
// the entry has to be set before they are read.
void actionHeader(Symtab *entry) { cs().function = entry; }

void initializer(const ProcValue &left, const ProcValue &right, bool negated) {
  initialize(left.entry, right.entry, negated);
}

// The expression has left a value that nothing will use; popping it keeps the stack level from one
// statement to the next.
void statementExpression() { emit(op_pop); }

// Reserves operand cells directly behind the opcode, to be patched by position later. closeWhile
// fills two of them and the for actions five, so operands must match the kind of loop. loopDepth
// stays raised until closeWhile or closeFor lowers it.
void loopKeyword(std::uint32_t op, int operands, ProcValue &out) {
  out = ProcValue{};
  out.position = emit(op);
  for (int i = 0; i < operands; ++i) emit(0);
  ++cs().loopDepth;
}

// closeIf fills the three reserved cells, in order, with the start of the then part, its end, and
// the position after the statement.
void ifKeyword(ProcValue &out) {
  out = ProcValue{};
  out.position = emit(op_if);
  emit(0), emit(0), emit(0);
}

// IT_NONE means the expression has failed already, so no second error follows. The returned
// position is the cell after the stop, where the controlled statement begins. With a while keyword
// at 10 and operands at 11 and 12, condition code in 13 to 16 puts the stop at 17, and closeWhile
// later stores 18 in cell 11.
void condition(const ProcValue &e, ProcValue &out, int error) {
  if (e.type != IT_NONE && !isPlainNumber(e.type) && e.type != IT_BOOLEAN) report(error);
  emit(OP_STOP);
  out = ProcValue{};
  out.position = engine.program->used;
}

// The result is the cell after the stop, which is where the following part begins.
std::uint32_t endMark() {
  emit(OP_STOP);
  return engine.program->used;
}

namespace {
// A position outside the allocated cells is dropped without an error.
void patch(std::uint32_t at, std::uint32_t value) {
  if (at < engine.program->allocated) engine.program->cells[at] = value;
}
}  // namespace

// Pairs with one loopKeyword; an extra or absent call would leave loopDepth wrong, and
// breakOrContinue judges by it.
void closeWhile(const ProcValue &keyword, const ProcValue &cond, std::uint32_t next) {
  patch(keyword.position + 1, cond.position);
  patch(keyword.position + 2, next);
  --cs().loopDepth;
}

// With the keyword at 20, a then part at 27 that ends at 33, and a statement that ends at 40,
// cells 21, 22 and 23 receive 27, 33 and 40.
void closeIf(const ProcValue &keyword, const ProcValue &cond, std::uint32_t thenEnd, std::uint32_t next) {
  patch(keyword.position + 1, cond.position);
  patch(keyword.position + 2, thenEnd);
  patch(keyword.position + 3, next);
}

// Must run before the initializer is emitted. The stop that closes each part comes from the action
// after it: forCondition ends the initializer, forStep the condition, forBody the step. With the
// keyword at 30 and five operands in 31 to 35, the initializer starts at 36, and 36 goes into cell
// 31.
void forInit(const ProcValue &keyword) { patch(keyword.position + 1, engine.program->used); }

void forCondition(const ProcValue &keyword) {
  emit(OP_STOP);
  patch(keyword.position + 2, engine.program->used);
}

// A condition of the wrong type reports 42, but the stop and the patch still happen, so the layout
// of the loop stays complete.
void forStep(const ProcValue &keyword, const ProcValue &cond) {
  if (!isPlainNumber(cond.type) && cond.type != IT_BOOLEAN) report(42);
  emit(OP_STOP);
  patch(keyword.position + 3, engine.program->used);
}

void forBody(const ProcValue &keyword) {
  emit(OP_STOP);
  patch(keyword.position + 4, engine.program->used);
}

void closeFor(const ProcValue &keyword, std::uint32_t next) {
  patch(keyword.position + 5, next);
  --cs().loopDepth;
}

void breakOrContinue(bool isBreak) {
  if (cs().loopDepth <= 0) return report(isBreak ? 57 : 56);
  emit(isBreak ? op_break : op_continue);
}

// Matches the value against the function's declared type and emits a conversion where the two may
// differ. In an IT_CHAR function an IT_INTLIT value gives op_to_char and then op_return_value,
// while a string reports 74 and emits neither.
void returnStatement(const ProcValue *e) {
  Symtab *f = cs().function;
  if (cs().decl != DeclState::Body || !f) return report(1);
  if (cs().definitionRefused) return;
  if (!e) {
    emit(op_return);
    return;
  }
  const int t = e->type;
  if (t == IT_NONE) return;  // reported already
  switch (f->type) {
    case IT_NUMBER:
      if (t == IT_CHAR)
        emit(op_to_number);
      else if (!isPlainNumber(t))
        return report(74);
      break;
    case IT_CHAR:
      if (isPlainNumber(t))
        emit(op_to_char);
      else if (t != IT_CHAR)
        return report(74);
      break;
    case IT_BOOLEAN:
      if (isPlainNumber(t))
        emit(op_to_boolean);
      else if (t != IT_BOOLEAN)
        return report(74);
      break;
    case IT_STRING:
      if (!isString(t)) return report(74);
      break;
    case IT_VOID: return report(6);
    // Dictionaries and objects end up here, so a function cannot return either with this
    // statement.
    default: return report(74);
  }
  emit(op_return_value);
}

void updateStatement(const ProcValue &primary) {
  if (!isSlotVariable(primary)) return report(68);
  emit(op_update);
  ownerCell(primary);
}

void dictStatement(int keyword, const ProcValue &d, const ProcValue *k, const ProcValue *v) {
  (void)v;
  if (d.type != IT_DICTIONARY) return report(49);
  // k is null for a statement that has no key, and the check is then skipped.
  if (k && !isString(k->type)) return report(37);
  const bool slot = isSlotVariable(d);
  switch (keyword) {
    case TK_PUT: emit(slot ? op_dict_put_slot : op_dict_put); break;
    case TK_CLEAR: emit(slot ? op_dict_clear_slot : op_dict_clear); break;
    default: emit(slot ? op_dict_remove_slot : op_dict_remove); break;
  }
  if (slot) ownerCell(d);
}

namespace {

// argtypes holds the count in cell 0 and the wanted types from cell 1 on: {2, IT_STRING,
// IT_NUMBER} takes a string and then a number. A null argtypes means no arguments. popArguments
// runs before the checks, so the collected types are taken even when the call is refused.
bool builtinArgsFit(Symtab *b) {
  const std::vector<int> types = popArguments();
  const int count = b->argtypes ? b->argtypes[0] : 0;
  if (static_cast<int>(types.size()) != count) {
    report(71);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const int want = b->argtypes[i + 1], t = types[i];
    bool fits;
    switch (want) {
      // Character literals arrive as IT_INTLIT, so a character parameter has to accept that type
      // too; a number variable is refused.
      case IT_CHAR: fits = t == IT_CHAR || t == IT_INTLIT; break;
      case IT_BOOLEAN: fits = t == IT_BOOLEAN || isPlainNumber(t); break;
      case IT_NUMBER: fits = isNumber(t); break;
      case IT_STRING: fits = isString(t); break;
      default: fits = t == want; break;
    }
    if (!fits) {
      report(26);
      return false;
    }
  }
  return true;
}

// Stricter than builtinArgsFit: a number parameter refuses IT_CHAR, and a boolean parameter
// refuses numbers.
bool functionArgsFit(Symtab *f) {
  const std::vector<int> types = popArguments();
  const SymLocal *params = paramsOf(f);
  if (static_cast<int>(types.size()) != countParams(params)) {
    report(27);
    return false;
  }
  std::size_t i = 0;
  for (const SymLocal *p = params; p; p = p->next) {
    // Nodes that are not parameters are passed over without moving i, which keeps i in step with
    // types. countParams has to count the same nodes, or i would run past the end.
    if (p->token != TK_PARAM && p->token != TK_PARAM_NAME) continue;
    const int t = types[i++];
    bool fits;
    switch (p->type) {
      case IT_CHAR: fits = t == IT_CHAR || t == IT_INTLIT; break;
      case IT_BOOLEAN: fits = t == IT_BOOLEAN; break;
      case IT_NUMBER: fits = isPlainNumber(t); break;
      case IT_DICTIONARY:
      case IT_OBJECT: fits = t == p->type; break;
      case IT_STRING: fits = isString(t); break;
      default: report(24); return false;
    }
    if (!fits) {
      report(23);
      return false;
    }
  }
  return true;
}

}  // namespace

void procedureCall(Symtab *entry) {
  if (!functionArgsFit(entry)) return;
  emit(op_call);
  emitSymbol(entry);
}

// out is set before the arguments are checked, so a refused call still has the builtin's type for
// the expression around it. Unlike op_call, op_call_bltin is followed by the argument count and
// then the symbol.
void builtinCall(Symtab *entry, ProcValue &out) {
  const std::uint32_t at = engine.program->used;
  const int count = entry->argtypes ? entry->argtypes[0] : 0;
  out = result<ProcValue>(entry->type, at);
  if (!builtinArgsFit(entry)) return;
  emit(op_call_bltin);
  emit(static_cast<std::uint32_t>(count));
  emitSymbol(entry);
}

void functionCall(Symtab *entry, ProcValue &out) {
  out = result<ProcValue>(entry->type, engine.program->used, true);
  if (!functionArgsFit(entry)) return;
  emit(op_call);
  emitSymbol(entry);
}

void index(const ProcValue &s, const ProcValue &i, ProcValue &out) {
  ProcValue r = result<ProcValue>(IT_CHAR, s.position, true);
  // Keeping the string's storage and entry lets assign choose the slot opcode, and ownerCell find
  // the owner, when a single character of a slot string is assigned.
  r.storage = s.storage;
  r.entry = s.entry;
  // A refused index has no type, so the expression around it reports nothing more.
  out = r;
  if (!isString(s.type)) return fail(out, 7);
  if (!isNumber(i.type)) return fail(out, 8);
  emit(op_str_index);
}

void negate(const ProcValue &e, ProcValue &out) {
  out = result<ProcValue>(IT_NUMBER, e.position);
  if (e.type == IT_BOOLEAN) return fail(out, 9);
  if (!isNumber(e.type)) return fail(out, 20);
  emit(op_neg);
}

// The operand's type selects the opcode, though the result is boolean either way. IT_CHAR is not a
// plain number and is refused with 20.
void notOperator(const ProcValue &e, ProcValue &out) {
  out = result<ProcValue>(IT_BOOLEAN, e.position);
  if (isPlainNumber(e.type))
    emit(op_not_number);
  else if (e.type == IT_BOOLEAN)
    emit(op_not_boolean);
  else
    fail(out, 20);
}

// The result takes the type of the right side, so an assignment can itself be the right side of
// another. If either side has already failed, nothing is emitted and no further error is reported.
void assign(const ProcValue &l, const ProcValue &r, ProcValue &out) {
  out = result<ProcValue>(r.type, l.position);
  if (l.type == IT_NONE || r.type == IT_NONE) return;
  if (!l.variable) return fail(out, 58);
  const bool slot = isSlotVariable(l);
  std::uint32_t op;
  switch (l.type) {
    case IT_CHAR:
    case IT_NUMBER:
      if (!isNumber(r.type)) return fail(out, 12);
      op = slot ? op_assign_number_slot : op_assign_number;
      break;
    case IT_BOOLEAN:
      // Booleans share the number opcodes, but the only numeric type they accept is an integer
      // literal.
      if (r.type != IT_BOOLEAN && r.type != IT_INTLIT) return fail(out, 12);
      op = slot ? op_assign_number_slot : op_assign_number;
      break;
    case IT_DICTIONARY:
      if (r.type != IT_DICTIONARY) return fail(out, 11);
      op = slot ? op_assign_dictionary_slot : op_assign_dictionary;
      break;
    case IT_OBJECT:
      if (r.type != IT_OBJECT) return fail(out, 11);
      op = slot ? op_assign_object_slot : op_assign_object;
      break;
    case IT_STRING:
      if (!isString(r.type)) return fail(out, 11);
      op = slot ? op_assign_string_slot : op_assign_string;
      break;
    default: return fail(out, 58);
  }
  emit(op);
  if (slot) ownerCell(l);
}

void arithmetic(int op, const ProcValue &l, const ProcValue &r, ProcValue &out) {
  out = result<ProcValue>(IT_NUMBER, l.position);
  if (l.type == IT_NONE || r.type == IT_NONE) return;
  if (isNumber(l.type) && isNumber(r.type)) {
    switch (op) {
      case '+': emit(op_add); break;
      case '-': emit(op_sub); break;
      case '*': emit(op_mul); break;
      case '/': emit(op_div); break;
      default: emit(op_mod); break;
    }
    return;
  }
  // A string on the left can be joined with a string or one character. "ab" + 'c' arrives as
  // IT_STRLIT and IT_INTLIT, because the lexer gives character literals that type, and so emits
  // op_concat_char. With the number on the left and the string on the right, the result is error
  // 20.
  if ((op == '+' || op == '-') && isString(l.type)) {
    out.type = IT_STRING;
    if (op == '-') return fail(out, 9);
    if (isString(r.type)) return void(emit(op_concat));
    if (r.type == IT_CHAR || r.type == IT_INTLIT) return void(emit(op_concat_char));
  }
  fail(out, 20);
}

namespace {

// At least one side must be boolean. Two numbers are no pair, so 1 == 1 uses the numeric opcodes
// while 1 && 1 is refused with 21.
bool truthPair(int l, int r) {
  return (l == IT_BOOLEAN && (r == IT_BOOLEAN || isPlainNumber(r))) || (r == IT_BOOLEAN && isPlainNumber(l));
}

}  // namespace

void comparison(int op, const ProcValue &l, const ProcValue &r, ProcValue &out) {
  out = result<ProcValue>(IT_BOOLEAN, l.position);
  if (l.type == IT_NONE || r.type == IT_NONE) return;
  // Indexes both tables below, so their order must follow this chain: LE gives 3, which selects
  // op_num_le or op_str_le. Error 21 means the types go together but not with this operator; 22
  // means they do not go together.
  const int i = op == GT ? 0 : op == GE ? 1 : op == LT ? 2 : op == LE ? 3 : op == EQ ? 4 : 5;
  static constexpr std::uint32_t numbers[] = {op_num_gt, op_num_ge, op_num_lt, op_num_le, op_num_eq, op_num_ne};
  static constexpr std::uint32_t strings[] = {op_str_gt, op_str_ge, op_str_lt, op_str_le, op_str_eq, op_str_ne};
  if (isNumber(l.type) && isNumber(r.type)) return void(emit(numbers[i]));
  if (isString(l.type) && isString(r.type)) return void(emit(strings[i]));
  if (l.type == IT_OBJECT && r.type == IT_OBJECT) {
    if (op == EQ) return void(emit(op_obj_eq));
    if (op == NE) return void(emit(op_obj_ne));
    return fail(out, 21);
  }
  if (truthPair(l.type, r.type)) {
    if (op == EQ) return void(emit(op_truth_eq));
    if (op == NE) return void(emit(op_truth_ne));
    return fail(out, 21);
  }
  fail(out, 22);
}

// The opcode is emitted when both operands have been parsed, and this action adds no jump around
// the right one.
void logic(int op, const ProcValue &l, const ProcValue &r, ProcValue &out) {
  out = result<ProcValue>(IT_BOOLEAN, l.position);
  if (l.type == IT_NONE || r.type == IT_NONE) return;
  if (truthPair(l.type, r.type)) return void(emit(op == AND ? op_and : op_or));
  if ((isNumber(l.type) && isNumber(r.type)) || (isString(l.type) && isString(r.type)) ||
      (l.type == IT_OBJECT && r.type == IT_OBJECT))
    return fail(out, 21);
  fail(out, 22);
}

// The initial values already describe TK_GETNUMBER, hence its empty case; the default case keeps
// the number type and changes only the opcode.
void dictGet(int keyword, const ProcValue &d, const ProcValue &k, ProcValue &out) {
  int type = IT_NUMBER;
  std::uint32_t op = op_dict_get_number;
  bool variable = false;
  switch (keyword) {
    case TK_NGETKEY: type = IT_STRING, op = op_dict_key_at; break;
    case TK_GETNUMBER: break;
    case TK_GETSTRING: type = IT_STRING, op = op_dict_get_string; break;
    case TK_GETBOOLEAN: type = IT_BOOLEAN, op = op_dict_get_boolean; break;
    case TK_GETOBJECT: type = IT_OBJECT, op = op_dict_get_object, variable = true; break;
    case TK_GETDICTIONARY: type = IT_DICTIONARY, op = op_dict_get_dictionary, variable = true; break;
    default: op = op_dict_get_type; break;
  }
  out = result<ProcValue>(type, d.position, variable);
  if (d.type != IT_DICTIONARY) return fail(out, 49);
  // TK_NGETKEY is the one keyword here that selects by number; the others need a string key.
  if (keyword == TK_NGETKEY) {
    if (!isNumber(k.type)) return fail(out, 38);
  } else if (!isString(k.type)) {
    return fail(out, 37);
  }
  emit(op);
}

void dictLength(const ProcValue &d, ProcValue &out) {
  out = result<ProcValue>(IT_NUMBER, d.position);
  if (d.type != IT_DICTIONARY) return fail(out, 49);
  emit(op_dict_length);
}

// IT_CHAR is refused, yet a character literal passes because it has type IT_INTLIT.
void toText(const ProcValue &e, ProcValue &out) {
  out = result<ProcValue>(IT_STRING, e.position);
  if (e.type == IT_COMMAND || e.type == IT_CHAR) return fail(out, 24);
  emit(op_to_text);
}

// Starts an empty argument record, which argument fills and popArguments takes when the call is
// checked. It must run even for a call without arguments.
void argumentsStart() { pushArg(0, 0); }

// op_copy_arg has to follow the argument's own code directly, so that it handles that value. The
// type is counted even if the expression failed, which keeps later arguments in their places.
void argument(const ProcValue &e, bool first) {
  emit(op_copy_arg);
  countArgument(e.type, first);
}

}  // namespace grammar
}  // namespace ZO_SCRIPT_NS
