// The common format's vek record, the base vek's class section, the tree
// writer and reader, and the names file written beside a saved file.
#include "kernel/services/ZoCommonRecord.h"

#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoIdentify.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "kernel/services/ZoVekFileImpl.h"
#include "wrapper/NxError.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"

#include <cstring>

namespace {
using A = ZoVekFileAccess;

// These labels tag each field in the file, so the writer and the loader must keep using the same
// numbers. A changed value makes records already saved fail in the loader's default case.
constexpr int kHorizon = -32765, kIdaa = -32764, kIdbb = -32763, kIdcc = -32762, kPname = -32761;
constexpr int kXRatio = -32760, kYRatio = -32759, kWidthRatio = -32758, kHeightRatio = -32757;
constexpr int kMemo = -32756, kPaste = -32755;
constexpr int kAutoVek = -32752, kAutoOwn = -32751, kAutoSlot = -32750, kAutoProtect = -32749;

char hex(ZoSave *save, std::int64_t v, int digits, int bits, char isSigned) {
  return write_common_hex(save, v, digits, bits, isSigned);
}

std::int32_t indexOf(ZoSimpleVek *v) { return v ? A::state(v)->copy_index : -1; }

// ZO_NUMBER values travel as double, so the float is widened into a local whose address can be
// passed; readNumber narrows it again.
char writeNumber(ZoSave *save, float value, int tag) {
  double v = value;
  return save->VekWrite(&v, tag, ZO_NUMBER);
}

// Reads into a local first, so a failed read leaves the old string in place. On success the old
// string is freed and the field takes over the new one.
char readString(ZoSave *save, char **field) {
  char *value = nullptr;
  if (!save->VekRead(&value, ZO_STRING)) return 0;
  FreeString(field);
  *field = value;
  return 1;
}

char readNumber(ZoSave *save, float *field) {
  double v = 0;
  if (!save->VekRead(&v, ZO_NUMBER)) return 0;
  *field = static_cast<float>(v);
  return 1;
}

// A quoted string, or null for the unquoted 0.
char readText(ZoSave *save, char **out) {
  char quoted = 0;
  if (!read_common_string(save, out, &quoted)) return 0;
  if (quoted) return 1;
  // The first character has to be tested before FreeString releases the text. Unquoted text that
  // does not begin with 0 makes the read fail.
  const bool null = (*out)[0] == '0';
  FreeString(out);
  return null;
}

// The tag is consumed even when it does not match, so a caller cannot try another marker after a
// failure.
char readMarker(ZoSave *save, int level) {
  int tag = 0;
  return save->ClassTagRead(&tag) && tag == level;
}
}  // namespace

int ZoVekFileAccess::slotIndex(ZoSimpleModel *model, char *name) { return model->get_slot_index(name); }
char ZoVekFileAccess::modelLocalLoad(ZoSimpleModel *model, NxStorage *s) { return model->local_load(s); }

// Other veks are written as copy indexes, not pointers, with -1 for none. An id word of 0 stands
// for no identity; serial and stamp are then left out, and the loader creates no ZoIdentify.
char common_vek_section_save(ZoSimpleVek *vek, ZoSave *save) {
  ZoSimpleVekImpl *s = A::state(vek);
  std::int32_t horizon = s->horizon_vek ? indexOf(s->horizon_vek) : -1;
  ZoIdentify *id = s->file_identify;
  std::uint32_t word = id ? id->GetVekID() : 0;
  if (!save->ClassEndWrite(-6) || !save->SetTagTable(const_cast<char *>("ZoSimpleVek")) ||
      !save->VekWrite(&horizon, kHorizon, ZO_INT) || !save->VekWrite(&word, kIdaa, ZO_ULONG))
    return 0;
  if (id) {
    std::uint32_t serial = id->GetSerial(), stamp = id->GetTimeStamp();
    if (!save->VekWrite(&serial, kIdbb, ZO_ULONG) || !save->VekWrite(&stamp, kIdcc, ZO_ULONG)) return 0;
  }
  if (!save->VekWrite(s->own_name, kPname, ZO_STRING) || !writeNumber(save, s->ratio_x, kXRatio) ||
      !writeNumber(save, s->ratio_y, kYRatio) || !writeNumber(save, s->ratio_width, kWidthRatio) ||
      !writeNumber(save, s->ratio_height, kHeightRatio))
    return 0;
  // The version 2 form omits these labels. The loader accepts that because it goes by label, and
  // the fields simply keep the values they had.
  if (!ZoSaveAsVersion2()) {
    char paste = s->paste_mode, protect = s->protect_autoconnect;
    if (!save->VekWrite(s->memo, kMemo, ZO_STRING) || !save->VekWrite(&paste, kPaste, ZO_BOOLEAN) ||
        !save->VekWrite(s->autoconnect_vek_name, kAutoVek, ZO_STRING) ||
        !save->VekWrite(s->autoconnect_own_name, kAutoOwn, ZO_STRING) ||
        !save->VekWrite(s->autoconnect_slot_name, kAutoSlot, ZO_STRING) ||
        !save->VekWrite(&protect, kAutoProtect, ZO_BOOLEAN))
      return 0;
  }
  return save->ClassEndWrite(-2);
}

