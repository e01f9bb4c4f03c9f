// The sample compositions of the vek libraries, "<library>.spl" beside each
// library's manual: made at build time by the product itself, started on the
// offscreen platform from the assembled installation, each vek made from its
// class, pasted and connected as a user would, and saved in the common format.
//
//   zo_samples <installation directory> <scratch directory>
#include "desktop/CZOMainFrame.h"
#include "desktop/DesktopGlobals.h"
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoInkeyVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoSave.h"
#include "platform/file/pathmap.h"
#include "platform/image/dib.h"
#include "platform/objects/oledialogs.h"
#include "platform/outside/Zobits/ZoBinary.h"
#include "platform/qt/windowwidget.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

// What the screen-flow vek hears: a screen takes a file, two screens are
// joined by a condition.
constexpr unsigned ZOFLOW_EVENT_DROPFILE = 0x70040000u;
constexpr unsigned ZOFLOW_EVENT_JOIN = 0x90010000u;

// A file dropped on an OLE Object vek offers itself in Insert Object, which
// the generator answers with OK, as a user does.
bool insertAnswered = false;
ZoDeskTop *desk = nullptr;
HWND window = nullptr;
// Where the compositions are made before they are shipped.
std::string scratch;
bool failed = false;

void fail(const std::string &what) {
  std::fprintf(stderr, "zo_samples: %s\n", what.c_str());
  failed = true;
}

// A vek of the class at the place inside its parent (on the desk top when
// none), connected to the parent's slot when one is named.
ZoSimpleVek *make(const char *cls, ZoSimpleVek *parent, int x, int y, unsigned w, unsigned h,
                  const char *slot = nullptr) {
  ZoClass *c = desk->get_classmanager()->ClassAt(cls, ZO_VEKCLASS);
  auto *v = c ? static_cast<ZoSimpleVek *>(c->CreateInstance()) : nullptr;
  if (!v) {
    fail(std::string("no vek class ") + cls);
    return nullptr;
  }
  NxRectangle area(x, y, w, h);
  if (!v->create(nullptr, &area, 1, NXBORDER_SOLID)) fail(std::string("cannot make ") + cls);
  if (parent && !v->paste(parent, x, y)) fail(std::string("cannot paste ") + cls);
  v->show();
  if (slot && !v->connect(parent, N(slot))) fail(std::string(cls) + " not connected to " + slot);
  return v;
}

ZoSimpleVek *caption(ZoSimpleVek *parent, int x, int y, unsigned w, const char *text) {
  ZoSimpleVek *v = make("ZoInkeyVek", parent, x, y, w, 24);
  // As long a text as the desk top gives a new text entry.
  if (auto *entry = dynamic_cast<ZoInkeyVek *>(v)) entry->init_vek(255, 0, 0, 0, 0, N(text));
  return v;
}

void program(ZoSimpleVek *vek, const char *text) {
  char *p = N(text);
  if (!vek || !vek->get_model()->set_value(N("program"), &p)) fail("program not taken");
  const double *error = vek ? static_cast<double *>(vek->get_model()->get_value(N("errno"))) : nullptr;
  if (error && *error != 0) fail(std::string("program does not compile: ") + text);
}

// Monthly figures of two regions: a row per region (a series of the chart),
// a cell per month.
void figures(ZoSimpleVek *vek, const char *slot) {
  struct Region {
    const char *name;
    double months[4];
  };
  const Region regions[] = {{"North", {12, 15, 11, 18}}, {"South", {7, 9, 14, 12}}};
  const char *months[] = {"Jan", "Feb", "Mar", "Apr"};
  ZoDictionary rows;
  for (const Region &r : regions) {
    ZoDictionary row;
    for (int m = 0; m < 4; ++m) row.atPut(N(months[m]), r.months[m]);
    rows.atPut(N(r.name), &row);
  }
  ZoDictionary *value = &rows;
  if (!vek->get_model()->set_value(N(slot), &value)) fail(std::string("no slot ") + slot);
}

