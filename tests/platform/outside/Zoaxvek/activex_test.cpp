// The ActiveX control vek in the running product: controls of the classes
// the installation registers are inserted, their properties set and read
// through slots, driven by input through the window in run mode with their
// events arriving as slot changes and as the wrapper's argument copy, drawn
// as pictures in design mode and when printing, saved and loaded.
#include "desktop/Zobench.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/automation/classes.h"
#include "platform/automation/variant.h"
#include "platform/controls/control.h"
#include "platform/draw/dc.h"
#include "platform/file/pathmap.h"
#include "platform/image/bitmap_p.h"
#include "platform/draw/dc_p.h"
#include "platform/outside/Zoaxvek/Zoaxvek.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "tests/host/script_desktop.h"
#include "tests/support/window_input.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QLineEdit>
#include <QSlider>
#include <QTableView>

#include <fstream>

// The graphic context's device, as printing sets it.
struct NxTestAccess {
  static void setDC(NxGraphicContext *g, HDC d) { g->SetGCHandle(d); }
};

namespace {

using zotest::N;

struct ControlDesk : zotest::ScriptDesktop {
  ZoSimpleVek *makeControl(const char *progId, QPoint from = QPoint(40, 40), QPoint to = QPoint(340, 240)) {
    ZoSimpleVek *v = create("ZoActiveXVek", from, to);
    if (!v) return nullptr;
    char *text = N(progId);
    EXPECT_TRUE(v->get_model()->set_value(N("InsertOCX"), &text));
    pf::processPendingMessages();
    return v;
  }
  static ZoActiveXModel *model(ZoSimpleVek *v) { return dynamic_cast<ZoActiveXModel *>(v->get_model()); }
  static CZOOcxItem *item(ZoSimpleVek *v) { return model(v) ? model(v)->item() : nullptr; }
  template <class W>
  static W *widgetOf(ZoSimpleVek *v) {
    return item(v) ? qobject_cast<W *>(item(v)->GetWindow()) : nullptr;
  }
  static std::string text(ZoSimpleVek *v, const char *slot) {
    void *value = v->get_model()->get_value(N(slot));
    return value && *static_cast<char **>(value) ? *static_cast<char **>(value) : "<none>";
  }
  static void setText(ZoSimpleVek *v, const char *slot, const char *value) {
    char *t = N(value);
    ASSERT_TRUE(v->get_model()->set_value(N(slot), &t)) << slot;
    pf::processPendingMessages();
  }
  static void setNumber(ZoSimpleVek *v, const char *slot, double value) {
    ASSERT_TRUE(v->get_model()->set_value(N(slot), &value)) << slot;
    pf::processPendingMessages();
  }
  static void setFlag(ZoSimpleVek *v, const char *slot, char value) {
    ASSERT_TRUE(v->get_model()->set_value(N(slot), &value)) << slot;
    pf::processPendingMessages();
  }
  void runMode(bool on) {
    if ((desk->IsRuntime() == 1) != on) TheZOView()->SwitchOperationalMode();
    pf::processPendingMessages();
  }
  // The vek's inner area on the desktop's backing image.
  QImage shown(ZoSimpleVek *v) {
    NxRectangle *inset = v->get_view()->GetInsetRegion();
    return pf::widgetOf(host.View())->backing().copy(inset->X(), inset->Y(), int(inset->Width()), int(inset->Height()));
  }
  static QImage picture(ZoSimpleVek *v) {
    pf::Bitmap *b = item(v)->GetControl()->picture();
    QImage image = b->image.convertToFormat(QImage::Format_RGB32);
    pf::deleteBitmap(b);
    return image;
  }
  static int differing(const QImage &a, const QImage &b) {
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
  }
};

// Each control class of the installation is a live widget whose writable
// properties are slots: a value set through a slot reaches the widget and
// reads back; the identifiers count on from 7001.
TEST_F(ControlDesk, ControlsOfTheRegisteredClassesTakeTheirPropertiesThroughSlots) {
  const unsigned before = OcxControlCounter();
  ZoSimpleVek *calendar = makeControl("Controls.Calendar", QPoint(20, 20), QPoint(320, 220));
  ZoSimpleVek *slider = makeControl("Slider", QPoint(340, 20), QPoint(600, 60));
  ZoSimpleVek *edit = makeControl("Controls.LineEdit", QPoint(340, 100), QPoint(600, 130));
  ASSERT_TRUE(calendar && slider && edit);
  ASSERT_TRUE(item(calendar) && item(slider) && item(edit));
  EXPECT_GE(before, 7000u);
  EXPECT_EQ(item(calendar)->GetID(), before + 1);
  EXPECT_EQ(item(slider)->GetID(), before + 2);
  EXPECT_EQ(item(edit)->GetID(), before + 3);
  EXPECT_EQ(TheZOView()->OcxControlIds(), (std::vector<unsigned>{before + 1, before + 2, before + 3}));
  EXPECT_EQ(text(slider, "ErrorText"), "");
  // A window inside a control belongs to the controls; the view does not.
  EXPECT_TRUE(TheZOView()->ContainOcxItem(widgetOf<QCalendarWidget>(calendar)->findChild<QTableView *>()));
  EXPECT_FALSE(TheZOView()->ContainOcxItem(TheZOView()));

  setText(calendar, "SelectedDate", "2027-03-14");
  EXPECT_EQ(widgetOf<QCalendarWidget>(calendar)->selectedDate(), QDate(2027, 3, 14));
  EXPECT_EQ(text(calendar, "SelectedDate"), "2027-03-14");

  setNumber(slider, "Maximum", 200);
  setNumber(slider, "Value", 150);
  EXPECT_EQ(widgetOf<QSlider>(slider)->value(), 150);
  EXPECT_EQ(zotest::ScriptDesktop::number(slider, "Value"), 150);
  // Beyond the range the widget keeps it in; the slot shows what it took.
  setNumber(slider, "Value", 900);
  EXPECT_EQ(zotest::ScriptDesktop::number(slider, "Value"), 200);
  // An enumeration is its constant's value.
  setNumber(slider, "Orientation", Qt::Vertical);
  EXPECT_EQ(widgetOf<QSlider>(slider)->orientation(), Qt::Vertical);

  setText(edit, "Text", "hello");
  EXPECT_EQ(widgetOf<QLineEdit>(edit)->text(), "hello");
  EXPECT_EQ(text(edit, "Text"), "hello");
  // The stock properties: the background of insertion is the vek's own.
  ZOOCXPROPERTY *back = nullptr;
  for (int i = 0; i < item(edit)->m_pProperties->nCount; ++i)
    if (item(edit)->m_pProperties->pEntries[i].dispid == pf::DISPID_BACKCOLOR) back = &item(edit)->m_pProperties->pEntries[i];
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->vt, pf::VT_I4);
  EXPECT_EQ(back->name, "BackColor");
  setNumber(edit, "BackColor", 0x0000FF);  // red, as controls write colours
  EXPECT_EQ(widgetOf<QLineEdit>(edit)->palette().color(QPalette::Base), QColor(255, 0, 0));
  // The stock Font is a font object of the widget.
  pf::IDispatch *font = nullptr;
  const unsigned char noArgs[] = {0}, real[] = {pf::VT_R8, 0}, flag[] = {pf::VT_BOOL, 0};
  ASSERT_EQ(pf::invokeHelper(item(edit)->m_pDispatch, pf::DISPID_FONT, pf::DISPATCH_PROPERTYGET, pf::VT_DISPATCH, &font,
                             noArgs, nullptr),
            pf::S_OK);
  ASSERT_NE(font, nullptr);
  const double size = 20;
  const int bold = 1;
  const void *sizeArg[] = {&size}, *boldArg[] = {&bold};
  EXPECT_EQ(pf::invokeHelper(font, 2, pf::DISPATCH_PROPERTYPUT, pf::VT_EMPTY, nullptr, real, sizeArg), pf::S_OK);
  EXPECT_EQ(pf::invokeHelper(font, 3, pf::DISPATCH_PROPERTYPUT, pf::VT_EMPTY, nullptr, flag, boldArg), pf::S_OK);
  EXPECT_EQ(widgetOf<QLineEdit>(edit)->font().pointSizeF(), 20);
  EXPECT_TRUE(widgetOf<QLineEdit>(edit)->font().bold());
  std::string face;
  EXPECT_EQ(pf::invokeHelper(font, 0, pf::DISPATCH_PROPERTYGET, pf::VT_BSTR, &face, noArgs, nullptr), pf::S_OK);
  EXPECT_EQ(face, widgetOf<QLineEdit>(edit)->font().family().toStdString());
  font->Release();
  setFlag(edit, "Enabled", 0);
  EXPECT_FALSE(widgetOf<QLineEdit>(edit)->isEnabled());