// Loops over labels until the -2 marker, so fields may come in any order and may be absent. An
// unknown label, or a value that cannot be read, fails the whole section.
char common_vek_section_load(ZoSimpleVek *vek, ZoSave *save) {
  ZoSimpleVekImpl *s = A::state(vek);
  if (!save->SetTagTable(const_cast<char *>("ZoSimpleVek"))) return 0;
  std::uint32_t idWord = 0, serial = 0, stamp = 0;
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    char ok = 1;
    switch (tag) {
      case -6: break;
      case -2:
        // The identity is built only at the end marker because its three parts arrive under
        // separate labels. The old one is deleted first, and the vek is handed to the manager once
        // the new one is in place.
        if (idWord) {
          delete s->file_identify;
          s->file_identify = new ZoIdentify(serial, stamp, idWord);
          if (ZoVekManager *m = zodesk::vekManager()) m->manageVek(vek);
        }
        return 1;
      // Only the index is kept here; horizon_vek is not set by this function.
      case kHorizon: ok = save->VekRead(&s->horizon_index, ZO_INT); break;
      case kIdaa: ok = save->VekRead(&idWord, ZO_ULONG); break;
      case kIdbb: ok = save->VekRead(&serial, ZO_ULONG); break;
      case kIdcc: ok = save->VekRead(&stamp, ZO_ULONG); break;
      case kPname: ok = readString(save, &s->own_name); break;
      case kXRatio: ok = readNumber(save, &s->ratio_x); break;
      case kYRatio: ok = readNumber(save, &s->ratio_y); break;
      case kWidthRatio: ok = readNumber(save, &s->ratio_width); break;
      case kHeightRatio: ok = readNumber(save, &s->ratio_height); break;
      case kMemo:
        // The memo must be read even at run time to move the stream past it; it is then dropped.
        ok = readString(save, &s->memo);
        if (ZoSaveIsRunTime()) FreeString(&s->memo);
        break;
      case kPaste: ok = save->VekRead(&s->paste_mode, ZO_BOOLEAN); break;
      case kAutoVek: ok = readString(save, &s->autoconnect_vek_name); break;
      case kAutoOwn: ok = readString(save, &s->autoconnect_own_name); break;
      case kAutoSlot: ok = readString(save, &s->autoconnect_slot_name); break;
      case kAutoProtect: ok = save->VekRead(&s->protect_autoconnect, ZO_BOOLEAN); break;
      default: ok = 0; break;
    }
    if (!ok) return 0;
  }
}

// Writes in three tag modes that common_record_read must repeat in the same order: 0 for the
// header text, 3 for the model, 1 for the vek's own sections. The closing -1 marker ends the
// record.
char common_record_write(ZoSimpleVek *vek, ZoSave *save, std::int32_t rootDepth) {
  if (!vek || !save || !vek->get_view()) return 0;
  ZoSimpleVekImpl *s = A::state(vek);
  ZoSaveImpl *stream = save->GetSaveImpl();
  stream->SetTagMode(0);
  const unsigned flags = s->propagation_flags;
  // Depth is relative to the saved root: a vek at depth 5 under a root at depth 2 is written as 3.
  // The field is four unsigned hex digits, hence the 0xffff limit; a vek above the root is
  // refused.
  const std::int32_t depth = s->group_depth - rootDepth;
  if (depth < 0 || depth > 0xffff) return 0;
  ZoSlot *output = vek->get_output();
  // The flag digits go out as bits 0-1, then 4-5, then 2-3. Flags 0x39 are written as 1, 3, 2, and
  // the reader must put them back in that same order.
  if (!write_common_string(save, vek->get_class_name(), 1) || !hex(save, s->copy_index, 4, 16, 1) ||
      !hex(save, s->parent_index, 4, 16, 1) || !hex(save, s->shared_model_index, 4, 16, 1) ||
      !hex(save, s->icon_index, 4, 16, 1) || !hex(save, s->link_level, 4, 16, 1) ||
      !hex(save, flags & 3, 1, 8, 0) || !hex(save, (flags >> 4) & 3, 1, 8, 0) || !hex(save, (flags >> 2) & 3, 1, 8, 0) ||
      !write_common_string(save, s->slot_name, 1) ||
      !write_common_string(save, output ? output->get_name() : nullptr, 1) || !hex(save, s->iconified ? 1 : 0, 1, 8, 0) ||
      !hex(save, depth, 4, 16, 0) || !A::viewSave(vek->get_view(), save) || !hex(save, s->protection, 8, 32, 0) ||
      !write_common_chars(save, ";\n"))
    return 0;
  stream->SetTagMode(3);
  // A vek with a shared model, or with none, writes only the three empty markers, so the reader
  // finds -7, -4 and -3 in either case.
  if (s->shared_model_index == -1 && vek->get_model()) {
    if (!vek->get_model()->save(save)) return 0;
  } else if (!save->ClassEndWrite(-7) || !save->ClassEndWrite(-4) || !save->ClassEndWrite(-3)) {
    return 0;
  }
  stream->SetTagMode(1);
  return A::localSave(vek, save) && save->ClassEndWrite(-1);
}