// Text entries are the desktop's own labels and fields.
ZoSimpleVek *heartSample() {
  ZoSimpleVek *root = make("ZoSimpleVek", nullptr, 20, 20, 420, 170);
  caption(root, 16, 14, 380, "Text Entry: click one and type");
  caption(root, 16, 56, 90, "Name:");
  caption(root, 112, 56, 280, "Ada Lovelace");
  caption(root, 16, 96, 90, "City:");
  caption(root, 112, 96, 280, "London");
  return root;
}

// The numbers whose squares the script veks' samples compute.
const char *const kNumbers[] = {"1", "2", "3", "4", "5", "6"};

// The procedure computes a table of squares when it is loaded; the table and
// the chart connected to its slot show them.
ZoSimpleVek *procedureSample() {
  ZoSimpleVek *root = make("ZoProcedureVek", nullptr, 20, 20, 620, 420);
  std::string text =
      "slot Dictionary squares;\n"
      "Void _load_procedure() {\n"
      "  Dictionary d, n, square;\n";
  for (const char *i : kNumbers)
    text += std::string("  put(n, \"") + i + "\", " + i + "); put(square, \"" + i + "\", " + i + " * " + i + ");\n";
  text += "  put(d, \"n\", n); put(d, \"square\", square);\n  squares = d;\n}\n";
  program(root, text.c_str());
  caption(root, 16, 10, 580, "Squares computed by the procedure when it is loaded");
  make("ZoTableVek", root, 16, 44, 580, 130, "squares");
  make("ZoMChartVek", root, 16, 184, 580, 220, "squares");
  return root;
}

ZoSimpleVek *basicSample() {
  ZoSimpleVek *root = make("ZoBasicLanguageVek", nullptr, 20, 20, 620, 420);
  std::string text =
      "slot Dictionary squares\n"
      "Sub _load_procedure()\n"
      "Dim d As Dictionary, n As Dictionary, square As Dictionary\n";
  for (const char *i : kNumbers)
    text += std::string("put(n, \"") + i + "\", " + i + ")\nput(square, \"" + i + "\", " + i + " * " + i + ")\n";
  text += "put(d, \"n\", n)\nput(d, \"square\", square)\nsquares = d\nEnd Sub\n";
  program(root, text.c_str());
  caption(root, 16, 10, 580, "Squares computed in BASIC when the vek is loaded");
  make("ZoTableVek", root, 16, 44, 580, 130, "squares");
  make("ZoMChartVek", root, 16, 184, 580, 220, "squares");
  return root;
}

// A table open for typing whose figures a chart draws: both are connected
// to the same slot of a procedure vek.
ZoSimpleVek *tableSample() {
  ZoSimpleVek *root = make("ZoProcedureVek", nullptr, 20, 20, 620, 420);
  program(root, "slot Dictionary data;\n");
  caption(root, 16, 10, 580, "Type into the table in operational mode: the chart follows");
  ZoSimpleVek *table = make("ZoTableVek", root, 16, 44, 580, 130, "data");
  char yes = 1;
  if (table) table->get_model()->set_value(N("TableEdit"), &yes);
  make("ZoMChartVek", root, 16, 184, 580, 220, "data");
  figures(root, "data");
  return root;
}

// A bar chart of two series fed by a procedure vek's slot.
ZoSimpleVek *chartSample() {
  ZoSimpleVek *root = make("ZoProcedureVek", nullptr, 20, 20, 520, 380);
  program(root, "slot Dictionary data;\n");
  caption(root, 16, 10, 480, "North and South, month by month");
  ZoSimpleVek *chart = make("ZoMChartVek", root, 16, 44, 480, 316, "data");
  double bars = 1;
  if (chart) chart->get_model()->set_value(N("ChartType"), &bars);
  figures(root, "data");
  return root;
}

