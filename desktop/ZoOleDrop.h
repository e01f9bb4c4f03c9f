#pragma once
// What a vek is sent when something is dropped on it: the questions whether
// it takes a drop and the drop record itself.
#include <cstdint>

namespace pf {
struct DropRecord;
}

// Event types sent to the view of the vek under the drop point. The first two
// carry a pointer to an int, 0 on entry, that the vek sets non-zero to accept.
inline constexpr unsigned ZO_EVENT_CANDROPOLE = 0x81000000u;
inline constexpr unsigned ZO_EVENT_CANDROPFILES = 0x81010000u;
inline constexpr unsigned ZO_EVENT_DROP = 0x80110000u;

// The drop record, zeroed before each use.
struct ZOOLEDROPINFO {
  void *pDataObject;        // the dragged data of other applications; null for files
  std::uint32_t dwDropEffect;  // 1 copy, 2 move, 4 link; 0 for files
  pf::DropRecord *hDrop;    // the dropped files
  std::int32_t bRefused;    // set non-zero by a vek that did not take the drop
  char szFileName[260];     // the first dropped file, a system path
};
