// The BASIC model: the script model over the BASIC interpreter, with an
// instance number of its own and the count of live models that keeps the
// OLE driver open.
#include "script/basic/ZoBasicLanguageVek.h"

#include "script/basic/ZoBasicLexer.h"

using zobasic::BasicLanguage;

namespace {

// The count of live BASIC models: the OLE driver stays open while any lives.
std::uint32_t liveModels = 0;
// Instance numbers only grow, so two live models never share one: the
// interpreter names a model's automation objects by its number.
std::uint32_t nextInstance = 0;

}  // namespace

ZoBasicLanguageModel::ZoBasicLanguageModel() = default;

ZoBasicLanguageModel::~ZoBasicLanguageModel() { release(); }

std::uint32_t ZoBasicLanguageModel::live_models() { return liveModels; }

void ZoBasicLanguageModel::attach() {
  if (counted_) return;
  counted_ = true;
  instance_ = nextInstance++;
  ++liveModels;
}

char ZoBasicLanguageModel::release() {
  if (is_released()) return 1;
  zobasic::ScriptModel::release();
  if (counted_ && liveModels > 0) --liveModels;
  counted_ = false;
  // The last BASIC model gone: the driver closes, and a later compilation
  // opens it again.
  if (liveModels == 0) zobasic::closeBasicOleDriver();
  return 1;
}

zobasic::Interpreter *ZoBasicLanguageModel::new_interpreter() { return new BasicLanguage; }

int ZoBasicLanguageModel::parse_program(char **errors) {
  return static_cast<BasicLanguage *>(interpreter_)->_parse(get_program(), errors, this, static_cast<int>(instance_));
}

void ZoBasicLanguageModel::run_function(const char *name) {
  static_cast<BasicLanguage *>(interpreter_)->_run(static_cast<int>(instance_), name, 0, nullptr);
}

zobasic::ScriptModel *ZoBasicLanguageModel::blank() { return new ZoBasicLanguageModel; }