// A picture in the Binary slot of a binary image vek: a BMP of a dark hill
// under a sky, drawn here row by row.
ZoSimpleVek *imageSample() {
  ZoSimpleVek *root = make("ZoSimpleVek", nullptr, 20, 20, 420, 190);
  caption(root, 16, 10, 380, "A BMP picture held in the Binary slot");
  ZoSimpleVek *image = make("ZoBinaryImageVek", root, 16, 44, 164, 124);
  caption(root, 196, 44, 200, "Drop a BMP or TIFF");
  caption(root, 196, 76, 200, "file on it to show it");
  pf::BitmapInfoHeader header;
  header.width = 160;
  header.height = 120;
  header.bitCount = 24;
  header.sizeImage = pf::dibImageSize(header.width, header.height, 24);
  std::vector<std::uint8_t> pixels(header.sizeImage);
  const std::uint32_t row = pf::dibRowBytes(header.width, 24);
  for (int y = 0; y < header.height; ++y)
    for (int x = 0; x < header.width; ++x) {
      // Rows go bottom up; the hill is a parabola over the lower half.
      const int fromTop = header.height - 1 - y;
      const bool hill = fromTop > 70 + (x - 80) * (x - 80) / 160;
      std::uint8_t *p = &pixels[std::size_t(y) * row + std::size_t(x) * 3];
      p[0] = hill ? 30 : std::uint8_t(255 - fromTop);  // blue
      p[1] = hill ? 70 : std::uint8_t(200 - fromTop);  // green
      p[2] = hill ? 20 : 120;                          // red
    }
  std::vector<std::uint8_t> bmp;
  pf::encodeBmp(&header, pixels.data(), &bmp);
  ZoBinary binary(bmp.data(), std::uint32_t(bmp.size()));
  ZoBasicObject *value = &binary;
  if (!image || !image->get_model()->set_value(N("Binary"), &value)) fail("no picture in the binary image vek");
  return root;
}

// A control of the class inside a procedure vek, its property slot joined to
// the procedure's slot.
ZoSimpleVek *control(ZoSimpleVek *parent, const char *progId, const char *property, int x, int y, unsigned w,
                     unsigned h, const char *slot) {
  ZoSimpleVek *v = make("ZoActiveXVek", parent, x, y, w, h);
  char *id = N(progId);
  if (!v || !v->get_model()->set_value(N("InsertOCX"), &id)) fail(std::string("no control ") + progId);
  pf::processPendingMessages();
  if (v && !v->set_output(N(property))) fail(std::string("no property ") + property + " of " + progId);
  if (v && !v->connect(parent, N(slot))) fail(std::string(progId) + " not connected to " + slot);
  return v;
}

// A slider and an LCD number showing the same slot of a procedure vek.
ZoSimpleVek *controlSample() {
  ZoSimpleVek *root = make("ZoProcedureVek", nullptr, 20, 20, 460, 220);
  program(root, "slot Number level;\nVoid _load_procedure() { level = 40; }\n");
  caption(root, 16, 10, 420, "Move the slider in operational mode: the number follows");
  control(root, "Controls.Slider", "Value", 16, 50, 420, 40, "level");
  control(root, "Controls.LCDNumber", "Value", 16, 104, 200, 96, "level");
  return root;
}

// A composition another sample's vek shows, saved on its own: a coloured
// panel with a caption.
ZoSimpleVek *scene(int x, int y, QRgb colour, const char *text) {
  ZoSimpleVek *root = make("ZoSimpleVek", nullptr, x, y, 340, 120);
  NxColor c(qRed(colour), qGreen(colour), qBlue(colour));
  if (root) root->set_background(&c);
  caption(root, 16, 16, 308, text);
  return root;
}

// The transition-effect vek shows its file with its effect (the third, at the
// highest speed) when the sample is loaded.
ZoSimpleVek *effectSample() {
  ZoSimpleVek *root = make("ZoSimpleVek", nullptr, 20, 20, 420, 210);
  caption(root, 16, 10, 380, "VistaScene.pcf, revealed with an effect");
  ZoSimpleVek *effect = make("ZoVEBaseVek", root, 16, 44, 340, 120);
  char *file = N("VistaScene.pcf");
  double type = 3, speed = 10;
  if (!effect || !effect->get_model()->set_value(N("loadFile"), &file) ||
      !effect->get_model()->set_value(N("effectType"), &type) ||
      !effect->get_model()->set_value(N("effectSpeed"), &speed))
    fail("the transition effect vek takes no file");
  return root;
}