  // ClearOCX takes the control and its slots away.
  const unsigned id = item(edit)->GetID();
  char none = 0;
  ASSERT_TRUE(edit->get_model()->set_value(N("ClearOCX"), &none));
  EXPECT_EQ(item(edit), nullptr);
  EXPECT_EQ(edit->get_model()->get_slot(N("Text")), nullptr);
  EXPECT_EQ(TheZOView()->OcxControlIds()[2], 0u);
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(boxes.texts.empty());
}

// Enumerations carry their constants; names are made unique against the
// vek's own slots, events first: a push button's click() method meets the
// stock Click event.
TEST_F(ControlDesk, TablesNameEventsPropertiesAndMethodsUniquely) {
  ZoSimpleVek *button = makeControl("Controls.PushButton");
  ZoSimpleVek *slider = makeControl("Controls.Slider", QPoint(360, 40), QPoint(600, 80));
  ASSERT_TRUE(item(button) && item(slider));
  std::vector<std::string> events, methods;
  for (unsigned i = 0; i < item(button)->m_nEvents; ++i) events.push_back(item(button)->m_pEvents[i].name);
  for (unsigned i = 0; i < item(button)->m_nMethods; ++i) methods.push_back(item(button)->m_pMethods[i].name);
  EXPECT_NE(std::find(events.begin(), events.end(), "Click"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "Clicked"), events.end());
  EXPECT_NE(std::find(methods.begin(), methods.end(), "Click_1"), methods.end());
  EXPECT_EQ(std::find(methods.begin(), methods.end(), "Click"), methods.end());
  // The stock events' parameter types.
  for (unsigned i = 0; i < item(button)->m_nEvents; ++i) {
    const ZOOCXEVENT &e = item(button)->m_pEvents[i];
    if (e.dispid == pf::DISPID_KEYPRESS) { EXPECT_EQ(e.types, (std::vector<pf::VARTYPE>{0x4002})); }
    if (e.dispid == pf::DISPID_KEYDOWN) { EXPECT_EQ(e.types, (std::vector<pf::VARTYPE>{0x4002, 2})); }
    if (e.dispid == pf::DISPID_MOUSEDOWN) { EXPECT_EQ(e.types, (std::vector<pf::VARTYPE>{2, 2, 3, 3})); }
  }
  const ZOOCXPROPERTY *orientation = nullptr;
  for (int i = 0; i < item(slider)->m_pProperties->nCount; ++i)
    if (item(slider)->m_pProperties->pEntries[i].name == "Orientation") orientation = &item(slider)->m_pProperties->pEntries[i];
  ASSERT_NE(orientation, nullptr);
  EXPECT_EQ(orientation->vt, pf::VT_USERDEFINED);
  EXPECT_EQ(orientation->enumNames, (std::vector<std::string>{"Horizontal", "Vertical"}));
  // A read-only property is no slot.
  EXPECT_EQ(slider->get_model()->get_slot(N("SliderDown")) != nullptr, true);  // writable in Qt
  ZoSimpleVek *edit = makeControl("Controls.LineEdit", QPoint(360, 120), QPoint(600, 150));
  ASSERT_NE(item(edit), nullptr);
  EXPECT_EQ(edit->get_model()->get_slot(N("SelectedText")), nullptr);
  EXPECT_NE(edit->get_model()->get_slot(N("ReadOnly")), nullptr);

  // A method through code 5: the line edit's setText and the text read back.
  const char *hello = "through invoke";
  const void *args[] = {&hello};
  const unsigned char types[] = {pf::VT_BSTR, 0};
  ZOOCX_INVOKE call;
  call.pItem = item(edit);
  for (unsigned i = 0; i < item(edit)->m_nMethods; ++i)
    if (item(edit)->m_pMethods[i].name == "SetText") call.dispid = item(edit)->m_pMethods[i].dispid;
  call.wFlags = pf::DISPATCH_METHOD;
  call.pbParamInfo = types;
  call.pArgs = args;
  EXPECT_TRUE(CallOcxControl(ZOOCX_INVOKEMETHOD, &call));
  EXPECT_EQ(widgetOf<QLineEdit>(edit)->text(), "through invoke");
  EXPECT_EQ(text(edit, "Text"), "through invoke");  // its property notice
  call.dispid = 4711;
  EXPECT_FALSE(CallOcxControl(ZOOCX_INVOKEMETHOD, &call));
  ZOOCX_INFORMATION nothing;
  EXPECT_TRUE(CallOcxControl(ZOOCXOPERATETYPE(99), &nothing));
  // The property pages open as a dialog; closed, nothing changes.
  boxes.texts.clear();
  ZOOCX_INFORMATION pages;
  pages.pItem = item(edit);
  EXPECT_TRUE(CallOcxControl(ZOOCX_PROPERTYPAGE, &pages));
  EXPECT_EQ(boxes.texts, std::vector<QString>{"Properties"});
  EXPECT_EQ(widgetOf<QLineEdit>(edit)->text(), "through invoke");
}

