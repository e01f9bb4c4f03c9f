/* An option's about-box library: its box leaves a mark in the environment. */
#include <stdlib.h>

void AboutBox(void) { setenv("ZO_TEST_ABOUT_SHOWN", "1", 1); }
