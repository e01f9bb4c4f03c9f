#pragma once
// The records of one screen definition and one transition condition that
// the flow-definition veks and the flow dialogs hand each other. Both sides
// are built from this header, so the fields keep their order and the
// platform's own sizes and alignment (pointers are 64 bits here); no byte
// image of either record is ever written to a file. Strings are kernel
// strings (NewString/FreeString) owned by the record, null for none.
#include <cstdint>

class ZoSimpleVek;

// Argument of KToolsChanged.
enum FLOWCHANGETYPE : int { FLOW_TOOLS_DEACTIVATE = 0, FLOW_TOOLS_ACTIVATE = 1, FLOW_LINE_CHANGED = 2 };

// x, y, width, height and whether they are relative ("Relative Coordinates";
// the dialogs write only its low byte).
struct ZoFlowRect {
  std::int32_t x = 0, y = 0, width = 0, height = 0, relative = 0;
};

struct ScreenInformation {
  char *label = nullptr;
  char *file = nullptr;
  // 0 the vek's own geometry, 1 position only, 2 position and size.
  std::int32_t display_mode = 0;
  // After the transition: 0 delete, 1 none, 2 iconize, 3 hide.
  std::int32_t operation = 0;
  ZoFlowRect vek_rect;
  ZoFlowRect display_rect;
  ZoFlowRect icon_rect;
};

// Operator codes of a test term.
enum : std::int32_t {
  FLOWOP_NONE = 0,
  FLOWOP_COMPLETE = 1,
  FLOWOP_PARTIAL = 2,
  FLOWOP_NOMATCH = 3,
  FLOWOP_EQ = 4,
  FLOWOP_LT = 5,
  FLOWOP_GT = 6,
  FLOWOP_LE = 7,
  FLOWOP_GE = 8,
  FLOWOP_NE = 9,
  FLOWOP_TRUE = 10,
  FLOWOP_FALSE = 11,
  FLOWOP_RUNTIME = 12,
};

struct ZoFlowTerm {
  std::int32_t op = 0;
  char *item = nullptr;
  char and_prev = 0;
  char or_prev = 0;
  char unused[2] = {0, 0};
};

struct ConditionControl {
  // 0 slot value, 1 program, 2 timer.
  std::int32_t kind = 0;
  // Data transfer: from a slot of a vek in the previous screen...
  char *prev_vek = nullptr;
  char *prev_slot = nullptr;
  std::int32_t prev_type = 0;
  char *prev_class = nullptr;
  std::int32_t prev_number = 0;
  // ...to a slot of a vek in the next screen.
  char *next_vek = nullptr;
  char *next_slot = nullptr;
  std::int32_t next_type = 0;
  char *next_class = nullptr;
  std::int32_t next_number = 0;
  // 1: proceed always; 0: the terms decide.
  std::int32_t always = 0;
  // The slot tested, in the previous screen.
  char *test_vek = nullptr;
  char *test_slot = nullptr;
  std::int32_t test_type = 0;
  char *test_class = nullptr;
  std::int32_t test_number = 0;
  ZoFlowTerm terms[4];
  // Program: 0 BASIC, 1 C; the alias slot the program tests; its slot.
  std::int32_t language = 0;
  char *alias = nullptr;
  char *prog_vek = nullptr;
  char *prog_slot = nullptr;
  std::int32_t prog_type = 0;
  char *prog_class = nullptr;
  std::int32_t prog_number = 0;
  std::int32_t reserved1 = 0;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  // The two screens, read only for the dialogs.
  char *prev_label = nullptr;
  char *prev_file = nullptr;
  std::int32_t reserved2 = 0;
  char *next_label = nullptr;
  char *next_file = nullptr;
};

// Frees every string of the records and sets them to null.
void FreeScreenInformation(ScreenInformation *info);
void FreeConditionControl(ConditionControl *control);