// A control class whose widget comes from a provider library registered
// by the user; its event and property named like the vek's ErrorText slot
// are renamed, the event first.
TEST_F(ControlDesk, AWidgetOfAProviderLibraryIsAControlWithUniqueNames) {
  zotest::TempDir config;
  const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
  struct Restore {
    QByteArray value;
    ~Restore() {
      if (value.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
      else qputenv("XDG_CONFIG_HOME", value);
    }
  } restore{previous};
  const std::string dir = pf::automationUserDir();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
  ASSERT_TRUE(QFile::copy(ZO_TEST_PLUGIN_DIR "/libTestWidget.so", QString::fromStdString(dir + "/libTestWidget.so")));
  std::ofstream(dir + "/classes.ini") << "[Test.ErrorLabel]\nLibrary=TestWidget\nWidget=ErrorLabel\nCaption=Error Label\n";

  ZoSimpleVek *v = makeControl("Error Label");
  ASSERT_NE(item(v), nullptr) << text(v, "ErrorText");
  std::vector<std::string> events;
  for (unsigned i = 0; i < item(v)->m_nEvents; ++i) events.push_back(item(v)->m_pEvents[i].name);
  EXPECT_NE(std::find(events.begin(), events.end(), "ErrorText_1"), events.end());
  ASSERT_NE(v->get_model()->get_slot(N("ErrorText_2")), nullptr);
  setText(v, "ErrorText_2", "boom");
  EXPECT_EQ(item(v)->GetWindow()->property("text").toString(), "boom");
  EXPECT_EQ(text(v, "ErrorText_2"), "boom");
  EXPECT_EQ(text(v, "ErrorText"), "");
  // A class the library does not make.
  std::ofstream(dir + "/classes.ini") << "[Test.ErrorLabel]\nLibrary=TestWidget\nWidget=Nothing\n";
  ZoSimpleVek *none = makeControl("Test.ErrorLabel", QPoint(360, 40), QPoint(600, 80));
  EXPECT_EQ(item(none), nullptr);
  EXPECT_EQ(text(none, "ErrorText"), "Failed to create object.");
}

// The three classes the vek does not take: message 35092, no control.
TEST_F(ControlDesk, TheRefusedClassesShowTheMessageAndLeaveNoControl) {
  ZoSimpleVek *v = create("ZoActiveXVek", QPoint(40, 40), QPoint(240, 140));
  ASSERT_NE(v, nullptr);
  const char *refused[] = {"{00028C00-0000-0000-0000-000000000046}", "{A662C243-6856-11CF-850D-444553540000}",
                           "{05589FA1-C356-11CE-BF01-00AA0055595A}"};
  const std::size_t ids = TheZOView()->OcxControlIds().size();
  for (const char *clsid : refused) {
    SCOPED_TRACE(clsid);
    boxes.texts.clear();
    ZOOCX_INFORMATION info;
    info.pVekView = v->get_view();
    info.rcPosition = ZOOCXRECT{40, 40, 240, 140};
    ASSERT_TRUE(pf::guidFromText(clsid, &info.clsid));
    EXPECT_FALSE(CallOcxControl(ZOOCX_INSERT, &info));
    EXPECT_EQ(info.pItem, nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].toStdString(),
              "Failed to create object.  You are inserting an ActiveX Contol that this version of the ActiveX Control "
              "Vek may not support.");
  }
  EXPECT_EQ(TheZOView()->OcxControlIds().size(), ids);
  // Through the vek's slot the user sees the failure in ErrorText.
  boxes.texts.clear();
  setText(v, "InsertOCX", refused[0]);
  EXPECT_EQ(item(v), nullptr);
  EXPECT_EQ(text(v, "ErrorText"), "Failed to create object.");
  EXPECT_EQ(boxes.texts.size(), 1u);
}