char common_record_read(ZoSimpleVek *vek, ZoSave *save, ZoSimpleVek *const *readSoFar, std::size_t count) {
  if (!vek || !save || !A::pre(vek, ZOOP_LOAD)) return 0;
  ZoSimpleVekImpl *s = A::state(vek);
  ZoSaveImpl *stream = save->GetSaveImpl();
  // Cleared up front because the section may carry no horizon label.
  s->horizon_index = -1;
  if (!vek->get_controller()) vek->set_controller(A::defaultController(vek));
  stream->SetTagMode(0);
  // Starts at zero because iconified and group_depth are taken from v[8] and v[9] before ok is
  // tested. v[0], the record's own index, is read only to get past it.
  std::int64_t v[13] = {};
  // Own index, parent, shared model, icon, link level, three flag digits.
  if (!read_common_hex(save, &v[0], 4, 16, 1) || !read_common_hex(save, &v[1], 4, 16, 1) ||
      !read_common_hex(save, &v[2], 4, 16, 1) || !read_common_hex(save, &v[3], 4, 16, 1) ||
      !read_common_hex(save, &v[4], 4, 16, 1) || !read_common_hex(save, &v[5], 1, 8, 0) ||
      !read_common_hex(save, &v[6], 1, 8, 0) || !read_common_hex(save, &v[7], 1, 8, 0))
    return 0;
  s->parent_index = static_cast<std::int32_t>(v[1]);
  s->shared_model_index = static_cast<std::int32_t>(v[2]);
  s->icon_index = static_cast<std::int32_t>(v[3]);
  s->link_level = static_cast<std::int16_t>(v[4]);
  // Replaces the low six bits and keeps the top two. Digits 1, 3, 2 give 1 | 3 << 4 | 2 << 2 =
  // 0x39.
  unsigned char flags = s->propagation_flags & ~0x3fu;
  flags |= static_cast<unsigned char>((v[5] & 3) | ((v[6] & 3) << 4) | ((v[7] & 3) << 2));
  s->propagation_flags = flags;
  char *slotName = nullptr, *outputName = nullptr;
  if (!readText(save, &slotName)) return 0;
  FreeString(&s->slot_name);
  s->slot_name = slotName;
  if (!readText(save, &outputName)) return 0;
  // From here on failures are gathered in ok instead of returning, so that outputName is freed
  // below on every path.
  char ok = read_common_hex(save, &v[8], 1, 8, 0) && read_common_hex(save, &v[9], 4, 16, 0);
  s->iconified = v[8] ? 1 : 0;
  s->group_depth = static_cast<std::int32_t>(v[9]);
  // The model: shared with a vek read before, or the vek's own.
  const std::int32_t shared = s->shared_model_index;
  ZoSimpleModel *sharedModel = nullptr;
  // Only a vek earlier in this load can lend its model. With an index of -1, or one at or past
  // count, sharedModel stays null and a vek without a model gets the default one.
  if (shared >= 0 && static_cast<std::size_t>(shared) < count && readSoFar[shared] != vek)
    sharedModel = readSoFar[shared]->get_model();
  if (ok && !vek->get_model()) vek->set_model(sharedModel ? sharedModel : A::defaultModel(vek));
  // The index has done its work once the model is set, so it goes back to -1.
  s->shared_model_index = -1;
  // The geometry makes the view, which reads the rest of its text.
  std::int64_t height = 0;
  // The writer has no separate step for these four numbers: they are the start of what viewSave
  // writes. They are read here because the view must exist before viewLoad can take the rest.
  ok = ok && read_common_hex(save, &v[10], 4, 16, 1) && read_common_hex(save, &v[11], 4, 16, 1) &&
       read_common_hex(save, &v[12], 4, 32, 0) && read_common_hex(save, &height, 4, 32, 0);
  if (ok && !vek->get_view()) {
    static NxRectangle area(0, 0, 1, 1);
    area.SetRectangle(static_cast<int>(v[10]), static_cast<int>(v[11]), static_cast<unsigned>(v[12]),
                      static_cast<unsigned>(height));
    ok = A::createView(vek, &area) && vek->get_view();
  } else if (ok) {
    ok = 0;  // a record makes its view once
  }
  std::int64_t protection = 0;
  char semicolon = 0;
  ok = ok && A::viewLoad(vek->get_view(), save) && read_common_hex(save, &protection, 8, 32, 0) &&
       read_common_char(save, &semicolon) && semicolon == ';' && read_common_line_end(save);
  s->protection = static_cast<std::uint32_t>(protection);
  // The model's section.
  stream->SetTagMode(3);
  if (ok) {
    ZoSimpleModel *model = vek->get_model();
    // A borrowed model was already loaded with its owner's record, so only the empty markers
    // follow here.
    if (model && model != sharedModel) {
      ok = model->load(save);
    } else {
      ok = readMarker(save, -7) && readMarker(save, -4) && readMarker(save, -3);
    }
  }
  if (ok) {
    ZoSimpleModel *model = vek->get_model();
    // Resolved after the model's section, when its slots are in place. Without a name the first
    // slot is used, or -1 if the model has no slots.
    s->output_index = outputName ? A::slotIndex(model, outputName) : (model->get_slotsize() ? 0 : -1);
  }
  FreeString(&outputName);
  stream->SetTagMode(1);
  ok = ok && A::localLoad(vek, save) && readMarker(save, -1);
  if (!ok) return 0;
  // Checked after localLoad, so the vek name is used only when loading left own_name null.
  if (!s->own_name) vek->set_own_name(const_cast<char *>(vek->get_vek_name()));
  A::post(vek, ZOOP_LOAD);
  return 1;
}

