#include "desktop/CZODoc.h"

CZODoc::CZODoc() { setObjectName(QStringLiteral("document")); }
CZODoc::~CZODoc() = default;

bool CZODoc::OnNewDocument() {
  title_.clear();
  return true;
}

// With no embedded objects there is nothing the document could lose.
bool CZODoc::SaveModified() { return true; }