// In run mode the control is a window at the vek's place; input through
// the window reaches it and its events arrive with their arguments. A
// number vek connected to the slider's Value follows it.
TEST_F(ControlDesk, InRunModeInputDrivesTheControlsAndTheirEventsArrive) {
  // An empty vek lists the classes; a double click on the third, the
  // slider, inserts it.
  ZoSimpleVek *slider = create("ZoActiveXVek", QPoint(40, 40), QPoint(440, 200));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(pf::controlClasses().at(2).caption, "Slider");
  NxRectangle *area = slider->get_view()->GetInsetRegion();
  QPoint at;
  QWindow *top = zotest::topWindowAt(widget, QPoint(area->X() + 30, area->Y() + 2 + 3 * 16 + 7), &at);
  QTest::mouseDClick(top, Qt::LeftButton, {}, at);
  pf::processPendingMessages();
  ASSERT_NE(item(slider), nullptr);
  EXPECT_EQ(text(slider, "InsertOCX"), "Controls.Slider");
  ZoSimpleVek *entry = create("ZoTestNumberEntry", QPoint(60, 160), QPoint(200, 190));
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->get_parent(), slider);
  ASSERT_TRUE(entry->connect(slider, N("Value")));
  ZoSimpleVek *edit = makeControl("Controls.LineEdit", QPoint(40, 260), QPoint(440, 290));
  ASSERT_NE(item(edit), nullptr);
  QSlider *s = widgetOf<QSlider>(slider);
  EXPECT_FALSE(s->isVisible());

  runMode(true);
  ASSERT_TRUE(s->isVisible());
  NxRectangle *inset = slider->get_view()->GetInsetRegion();
  EXPECT_EQ(s->geometry(), QRect(inset->X(), inset->Y(), int(inset->Width()), int(inset->Height())));
  // Drawn again where it is, a windowed control is left as it is: the
  // focus stays where it was.
  ZOOCX_INFORMATION again = model(slider)->info;
  again.bWindowed = 1;
  again.bFocus = 1;
  EXPECT_TRUE(CallOcxControl(ZOOCX_DRAW, &again));
  EXPECT_FALSE(s->hasFocus());
  // A click at the right end of the groove pages the slider up.
  zotest::clickInWindow(s, QPoint(s->width() - 8, s->height() / 2));
  EXPECT_GT(s->value(), 0);
  EXPECT_EQ(zotest::ScriptDesktop::number(slider, "Value"), s->value());
  EXPECT_EQ(zotest::ScriptDesktop::number(entry, "value"), s->value());
  EXPECT_EQ(text(slider, "ValueChanged"), std::to_string(s->value()));
  EXPECT_EQ(text(slider, "MouseDown"), "1, 0, " + std::to_string(s->width() - 8) + ", " + std::to_string(s->height() / 2));
  EXPECT_EQ(text(slider, "Click"), "");
  ASSERT_NE(item(slider)->m_pLastEvent, nullptr);
  // The release came last: MouseUp's four arguments, then the click.
  EXPECT_EQ(item(slider)->m_pLastEvent->name, "Click");
  EXPECT_EQ(item(slider)->m_nArgs, 0u);

  // Typing into the line edit: key events, then its own signal.
  QLineEdit *e = widgetOf<QLineEdit>(edit);
  ASSERT_TRUE(e->isVisible());
  zotest::clickInWindow(e);
  ASSERT_TRUE(e->hasFocus());
  QWindow *window = e->window()->windowHandle();
  QTest::keyClick(window, Qt::Key_A);
  pf::processPendingMessages();
  EXPECT_EQ(e->text(), "a");
  EXPECT_EQ(text(edit, "Text"), "a");
  EXPECT_EQ(text(edit, "TextEdited"), "a");
  EXPECT_EQ(text(edit, "KeyPress"), "97");
  EXPECT_EQ(text(edit, "KeyDown"), "65, 0");
  ASSERT_EQ(item(edit)->m_pLastEvent->dispid, pf::DISPID_KEYUP);
  ASSERT_EQ(item(edit)->m_nArgs, 2u);
  EXPECT_EQ(item(edit)->m_pArgs[0].vt, 0x4002);
  EXPECT_EQ(item(edit)->m_pArgs[1].vt, pf::VT_I2);
  // A key press alone on a read-only edit: KeyPress is the last event, one
  // argument by reference.
  setFlag(edit, "ReadOnly", 1);
  QTest::keyPress(window, Qt::Key_B);
  pf::processPendingMessages();
  ASSERT_EQ(item(edit)->m_pLastEvent->dispid, pf::DISPID_KEYPRESS);
  ASSERT_EQ(item(edit)->m_nArgs, 1u);
  EXPECT_EQ(item(edit)->m_pArgs[0].vt, 0x4002);
  QTest::keyRelease(window, Qt::Key_B);
  EXPECT_EQ(e->text(), "a");

  // Hidden and shown again through the codes, the focus as asked.
  ZOOCX_INFORMATION record = model(edit)->info;
  record.bFocus = 1;
  EXPECT_TRUE(CallOcxControl(ZOOCX_DEACTIVE, &record));
  EXPECT_FALSE(e->isVisible());
  EXPECT_EQ(item(edit)->m_bActive, 0);
  TheZOView()->setFocus();
  pf::processPendingMessages();
  EXPECT_TRUE(CallOcxControl(ZOOCX_ACTIVE, &record));
  EXPECT_TRUE(e->isVisible());
  EXPECT_TRUE(e->hasFocus());
  EXPECT_EQ(item(edit)->m_bActive, 1);

  // The windows keep their places on the desk top as it scrolls.
  const QRect before = s->geometry();
  desk->SetScrollPosition(0, 30);
  TheZOView()->update();
  pf::processPendingMessages();
  QApplication::processEvents();
  EXPECT_EQ(s->geometry(), before.translated(0, -30));
  desk->SetScrollPosition(0, 0);
  TheZOView()->update();
  pf::processPendingMessages();
  QApplication::processEvents();
  EXPECT_EQ(s->geometry(), before);

  // Back in design mode the windows go and the pictures show.
  runMode(false);
  EXPECT_FALSE(s->isVisible());
  EXPECT_FALSE(e->isVisible());
}