// The screens of the flow, in turn, and their files.
const char *const kScreens[] = {"CourseStart.pcf", "CourseMiddle.pcf", "CourseEnd.pcf"};

ZoSimpleVek *newest(ZoSimpleVek *flow, const char *cls) {
  ZoSimpleVek *last = nullptr;
  ZoVekList *kids = flow->get_children();
  for (unsigned i = 0; kids && i < kids->length(); ++i)
    if (!std::strcmp(kids->at(int(i))->get_class_name(), cls)) last = kids->at(int(i));
  return last;
}

// A file dropped from a file manager at a point of the window.
void drop(const std::string &file, QPoint at) {
  QWidget *widget = pf::widgetOf(window);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &dropped);
  pf::processPendingMessages();
}

// Three screens joined one after another by conditions of two seconds; the
// flow starts at the first. Each screen is made as a user makes it, by a
// file dropped on the flow, and then names its file as the load path finds
// it in the installation.
ZoSimpleVek *flowSample() {
  ZoSimpleVek *root = make("ZoSimpleVek", nullptr, 20, 20, 560, 250);
  caption(root, 16, 10, 520, "Operational mode runs the flow: two seconds a screen");
  ZoSimpleVek *flow = make("ZoScreenFlowVek", root, 16, 44, 528, 190);
  if (!flow) return root;
  pf::processPendingMessages();
  ZoSimpleVek *screens[3] = {};
  for (int i = 0; i < 3; ++i) {
    ZoSimpleVek *before = newest(flow, "ZoScreenDefVek");
    drop(scratch + "/" + kScreens[i], QPoint(52 + 190 * i, 134));
    screens[i] = newest(flow, "ZoScreenDefVek");
    if (!screens[i] || screens[i] == before) {
      fail("no screen made by a drop on the flow");
      return root;
    }
    // Wide enough for its label.
    screens[i]->resize(112, 40);
    NxSendEvent(screens[i]->get_view(), ZOFLOW_EVENT_DROPFILE, N(kScreens[i]));
  }
  for (int i = 0; i < 2; ++i) {
    ZoSimpleVek *before = newest(flow, "ZoScreenConVek");
    ZoSimpleVek *pair[2] = {screens[i], screens[i + 1]};
    NxSendEvent(flow->get_view(), ZOFLOW_EVENT_JOIN, pair);
    ZoSimpleVek *condition = newest(flow, "ZoScreenConVek");
    double kind = 2, minutes = 0, seconds = 2;
    if (!condition || condition == before || !condition->get_model()->set_value(N("kind"), &kind) ||
        !condition->get_model()->set_value(N("minutes"), &minutes) ||
        !condition->get_model()->set_value(N("seconds"), &seconds))
      fail("no timed condition in the flow");
  }
  screens[0]->select(1);
  flow->get_model()->set_value(N("setStartScreen"), nullptr);
  screens[0]->deselect();
  return root;
}

// A text document embedded in an OLE Object vek, as a user embeds one: the
// file dropped from a file manager on the vek. The vek shows its first lines
// and keeps its text in the Text slot; the object is saved with the
// composition as the first numbered object file beside the saved veks.
ZoSimpleVek *objectSample() {
  ZoSimpleVek *root = make("ZoSimpleVek", nullptr, 20, 20, 420, 190);
  caption(root, 16, 10, 380, "A text document embedded in the vek");
  ZoSimpleVek *object = make("ZoOleVek", root, 16, 44, 380, 126);
  if (!object) return root;
  pf::processPendingMessages();
  const std::string file = scratch + "/Notes.txt";
  QFile notes(QString::fromStdString(file));
  if (!notes.open(QIODevice::WriteOnly) ||
      notes.write("Notes for the week\n"
                  "Monday: draw the order form\n"
                  "Tuesday: connect the table to the chart\n"
                  "Friday: show the application\n") < 0)
    fail("cannot write " + file);
  notes.close();
  insertAnswered = true;
  drop(file, QPoint(36 + 190, 64 + 60));
  insertAnswered = false;
  const char *const *text = static_cast<char **>(object->get_model()->get_value(N("Text")));
  if (!text || !*text || !std::strstr(*text, "Notes for the week")) fail("no document in the OLE Object vek");
  return root;
}

