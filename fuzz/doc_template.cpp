// Feeds arbitrary text to the document generator's template parser and, when
// it parses without errors, runs it over a small composition in each output
// kind, as the other style does vek by vek.
// Links: Zokscribe Zobench
// Builds: zo_home_resources
#include "fuzz/fuzz_desk.h"
#include "tools/docgen/DocTemplate.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"

#include <cstdint>
#include <string>

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

class FuzzModel : public ZoSimpleModel {
 public:
  double number = 2.5;
  char *text = nullptr;
  ZoDictionary *table = nullptr;
  ~FuzzModel() override {
    delete[] text;
    delete table;
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, nullptr));
    add_slot(new ZoSlot(N("text"), ZO_STRING, &text, nullptr));
    add_slot(new ZoSlot(N("table"), ZO_DICTIONARY, &table, nullptr));
  }
};

class FuzzVek : public ZoSimpleVek {
 protected:
  ZoSimpleModel *default_model() override { return new FuzzModel; }
};

// What the run writes, kept to a bound so that a template that writes a
// lot per vek does not fill the memory.
struct Sink : FreeSink {
  std::size_t written = 0;
  bool Write(const char *text, int) override {
    written += std::strlen(text);
    return written < (64u << 20);
  }
  bool WriteLines(const char *text) override { return Write(text, 0); }
};

struct World {
  ZoVekList list;
  ZoDocEnv env;
  ZoDocData *data = nullptr;
  int count = 0;
  World() {
    fuzzdesk::start("doc_template");
    auto make = [](const char *name, int x, ZoSimpleVek *parent) {
      auto *v = new FuzzVek;
      NxRectangle area(x, 10, 60, 30);
      v->create(nullptr, &area, 1, NXBORDER_SOLID);
      v->set_own_name(N(name));
      v->set_vek_memo(N("a <memo>\r\n& more"));
      v->show();
      if (parent) v->paste(parent, x, 10);
      return v;
    };
    ZoSimpleVek *root = make("root \"<&>\"", 10, nullptr);
    ZoSimpleVek *child = make("child", 20, root);
    child->set_output(N("text"));
    child->connect(root, N("text"));
    char *t = N("line one\nline two");
    child->get_model()->set_value(N("text"), &t);
    auto *table = new ZoDictionary;
    table->atPut(N("k"), 3);
    table->atPut(N("s"), N("x\"y"));
    table->atPut(N("d"), 1.25);
    static_cast<FuzzModel *>(root->get_model())->table = table;
    list.append(root);
    for (int i = 0; i < kDocItemCount; ++i) env.SetItem(i, 1);
    data = new ZoDocData(&list, 31, &count);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  static World *world = new World;
  const std::string text(reinterpret_cast<const char *>(bytes), size);
  FreeContext context;
  context.settings = &world->env;
  context.data = world->data;
  context.vekCount = world->count;
  context.styleKind = size ? bytes[0] % 7 : 0;
  FreeVariable *variables = BuildFreeVariables(&context);
  auto *root = new FreeStatement;
  Sink errors;
  if (ParseFreeTemplate(text.data(), text.size(), root, variables, &errors) == 0) {
    for (int kind = 0; kind <= 3; ++kind) {
      g_docOutputKind = kind;
      Sink out;
      for (int n = 1; n <= world->count + 1; ++n)
        if (RunFreeTemplate(root, n, &out) != 157) break;
    }
  }
  FreeStatements(root);
  FreeVariables(variables);
  FreeEscapeBufferRelease();
  return 0;
}