// In design mode the vek shows the control's picture; printing draws it
// into the printer's context.
TEST_F(ControlDesk, DesignModeAndPrintingShowTheControlsPicture) {
  ZoSimpleVek *calendar = makeControl("Controls.Calendar", QPoint(40, 40), QPoint(340, 240));
  ASSERT_NE(item(calendar), nullptr);
  setText(calendar, "SelectedDate", "2027-03-14");
  calendar->redisplay();
  pf::processPendingMessages();
  const QImage expected = picture(calendar);
  const QImage got = shown(calendar);
  EXPECT_EQ(differing(got, expected), 0);
  // Not a blank picture: the calendar draws many colours.
  int dark = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x) dark += qGray(got.pixel(x, y)) < 128;
  EXPECT_GT(dark, 200);

  // Drawing with bPrint into a context of the vek's view.
  QImage page(400, 300, QImage::Format_RGB32);
  page.fill(Qt::white);
  pf::DC *dc = pf::createImageDC(&page);
  ZOOCX_INFORMATION info;
  info.pItem = item(calendar);
  info.pVekView = calendar->get_view();
  info.bPrint = 1;
  info.rcPosition = ZOOCXRECT{50, 20, 50 + expected.width(), 20 + expected.height()};
  NxGraphicContext *gc = calendar->get_view()->GetDraw()->GetGraphicContext();
  ASSERT_NE(gc, nullptr);
  HDC keep = gc->GetGCHandle();
  NxTestAccess::setDC(gc, dc);
  EXPECT_TRUE(CallOcxControl(ZOOCX_DRAW, &info));
  NxTestAccess::setDC(gc, keep);
  pf::deleteDC(dc);
  EXPECT_EQ(info.pItem->m_bDrawn, 1);
  EXPECT_EQ(differing(page.copy(50, 20, expected.width(), expected.height()), expected), 0);
  EXPECT_EQ(page.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
}

