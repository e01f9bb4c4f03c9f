// The kernel's string table: the texts it needs before, or without, any
// message file. Japanese entries are Shift-JIS bytes.
#include "kernel/services/ZoStrings.h"

namespace {

// One text in both languages, found by its id. Both pointers refer to string literals, which live
// as long as the program, so an entry owns nothing that has to be freed.
struct Entry {
  // The search key. Ids may have gaps (7 to 12 are absent) but must stay unique: the lookup stops
  // at the first match, so a second entry with the same id would not be returned.
  unsigned id;
  // May hold $arg1 and $arg2 marks. The lookup returns them as they stand, so filling them in is
  // left to the user of the text.
  const char *english;
  // Written as bytes, so strlen counts bytes here and a character may take two of them. Each $arg
  // mark of the English text must appear here too.
  const char *japanese;
};

// An octal escape ends after three digits, so in entry 23 the sequence \31564 is one byte followed
// by the plain digits 64. In the filter pairs the description has an odd id and its pattern the
// next even one, as 27 "Vek Files (*.vek)" and 28 "*.vek"; a new filter has to keep that pairing,
// and its pattern reads the same in both languages.
constexpr Entry kEntries[] = {
    // The option submenus of the Help menu; 5 follows the option's title.
    {3, "&Contents",
     "\226\332\216\237(&C)"},
    {4, "&About...",
     "\312\336\260\274\336\256\335\217\356\225\361(&A)..."},
    {5, "Help",
     " \202\314\315\331\314\337"},
    {6, "&Search keyword...",
     "\267\260\334\260\304\336\202\314\214\237\215\365(&S)..."},
    // The two lines of the start-up picture.
    {13, "Vekmosaicworks 4.1",
     "Vekmosaicworks 4.1"},
    {14, "Starting...",
     "\213N\223\256\202\265\202\304\202\242\202\334\202\267..."},
    {15, "System message file $arg1 was not read. \n\nDo you want to quit ZO?",
     "\203\126\203\130\203\145\203\200\203\201\203\142\203\132\201\133\203\127\203\164\203\100\203\103\203\213 $arg1 \202\252\223\307\202\335\215\236\202\337\202\334\202\271\202\361\202\305\202\265\202\275\201\102\n\nZO\202\360\217\111\227\271\202\265\202\334\202\267\202\251?"},
    {16, "Illegal assignment of parameter $arg1 as argument $arg2 .",
     "\203\160\203\211\203\201\201\133\203\136 $arg1 \202\311\210\370\220\224 $arg2 \202\315\216\167\222\350\202\305\202\253\202\334\202\271\202\361\201\102"},
    {17, "Could not find an environment variable for ZO :$arg1. \n\nExiting ZO",
     "ZO\202\314\212\302\213\253\225\317\220\224\202\252\214\251\202\302\202\251\202\350\202\334\202\271\202\361 :$arg1\201\102\n\nZO\202\360\217\111\227\271\202\265\202\334\202\267"},
    {18, "Could not find : $arg1($arg2). \n\nDo you want to quit ZO?",
     "$arg1($arg2) \202\252\214\251\202\302\202\251\202\350\202\334\202\271\202\361\201\102\n\nZO\202\360\217\111\227\271\202\265\202\334\202\267\202\251?"},
    {19, "Vekmosaicworks",
     "Vekmosaicworks"},
    {20, "Vekmosaicworks",
     "Vekmosaicworks"},
    {21, "Illegal parameter $arg1 is specified.",
     "\225\163\220\263\202\310\203\160\203\211\203\201\201\133\203\136 $arg1 \202\252\216\167\222\350\202\263\202\352\202\334\202\265\202\275\201\102"},
    {22, "-ZODIR in initialization file zo.ini is ignored.",
     "\217\211\212\372\211\273\203\164\203\100\203\103\203\213 zo.ini \202\314 -ZODIR \202\315\226\263\216\213\202\263\202\352\202\334\202\267\201\102"},
    {23, "Title must not exceed 64 characters.",
     "\203\136\203\103\203\147\203\213\202\31564\225\266\216\232\210\310\223\340\202\305\216\167\222\350\202\265\202\304\202\255\202\276\202\263\202\242\201\102"},
    {24, "Parameter $arg1 has no argument assigned.",
     "\203\160\203\211\203\201\201\133\203\136 $arg1 \202\311\210\370\220\224\202\252\216\167\222\350\202\263\202\352\202\304\202\242\202\334\202\271\202\361\201\102"},
    {25, "Message statement is invalid.\nStatement : $arg1\nFile Name : $arg2",
     "\203\201\203\142\203\132\201\133\203\127\225\266\202\252\225\163\220\263\202\305\202\267\201\102\n\225\266 : $arg1\n\203\164\203\100\203\103\203\213\226\274 : $arg2"},
    {26, "Message file exceeded maximum size.\nFile Name : $arg1",
     "\203\201\203\142\203\132\201\133\203\127\203\164\203\100\203\103\203\213\202\252\215\305\221\345\203\124\203\103\203\131\202\360\222\264\202\246\202\334\202\265\202\275\201\102\n\203\164\203\100\203\103\203\213\226\274 : $arg1"},
    // File selection filters: description and pattern pairs.
    {27, "Vek Files (*.vek)",
     "\214\305\227L\214`\216\256\314\247\262\331 (*.vek)"},
    {28, "*.vek",
     "*.vek"},
    {29, "Vek Common Format (*.pcf)",
     "\213\244\222\312\214`\216\256\314\247\262\331 (*.pcf)"},
    {30, "*.pcf",
     "*.pcf"},
    {31, "All Files (*.*)",
     "\202\267\202\327\202\304\202\314\314\247\262\331 (*.*)"},
    {32, "*.*",
     "*.*"},
    {33, "Snapshot Files (*.snp)",
     "\275\305\257\314\337\274\256\257\304\314\247\262\331 (*.snp)"},
    {34, "*.snp",
     "*.snp"},
    {35, "Bitmap Files (*.bmp)",
     "\313\336\257\304\317\257\314\337\314\247\262\331 (*.bmp)"},
    {36, "*.bmp",
     "*.bmp"},
    {37, "Icon Files (*.ico)",
     "\261\262\272\335\314\247\262\331 (*.ico)"},
    {38, "*.ico",
     "*.ico"},
    {39, "Postscript Files (*.ps)",
     "\316\337\275\304\275\270\330\314\337\304 (*.ps)"},
    {40, "*.ps",
     "*.ps"},
    // Vek libraries are installed as "lib<name>.so" files.
    {41, "Vek library (lib*.so)",
     "\263\336\252\270\327\262\314\336\327\330 (lib*.so)"},
    {42, "lib*.so",
     "lib*.so"},
};

}  // namespace

// Picks the language only after the id has matched. The result points into the table itself, so
// the caller must neither free nor change it; id 5 with japanese false gives "Help".
const char *ZoKernelString(unsigned id, bool japanese) {
  // The search is linear and does not rely on the entries being sorted.
  for (const Entry &e : kEntries)
    if (e.id == id) return japanese ? e.japanese : e.english;
  // Ids in a gap or past the end, such as 7 or 43, arrive here, so a caller with a computed id has
  // to test for null.
  return nullptr;
}