struct Scene {
  const char *file;
  QRgb colour;
  const char *text;
};
// The compositions the samples' veks show, along the load path.
const Scene kScenes[] = {
    {"VistaScene.pcf", qRgb(40, 120, 200), "A scene shown by the effect vek"},
    {"CourseStart.pcf", qRgb(200, 60, 40), "First screen of the flow"},
    {"CourseMiddle.pcf", qRgb(60, 160, 70), "Second screen of the flow"},
    {"CourseEnd.pcf", qRgb(90, 60, 180), "Last screen of the flow"},
};

struct Sample {
  const char *library;
  ZoSimpleVek *(*compose)();
};

const Sample kSamples[] = {
    {"Zokheart", heartSample},     {"Tolvroutine", procedureSample}, {"Tolvbasic", basicSample},
    {"Tolvgrid", tableSample},     {"Tolvchart", chartSample},       {"Tolvimage", imageSample},
    {"Zoaxvek", controlSample},    {"Tolvvista", effectSample},      {"Tolvcourse", flowSample},
    {"Zokembed", objectSample},
};

// The object files of the OLE Object vek's sample: the sample's object and
// the counter that gives the user's own objects numbers past it.
const char *const kObjectFiles[] = {"0.ole", "olemng.dat"};

bool ship(const std::string &made, const std::string &shipped) {
  QFile::remove(QString::fromStdString(shipped));
  if (QFile::copy(QString::fromStdString(made), QString::fromStdString(shipped))) return true;
  fail("cannot write " + shipped);
  return false;
}

// The composition as a user sees it on opening the sample, for its manual:
// the shipped file loaded on the desk top, and the rectangle of its root, as
// a PNG picture.
bool picture(const std::string &shipped, const std::string &file) {
  std::string name = pf::toSystemPath(shipped);
  ZoSimpleVek *root = load(name.data(), 1);
  if (!root) {
    fail(shipped + " does not load");
    return false;
  }
  root->show();
  for (int i = 0; i < 3; ++i) pf::processPendingMessages();
  NxRectangle *r = root->get_view()->GetRegion();
  QWidget *widget = pf::widgetOf(window);
  const QImage shot =
      r && widget ? widget->grab(QRect(r->X(), r->Y(), int(r->Width()), int(r->Height()))).toImage() : QImage();
  root->destroy();
  pf::processPendingMessages();
  if (shot.isNull() || !shot.save(QString::fromStdString(file), "PNG")) {
    fail("cannot write " + file);
    return false;
  }
  return true;
}

// Saves the vek in the common format in the scratch directory and ships it;
// with a picture file named, a picture of it too.
bool saveAndShip(ZoSimpleVek *root, const std::string &leaf, const std::string &shipped,
                 const std::string &pictureFile = std::string()) {
  pf::processPendingMessages();
  const std::string made = scratch + "/" + leaf;
  std::string name = pf::toSystemPath(made);
  if (!root || failed || !root->save(name.data(), 1, ZO_COMMON_WRITE)) {
    fail(leaf + " not saved");
    return false;
  }
  root->destroy();
  pf::processPendingMessages();
  if (!ship(made, shipped)) return false;
  return pictureFile.empty() || picture(shipped, pictureFile);
}

// The desktop as a fresh start shows it, for the help's page on it: the
// main window with the palettes and bars in their own windows over it, each
// where the screen has it.
bool desktopPicture(QWidget *frame, const std::string &file) {
  for (int i = 0; i < 3; ++i) pf::processPendingMessages();
  if (!frame) return false;
  const QRect area = frame->frameGeometry();
  QImage shot(area.size(), QImage::Format_RGB32);
  shot.fill(Qt::white);
  QPainter painter(&shot);
  painter.drawPixmap(frame->geometry().topLeft() - area.topLeft(), frame->grab());
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w != frame && w->isVisible() && area.intersects(w->geometry()))
      painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
  painter.end();
  if (!shot.save(QString::fromStdString(file), "PNG")) {
    fail("cannot write " + file);
    return false;
  }
  return true;
}