// File > Print of a selected control vek puts the control's picture on the
// page as the desktop shows it in design mode.
TEST_F(ControlDesk, APrintedControlShowsOnThePage) {
  ZoSimpleVek *calendar = makeControl("Controls.Calendar", QPoint(40, 40), QPoint(340, 240));
  ASSERT_NE(item(calendar), nullptr);
  calendar->redisplay();
  pf::processPendingMessages();
  const QImage screen = shown(calendar);
  calendar->select(1);
  ZoPrintInf *printInfo = ZoDeskTop::get_printinfo();
  printInfo->set_color(3);
  printInfo->set_margin(0, 0, 0, 0, 0);
  const std::string pdf = place->file("control.pdf");
  QFile::remove(QString::fromStdString(pdf));
  bool asked = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(zotest::waitUntil([] {
      QWidget *w = QApplication::activeModalWidget();
      return w && w->objectName() == QLatin1String("PrintSetWindow");
    }));
    QWidget *d = QApplication::activeModalWidget();
    asked = true;
    auto *printer = d->findChild<QComboBox *>(QStringLiteral("printer"));
    auto *file = d->findChild<QLineEdit *>(QStringLiteral("file"));
    ASSERT_TRUE(printer && file);
    printer->setCurrentIndex(printer->findData(QStringLiteral("PDF")));
    file->setText(QString::fromStdString(pdf));
    QTest::mouseClick(static_cast<QWidget *>(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)),
                      Qt::LeftButton);
  });
  QMenuBar *bar = host.Frame()->menuBar();
  QAction *title = bar->actions().at(0);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
  ASSERT_TRUE(zotest::waitUntil([&] { return title->menu()->isVisible(); }));
  for (QAction *a : title->menu()->actions())
    if (a->text().section('\t', 0, 0) == QLatin1String("&Print..."))
      QTest::mouseClick(title->menu(), Qt::LeftButton, {}, title->menu()->actionGeometry(a).center());
  ASSERT_TRUE(zotest::waitUntil([&] { return asked && QFile(QString::fromStdString(pdf)).size() > 4; }, 20000));
  pf::processPendingMessages();
  EXPECT_FALSE(item(calendar)->GetWindow()->isVisible());

  QProcess p;
  const QString prefix = QString::fromStdString(place->file("control-page"));
  p.start(QStringLiteral("pdftoppm"), {"-r", "96", "-png", "-singlefile", QString::fromStdString(pdf), prefix});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QImage page = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull());
  // The page starts with the vek's border; the inner area follows.
  auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 90;
  };
  // Compared by 6-pixel blocks: the page's text is resampled from the
  // printer's resolution.
  auto block = [](const QImage &img, int x0, int y0) {
    int r = 0, g = 0, b = 0;
    for (int y = y0; y < y0 + 6; ++y)
      for (int x = x0; x < x0 + 6; ++x) {
        const QRgb c = img.pixel(x, y);
        r += qRed(c), g += qGreen(c), b += qBlue(c);
      }
    return qRgb(r / 36, g / 36, b / 36);
  };
  int same = 0, all = 0, inked = 0;
  for (int y = 0; y + 6 <= screen.height(); y += 6)
    for (int x = 0; x + 6 <= screen.width(); x += 6) {
      ++all;
      same += near(block(screen, x, y), block(page, x + 1, y + 1));
      inked += qGray(page.pixel(x + 3, y + 3)) < 128;
    }
  EXPECT_GT(double(same) / all, 0.95);
  EXPECT_GT(inked, 50);
}

