// The basic information section of the detail forms: the vek's label, its
// file and its memo.
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/ZoDocForm.h"

int ZoDocForm::WriteBasicSection(int n) {
  if (!env_->GetVekInfo()) return status_;
  if (EmitLine(DocLabelText(DocLabel::BasicTitle), 0)) return status_;
  if (env_->GetItem(kBasicLabel)) {
    const char *name = info_->Vek_Name(n);
    if (EmitLine(DocLabelText(DocLabel::LabelItem) + (name ? name : ""), 0)) return status_;
  }
  if (env_->GetItem(kBasicFile)) {
    const char *file = info_->File(n);
    if (EmitLine(DocLabelText(DocLabel::FileItem) + (file ? file : ""), 0)) return status_;
  }
  if (env_->GetItem(kBasicMemo)) {
    const char *memo = info_->Memo(n);
    if (!memo || !*memo) {
      if (EmitLine(DocLabelText(DocLabel::MemoItem), 0)) return status_;
    } else if (EmitLine(DocLabelText(DocLabel::MemoItem) + "\"", 0) || EmitWrappedText(memo)) {
      return status_;
    }
  }
  return status_;
}