void makeAll(const std::string &home) {
  // The header's time stamp and resolution do not change from build to build.
  ZoSetCommonFormatTime(1767225600);
  ZoSetCommonFormatDpi(96);
  QDir().mkpath(QString::fromStdString(home + "/usr/saveveks"));
  QDir().mkpath(QString::fromStdString(home + "/usr/man/pictures"));
  // The flow shows one screen at a time, each in the same place, below it.
  for (const Scene &c : kScenes)
    if (!saveAndShip(scene(20, 290, c.colour, c.text), c.file, home + "/usr/saveveks/" + c.file)) return;
  // The object files are written where the user's writes under the
  // installation go, and shipped from there.
  for (const char *f : kObjectFiles) QFile::remove(QString::fromStdString(home + "/usr/saveveks/" + f));
  const std::string objects = pf::userDataPath("usr/saveveks");
  for (const Sample &s : kSamples)
    if (!saveAndShip(s.compose(), std::string(s.library) + ".pcf", home + "/usr/man/" + s.library + ".spl",
                     home + "/usr/man/pictures/" + s.library + ".png"))
      return;
  for (const char *f : kObjectFiles)
    if (!ship(objects + "/" + f, home + "/usr/saveveks/" + f)) return;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zo_samples <installation directory> <scratch directory>\n");
    return 2;
  }
  const std::string home = argv[1];
  scratch = argv[2];
  QDir().mkpath(QString::fromStdString(scratch));
  // A store and user data of its own: a build never touches the user's.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("ZO_LANGUAGE", "enu", 1);
  setenv("ZO_MACHINE_REGISTRY", (scratch + "/machine.reg").c_str(), 1);
  setenv("ZO_USER_REGISTRY", (scratch + "/user.reg").c_str(), 1);
  setenv("ZO_USER_DATA", (scratch + "/userdata").c_str(), 1);
  QDir(QString::fromStdString(scratch + "/userdata")).removeRecursively();
  QFile::remove(QString::fromStdString(scratch + "/machine.reg"));
  QFile::remove(QString::fromStdString(scratch + "/user.reg"));
  int qargc = 1;
  char *qargv[] = {argv[0], nullptr};
  QApplication app(qargc, qargv);
  std::setlocale(LC_NUMERIC, "C");
  TheZOApp() = &app;
  std::vector<std::string> words{"zo", "-ZODIR", home};
  std::vector<char *> args;
  for (std::string &w : words) args.push_back(w.data());
  zohost::Host host;
  if (!host.Start(static_cast<int>(args.size()), args.data())) {
    fail("the desktop did not start");
    return 1;
  }
  desk = host.Desk();
  window = host.View();
  // Nothing here asks a question; one that appears stops the build.
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (QWidget *modal = QApplication::activeModalWidget()) {
      auto *insert = dynamic_cast<pf::OleInsertDialog *>(modal);
      if (insert && insertAnswered && insert->isVisible()) {
        if (auto *buttons = insert->findChild<QDialogButtonBox *>()) buttons->button(QDialogButtonBox::Ok)->click();
        return;
      }
      auto *box = qobject_cast<QMessageBox *>(modal);
      fail("unexpected dialog: " + (box ? box->text() : modal->windowTitle()).toStdString());
      modal->close();
    }
  });
  boxes.start(50);
  QDir().mkpath(QString::fromStdString(home + "/help/pictures"));
  if (desktopPicture(host.Frame(), home + "/help/pictures/desktop.png")) makeAll(home);
  const char notice = ZOSetExitNotify(0);
  QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
  host.Run();
  ZOSetExitNotify(notice);
  host.Release();
  return failed ? 1 : 0;
}
