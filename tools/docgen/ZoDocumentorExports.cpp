/*
 * Runs the document generator: it opens one generator window, keeps that window's state in
 * globals, and turns a list of veks into one plain, RTF or HTML document. openDocumentor creates
 * the dialog, its settings and a private selection list; CloseDocumentor drops them together.
 * GenerateDocument checks the settings, then runs the chosen styles in a fixed order through one
 * shared output, collecting facts about the veks or reusing an earlier collection. RunDocumentForm
 * picks the form for a pass and writes vek by vek. Results are message ids, and the work goes on
 * only while the result is 157.
 */
#include "tools/docgen/Zokscribe.h"

#include "desktop/DesktopGlobals.h"
#include "kernel/Zokheart.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"
#include "platform/window/window.h"
#include "tools/docgen/CDocDlg.h"
#include "tools/docgen/DocResources.h"
#include "tools/docgen/DocTemplate.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/ZoDocForm.h"
#include "tools/docgen/ZoDocOutput.h"
#include "wrapper/Zokloom.h"

#include <QApplication>
#include <QCursor>

#include <cstring>
#include <memory>
#include <unordered_set>
#include <strings.h>

namespace {

// The dialog, its settings and its selection are set in openDocumentor and cleared in
// CloseDocumentor. A dialog that is not null is what turns a second open into raising the window.
CDocDlg *g_docDialog = nullptr;
ZoDocEnv *g_docEnv = nullptr;
ZoVekList *g_docSelection = nullptr;
// The timer state that BeginDocumentorModal replaced. There is a single slot, so Begin and End
// must alternate: a second Begin would store its own 1 over the state to put back.
int g_docSavedTimerStop = 0;

// Ignores case. The length test comes first so that name + n - t cannot point before the string.
bool endsWith(const char *name, const char *tail) {
  const std::size_t n = std::strlen(name), t = std::strlen(tail);
  return n >= t && strcasecmp(name + n - t, tail) == 0;
}

// The veks of the desk top, from its last view to its first.
std::unique_ptr<ZoVekList> desktopList() {
  NxView *base = NxGWrap::GetBaseWindow();
  NxViewList *views = base ? base->GetSubViews() : nullptr;
  auto list = std::make_unique<ZoVekList>();
  if (!views) return list;
  // The walk runs backwards, so the position is set to the end once and BeforeView is called once
  // a turn, also for views that are not vek views.
  views->SetEnd();
  for (unsigned i = 0; i < views->Length(); ++i)
    if (auto *v = dynamic_cast<ZoVekView *>(views->BeforeView()))
      if (v->GetVek()) list->append(v->GetVek());
  return list;
}

// The veks of the list none of whose ancestors is in the list, in order.
std::unique_ptr<ZoVekList> topVeks(ZoVekList *veks) {
  auto top = std::make_unique<ZoVekList>();
  // A set makes each ancestor test one lookup. Null entries are dropped from the result, so a list
  // holding one comes back shorter.
  std::unordered_set<ZoSimpleVek *> listed;
  for (unsigned i = 0; i < veks->length(); ++i) listed.insert(veks->at(static_cast<int>(i)));
  for (unsigned i = 0; i < veks->length(); ++i) {
    ZoSimpleVek *v = veks->at(static_cast<int>(i));
    bool below = false;
    // Climbs through all ancestors, not just the parent: with A above B above C and only A and C
    // listed, C is still left out.
    for (ZoSimpleVek *p = v ? v->get_parent() : nullptr; p && !below; p = p->get_parent())
      below = listed.count(p) != 0;
    if (v && !below) top->append(v);
  }
  return top;
}

// Holds the wait cursor for a scope and gives it back however the scope is left. Qt stacks
// override cursors, so this nests.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

CDocDlg *DocumentorDialog() { return g_docDialog; }

extern "C" {

void initDocumentor() {}

// Returns 1 on each path, also after a failed Create, which has by then shown its own message box
// and closed the generator.
int openDocumentor(HWND window, ZoVekList *selection) {
  if (g_docDialog) {
    // One generator window at a time: the open one comes to the front.
    g_docDialog->raise();
    g_docDialog->activateWindow();
    return 1;
  }
  if (ZoDeskTop *desk = TheDeskTop())
    if (ZoVekManager *m = desk->get_vekmanager())
      if (UndoBuffer *u = m->getUndoBuffer()) u->RealDeleteVek();
  pf::WindowWidget *top = window ? pf::widgetOf(pf::topLevelWindow(window)) : nullptr;
  QWidget *owner = top ? top->window() : nullptr;
  g_docEnv = new ZoDocEnv;
  g_docDialog = new CDocDlg(owner);
  g_docDialog->SetSettings(g_docEnv);
  g_docEnv->SetOwner(g_docDialog);
  g_docWholeDesktop = 0;
  if (selection) {
    // The window works on its own list object, so the caller's list need not outlive this call.
    g_docSelection = new ZoVekList;
    for (unsigned i = 0; i < selection->length(); ++i) g_docSelection->append(selection->at(static_cast<int>(i)));
    g_docDialog->SetVekList(g_docSelection);
  } else {
    g_docSelection = nullptr;
    g_docDialog->SetVekList(nullptr);
    // A null selection stands for the whole desk top. GenerateDocument accepts a null list only
    // while this flag is set.
    g_docWholeDesktop = 1;
  }
  BeginDocumentorModal();
  if (!g_docDialog->Create()) {
    // The modal state is given back first and then held again just around the message box, with
    // the old timer state in a local.
    EndDocumentorModal();
    const char timer = NxSetTimerStop(1);
    SetModalOpen(1);
    DocErrorBox(owner, 100);
    SetModalOpen(0);
    NxSetTimerStop(timer);
    CloseDocumentor();
  }
  return 1;
}
}

void BeginDocumentorModal() {
  g_docSavedTimerStop = NxSetTimerStop(1);
  SetModalOpen(1);
}

void EndDocumentorModal() {
  SetModalOpen(0);
  NxSetTimerStop(static_cast<char>(g_docSavedTimerStop));
}

void CloseDocumentor() {
  if (g_docDialog && g_docDialog->ModalHeld()) EndDocumentorModal();
  // deleteLater leaves the dialog alive until the event loop runs again, since this can be called
  // while its own code is still running. The settings and selection go at once, so the dialog must
  // not use them after this.
  if (g_docDialog) g_docDialog->deleteLater();
  g_docDialog = nullptr;
  delete g_docEnv;
  g_docEnv = nullptr;
  delete g_docSelection;
  g_docSelection = nullptr;
}

// The extension decides, without regard to case: "Report.HTML" gives 3, "report.txt.bak" gives 0.
int OutputKindOfFile(const char *name) {
  if (!name) return 0;
  if (endsWith(name, ".txt")) return 1;
  if (endsWith(name, ".rtf")) return 2;
  if (endsWith(name, ".htm") || endsWith(name, ".html")) return 3;
  return 0;
}

int GenerateDocument(CDocDlg *dialog, ZoDocEnv *env, ZoVekList *veks) {
  if (!dialog || !env) return 102;
  if (!veks && !g_docWholeDesktop) return 102;
  // An empty version text selects mode 3000, any other text 4100. Only mode 3000 runs the size
  // checks below.
  g_docCompatMode = *env->GetVersion() ? 4100 : 3000;
  std::string language;
  if (!DocLoadString(202, &language)) return 102;
  g_docJapanese = language == "Japanese" ? 1 : 0;

  int form = 0;
  int destination = -1;
  std::unique_ptr<ZoVekList> desk;
  if (g_docCompatMode == 3000) {
    const int list = env->GetTypeOfList(), detail = env->GetTypeOfDetail();
    // Rejects both and neither: exactly one of list and detail must be set. The column test below
    // works the same way for detail.
    if ((list != 0) == (detail != 0)) return 102;
    if (detail && (env->GetOneColumn() != 0) == (env->GetTwoColumns() != 0)) return 102;
    // The least width depends on the form: 120 is enough for the list (100) and for one column
    // (70), but two columns answer 111 because they need 150.
    const int width = env->GetEffectiveLineLength();
    if (width > 999 || env->GetPageLength() > 999) return 102;
    if (env->GetPageLength() < 40) return 108;
    if (list) {
      if (width < 100) return 109;
      form = 0;
    } else if (env->GetOneColumn()) {
      if (width < 70) return 110;
      form = 1;
    } else {
      if (width < 150) return 111;
      form = 2;
    }
    if (env->GetHeader() && static_cast<int>(std::strlen(env->GetHeaderStr())) > width) return 112;
    if (env->GetFooter() && static_cast<int>(std::strlen(env->GetFooterStr())) > width) return 113;
  }
  // The printer wins when both targets are set. All settings are checked before the output object
  // is made.
  destination = env->GetToPrinter() ? 1 : env->GetToFile() ? 0 : -1;
  if (destination < 0) return 102;
  ZoDocOutput output(dialog, destination, env);
  // Mode 3000 reads the desk top only when no list was given; mode 4100 does so whenever all veks
  // are asked for, even over a given list.
  if (g_docCompatMode == 3000) {
    if (!veks) desk = desktopList();
  } else {
    form = env->GetTypeOfList() ? 0 : 1;
    if (env->GetInfAllVeks() == 1) desk = desktopList();
  }
  ZoVekList *list = desk ? desk.get() : veks;

  const bool styles[3] = {env->GetTypeOfList() != 0, env->GetTypeOfDetail() != 0, env->GetTypeOfOtherStyle() != 0};
  const int passes = styles[0] + styles[1] + styles[2];
  if (passes == 0) return output.Close() ? 157 : 105;

  std::unique_ptr<ZoDocData> info;
  int infoFlags = 0;
  bool infoTop = false;
  // -1 means not worked out yet. The list stays the same through the passes, so one answer serves
  // them all.
  int fromIsTop = -1;
  bool listDone = false, detailDone = false;
  int result = 157;
  int done = 0;
  for (int style = 0; style < 3 && result == 157; ++style) {
    if (!styles[style]) continue;
    const int pass = ++done;
    int selector = 0;
    bool listData = style == 0;
    // The selector names the form in RunDocumentForm: 0 list, 1 and 2 detail, 3 statistics, 4 free
    // form.
    if (style == 1) selector = g_docCompatMode == 4100 ? 1 : form;
    if (style == 2) {
      const int kind = env->GetOtherStyleKind();
      selector = kind == 1 ? 3 : 4;
      listData = kind == 3 || kind == 5;
    }
    // List data needs only 0x01. Otherwise the single options add their bits unless all veks are
    // asked for: child and line information together give 0x01 | 0x04 = 0x05.
    int flags = 0x01;
    if (!listData) {
      flags = env->GetInformationChild() || env->GetInfAllVeks() ? 0x01 : 0;
      if (!env->GetInfAllVeks()) {
        if (env->GetInformationRelation()) flags |= 0x02;
        if (env->GetInformationLine()) flags |= 0x04;
        if (env->GetInformationSharedcopy()) flags |= 0x08;
        if (env->GetInformationIcon()) flags |= 0x10;
        if (env->GetInformationInIcon()) flags |= 0x20;
      }
    }
    // An empty desk top gives an empty collection and a document without veks.
    ZoVekList empty;
    ZoVekList *from = list ? list : &empty;
    // A list none of whose veks is below another is its own top.
    if (fromIsTop < 0) fromIsTop = topVeks(from)->length() == from->length() ? 1 : 0;
    const bool top = style == 0 || env->GetInformationChild() || fromIsTop;
    // A collection made from the same veks with the same options is the
    // same: the passes share it, and read each vek's facts once.
    const bool same = info && flags == infoFlags && top == infoTop;
    // The third style also takes an earlier collection whose options differ: the detail one for
    // detail data, the list one for list data. The latter holds only if no detail pass ran, as
    // that may have replaced the collection.
    const bool reuse = same || (style == 2 && info && ((!listData && detailDone) || (listData && listDone && !detailDone)));
    int count = info ? info->Count() : 0;
    if (!reuse) {
      WaitCursor wait;
      // The old collection is freed before the new one is built, so two are not held at once. Its
      // flags and top mark must change with it, or the test for sameness would compare the wrong
      // ones.
      info.reset();
      infoFlags = flags, infoTop = top;
      if (top) {
        std::unique_ptr<ZoVekList> tops = topVeks(from);
        info = std::make_unique<ZoDocData>(tops.get(), flags, &count);
      } else {
        info = std::make_unique<ZoDocData>(from, flags, &count);
      }
    }
    if (style == 0) listDone = true;
    if (style == 1) detailDone = true;
    std::string phase;
    if (!DocLoadString(215 + style, &phase)) {
      result = 102;
      break;
    }
    // Only the first pass opens the output; later ones continue in it and just restart the
    // progress bar with their own count.
    if (pass == 1) {
      if (destination == 1) {
        const int opened = output.Open(pf::fromQString(QString::fromUtf8("Vekmosaicworks(情報出力)")).c_str(), count);
        if (opened == ZoDocOutput::kCancelled) {
          result = 158;
          break;
        }
        if (opened != ZoDocOutput::kOpened) {
          result = 104;
          break;
        }
      } else if (output.Open(env->GetFilename(), count) != ZoDocOutput::kOpened) {
        result = 104;
        break;
      }
    } else {
      dialog->SetProgressPosition(0);
      dialog->SetProgressTotal(count);
    }
    dialog->SetProgressText(phase.c_str());
    // Set before the opening text is written, because that text and the forms depend on it.
    // Printed output has no file kind, whatever the file name says.
    g_docOutputKind = OutputKindOfFile(env->GetFilename());
    if (destination == 1) g_docOutputKind = 0;
    if (pass == 1) {
      bool ok = true;
      if (g_docOutputKind == 2) {
        ok = output.Write("{\\rtf1\\ansi\\deff0\\deftab720\n", 2) && output.Write("{\\fonttbl{\\f0\\fnil MS Sans Serif;}", 2) &&
             output.Write("{\\f1\\fnil\\fcharset2 Symbol;}", 2);
        if (ok && g_docJapanese)
          ok = output.Write("{\\f2\\fnil\\fprq2\\fcharset128 System;}", 2) &&
               output.Write("{\\f3\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'82\\'6f\\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}", 2) &&
               output.Write("{\\f4\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72\\'96\\'be\\'92\\'a9;}}", 2);
        else if (ok)
          ok = output.Write("{\\f2\\fnil\\fprq0\\fcharset0 System;}", 2) && output.Write("{\\f3\\fnil\\fprq0\\fcharset0 System;}", 2) &&
               output.Write("{\\f4\\fnil\\fprq1\\fcharset0 System;}}", 2);
        // Both font branches end with the brace that closes the font table and both define f4, so
        // this line holds for either. RTF counts font size in half points: fs18 is 9 points.
        ok = ok && output.Write("{\\colortbl\\red0\\green0\\blue0;}\n", 2) && output.Write("\\par \\dbch\\f4\\fs18 \n", 2);
      } else if (g_docOutputKind == 3) {
        ok = output.Write("<html>", 1);
        // Browsers show the document's Japanese text only when it says
        // which character set it is in.
        if (ok && g_docJapanese)
          ok = output.Write("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>", 1);
      }
      if (!ok) {
        result = 107;
        break;
      }
    }
    result = RunDocumentForm(&output, info.get(), env, list, selector, count, pass);
    if (result != 157) break;
    // The closing text follows the last pass only, so several styles share the one RTF group or
    // html element opened by the first.
    if (pass == passes) {
      bool ok = true;
      if (g_docOutputKind == 2) ok = output.Write("\\par }\n", 2);
      else if (g_docOutputKind == 3) ok = output.Write("</html>", 1);
      if (!ok) result = 107;
    }
  }
  // Close is asked for only after 157, so its 105 cannot hide an earlier error.
  if (result == 157 && !output.Close()) result = 105;
  // A run the user stopped is reported as stopped, not as a failed write.
  if ((result == 157 || result == 107) && dialog->IsStopRequested()) result = 232;
  return result;
}

int RunDocumentForm(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env, ZoVekList *veks, int selector, int count,
                    int pass) {
  const int continued = g_docCompatMode >= 4100 && pass >= 2 ? 1 : 0;
  std::unique_ptr<ZoDocForm> form;
  switch (selector) {
    case 0: form = std::make_unique<ZoDocFormList>(out, info, env); break;
    case 1: form = std::make_unique<ZoDocFormStep1>(out, info, env, continued); break;
    case 2: form = std::make_unique<ZoDocFormStep2>(out, info, env); break;
    case 3: form = std::make_unique<ZoDocFormStep1>(out, info, env, continued); break;
    // The free form writes everything itself and skips the shared loops below.
    case 4: return RunFreeForm(out, info, env, count);
    default: return 212;
  }
  if (form->Status() != 157) return form->Status();
  if (selector == 3) return form->WriteStatistics(count);
  int result = 157;
  const bool html = g_docOutputKind == 3;
  // Once a write fails, result stays 107 and each later call returns false as well.
  auto write = [&](const char *text, int mode) {
    if (!out->Write(text, mode)) result = 107;
    return result == 157;
  };
  bool cancelled = false;
  static const std::string rule(77, '-');
  if (selector == 0) {
    if (html && !write("<pre>", 1)) return result;
    int total = 0;
    const unsigned n = veks ? veks->length() : 0;
    // The roots, each written with its tree.
    std::vector<ZoSimpleVek *> roots;
    for (int k = 1; k <= count; ++k) {
      // Level 1: no parent, or one the collection does not hold.
      if (info->Paste_Level(k) != 1) continue;
      roots.push_back(info->VekADD(k));
    }
    (void)n;
    // total counts the veks of the trees already written, so total + j is a vek's number in the
    // collection. After a tree of 3, the next tree starts at 4. This needs each root's tree to be
    // one unbroken run.
    for (std::size_t r = 0; r < roots.size() && !cancelled; ++r) {
      const int size = info->Vek_PasteNum(roots[r]);
      if (g_docCompatMode >= 4100) {
        // The depth is measured anew for each tree and is at least 10: a tree 4 levels deep gives
        // 10, one 12 deep gives 12.
        form->SetDeepestLevel(10);
        for (int j = 1; j <= size; ++j) form->SetDeepestLevel(std::max(form->DeepestLevel(), info->Paste_Level(total + j)));
      }
      for (int j = 1; j <= size; ++j) {
        if (out->PollCancel()) {
          cancelled = true;
          break;
        }
        out->SetProgress(total + j);
        if (form->WriteVek(total + j) != 157) return form->Status();
        if (g_docCompatMode < 4100 && (form->Flush() != 157 || form->EndBlock(0) != 157)) return form->Status();
      }
      if (cancelled) break;
      if (g_docCompatMode < 4100 && (form->Flush() != 157 || form->EndBlock(r + 1 == roots.size()) != 157))
        return form->Status();
      total += size;
    }
  } else {
    if (html && !write("<pre>", 1)) return result;
    if (g_docCompatMode >= 4100 && pass > 1 && form->HasSeparator() &&
        (!write(form->Separator().c_str(), form->Separator() == "\f" ? 1 : 0) || !write("", 0)))
      return result;
    for (int k = 1; k <= count; ++k) {
      if (out->PollCancel()) {
        cancelled = true;
        break;
      }
      out->SetProgress(k);
      if (form->WriteVek(k) != 157) return form->Status();
      if (g_docCompatMode >= 4100) {
        // Separators go between veks only: three veks get two.
        if (k < count) {
          if (env->GetChangePageAllVek() || env->GetChangePage()) {
            if (!write("\f", 1)) return result;
          } else if (!write(rule.c_str(), 0) || !write("", 0)) {
            return result;
          }
        }
      } else if (form->Flush() != 157 || form->EndBlock(0) != 157) {
        return form->Status();
      }
    }
    if (!cancelled && (selector == 2 || !env->GetChangePageAllVek()) && form->EndBlock(1) != 157)
      return form->Status();
  }
  if (html && !cancelled && !write("</pre>", 1)) return result;
  form.reset();
  // A stop noticed this late becomes 107, which GenerateDocument turns into 232 when the dialog
  // confirms the stop.
  if (out->PollCancel() && result == 157) result = 107;
  return result;
}
