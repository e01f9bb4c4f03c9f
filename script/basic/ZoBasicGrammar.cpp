/*
 * Semantic actions of the BASIC grammar: each checks the types of its operands, then appends
 * opcodes and operand cells to the program being built. Control statements emit their instruction
 * with zeroed operands first, and the matching close function patches in the addresses once the
 * parts behind it are known. Type errors are reported by number, and the type IT_NONE then travels
 * up with the value so that enclosing expressions stay quiet. The lexer is steered through flags
 * in its state, and loop depths, the open For instructions and the Input targets live in file-wide
 * variables, so one compilation runs at a time and begin() has to come first.
 */
#include "script/basic/ZoBasicGrammar.h"

#include "script/basic/basic.tab.h"
#include "script/engine/ZoGrammarSupport.h"
#include "script/ole/ZoOleBridge.h"

#include <cstring>
#include <string>
#include <vector>

namespace ZO_SCRIPT_NS {

// Gives 0 when no compilation is active, so it can be asked at any moment.
std::size_t reportedCount() { return engine.compile ? engine.compile->numbers.size() : 0; }

namespace grammar {

namespace {

// Per compilation: the lexer whose flags the actions set, and the loops
// that Exit For and Exit Do may leave.
BasicLexer *lexer = nullptr;
int doDepth = 0;
int forDepth = 0;
// Addresses of the open For instructions, innermost last. The actions for the parts of a For line
// get no reference to their instruction and find it here.
std::vector<std::uint32_t> forStack;
// The targets of the Input statement being read, for their write-back.
std::vector<BasValue> inputTargets;

// An object temporary has no fixed kind while compiling, so it passes as a number and as text
// alike. Wherever both tests accept it, the order of the tests decides which opcode is chosen.
constexpr int OLE = IT_OLE_TEMP;

bool isNumber(int t) { return t == IT_INTLIT || t == IT_REALLIT || t == IT_NUMBER || t == IT_CHAR || t == OLE; }
// Unlike isNumber, this leaves out IT_CHAR, so a Char is refused as a condition, under a minus
// sign and for a Number parameter.
bool isPlainNumber(int t) { return t == IT_INTLIT || t == IT_REALLIT || t == IT_NUMBER || t == OLE; }
bool isText(int t) { return t == IT_STRLIT || t == IT_STRING || t == OLE; }

// Fills an operand that was emitted as 0. An address beyond the used cells is ignored rather than
// written.
void patch(std::uint32_t at, std::uint32_t value) {
  if (at < engine.program->used) engine.program->cells[at] = value;
}

// Slot variables use opcodes of their own, and those are followed by one more cell naming the
// owner. Emitting one without the other would shift every cell that follows.
bool isSlot(const BasValue &v) { return v.storage == SC_SLOT; }

// Takes the argument types off the argument stack before any test, so the stack is balanced even
// when the call is refused. The types are then matched in order against the declared parameters.
bool functionArgsFit(Symtab *f) {
  const std::vector<int> types = popArguments();
  const SymLocal *params = paramsOf(f);
  if (static_cast<int>(types.size()) != countParams(params)) {
    report(27);
    return false;
  }
  std::size_t i = 0;
  for (const SymLocal *p = params; p; p = p->next) {
    // The list also holds entries that are not parameters, such as locals. They must not use up an
    // argument type.
    if (p->token != TK_PARAM && p->token != TK_PARAM_NAME) continue;
    const int t = types[i++];
    if (t == IT_NONE) return false;  // reported already
    bool fits;
    switch (p->type) {
      case IT_NUMBER:
      case OLE: fits = isPlainNumber(t); break;
      case IT_STRING: fits = isText(t); break;
      case IT_CHAR: fits = t == IT_CHAR || t == IT_INTLIT || t == OLE; break;
      case IT_BOOLEAN: fits = t == IT_BOOLEAN || t == OLE; break;
      case IT_DICTIONARY: fits = t == IT_DICTIONARY || t == OLE; break;
      case IT_OBJECT: fits = t == IT_OBJECT; break;
      // An object arrives through a temporary that carries it.
      case IT_OLE_OBJECT: fits = t == OLE || t == IT_OLE_OBJECT; break;
      default: report(24); return false;
    }
    if (!fits) {
      report(23);
      return false;
    }
  }
  return true;
}

// Here argtypes[0] is the number of arguments and the wanted types follow it: with argtypes[0]
// equal to 2 they stand in argtypes[1] and argtypes[2]. A Char passes as a number here, which
// functionArgsFit does not allow.
bool builtinArgsFit(Symtab *b) {
  const std::vector<int> types = popArguments();
  const int count = b->argtypes ? b->argtypes[0] : 0;
  if (static_cast<int>(types.size()) != count) {
    report(71);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const int want = b->argtypes[i + 1], t = types[i];
    if (t == IT_NONE) return false;
    bool fits;
    switch (want) {
      case IT_NUMBER: fits = isNumber(t); break;
      // String$ takes a number as well as text for its second argument, index 1. The other
      // builtins need text wherever text is declared.
      case IT_STRING: fits = isText(t) || (i == 1 && std::strcmp(b->name, "String$") == 0 && isNumber(t)); break;
      case IT_CHAR: fits = t == IT_CHAR || t == IT_INTLIT || t == OLE; break;
      case IT_BOOLEAN: fits = t == IT_BOOLEAN || t == IT_NUMBER || t == IT_INTLIT || t == OLE; break;
      case IT_DICTIONARY: fits = t == IT_DICTIONARY || t == OLE; break;
      case IT_OBJECT: fits = t == IT_OBJECT; break;
      default: fits = false;
    }
    if (!fits) {
      report(26);
      return false;
    }
  }
  return true;
}

// Names an object within one function of one script instance. With instance text 3 and function
// Foo the prefix is A3AFoo$, so a local x becomes A3AFoo$x, while a global x is A3$x. functionEnd
// relies on this shared prefix to release all of a function's names at once.
std::string scopePrefix(const Symtab *function) {
  return std::string("A") + instanceText() + "A" + (function ? function->name : "") + "$";
}

void registerObjectName(const std::string &name) {
  const OleStatus st = ole_execute_statement(name.c_str(), nullptr, OLE_MODE_REGISTER, nullptr);
  if (st.code) reportText(st.text ? st.text : "");
}

// The copy is allocated with new[] and belongs to whoever receives it.
char *copyText(const char *s) {
  const std::size_t n = std::strlen(s) + 1;
  char *c = new char[n];
  std::memcpy(c, s, n);
  return c;
}

}  // namespace

// The lexer is kept by pointer and not owned, so it has to outlive the parse. Depths and open For
// entries left by a parse that broke off are dropped here.
void begin(BasicLexer *l) {
  lexer = l;
  doDepth = forDepth = 0;
  forStack.clear();
}

// Remembers the class for the declaration that follows; localDeclared copies it into the local.
void userType(const BasValue &v) {
  if (v.entry) cs().className = v.entry->class_name;
}

// Objects are handled apart from the other types because their names must also be registered with
// the bridge. Everything else goes to declarePrototype or declareVariable.
void declare(const BasValue &declared, const BasValue &declarator) {
  Symtab *e = declarator.entry;
  if (!e) return;  // refused already
  const TypeSpec type{declared.storageClass, declared.type};
  if (declared.type == IT_OLE_OBJECT) {
    if (declarator.prototype) {
      if (declared.storageClass == SC_SLOT) return report(3);
      if (e->token == TK_FUNCTION || e->token == TK_PROCEDURE) return report(2);
      // An object Function: its prototype is kept like any other.
      declarePrototype(e, TypeSpec{SC_ORDINARY, IT_NUMBER});
      // The prototype was recorded as if it returned a number; the real type is put back
      // afterwards.
      e->type = IT_OLE_OBJECT;
      return;
    }
    if (declared.storageClass == SC_SLOT) return report(308);
    // This range test depends on the slot tokens being consecutive, from TK_SLOT_BOOLEAN to
    // TK_SLOT_OBJECT.
    if (e->token >= TK_SLOT_BOOLEAN && e->token <= TK_SLOT_OBJECT) return report(6);  // not the slot's kind
    if (e->token != TK_UNDEF) return report(e->token == TK_FUNCTION || e->token == TK_PROCEDURE ? 2 : 67);
    e->token = TK_VAR_OLE;
    e->type = IT_OLE_OBJECT;
    // An object variable's value is the address of its own name field, through which the object is
    // found. The entry must therefore stay where it is in memory.
    e->value = &e->name;
    registerObjectName(std::string("A") + instanceText() + "$" + e->name);
    return;
  }
  if (declarator.prototype)
    declarePrototype(e, type);
  else
    declareVariable(e, type);
}

void parameter(const BasValue &type, const BasValue &name) {
  SymLocal *l = name.local;
  if (!l) return;
  if (type.type == IT_OLE_OBJECT) {
    // An unnamed object parameter takes any temporary.
    l->type = l->name[0] ? IT_OLE_OBJECT : IT_OLE_TEMP;
    // An unnamed parameter has an empty name, so there is nothing to register.
    if (l->name[0]) registerObjectName(scopePrefix(cs().function) + l->name);
    return;
  }
  declareLocal(l, TypeSpec{type.storageClass, type.type});
}

// The empty name is the mark by which parameter() recognizes it.
SymLocal *unnamedParameter() { return addLocal(cs().function, ""); }

Symtab *actionVariable(const BasValue &variable) { return actionEntry(variable.entry); }

// The state stays at top level until bodyOpen switches it to Body.
void actionHeader(Symtab *entry) {
  cs().function = entry;
  cs().decl = DeclState::TopLevel;
}

void declareAction(const BasValue &) {}

// Opens the body of a Function, Sub or action. A refused definition still becomes the current
// function, so that the rest of the body can be parsed and checked. The refusal itself is kept in
// definitionRefused.
void bodyOpen(const BasValue &prototype, const BasValue &type, bool checkPrototype) {
  Symtab *f = prototype.entry;
  bool ok = f != nullptr;
  if (!prototype.prototype) {
    report(59);
    ok = false;
  }
  if (ok && checkPrototype) ok = checkDefinition(f, TypeSpec{type.storageClass, type.type});
  // A position of 0 means that no body exists yet, so any other value is a second definition. With
  // checkPrototype set, checkDefinition judges the definition instead.
  if (ok && !checkPrototype && f->position != 0) {
    report(2);
    ok = false;
  }
  cs().definitionRefused = !ok;
  // The stop goes in before the position is taken, so the body starts at the cell after it and
  // code in front cannot run on into the body.
  emit(OP_STOP);
  if (f && ok) f->position = engine.program->used;
  cs().function = f;
  cs().decl = DeclState::Body;
  lexer->state.declaring = false;
  lexer->state.oleLines = true;
}

// The symbol cell must directly follow the enter opcode. Without a function, as after a refused
// header, neither is emitted.
void bodyEnter() {
  lexer->state.declaring = false;
  if (!cs().function) return;
  emit(opb_enter);
  emitSymbol(cs().function);
}

// Closes what bodyOpen opened. The object scope is left before the end opcode, since nothing after
// that opcode would run.
void functionEnd(bool function) {
  Symtab *f = cs().function;
  cs().decl = DeclState::TopLevel;
  emit(opb_leave_ole_scope);
  emit(function ? opb_end_function : opb_end_sub);
  // Taken after the end opcode, so it is the first cell behind this body.
  cs().nextBody = engine.program->used;
  // The star covers every name registered under this function's prefix, parameters and locals
  // alike, for example A3AFoo$*. The prefix is built from f before the current function is
  // cleared.
  const std::string scope = scopePrefix(f) + "*";
  const OleStatus st = ole_execute_statement(scope.c_str(), nullptr, OLE_MODE_RELEASE, nullptr);
  if (st.code) reportText(st.text ? st.text : "");
  lexer->state.oleLines = false;
  cs().function = nullptr;
}

void localsClosed() { lexer->state.declaring = false; }

// Outside a body the word leaves the lexer alone. The flag stays set until localsClosed or the
// opening of a body clears it.
void dimWord() {
  if (cs().decl == DeclState::Body) lexer->state.declaring = true;
}

void localDeclared(const BasValue &type, const BasValue &name) {
  SymLocal *l = name.local;
  if (!l) return;
  l->token = TK_LOCAL;
  if (type.type == IT_OLE_OBJECT) {
    if (type.storageClass == SC_SLOT) return report(15);
    l->type = IT_OLE_OBJECT;
    registerObjectName(scopePrefix(cs().function) + l->name);
    return;
  }
  // The class is copied because the compile state's className changes with the next declaration. A
  // class that is already set is kept.
  if (type.type == IT_OBJECT && cs().className && !l->class_name) l->class_name = copyText(cs().className);
  declareLocal(l, TypeSpec{type.storageClass, type.type});
}

void initializer(const BasValue &left, const BasValue &right, bool negated) {
  // A Char takes no initial value here.
  if (left.entry && right.entry && left.entry->token == TK_VAR_CHAR) return report(31);
  initialize(left.entry, right.entry, negated);
}

// The position is the first cell of the list, and the close functions later store it as a jump
// target. Clearing the condition flag ends the state that an If or loop word had set.
void statementListStart(BasValue &out) {
  lexer->state.condition = false;
  out = BasValue{};
  out.position = engine.program->used;
}

// An ordinary expression leaves a value behind that has to be dropped. An object expression has
// not been run yet and gets its own instruction instead. After assign() has already emitted that
// instruction, ole is false and the pop applies.
void expressionStatement(const BasValue &e) {
  if (e.ole) {
    emit(opb_ole_expr);
    emit(opb_nop);
    return;
  }
  emit(op_pop);
}

void exitFunction(bool function) { emit(function ? opb_end_function : opb_end_sub); }

// The general depth and that of the wanted loop kind must both be above zero, so Exit For inside
// nothing but a Do loop is reported.
void exitLoop(bool forLoop) {
  if (cs().loopDepth <= 0 || (forLoop ? forDepth : doDepth) <= 0) return report(forLoop ? 56 : 57);
  emit(op_break);
}

void openStatement(std::uint32_t op, const BasValue &, const BasValue &) { emit(op); }

void closeStatement(const BasValue &) { emit(opb_close); }

void msgboxStatement(const BasValue &, const BasValue &, const BasValue &) { emit(opb_msgbox); }

// The layout is the opcode, a count and, for Input only, one owner cell for each target. With a
// file number and two targets there are three items: the count is 3 and two owner cells follow.
// For Print the count is one higher than the number of items.
void fileRecord(std::uint32_t op, const BasValue &list) {
  const std::vector<int> items = popArguments();
  emit(op);
  emit(static_cast<std::uint32_t>(items.size() + (op == opb_print_file ? 1 : 0)));
  (void)list;
  if (op != opb_input_file) return;
  // Each target after the file number: its owner cell when it is a slot
  // variable, so that the value read reaches the host.
  // The targets are the last of the values read (calls inside the file
  // number add values of their own before them).
  const std::size_t targets = items.empty() ? 0 : items.size() - 1;
  for (std::size_t i = 0; i < targets; ++i) {
    // Counts from the end. With four recorded values and two targets, the indexes are 2 and 3. If
    // fewer values were recorded than targets, the unsigned result wraps to a huge number, the
    // next line yields null, and the cell becomes kNoOwner.
    const std::size_t at = inputTargets.size() - targets + i;
    const BasValue *t = at < inputTargets.size() ? &inputTargets[at] : nullptr;
    // Constants and literals share their storage with every program.
    if (t && !t->variable && t->type != IT_NONE) report(58);
    if (t && isSlot(*t) && t->entry)
      emitSymbol(t->entry);
    else
      emit(kNoOwner);
  }
  inputTargets.clear();
}

// While noCopy is set, argument() emits no copy and records each value instead, since Input has to
// write into the variables themselves. inputClose must follow, or later calls would pass their
// arguments uncopied.
void inputOpen() {
  lexer->state.noCopy = true;
  inputTargets.clear();
}
void inputClose() { lexer->state.noCopy = false; }

// A call whose arguments do not fit emits nothing.
void subCall(Symtab *entry) {
  if (!functionArgsFit(entry)) return;
  emit(opb_call);
  emitSymbol(entry);
}

void builtinCall(Symtab *entry, BasValue &out) {
  const int count = entry->argtypes ? entry->argtypes[0] : 0;
  // The result is set up before the check, so that a refused call still leaves a usable value with
  // its type set to IT_NONE.
  out = result<BasValue>(entry->type, engine.program->used);
  if (!builtinArgsFit(entry)) return void(out.type = IT_NONE);
  emit(op_call_bltin);
  emit(static_cast<std::uint32_t>(count));
  emitSymbol(entry);
}

void functionCall(Symtab *entry, BasValue &out) {
  out = result<BasValue>(entry->type, engine.program->used, true);
  if (!functionArgsFit(entry)) {
    out.type = IT_NONE;
    return;
  }
  emit(opb_call);
  emitSymbol(entry);
}

// k is null for statements that have no key. A key must be real text here; an object temporary is
// refused, although dictGet accepts one.
void dictStatement(int keyword, const BasValue &d, const BasValue *k) {
  if (d.type == IT_NONE || (k && k->type == IT_NONE)) return;
  if (d.type != IT_DICTIONARY) return report(49);
  if (k && k->type != IT_STRING && k->type != IT_STRLIT) return report(37);
  const bool slot = isSlot(d);
  switch (keyword) {
    case KW_PUT: emit(slot ? op_dict_put_slot : op_dict_put); break;
    case KW_CLEAR: emit(slot ? op_dict_clear_slot : op_dict_clear); break;
    default: emit(slot ? op_dict_remove_slot : op_dict_remove); break;
  }
  if (slot) ownerCell(d);
}

void updateStatement(const BasValue &primary) {
  if (!isSlot(primary)) return report(68);
  emit(op_update);
  ownerCell(primary);
}

void thenOpen() {
  lexer->state.condition = false;
  lexer->state.assignSeen = false;
}

// The stop ends the condition's code, and out.position is the cell after it, where the guarded
// statements begin. Both happen after an error too, so the later patches still have an address.
void condition(const BasValue &e, BasValue &out) {
  if (e.type != IT_NONE && !isPlainNumber(e.type) && e.type != IT_BOOLEAN) report(54);
  emit(OP_STOP);
  out = BasValue{};
  out.position = engine.program->used;
}

std::uint32_t endMark() {
  emit(OP_STOP);
  return engine.program->used;
}

// Reserves two operands: the start of the body and the end of the loop. The loop's own code
// follows directly after them.
void loopWord(std::uint32_t op, BasValue &out) {
  out = BasValue{};
  out.position = emit(op);
  emit(0), emit(0);
  ++cs().loopDepth;
  ++doDepth;
  lexer->state.condition = true;
}

// With the loop word at 40, its operands are 41 and 42 and the condition starts at 43. If the
// condition's stop is at 47 and the closing stop at 60, cell 41 gets 48 and cell 42 gets 61.
void closeLoop(const BasValue &word, const BasValue &cond, const BasValue &end, bool) {
  patch(word.position + 1, cond.position);
  patch(word.position + 2, end.position);
  if (cs().loopDepth > 0) --cs().loopDepth;
  if (doDepth > 0) --doDepth;
}

// Four operands: the Then part, the ElseIf chain, the Else part and the end. The count must match
// what closeIf patches, or the patches would overwrite the condition's code.
void ifWord(BasValue &out) {
  out = BasValue{};
  out.position = emit(opb_if);
  emit(0), emit(0), emit(0), emit(0);
  lexer->state.condition = true;
}

void closeIf(const BasValue &word, const BasValue &cond, std::uint32_t elseifs, std::uint32_t otherwise,
             std::uint32_t end) {
  patch(word.position + 1, cond.position);
  patch(word.position + 2, elseifs);
  patch(word.position + 3, otherwise);
  patch(word.position + 4, end);
}

void elseifWord(BasValue &out) {
  out = BasValue{};
  out.position = emit(opb_elseif);
  emit(0), emit(0);
  lexer->state.condition = true;
}

// next links this branch to what follows it, so the branches form a chain.
void closeElseif(const BasValue &word, const BasValue &cond, std::uint32_t next) {
  patch(word.position + 1, cond.position);
  patch(word.position + 2, next);
}

void selectWord(BasValue &out) {
  out = BasValue{};
  out.position = emit(opb_select);
  emit(0), emit(0), emit(0), emit(0);
}

void closeSelect(const BasValue &word, const BasValue &, std::uint32_t cases, std::uint32_t caseElse,
                 std::uint32_t end) {
  patch(word.position + 1, cases);
  patch(word.position + 2, caseElse);
  patch(word.position + 4, end);
}

void caseWord(BasValue &out) {
  out = BasValue{};
  out.position = emit(opb_case);
  emit(0), emit(0);
}

// The first operand is where the value's part ends and the statements begin, if value came from
// condition() or a list start; the second leads on to the next case.
void closeCase(const BasValue &word, const BasValue &value, std::uint32_t next) {
  patch(word.position + 1, value.position);
  patch(word.position + 2, next);
}

// Five operands are reserved and filled in as the parts of the line are parsed. The address goes
// on forStack for those actions, and closeFor takes it off again.
void forWord(BasValue &out) {
  out = BasValue{};
  out.position = emit(opb_for);
  for (int i = 0; i < 5; ++i) emit(0);
  forStack.push_back(out.position);
  ++cs().loopDepth;
  ++forDepth;
}

// A For line the bridge rewrote: the statements preparing its limit come
// first, inline after the instruction's cells, and run before each test.
void forPreludeWord(BasValue &out) {
  // The first five operands match those of a plain For, so the same patching actions serve both.
  // The sixth holds the end of the prelude. The loop depths are not raised here; forKeyword does
  // that.
  out = BasValue{};
  out.position = emit(opb_for_prelude);
  for (int i = 0; i < 6; ++i) emit(0);
  forStack.push_back(out.position);
}

void preludeEnd() {
  emit(OP_STOP);
  if (!forStack.empty()) patch(forStack.back() + 6, engine.program->used);
}

void forKeyword() {
  ++cs().loopDepth;
  ++forDepth;
}

// Returns the cell after the marker, the first one of the Else part.
std::uint32_t elseMark() {
  emit(opb_else_mark);
  return engine.program->used;
}

// No stop is emitted here, unlike at the other parts: the address is simply the next free cell.
void forInit() {
  if (!forStack.empty()) patch(forStack.back() + 1, engine.program->used);
}

// With the For at 50 and this stop at 63, cell 52 becomes 64. The stop has to be emitted before
// the address is taken.
void forLimit() {
  emit(OP_STOP);
  if (!forStack.empty()) patch(forStack.back() + 2, engine.program->used);
  lexer->state.assignSeen = false;
}

void forStep() {
  emit(OP_STOP);
  if (!forStack.empty()) patch(forStack.back() + 3, engine.program->used);
}

void stepExpression(const BasValue &) {
  emit(OP_STOP);
  if (!forStack.empty()) patch(forStack.back() + 4, engine.program->used);
}

// Undoes one forStack entry and one level of each depth, which the opening actions added. The
// innermost For must be closed first, because the other parts are patched through the top of the
// stack.
void closeFor(const BasValue &word, const BasValue &, const BasValue &, std::uint32_t end) {
  patch(word.position + 5, end);
  if (!forStack.empty()) forStack.pop_back();
  if (cs().loopDepth > 0) --cs().loopDepth;
  if (forDepth > 0) --forDepth;
}

void setWord() { lexer->state.setStatement = true; }

// Object requests are only made inside a body, where object lines are compiled.
void objectRef(const BasValue &) {
  if (cs().decl == DeclState::Body) lexer->state.oleRequest = true;
}

void oleSet() { emit(opb_ole_set); }

void boundExpression(bool upper, const BasValue &array, const BasValue &dimension, BasValue &out) {
  out = result<BasValue>(IT_NUMBER, array.position);
  if (dimension.count)
    emit(upper ? opb_ubound_dim : opb_lbound_dim);
  else
    emit(upper ? opb_ubound : opb_lbound);
}

// A Boolean gets a message of its own; a Char or text gets the general one.
void negate(const BasValue &e, BasValue &out) {
  out = result<BasValue>(IT_NUMBER, e.position);
  if (e.type == IT_NONE) return void(out.type = IT_NONE);
  if (e.type == IT_BOOLEAN) return fail(out, 9);
  if (!isPlainNumber(e.type)) return fail(out, 20);
  emit(op_neg);
}

void notOperator(const BasValue &e, BasValue &out) {
  out = result<BasValue>(IT_BOOLEAN, e.position);
  if (e.type == IT_NONE) return void(out.type = IT_NONE);
  if (isPlainNumber(e.type))
    emit(op_not_number);
  else if (e.type == IT_BOOLEAN)
    emit(op_not_boolean);
  else
    fail(out, 20);
}

// The left type picks the opcode and the right type must suit it. The result keeps the left side's
// storage and entry but takes the right side's type.
void assign(const BasValue &l, const BasValue &r, BasValue &out) {
  if (r.ole) {
    // The object expression yields the left side's value.
    emit(opb_ole_expr);
    out = l;
    // The expression has been run by now, so clearing the flag keeps expressionStatement from
    // running it again.
    out.ole = false;
    return;
  }
  out = result<BasValue>(r.type, l.position, true);
  out.storage = l.storage;
  out.entry = l.entry;
  if (l.type == IT_NONE || r.type == IT_NONE) return void(out.type = IT_NONE);
  if (!l.variable) return fail(out, 58);
  const bool slot = isSlot(l);
  std::uint32_t op;
  switch (l.type) {
    case IT_NUMBER:
    case IT_CHAR:
    case OLE:
      // Text needs the string opcode. A right side that is itself a temporary counts as text too,
      // but is left to the number case below.
      if (l.type == OLE && isText(r.type) && r.type != OLE) {
        op = op_assign_string;
        break;
      }
      // The bridge hands a truth value to an object statement through a
      // temporary (obj.Visible = True reads Var$1 = True first).
      if (l.type == OLE && r.type == IT_BOOLEAN) {
        op = op_assign_number;
        break;
      }
      if (!isNumber(r.type)) return fail(out, 12);
      op = slot ? op_assign_number_slot : op_assign_number;
      break;
    case IT_BOOLEAN:
      // Among numbers only an integer literal or a temporary is taken: flag = 1 passes, while flag
      // = n with a Number n is refused.
      if (r.type != IT_BOOLEAN && r.type != IT_INTLIT && r.type != OLE) return fail(out, 12);
      op = slot ? op_assign_number_slot : op_assign_number;
      break;
    case IT_STRING:
      if (!isText(r.type)) return fail(out, 11);
      op = slot ? op_assign_string_slot : op_assign_string;
      break;
    case IT_DICTIONARY:
      if (r.type != IT_DICTIONARY && r.type != OLE) return fail(out, 11);
      op = slot ? op_assign_dictionary_slot : op_assign_dictionary;
      break;
    case IT_OBJECT:
      if (r.type != IT_OBJECT) return fail(out, 11);
      op = slot ? op_assign_object_slot : op_assign_object;
      break;
    default: return fail(out, 12);
  }
  emit(op);
  if (slot) ownerCell(l);
}

// Converts the value to the function's declared type before storing it. A Number function turns a
// Char into a number, and Char and Boolean functions convert plain numbers; text is only accepted
// as it is. The result is no variable, so assign() refuses it as a target.
void resultAssign(const BasValue &r, BasValue &out) {
  out = r;
  out.variable = false;
  Symtab *f = cs().function;
  if (cs().decl != DeclState::Body || !f) return fail(out, 1);
  if (r.type == IT_NONE) return;
  const int t = r.type;
  switch (f->type) {
    case IT_NUMBER:
      if (t == IT_CHAR)
        emit(op_to_number);
      else if (!isPlainNumber(t))
        return fail(out, 74);
      break;
    case IT_CHAR:
      if (isPlainNumber(t))
        emit(op_to_char);
      else if (t != IT_CHAR)
        return fail(out, 74);
      break;
    case IT_BOOLEAN:
      if (isPlainNumber(t))
        emit(op_to_boolean);
      else if (t != IT_BOOLEAN)
        return fail(out, 74);
      break;
    case IT_STRING:
      if (!isText(t)) return fail(out, 74);
      break;
    default: return fail(out, 6);
  }
  emit(opb_set_result);
  emit(0);
}

// The target must be a Number variable; an object temporary is refused as well.
void msgboxAssign(const BasValue &l, const BasValue &, const BasValue &, const BasValue &, BasValue &out) {
  out = l;
  out.variable = false;
  if (l.type == IT_NONE) return;
  if (!l.variable || l.type != IT_NUMBER) return fail(out, 58);
  const bool slot = isSlot(l);
  emit(slot ? opb_msgbox_assign_slot : opb_msgbox_assign);
  if (slot) ownerCell(l);
}

void freefileAssign(const BasValue &l, BasValue &out) {
  out = l;
  out.variable = false;
  if (l.type == IT_NONE) return;
  if (!l.variable || l.type != IT_NUMBER) return fail(out, 58);
  const bool slot = isSlot(l);
  emit(slot ? opb_freefile_slot : opb_freefile);
  if (slot) ownerCell(l);
}

// Numbers are tested before text, so two object temporaries are added by + and refused by &. A
// temporary next to real text is treated as text.
void arithmetic(int op, const BasValue &l, const BasValue &r, BasValue &out) {
  out = result<BasValue>(IT_NUMBER, l.position);
  if (l.type == IT_NONE || r.type == IT_NONE) return void(out.type = IT_NONE);
  if (op == '+' || op == '-' || op == '&') {
    // Plus and & keep the left type while minus gives a Number. With a Char c, c + 1 is still a
    // Char and fits a Char parameter, but c - 1 does not.
    out.type = op == '-' ? static_cast<std::int16_t>(IT_NUMBER) : l.type;
    if (isNumber(l.type) && isNumber(r.type)) {
      if (op == '&') return fail(out, 9);
      emit(op == '+' ? op_add : op_sub);
      return;
    }
    if (isText(l.type) && isText(r.type)) {
      if (op != '&') return fail(out, 9);
      emit(op_concat);
      return;
    }
    // Text + 65 appends a single character, whereas text + text is refused because joining two
    // texts is left to &.
    if (isText(l.type) && (r.type == IT_CHAR || r.type == IT_INTLIT)) {
      if (op != '+') return fail(out, 9);
      emit(op_concat_char);
      return;
    }
    return fail(out, 20);
  }
  if (!isNumber(l.type) || !isNumber(r.type)) return fail(out, 20);
  switch (op) {
    case '*': emit(op_mul); break;
    case '/': emit(op_div); break;
    case '^': emit(op_pow); break;
    case '\\': emit(opb_int_div); break;
    default: emit(op_mod); break;
  }
}

namespace {

// True when at least one side is a Boolean and the other is a Boolean or a plain number. Two
// numbers do not qualify, nor does a Char.
bool truthPair(int l, int r) {
  const auto num = [](int t) { return t == IT_NUMBER || t == IT_INTLIT || t == IT_REALLIT || t == OLE; };
  return (l == IT_BOOLEAN && (r == IT_BOOLEAN || num(r))) || (r == IT_BOOLEAN && num(l));
}

}  // namespace

void comparison(int op, const BasValue &l, const BasValue &r, BasValue &out) {
  out = result<BasValue>(IT_BOOLEAN, l.position);
  if (l.type == IT_NONE || r.type == IT_NONE) return void(out.type = IT_NONE);
  // The index must follow the order of both tables: T_LE gives 3, which selects op_num_le or
  // op_str_le. Anything not listed counts as not equal.
  const int i = op == T_GT ? 0 : op == T_GE ? 1 : op == T_LT ? 2 : op == T_LE ? 3 : op == T_EQ ? 4 : 5;
  static constexpr std::uint32_t numbers[] = {op_num_gt, op_num_ge, op_num_lt, op_num_le, op_num_eq, op_num_ne};
  static constexpr std::uint32_t texts[] = {op_str_gt, op_str_ge, op_str_lt, op_str_le, op_str_eq, op_str_ne};
  if (isNumber(l.type) && isNumber(r.type)) return void(emit(numbers[i]));
  // Truth values can be equal or different but have no order, so the other operators are refused.
  // The same holds for objects below.
  if (truthPair(l.type, r.type)) {
    if (op == T_EQ) return void(emit(op_truth_eq));
    if (op == T_NE) return void(emit(op_truth_ne));
    return fail(out, 21);
  }
  if (isText(l.type) && isText(r.type)) return void(emit(texts[i]));
  if (l.type == IT_OBJECT && r.type == IT_OBJECT) {
    if (op == T_EQ) return void(emit(op_obj_eq));
    if (op == T_NE) return void(emit(op_obj_ne));
    return fail(out, 21);
  }
  fail(out, 22);
}

// At least one side must be a truth value: a > 1 And n is accepted, 1 And 2 is not. Two operands
// of one kind and two of mixed kinds get different messages.
void logic(int op, const BasValue &l, const BasValue &r, BasValue &out) {
  out = result<BasValue>(IT_BOOLEAN, l.position);
  if (l.type == IT_NONE || r.type == IT_NONE) return void(out.type = IT_NONE);
  if (truthPair(l.type, r.type))
    return void(emit(op == KW_AND ? std::uint32_t{op_and} : op == KW_OR ? std::uint32_t{op_or} : std::uint32_t{opb_xor}));
  if ((isNumber(l.type) && isNumber(r.type)) || (isText(l.type) && isText(r.type)) ||
      (l.type == IT_OBJECT && r.type == IT_OBJECT))
    return fail(out, 21);
  fail(out, 22);
}

// The keyword fixes the result type and opcode before the operands are checked. Only objects and
// dictionaries come back as variables, which lets them stand where a variable is required.
// KW_NGETKEY looks up by number, the others by text.
void dictGet(int keyword, const BasValue &d, const BasValue &k, BasValue &out) {
  int type = IT_NUMBER;
  std::uint32_t op = op_dict_get_number;
  bool variable = false;
  switch (keyword) {
    case KW_NGETKEY: type = IT_STRING, op = op_dict_key_at; break;
    case KW_GETNUMBER: break;
    case KW_GETSTRING: type = IT_STRING, op = op_dict_get_string; break;
    case KW_GETBOOLEAN: type = IT_BOOLEAN, op = op_dict_get_boolean; break;
    case KW_GETUSEROBJECT: type = IT_OBJECT, op = op_dict_get_object, variable = true; break;
    case KW_GETDICTIONARY: type = IT_DICTIONARY, op = op_dict_get_dictionary, variable = true; break;
    default: op = op_dict_get_type; break;
  }
  out = result<BasValue>(type, d.position, variable);
  if (d.type == IT_NONE || k.type == IT_NONE) return void(out.type = IT_NONE);
  if (d.type != IT_DICTIONARY) return fail(out, 49);
  if (keyword == KW_NGETKEY) {
    if (!isNumber(k.type)) return fail(out, 38);
  } else if (!isText(k.type)) {
    return fail(out, 37);
  }
  emit(op);
}

void lengthOf(const BasValue &e, BasValue &out) {
  out = result<BasValue>(IT_NUMBER, e.position);
  if (e.type == IT_NONE) return void(out.type = IT_NONE);
  if (e.type != IT_DICTIONARY) return fail(out, 49);
  emit(op_dict_length);
}

void toText(const BasValue &e, BasValue &out) {
  out = result<BasValue>(IT_STRING, e.position);
  if (e.type == IT_NONE) return void(out.type = IT_NONE);
  if (e.type == IT_COMMAND || e.type == IT_CHAR) return fail(out, 24);
  emit(op_to_text);
}

// Opens a fresh entry on the argument stack, so calls nested in arguments count their own. One of
// the argument checks or fileRecord takes it off again.
void argumentsStart(BasValue &out) {
  pushArg(0, 0);
  out = BasValue{};
  out.count = 0;
}

// The copy is emitted directly after the argument's own code. Only the first argument sets out,
// since later ones leave the list's value as it stands.
void argument(const BasValue &e, bool first, bool marked, BasValue &out) {
  if (!lexer->state.noCopy)
    emit(marked ? std::uint32_t{opb_copy_arg_marked} : std::uint32_t{op_copy_arg});
  else
    inputTargets.push_back(e);
  countArgument(e.type, first);
  if (first) {
    out = BasValue{};
    out.count = 1;
  }
}

}  // namespace grammar
}  // namespace ZO_SCRIPT_NS
