#pragma once
// A desktop of the running product with a screen-flow vek made from the
// palette, vek files for its screens written by the desktop itself, and
// helpers that drop files, drag on the window and read what it shows.
#include "platform/outside/Tolvfluxform/Tolvfluxform.h"
#include "tests/host/script_desktop.h"
#include "veks/flow/Tolvcourse.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoSave.h"
#include "platform/file/pathmap.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxRectangle.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zotest {

struct FlowDesk : ScriptDesktop {
  ZoScreenFlowVek *flow = nullptr;
  zotest::TempDir files;

  void makeFlow(QPoint from = QPoint(20, 20), QPoint to = QPoint(440, 340)) {
    ZoSimpleVek *v = create("ZoScreenFlowVek", from, to);
    ASSERT_NE(v, nullptr);
    flow = static_cast<ZoScreenFlowVek *>(v);
  }
  ZoScreenFlowModel *model() const { return flow->flow_model(); }
  ZoScrStatList *states() const { return flow->states(); }

  // The desktop library lies in the installation directory, where the flow
  // dialogs bind it; the copy of the installation links to it, so that the
  // process keeps one desktop library.
  static void SetUpTestSuite() {
    ScriptDesktop::SetUpTestSuite();
    const QString bench = QString::fromStdString(home + "/libZobench.so");
    if (!QFile::exists(bench)) QFile::link(QString::fromStdString(installation() + "/libZobench.so"), bench);
  }

  // A vek file holding one vek of the class in the colour, made and saved
  // on the desktop as a user would and taken away again.
  std::string vekFile(const char *name, const char *cls, QPoint from, QPoint to, QRgb colour,
                      ZOSAVEMODE mode = ZO_NATIVE_WRITE) {
    ZoSimpleVek *v = create(cls, from, to);
    EXPECT_NE(v, nullptr);
    if (!v) return {};
    NxColor c(qRed(colour), qGreen(colour), qBlue(colour));
    v->set_background(&c);
    const std::string path = files.file(name);
    std::string system = pf::toSystemPath(path);
    EXPECT_TRUE(v->save(system.data(), 1, mode));
    v->destroy();
    pf::processPendingMessages();
    return path;
  }

  // Files dropped from a file manager at a point of the window.
  void drop(const std::string &file, QPoint at) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &dropped);
    pf::processPendingMessages();
  }

  // The children of the flow vek of a class, in the order they were made.
  std::vector<ZoSimpleVek *> children(const char *cls) const {
    std::vector<ZoSimpleVek *> out;
    ZoVekList *kids = flow->get_children();
    for (unsigned i = 0; kids && i < kids->length(); ++i)
      if (std::strcmp(kids->at(int(i))->get_class_name(), cls) == 0) out.push_back(kids->at(int(i)));
    return out;
  }
  std::vector<ZoSimpleVek *> screens() const { return children("ZoScreenDefVek"); }
  std::vector<ZoSimpleVek *> conditions() const { return children("ZoScreenConVek"); }

  // Where a child lies on the window, and its middle.
  static QRect place(ZoSimpleVek *v) {
    NxRectangle *r = v->get_view()->GetRegion();
    return QRect(r->X(), r->Y(), int(r->Width()), int(r->Height()));
  }
  static QPoint middle(ZoSimpleVek *v) { return place(v).center(); }

  QImage shot() {
    pf::processPendingMessages();
    return pf::widgetOf(host.View())->backing().copy();
  }
  // Pixels of the colour inside the rectangle of the window.
  int count(const QImage &img, QRect r, const std::function<bool(QRgb)> &is) {
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (is(img.pixel(x, y))) ++n;
    return n;
  }
  static bool dark(QRgb c) { return qGray(c) < 60; }
  static std::function<bool(QRgb)> near(QRgb want) {
    return [want](QRgb c) {
      return std::abs(qRed(c) - qRed(want)) < 24 && std::abs(qGreen(c) - qGreen(want)) < 24 &&
             std::abs(qBlue(c) - qBlue(want)) < 24;
    };
  }

  // Waits, serving the loop, until the condition holds.
  bool waitFor(const std::function<bool()> &done, int ms = 5000) {
    return zotest::waitUntil([&] {
      pf::processPendingMessages();
      return done();
    }, ms);
  }

  // A command slot fired as a connected button fires it.
  void command(const char *slot) {
    flow->get_model()->set_value(N(slot), nullptr);
    pf::processPendingMessages();
  }
  double trigger(ZoSimpleVek *screen) {
    ZoScrStatEntry *e = states()->find_entry(screen, 1);
    ZoDictionaryValue *v = e ? e->values->at("trigger") : nullptr;
    return v ? *static_cast<double *>(v->get_value()) : -1;
  }
  double direction(ZoSimpleVek *condition) {
    ZoScrStatEntry *e = states()->find_entry(condition, 2);
    ZoDictionaryValue *v = e ? e->values->at("direction") : nullptr;
    return v ? *static_cast<double *>(v->get_value()) : -1;
  }
  static ZoSimpleVek *shown(ZoSimpleVek *screen) { return static_cast<ZoScreenDefVek *>(screen)->shown(); }
};

}  // namespace zotest
