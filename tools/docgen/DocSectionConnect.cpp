// The connection section of the detail forms: the paste without a
// connection, the connections to parents and from children, the shared
// copies and the vek's own update-propagation flags.
#include "kernel/Zokheart.h"
#include "tools/docgen/DocSectionText.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/ZoDocForm.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool is(const char *a, const char *b) { return a && std::strcmp(a, b) == 0; }

}  // namespace

// Looks the connection kind up in a fixed word list. Null and unlisted words give null, upon which
// entryLine prints the raw word.
const char *ZoDocForm::FindConnectLabel(const char *kind) {
  static const struct {
    const char *word;
    DocText label;
  } kinds[] = {{"NOTCONNECT", DocText::KindNone}, {"VERTICAL", DocText::KindPasting},
               {"MORE", DocText::KindMore},       {"ICON", DocText::KindIcon},
               {"ICON(MORE)", DocText::KindIconMore}, {"HORIZONTAL", DocText::KindLine},
               {"SHAREDCOPY", DocText::KindSharedCopy}};
  if (!kind) return nullptr;
  for (const auto &k : kinds)
    if (std::strcmp(kind, k.word) == 0) return DocSectionText(k.label).c_str();
  return nullptr;
}

int ZoDocForm::WriteConnectInfo(int n) {
  if (!on(kConnect)) return 157;
  if (current() && !on(kMySlot) && !on(kConnectVek) && !on(kConnectType) && !on(kConnectSlot) &&
      !on(kConnectPropagation))
    return 157;
  if (EmitLine(DocSectionText(DocText::ConnectTitle), 0)) return status_;
  const int count = info_->Connection_Size(n);
  if (count == -1) return status_ = 153;

  if (ZoSimpleVek *parent = info_->Pasted_to_the_Vek_ADD(n)) {
    bool connected = false;
    // A parent that is pasted and also joined by a VERTICAL connection is listed with the
    // connections below; only a paste without one gets the extra heading.
    for (int c = 0; c < count && !connected; ++c)
      connected = info_->Connection(n, c) == parent && is(info_->Connect_How(n, c), "VERTICAL");
    if (!connected) {
      if (EmitLine("  " + DocSectionText(DocText::PasteOnly), 0)) return status_;
      if ((!current() || on(kConnectVek)) && EmitLine("    " + VekReference(parent), 0)) return status_;
    }
  }

  // Builds one entry from the parts switched on, for example "    (PASTING) in <> A[0007] out" for
  // slots in and out, propagation both ways and a partner A in the older layout. It returns 157 or
  // an error code. how must not be null, since it stands in when FindConnectLabel has no label.
  auto entryLine = [&](int c, const char *how) -> int {
    std::string line = "    ";
    if (on(kConnectType)) {
      const char *label = FindConnectLabel(how);
      line += "(" + std::string(label ? label : how) + ") ";
    }
    const char *mine = info_->Connect_my_slotname(n, c);
    if (on(kMySlot) && mine) line += std::string(mine) + " ";
    if (on(kConnectPropagation)) {
      // The left sign is receiving, the right one sending: <> is both, <| receiving only, |>
      // sending only and || neither.
      line += info_->Connect_RECEIVE_Prop(n, c) ? "<" : "|";
      line += info_->Connect_SEND_Prop(n, c) ? "> " : "| ";
    } else if (env_->GetItem(kConnectSlot) && mine) {
      line += "   ";
    }
    if (on(kConnectVek)) {
      ZoSimpleVek *partner = info_->Connection(n, c);
      if (!partner) return status_ = 153;
      line += VekReference(partner);
    }
    const char *theirs = info_->Connect_slotname(n, c);
    if (on(kConnectSlot) && theirs && !is(how, "SHAREDCOPY")) line += " " + std::string(theirs);
    return EmitLine(line, 0) ? status_ : 157;
  };

  // A first scan, so that the headings for connections to parents and for shared copies are
  // written only if an entry of that kind exists. Entries without a direction or kind are passed
  // over here and reported by the loops below.
  bool anyTo = false, anyShared = false;
  for (int c = 0; c < count; ++c) {
    const char *how = info_->Connect_How(n, c);
    if (is(info_->Connect_Direction(n, c), "TO") && how && !is(how, "SHAREDCOPY")) anyTo = true;
    if (is(how, "SHAREDCOPY")) anyShared = true;
  }
  if (anyTo && EmitLine("  " + DocSectionText(DocText::ConnectTo), 0)) return status_;
  for (int c = 0; c < count; ++c) {
    const char *dir = info_->Connect_Direction(n, c);
    if (!dir) return status_ = 155;
    // Entries are taken to come with TO before FROM: the first FROM writes its heading and ends
    // this loop, and a TO after it would not be listed.
    if (is(dir, "FROM")) {
      if (EmitLine("  " + DocSectionText(DocText::ConnectFrom), 0)) return status_;
      break;
    }
    const char *how = info_->Connect_How(n, c);
    if (!how) return status_ = 154;
    if (is(how, "SHAREDCOPY")) continue;
    if (entryLine(c, how) != 157) return status_;
  }
  // Starts again from 0 and picks out the FROM entries, whose heading the loop above has already
  // written.
  for (int c = 0; c < count; ++c) {
    const char *dir = info_->Connect_Direction(n, c);
    if (!dir) return status_ = 155;
    if (!is(dir, "FROM")) continue;
    const char *how = info_->Connect_How(n, c);
    if (!how) return status_ = 154;
    if (is(how, "SHAREDCOPY")) continue;
    if (entryLine(c, how) != 157) return status_;
  }
  if (anyShared) {
    if (EmitLine("  " + DocSectionText(DocText::SharedCopies), 0)) return status_;
    for (int c = 0; c < count; ++c) {
      const char *dir = info_->Connect_Direction(n, c);
      if (!dir) return status_ = 155;
      if (is(dir, "FROM")) break;
      const char *how = info_->Connect_How(n, c);
      if (!how) return status_ = 154;
      if (!is(how, "SHAREDCOPY")) continue;
      std::string line = "    ";
      if (on(kConnectVek)) {
        ZoSimpleVek *partner = info_->Connection(n, c);
        if (!partner) return status_ = 153;
        line += VekReference(partner);
      }
      if (EmitLine(line, 0)) return status_;
    }
  }
  if (on(kConnectPropagation)) {
    const char *set = DocSectionText(DocText::MarkSet).c_str(), *clear = DocSectionText(DocText::MarkClear).c_str();
    char buf[256];
    if (EmitLine(DocSectionText(DocText::ControlFlow), 0)) return status_;
    // The flags say that an update passes, the labels that it cannot, so the marks are reversed: a
    // flag that is on gives the clear mark. The translated patterns must keep two %s each;
    // snprintf cuts a result beyond 255 bytes.
    std::snprintf(buf, sizeof buf, DocSectionText(DocText::ControlFlowTo).c_str(),
                  info_->RECEIVE_UPDATE_Prop(n) ? clear : set, info_->SEND_SET_Prop(n) ? clear : set);
    if (EmitLine(buf, 0)) return status_;
    std::snprintf(buf, sizeof buf, DocSectionText(DocText::ControlFlowFrom).c_str(),
                  info_->RECEIVE_SET_Prop(n) ? clear : set, info_->SEND_UPDATE_Prop(n) ? clear : set);
    if (EmitLine(buf, 0)) return status_;
  }
  return 157;
}