// Compositions with controls keep the controls' properties through a save
// and a load in both formats; a copy has a control of its own; a damaged
// state image is refused.
TEST_F(ControlDesk, SavedAndLoadedControlsKeepTheirProperties) {
  ZoSimpleVek *slider = makeControl("Controls.Slider", QPoint(40, 40), QPoint(340, 80));
  ZoSimpleVek *edit = makeControl("Controls.LineEdit", QPoint(40, 120), QPoint(340, 150));
  ASSERT_TRUE(item(slider) && item(edit));
  setNumber(slider, "Maximum", 500);
  setNumber(slider, "Value", 321);
  setText(edit, "Text", "kept \xE9");
  setText(edit, "PlaceholderText", "type here");
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    SCOPED_TRACE(mode);
    for (ZoSimpleVek *v : {slider, edit}) {
      std::string file = pf::toSystemPath(place->file(mode == ZO_NATIVE_WRITE ? "c.vek" : "c.pcf"));
      ASSERT_TRUE(v->save(file.data(), 1, mode));
      ZoSimpleVek *back = load(file.data(), 0);
      ASSERT_NE(back, nullptr);
      back->move(400, 300, 0);
      back->show();
      pf::processPendingMessages();
      ASSERT_NE(item(back), nullptr);
      if (v == slider) {
        EXPECT_EQ(widgetOf<QSlider>(back)->maximum(), 500);
        EXPECT_EQ(widgetOf<QSlider>(back)->value(), 321);
        EXPECT_EQ(zotest::ScriptDesktop::number(back, "Value"), 321);
      } else {
        EXPECT_EQ(widgetOf<QLineEdit>(back)->text(), QString::fromUtf8("kept \xC3\xA9"));
        EXPECT_EQ(text(back, "Text"), "kept \xE9");
        EXPECT_EQ(text(back, "PlaceholderText"), "type here");
      }
      back->destroy();
      pf::processPendingMessages();
    }
  }
  // A copy: its own control with the same properties.
  ZoSimpleVek *copy = slider->copy();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(item(copy), nullptr);
  EXPECT_NE(item(copy), item(slider));
  EXPECT_EQ(widgetOf<QSlider>(copy)->value(), 321);
  setNumber(copy, "Value", 10);
  EXPECT_EQ(widgetOf<QSlider>(slider)->value(), 321);

  // A damaged image: load refuses it with -5, and a truncated one too.
  ZOOCX_INFORMATION info;
  info.pItem = item(slider);
  info.clsid = item(slider)->GetControl()->clsid();
  ASSERT_TRUE(CallOcxControl(ZOOCX_SAVE, &info));
  ASSERT_GT(info.nLength, 20);
  std::string image(info.pData, std::size_t(info.nLength));
  delete[] info.pData;
  for (const std::string &bad : {image.substr(0, image.size() - 3), std::string("junk"),
                                 image.substr(0, 8) + std::string(image.size() - 8, '\xFF')}) {
    ZOOCX_INFORMATION load;
    load.clsid = info.clsid;
    load.pData = const_cast<char *>(bad.data());
    load.nLength = int(bad.size());
    EXPECT_FALSE(CallOcxControl(ZOOCX_LOAD, &load));
    EXPECT_EQ(load.nError, -5);
    EXPECT_EQ(load.pItem, nullptr);
  }
  ZOOCX_INFORMATION good;
  good.clsid = info.clsid;
  good.pData = image.data();
  good.nLength = int(image.size());
  ASSERT_TRUE(CallOcxControl(ZOOCX_LOAD, &good));
  ASSERT_NE(good.pItem, nullptr);
  EXPECT_EQ(qobject_cast<QSlider *>(good.pItem->GetWindow())->value(), 321);
  EXPECT_TRUE(CallOcxControl(ZOOCX_DELETE, &good));
  EXPECT_EQ(good.pItem, nullptr);
}

}  // namespace