// The -4 marker is not checked here because the field loop in common_model_fields_load consumes
// it.
char common_model_load(ZoSimpleModel *model, ZoSave *save) {
  if (!save->SetTagTable(const_cast<char *>("ZoSimpleModel"))) return 0;
  return readMarker(save, -7) && A::modelLocalLoad(model, save) && readMarker(save, -3);
}

char common_model_fields_load(ZoSimpleModel *model, ZoSave *save) {
  std::int32_t count = 0;
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    switch (tag) {
      case -4: return 1;
      // The count has to come before the name list, whose read uses it as the array length.
      case -32754:
        if (!save->VekRead(&count, ZO_INT) || count < 0) return 0;
        break;
      case -32753: {
        char **names = nullptr;
        if (!save->VekRead(&names, ZO_STRING, static_cast<unsigned>(count))) return 0;
        // At run time the names are still read and freed, but no slot break is set.
        const bool apply = !ZoSaveIsRunTime();
        for (std::int32_t k = 0; k < count; ++k) {
          if (apply && names[k])
            for (unsigned i = 0, n = model->get_slotsize(); i < n; ++i) {
              // Every slot with a matching name gets the break; a name that matches no slot is
              // ignored.
              ZoSlot *slot = model->get_slot_at(i);
              if (slot && CompareStringA(slot->get_name(), names[k])) slot->set_slot_break(1);
            }
          FreeString(&names[k]);
        }
        delete[] names;
        break;
      }
      default: return 0;
    }
  }
}

// Having no names to write counts as success, so callers need not check first.
char common_names_file_write(ZoSave *save, const char *vekFile) {
  ZoDictionary *names = save ? save->GetSaveImpl()->names : nullptr;
  if (!names || !names->length() || !vekFile) return 1;
  NxPath path(vekFile);
  path.SetType("inf");
  char ok = 0;
  {
    // The handler is a local object, so it must be reset before this block ends; otherwise the
    // error instance would keep a pointer to a destroyed object.
    ZoSaveErrorAction action;
    NxGetErrorInstance()->SetErrorHandle(&action);
    ZoSave out(&path, ZO_COMMON_WRITE);
    if (out.Open()) {
      ok = 1;
      for (unsigned i = 0; ok && i < names->length(); ++i) {
        const char *name = names->at(i)->get_key();
        ok = write_common_string(&out, name, 1) && write_common_string(&out, name, 1) && write_common_line_end(&out);
      }
      // Close comes first in the expression so that it runs even after a failed write.
      ok = out.Close() && ok;
    }
    if (!ok) {
      NxFile half(&path);
      if (half.IsExist()) half.Delete();
    }
    NxGetErrorInstance()->ResetErrorHandle();
  }
  // Shown only after the temporary error handler has been removed.
  if (!ok) ZONotice("NxFile", 17);
  return ok;
}
